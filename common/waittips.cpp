#include "common/remotefocus.h"
#include "common/waittips.h"

#include "common/focuscodes.h"
#include "common/globals.h"
#include "common/panelprotocol.h"

#include <QPainter>
#include <QTimer>

namespace {
const int kTickMs = 1000;
const int kOverlayWidth = 1920;
const int kOverlayHeight = 1080;
const int kPhases = 3;
// The text box in the middle of the overlay: 200 x 220 on 1920 x 1080.
const int kTextLeft = 860;
const int kTextTop = 440;
const int kTextMarginX = 1720;
const int kTextMarginY = 860;
const int kFontPoints = 20;
const int kFontWeight = 50;

// Applied to the translated word, indexed by phase; the dot part always
// takes three characters. The panel shows as many dots, in English.
const char* const kFormats[kPhases] = {"%1.  ", "%1.. ", "%1..."};
} // namespace

WaitTips::WaitTips(QWidget* parent) : QLabel(parent), timer(new QTimer), savedPage(current_page)
{
    resize(kOverlayWidth, kOverlayHeight);
    baseText = tr("wait");

    // Runs from here on, although the overlay is hidden: the front panel
    // shows the busy dots until the first stop.
    timer->setInterval(kTickMs);
    timer->start();
    connect(timer, &QTimer::timeout, this, &WaitTips::slotHandleTimer);

    font.setFamily(QStringLiteral("PingFang SC"));
    font.setWeight(kFontWeight);
    font.setStyle(QFont::StyleNormal);
    font.setPointSize(kFontPoints);
    hide();
}

WaitTips::~WaitTips()
{
    delete timer;
}

void WaitTips::slotHandleTimer()
{
    phase = (phase + 1) % kPhases;
    shownText = QString::fromLatin1(kFormats[phase]).arg(baseText);
    emit sigSetShowOLED(PanelProtocol::busyDots(phase + 1));
    update();
}

void WaitTips::tipsStart()
{
    if (!timer->isActive()) {
        timer->start();
        if (takesFocus && current_page != PageBusy) {
            savedPage = current_page;
            RemoteFocus::setPage(PageBusy);
        }
    }
    show();
    raise();
    update();
}

void WaitTips::tipsStop()
{
    emit sigSetShowOLED_IP();
    baseText = tr("wait");
    timer->stop();
    hide();
    if (takesFocus && current_page == PageBusy)
        RemoteFocus::setPage(savedPage);
}

void WaitTips::hideEvent(QHideEvent* e)
{
    timer->stop();
    QLabel::hideEvent(e);
}

void WaitTips::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::transparent);
    painter.setFont(font);
    const QRect box(kTextLeft, kTextTop, width() - kTextMarginX, height() - kTextMarginY);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignBottom, shownText);
}
