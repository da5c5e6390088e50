/*
 * Builds the login form in code, gives it its texts and its place, and hands the entries out
 * through two getters. The constructor's order matters: buildForm() creates the widgets that the
 * texts, the connections and the focus list then use. While the dialog is shown, a click on a
 * field reaches slotShowKeyboard(), which passes the field to the shared keyboard; hiding the
 * dialog cuts that link.
 */
#include "storage/cusernamepassworddialog.h"

#include "common/newedit.h"
#include "common/pagestyle.h"
#include "common/widgetkeyboard.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
const int kWidth = 400;
const int kHeight = 300;
} // namespace

CUsernamePasswordDialog::CUsernamePasswordDialog(QWidget* parent) : QDialog(parent), ui(new Form)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CUsernamePasswordDialog"));
    resize(kWidth, kHeight);
    buildForm();
    retranslate();
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // This replaces the flags as a whole, so the dialog's window type goes too: with a parent the
    // dialog becomes a child widget inside it, without one it stays a window. placeOnScreen()
    // relies on this, as move() then counts from the parent's corner.
    setWindowFlags(Qt::FramelessWindowHint);
    PageStyle::apply(this);
    placeOnScreen();
    focusWidgets = {ui->lineEditUserName, ui->lineEditPWD, ui->buttonBox->button(QDialogButtonBox::Ok),
                    ui->buttonBox->button(QDialogButtonBox::Cancel)};
}

CUsernamePasswordDialog::~CUsernamePasswordDialog()
{
    // Frees only the struct of pointers; the widgets and layouts belong to the dialog and go with
    // it.
    delete ui;
}

void CUsernamePasswordDialog::buildForm()
{
    ui->verticalLayout = new QVBoxLayout(this);
    ui->horizontalLayout = new QHBoxLayout;
    ui->label = new QLabel(this);
    ui->lineEditUserName = new NewEdit(this);
    ui->lineEditUserName->setObjectName(QStringLiteral("lineEditUserName"));
    ui->horizontalLayout->addWidget(ui->label);
    ui->horizontalLayout->addWidget(ui->lineEditUserName);
    ui->verticalLayout->addLayout(ui->horizontalLayout);
    ui->horizontalLayout_2 = new QHBoxLayout;
    ui->label_2 = new QLabel(this);
    ui->lineEditPWD = new NewEdit(this);
    // slotShowKeyboard() recognises the password field by this name, so the two must change
    // together.
    ui->lineEditPWD->setObjectName(QStringLiteral("lineEditPWD"));
    ui->lineEditPWD->setEchoMode(QLineEdit::Password);
    ui->horizontalLayout_2->addWidget(ui->label_2);
    ui->horizontalLayout_2->addWidget(ui->lineEditPWD);
    ui->verticalLayout->addLayout(ui->horizontalLayout_2);
    ui->buttonBox = new QDialogButtonBox(Qt::Horizontal, this);
    ui->buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    ui->verticalLayout->addWidget(ui->buttonBox);
}

void CUsernamePasswordDialog::retranslate()
{
    setWindowTitle(tr("Dialog"));
    ui->label->setText(tr("user name:"));
    ui->label_2->setText(tr("passpword:"));
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
}

// Centred on the parent (its own position not added) or on the screen.
void CUsernamePasswordDialog::placeOnScreen()
{
    if (QWidget* owner = parentWidget()) {
        // A parent of 1280 by 720 puts the 400 by 300 dialog at (440, 210).
        move((owner->width() - width()) / 2, (owner->height() - height()) / 2);
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    move((area.width() - width()) / 2, (area.height() - height()) / 2);
}

QString CUsernamePasswordDialog::getUserName() const
{
    return ui->lineEditUserName->text().trimmed();
}

QString CUsernamePasswordDialog::getPassword() const
{
    return ui->lineEditPWD->text();
}

void CUsernamePasswordDialog::showEvent(QShowEvent* event)
{
    if (WidgetKeyboard::shared) {
        // The connection is unique, so a repeated show event does not make one click call the slot
        // twice.
        for (NewEdit* edit : findChildren<NewEdit*>())
            connect(edit, SIGNAL(clicked()), this, SLOT(slotShowKeyboard()), Qt::UniqueConnection);
    }
    QDialog::showEvent(event);
}

void CUsernamePasswordDialog::hideEvent(QHideEvent* event)
{
    if (WidgetKeyboard::shared) {
        for (NewEdit* edit : findChildren<NewEdit*>())
            disconnect(edit, SIGNAL(clicked()), this, SLOT(slotShowKeyboard()));
    }
    QDialog::hideEvent(event);
}

void CUsernamePasswordDialog::changeEvent(QEvent* event)
{
    // Qt sends this event when a translator is installed or removed, so an existing dialog changes
    // language without being rebuilt.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void CUsernamePasswordDialog::slotShowKeyboard()
{
    // The field is known only through the signal that called the slot; a plain direct call finds
    // none and does nothing.
    auto* edit = qobject_cast<NewEdit*>(sender());
    if (!edit)
        return;
    const bool secret = edit->objectName() == QLatin1String("lineEditPWD");
    WidgetKeyboard::editText(edit, secret ? QLineEdit::Password : QLineEdit::Normal, true);
}
