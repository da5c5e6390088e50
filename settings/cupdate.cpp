#include "settings/cupdate.h"

#include "settings/updatedialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

namespace {
const int kPageWidth = 800;
const int kPageHeight = 480;
const int kButtonWidth = 340;
const int kButtonHeight = 220;
} // namespace

CUpdate::CUpdate(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CUpdate"));
    resize(kPageWidth, kPageHeight);
    setStyleSheet(QString());
    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    btnUpdate = new QPushButton(this);
    btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
    btnUpdate->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    btnUpdate->setMinimumSize(kButtonWidth, kButtonHeight);
    btnUpdate->setMaximumSize(kButtonWidth, kButtonHeight);
    btnUpdate->setFocusPolicy(Qt::NoFocus);
    btnUpdate->setLayoutDirection(Qt::LeftToRight);
    horizontalLayout->addWidget(btnUpdate);
    retranslateUi();
    connect(btnUpdate, SIGNAL(clicked()), this, SLOT(execUpdate()));
}

void CUpdate::retranslateUi()
{
    setWindowTitle(tr("Form"));
    btnUpdate->setText(tr("update"));
}

void CUpdate::showEvent(QShowEvent*) {}

void CUpdate::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    else
        QWidget::changeEvent(event);
}

void CUpdate::execUpdate()
{
    btnUpdate->hide();
    if (!updateDialog) {
        updateDialog = new UpdateDialog(this);
        updateDialog->exec();
        delete updateDialog;
        updateDialog = nullptr;
    }
    btnUpdate->show();
}
