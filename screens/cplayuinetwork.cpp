// The now-playing page's network side: the two link indicators of the
// player bar, the network pop-up that borrows a section of the network page,
// and the start-up question asked when MPD already plays at start.
#include "screens/cplayui.h"
#include "ui_cplayui.h"

#include "common/ccommon.h"
#include "common/clabel.h"
#include "common/globals.h"
#include "common/newpushbutton.h"
#include "common/pagestyle.h"
#include "common/pagetrace.h"
#include "common/remotefocus.h"
#include "network/network.h"
#include "network/setnetworkico.h"

#include <QAbstractButton>
#include <QBitmap>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const char kWirelineUp[] = "./images/05net/01wireline/wireline_connected.png";
const char kWirelineDown[] = "./images/05net/01wireline/wireline.png";
// This picture alone stands for a running wireless link; when the link is down, kWirelessCross is
// added to the same picture.
const char kWireless[] = "./images/05net/02wireless/wireless_off.png";
const char kWirelessCross[] = "./images/05net/02wireless/x.png";
const char kPopupShape[] = "images/prompt.png";
// Must stay equal to the id in the selector of kPopupStyle, or the pop-up loses its background.
// The id also keeps that rule off the widgets inside.
const char kPopupName[] = "networkWidget";
const char kPopupStyle[] = "QWidget#networkWidget{background : rgba(25,30,25,200)}";
const int kPopupX = 1440;
const int kPopupY = 660;
const int kPopupWidth = 480;
const int kPopupHeight = 320;

// Remote focus areas of the now-playing page.
const int kMenuBarFocus = 4;
const int kWirelessSectionFocus = 5;
const int kWiredSectionFocus = 6;
const int kStartQuestionFocus = 10;
const int kNowPlayingPage = 1;

// Without an answer the question closes as No after this long.
const int kStartQuestionMs = 22000;
// After a Yes, MPD stops and then the browser opens at the internal disks.
const int kBrowseAfterYesMs = 1000;

QString str(const char* text)
{
    return QString::fromLatin1(text);
}
} // namespace

// Needs the form and m_linkPoller to exist. Both links are drawn as down first, so the labels hold
// a picture before the poller reports.
void CPlayUI::setupLinkIndicators()
{
    slotIndicateWireline(false);
    slotIndicateWireless(false);
    // Queued, so the label is redrawn from the page's own event loop, whichever thread emits.
    connect(m_linkPoller, &SetNetworkIco::sigSetWirelineIco, this, &CPlayUI::slotIndicateWireline,
            Qt::QueuedConnection);
    connect(m_linkPoller, &SetNetworkIco::sigSetWirelessIco, this, &CPlayUI::slotIndicateWireless,
            Qt::QueuedConnection);
    // Connected by name, so a renamed slot still compiles and the connection only fails at run
    // time.
    connect(ui->labelWireLess, SIGNAL(clicked()), this, SLOT(slotWirelessLabelClicked()));
    connect(ui->labelWireLine, SIGNAL(clicked()), this, SLOT(slotWirelineLabelClicked()));
}

void CPlayUI::slotIndicateWireline(bool running)
{
    CCommon::setupLabelImage(ui->labelWireLine, str(running ? kWirelineUp : kWirelineDown), 1.0f);
}

void CPlayUI::slotIndicateWireless(bool running)
{
    if (running) {
        CCommon::setupLabelImage(ui->labelWireLess, str(kWireless), 1.0f);
        return;
    }
    const QPixmap crossed = CCommon::preparePixmap(QStringList{str(kWireless), str(kWirelessCross)}, 0,
                                                   ui->labelWireLess->size(), 1.0f);
    CCommon::setupLabelPixmap(ui->labelWireLess, crossed);
}

