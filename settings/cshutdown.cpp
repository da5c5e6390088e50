#include "settings/cshutdown.h"

#include "common/ccommon.h"
#include "common/globals.h"
#include "common/remotefocus.h"
#include "settings/systemshutdown.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
const int kPageWidth = 700;
const int kPageMinWidth = 580;
// Room for the question on two lines above the buttons.
const int kPageHeight = 180;
const int kPictureSide = 50;
const int kQuestionMinWidth = 200;
const int kButtonMinWidth = 85;
const int kButtonMinHeight = 50;
const char* const kPicture = "./images/shutdown.png";

const char* const kPageStyle =
    "QWidget{background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1B2534, stop:0.4 #010101, "
    "stop:0.5 #000101, stop:1.0 #1F2B3C);}"
    "QPushButton:pressed{background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #969B9C, "
    "stop:0.5 #16354B, stop:1.0 #244F76); border-color: #11505C;}";
const char* const kButtonStyle =
    "QPushButton{background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5B5F5F, stop:0.5 #0C2436, "
    "stop:1.0 #27405A); border-style: outset; border-width: 1px; border-radius: 5px; "
    "border-color: transparent; padding: 1px; border: none;}";
} // namespace

struct CShutdown::Form
{
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* btnCancal = nullptr;
    QPushButton* btnShutdown = nullptr;

    static QPushButton* button(QWidget* page, const char* name)
    {
        auto* b = new QPushButton(page);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(kButtonMinWidth, kButtonMinHeight);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    }

    void setupUi(QWidget* page)
    {
        if (page->objectName().isEmpty())
            page->setObjectName(QStringLiteral("CShutdown"));
        page->resize(kPageWidth, kPageHeight);
        page->setMinimumSize(kPageMinWidth, kPageHeight);
        page->setMaximumSize(kPageWidth, kPageHeight);
        verticalLayout = new QVBoxLayout(page);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        widget = new QWidget(page);
        widget->setObjectName(QStringLiteral("widget"));
        horizontalLayout_2 = new QHBoxLayout(widget);
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        label = new QLabel(widget);
        label->setObjectName(QStringLiteral("label"));
        label->setFixedSize(kPictureSide, kPictureSide);
        horizontalLayout_2->addWidget(label);
        label_2 = new QLabel(widget);
        label_2->setObjectName(QStringLiteral("label_2"));
        label_2->setMinimumWidth(kQuestionMinWidth);
        // The question takes two lines where one does not hold it.
        label_2->setWordWrap(true);
        horizontalLayout_2->addWidget(label_2);
        verticalLayout->addWidget(widget);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        btnCancal = button(page, "btnCancal");
        horizontalLayout->addWidget(btnCancal);
        horizontalLayout->addItem(new QSpacerItem(5, 5, QSizePolicy::Fixed, QSizePolicy::Fixed));
        btnShutdown = button(page, "btnShutdown");
        horizontalLayout->addWidget(btnShutdown);
        verticalLayout->addLayout(horizontalLayout);
    }
};

CShutdown::CShutdown(QWidget* parent) : QWidget(parent), ui(new Form)
{
    ui->setupUi(this);
    retranslateUi();
    QMetaObject::connectSlotsByName(this);
    applyLook();
    centreOnScreen();
    setWindowFlags(Qt::SplashScreen);
    setWindowModality(Qt::ApplicationModal);
    focusButtons << ui->btnCancal << ui->btnShutdown;
    focusIndex = 0;
}

CShutdown::~CShutdown()
{
    delete ui;
}

void CShutdown::applyLook()
{
    setStyleSheet(QString::fromLatin1(kPageStyle));
    ui->btnCancal->setStyleSheet(QString::fromLatin1(kButtonStyle));
    ui->btnShutdown->setStyleSheet(ui->btnCancal->styleSheet());
    ui->label->setStyleSheet(QStringLiteral("QLabel{background: transparent;}"));
    ui->label_2->setStyleSheet(QStringLiteral("QLabel{background: transparent;}"));
    ui->widget->setStyleSheet(QStringLiteral("QWidget{background: transparent;}"));
    CCommon::setupLabelImage(ui->label, QString::fromLatin1(kPicture), 1.0f);
    ui->label_2->adjustSize();
}

void CShutdown::centreOnScreen()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
}

void CShutdown::retranslateUi()
{
    setWindowTitle(tr("Form"));
    ui->btnCancal->setText(tr("Cancal"));
    ui->btnShutdown->setText(tr("Shutdown"));
    ui->label_2->setText(tr("Are you sure you want to close all programs and shut down?"));
}

void CShutdown::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    else
        QWidget::changeEvent(event);
}

void CShutdown::on_btnCancal_clicked()
{
    close();
    RemoteFocus::setMenu(0);
}

// The notice is shown only when the command was taken; a failure says so
// and leaves the page as it was.
void CShutdown::on_btnShutdown_clicked()
{
    SystemShutdown::run(tr("The system is shutting down"), tr("The system could not be shut down"));
}
