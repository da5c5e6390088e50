#include "settings/cabout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
const int kPageWidth = 800;
const int kPageHeight = 480;
} // namespace

CAbout::CAbout(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CAbout"));
    resize(kPageWidth, kPageHeight);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 0);"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    verticalLayout->addWidget(label);
    setWindowTitle(tr("Form"));
    // Translated once: a later language change leaves it as it is.
    label->setText(tr("Lurano by JKV QEL 1.1.16"));
}

QString CAbout::text() const
{
    return label->text();
}