// Builds the pop-up on first use; later calls find it and return at once.
bool CPlayUI::createNetworkWidget()
{
    if (m_networkWidget)
        return true;
    m_networkWidget = new QWidget(this);
    m_networkWidget->setObjectName(str(kPopupName));
    m_networkWidget->setGeometry(kPopupX, kPopupY, kPopupWidth, kPopupHeight);
    // The layout installs itself on the pop-up, where showNetworkSection fetches it with layout().
    new QVBoxLayout(m_networkWidget);
    m_networkWidget->setStyleSheet(str(kPopupStyle));
    const QPixmap shape(str(kPopupShape));
    // If the picture can't be loaded, the pop-up stays a plain rectangle.
    if (!shape.isNull())
        m_networkWidget->setMask(shape.mask());
    // Hidden explicitly, because showing the page would otherwise show this child too.
    m_networkWidget->hide();
    return true;
}

// A click on the indicator of the section shown closes the pop-up; any
// other click shows that section in it, in place of the other one.
void CPlayUI::showNetworkSection(QWidget* shown, QWidget* other, int menu)
{
    QLayout* layout = m_networkWidget->layout();
    // The parent test tells a section open in the pop-up from one visible elsewhere, which must be
    // fetched rather than closed. With wireless open, a second wireless click closes it and sets
    // menu 4; a wireline click swaps the sections and sets menu 6.
    if (m_networkWidget->isVisible() && shown->isVisible() && shown->parentWidget() == m_networkWidget) {
        // The section leaves the layout but remains a hidden child of the pop-up; the next click
        // adds it again.
        layout->removeWidget(shown);
        shown->hide();
        m_networkWidget->hide();
        RemoteFocus::setMenu(kMenuBarFocus);
        return;
    }
    other->hide();
    layout->removeWidget(other);
    // Adding it also makes the pop-up the section's parent, and thus its owner.
    layout->addWidget(shown);
    // Taken from the network page, the section is shown once it is here.
    shown->show();
    m_networkWidget->show();
    m_networkWidget->raise();
    RemoteFocus::setMenu(menu);
}

void CPlayUI::slotWirelessLabelClicked()
{
    // Both sections must exist although one is shown, since showNetworkSection uses the other
    // without a null test.
    if (!createNetworkWidget() || !NetWork::widgetWireless || !NetWork::widgetWireline)
        return;
    showNetworkSection(NetWork::widgetWireless, NetWork::widgetWireline, kWirelessSectionFocus);
}

void CPlayUI::slotWirelineLabelClicked()
{
    if (!createNetworkWidget() || !NetWork::widgetWireless || !NetWork::widgetWireline)
        return;
    showNetworkSection(NetWork::widgetWireline, NetWork::widgetWireless, kWiredSectionFocus);
}

// The question is asked once the status record that calls for it has been
// handled (queued), so that its modal loop never holds a record half done.
void CPlayUI::setupStartQuestion()
{
    // Has no parent to delete it; slot_show_mes does so after the answer.
    m_startQuestion = new QMessageBox();
    m_startQuestion->setWindowFlags(Qt::FramelessWindowHint);
    m_startQuestion->setText(tr("Whether to enter the home page?"));
    m_startQuestion->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    m_startQuestion->button(QMessageBox::Yes)->setText(tr("Yes"));
    m_startQuestion->button(QMessageBox::No)->setText(tr("No"));
    // The buttons take no keyboard focus; the remote's focus is m_startQuestionIndex, drawn with
    // style sheets.
    m_startQuestion->button(QMessageBox::Yes)->setFocusPolicy(Qt::NoFocus);
    m_startQuestion->button(QMessageBox::No)->setFocusPolicy(Qt::NoFocus);
    PageStyle::apply(m_startQuestion);
    PageTrace::watch(m_startQuestion, QStringLiteral("StartQuestion"));
    m_startQuestionTimer = new QTimer(this);
    m_startQuestionTimer->setSingleShot(true);
    connect(m_startQuestionTimer, &QTimer::timeout, this, &CPlayUI::slot_accept_mes);
    connect(this, &CPlayUI::sigshowmes, this, &CPlayUI::slot_show_mes, Qt::QueuedConnection);
}

