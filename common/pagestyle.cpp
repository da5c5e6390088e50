#include "common/pagestyle.h"

#include "common/cexception.h"
#include "common/skin.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QString>
#include <cstdio>

namespace {
// The widest a message box's text may grow, in parts of the screen's width.
const int kTextWidthShare = 2;
const char* const kTextName = "qt_msgbox_label";
} // namespace

const char* const PageStyle::kFile = "images/default.qss";

bool PageStyle::apply(QWidget* widget)
{
    try {
        Skin::loadStyleSheet(widget, QString::fromLatin1(kFile));
    } catch (const CException& e) {
        fprintf(stderr, "%s: %s\n", kFile, e.what());
        return false;
    }
    return true;
}

void PageStyle::fitText(QMessageBox* box)
{
    auto* label = box->findChild<QLabel*>(QLatin1String(kTextName));
    if (!label)
        return;
    box->ensurePolished();
    label->ensurePolished();
    const int widest = QGuiApplication::primaryScreen()->availableGeometry().width() / kTextWidthShare;
    const QSize needed = label->fontMetrics().size(0, label->text());
    label->setMinimumWidth(qMin(needed.width(), widest));
}
