#include "settings/clanguage.h"

#include "common/globals.h"
#include "common/languageswitch.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const int kPageWidth = 800;
const int kPageHeight = 480;
const int kLabelStretch = 1;
const int kBoxStretch = 5;
} // namespace

struct CLanguage::Form
{
    QVBoxLayout* verticalLayout = nullptr;
    QGridLayout* gridLayout2_2 = nullptr;
    QLabel* lblLanguage = nullptr;
    QComboBox* comLanguage = nullptr;

    void setupUi(QWidget* page)
    {
        if (page->objectName().isEmpty())
            page->setObjectName(QStringLiteral("CLanguage"));
        page->resize(kPageWidth, kPageHeight);
        page->setStyleSheet(QString());
        verticalLayout = new QVBoxLayout(page);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        gridLayout2_2 = new QGridLayout();
        gridLayout2_2->setObjectName(QStringLiteral("gridLayout2_2"));
        gridLayout2_2->setColumnStretch(0, kLabelStretch);
        gridLayout2_2->setColumnStretch(1, kBoxStretch);
        lblLanguage = new QLabel(page);
        lblLanguage->setObjectName(QStringLiteral("lblLanguage"));
        gridLayout2_2->addWidget(lblLanguage, 0, 0);
        comLanguage = new QComboBox(page);
        comLanguage->setObjectName(QStringLiteral("comLanguage"));
        // "English" is never translated.
        comLanguage->addItem(QStringLiteral("English"));
        comLanguage->addItem(QString());
        comLanguage->addItem(QString());
        gridLayout2_2->addWidget(comLanguage, 0, 1);
        verticalLayout->addLayout(gridLayout2_2);
    }
};

CLanguage::CLanguage(QWidget* parent) : QWidget(parent), ui(new Form)
{
    ui->setupUi(this);
    retranslateUi();
    QMetaObject::connectSlotsByName(this);
    ui->comLanguage->setCurrentIndex(LanguageSwitch::stored(QString::fromLatin1(kConfigIni)));
    connect(ui->comLanguage, SIGNAL(activated(int)), this, SLOT(slotLanguageChanged(int)));
    popupShown = false;
}

CLanguage::~CLanguage()
{
    delete ui;
}

QComboBox* CLanguage::languageBox() const
{
    return ui->comLanguage;
}

void CLanguage::retranslateUi()
{
    setWindowTitle(tr("Form"));
    ui->lblLanguage->setText(tr("Language:"));
    ui->comLanguage->setItemText(1, tr("简体中文"));
    ui->comLanguage->setItemText(2, tr("繁體中文"));
}

void CLanguage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    else
        QWidget::changeEvent(event);
}

void CLanguage::slotLanguageChanged(int index)
{
    LanguageSwitch::apply(index);
    LanguageSwitch::store(QString::fromLatin1(kConfigIni), index);
}