// Asks at most once: the box is deleted at the end, and the null pointer turns later calls away.
void CPlayUI::slot_show_mes()
{
    if (!m_startQuestion)
        return;
    // Started before exec(), which doesn't return until the question is closed.
    m_startQuestionTimer->start(kStartQuestionMs);
    const int savedMenu = current_menu;
    const int savedPage = current_page;
    RemoteFocus::setMenu(kStartQuestionFocus);
    RemoteFocus::setPage(kNowPlayingPage);
    m_startQuestionIndex = 0;
    // The order matters: index 0 is Yes, where the focus starts, and answerStartQuestionNo presses
    // index 1.
    m_startQuestionButtons = {m_startQuestion->button(QMessageBox::Yes),
                              m_startQuestion->button(QMessageBox::No)};
    PageStyle::fitText(m_startQuestion);
    // The nested event loop keeps timers and events running, so the time limit and the remote
    // methods below can act on the open box.
    const int result = m_startQuestion->exec();
    RemoteFocus::setMenu(savedMenu);
    RemoteFocus::setPage(savedPage);
    // Emptied before the box is deleted, as it owns these buttons.
    m_startQuestionButtons.clear();
    // Any other result, including the time limit's reject(), counts as No and leaves playback
    // alone.
    if (result == QMessageBox::Yes) {
        emit sigPlayStop();
        QTimer::singleShot(kBrowseAfterYesMs, ui->btnDisk, &QAbstractButton::click);
    }
    delete m_startQuestion;
    m_startQuestion = nullptr;
    // The time limit may still be running when the answer came early.
    m_startQuestionTimer->stop();
    delete m_startQuestionTimer;
    m_startQuestionTimer = nullptr;
}

// Closes the question without a Yes, despite the name.
void CPlayUI::slot_accept_mes()
{
    if (m_startQuestion)
        m_startQuestion->reject();
}

// ------------------------------------------- the start-up question by remote

void CPlayUI::holdStartQuestion()
{
    // The timer isn't started again, so the question then waits for an answer without limit.
    if (m_startQuestionTimer && m_startQuestionTimer->isActive())
        m_startQuestionTimer->stop();
}

void CPlayUI::moveStartQuestionFocus(int step)
{
    // The list is filled only while slot_show_mes runs, and a count of 0 must not reach the modulo
    // below.
    const int count = m_startQuestionButtons.size();
    if (!m_startQuestion || !m_startQuestion->isVisible() || count == 0)
        return;
    const int index = qBound(0, m_startQuestionIndex, count - 1);
    if (auto* button = qobject_cast<QWidget*>(m_startQuestionButtons.at(index)))
        button->setStyleSheet(btnsly);
    // step % count keeps the sign of step, so count is added before the last modulo. With two
    // buttons, step -1 from index 0 gives (0 - 1 + 2) % 2 = 1, and step 1 from index 1 gives 4 % 2
    // = 0.
    m_startQuestionIndex = (index + step % count + count) % count;
    if (auto* button = qobject_cast<QWidget*>(m_startQuestionButtons.at(m_startQuestionIndex)))
        button->setStyleSheet(btnsly_hover);
}

void CPlayUI::pressStartQuestionFocus()
{
    if (!m_startQuestion || !m_startQuestion->isVisible())
        return;
    // value() yields null for an index outside the list, so nothing is pressed then.
    if (auto* button = qobject_cast<QAbstractButton*>(m_startQuestionButtons.value(m_startQuestionIndex)))
        button->click();
}

void CPlayUI::answerStartQuestionNo()
{
    if (!m_startQuestion || !m_startQuestion->isVisible())
        return;
    if (auto* button = qobject_cast<QAbstractButton*>(m_startQuestionButtons.value(1)))
        button->click();
}
