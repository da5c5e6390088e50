/*
 * Translates the remote's keys on the now-playing page into calls on the page, which does the
 * drawing, and passes volume keys to the router. Two timers carry the queue's state: indexTimer
 * runs while an up or down key is held, and cancelSelectTimer runs while the queue highlight is
 * due to stay. The page's current-row signal restarts the second one, and queueStep reads whether
 * it is active to choose between moving the highlight and bringing it back.
 */
#include "frontpanel/nowplayingremote.h"

#include "common/focuscodes.h"
#include "frontpanel/remoter.h"
#include "frontpanel/remoterouter.h"
#include "screens/cplayui.h"

namespace {
const int kIndexHoldMs = 1000;
const int kCancelSelectMs = 5000;
const int kHoldUp = 0;
const int kHoldDown = 1;
} // namespace

NowPlayingRemote::NowPlayingRemote(CPlayUI* page, RemoteRouter* router)
    : QObject(router), page(page), router(router)
{
    // Neither timer is made single-shot, so jumpToEnd and endHighlight each stop their own;
    // otherwise they would fire again and again.
    connect(&indexTimer, &QTimer::timeout, this, &NowPlayingRemote::jumpToEnd);
    connect(&cancelSelectTimer, &QTimer::timeout, this, &NowPlayingRemote::endHighlight);
    connect(page, &CPlayUI::sigQueueCurrentChanged, this, &NowPlayingRemote::startHighlightTimeout,
            Qt::UniqueConnection);
}

void NowPlayingRemote::connectReader(Remoter* reader)
{
    connect(reader, &Remoter::sigRemoterPlayList_button, this, &NowPlayingRemote::queueKey);
    connect(reader, &Remoter::sigRemoterShowSonglist, this, &NowPlayingRemote::songListKey);
    // Queued explicitly, so the slot runs from the event loop and not inside the reader's emit,
    // whichever thread that comes from.
    connect(reader, &Remoter::sigRemoterPlayMode, this, &NowPlayingRemote::playModeKey, Qt::QueuedConnection);
    connect(reader, &Remoter::sigRemoterWireless_main_button, this, &NowPlayingRemote::startQuestionKey);
}

void NowPlayingRemote::enterArea(int area)
{
    // The menu key walks these areas in order, from the play modes back to the queue, so each case
    // first clears the focus of the area just left.
    switch (area) {
    case NowPlayingQueue:
        page->playModeFocusOff();
        page->focusSelectedQueueRow();
        break;
    case NowPlayingSongList:
        page->clearQueueFocus();
        page->setSongListFocus(true);
        break;
    case NowPlayingPlayModes:
        page->setSongListFocus(false);
        page->focusFirstPlayMode();
        break;
    default:
        break;
    }
}

void NowPlayingRemote::queueKey(int key)
{
    switch (key) {
    case RemoteUpPressed:
        queueStep(-1);
        break;
    case RemoteDownPressed:
        queueStep(1);
        break;
    case RemoteLeftPressed:
        router->startVolumeRepeat(-1);
        break;
    case RemoteRightPressed:
        router->startVolumeRepeat(1);
        break;
    case RemoteOkPressed:
        page->activateFocusedQueueRow();
        break;
    case RemoteLeftReleased:
    case RemoteRightReleased:
        router->stopVolumeRepeat();
        break;
    case RemoteUpReleased:
    case RemoteDownReleased:
        // A release within the hold time cancels the jump, so a short press moves one row only.
        indexTimer.stop();
        break;
    default:
        break;
    }
}

// One row up (step -1) or down (step 1). When the highlight had gone it
// comes back where it was instead.
void NowPlayingRemote::queueStep(int step)
{
    const int direction = step < 0 ? kHoldUp : kHoldDown;
    const int rows = page->queueRowCount();
    // An idle cancelSelectTimer means the highlight has gone. This press only restores it, without
    // moving a row, but still starts the hold timer, so holding the key jumps to the end. An up
    // key on an empty queue skips this branch.
    if (!cancelSelectTimer.isActive() && (step > 0 || rows > 0)) {
        holdDirection = direction;
        indexTimer.start(kIndexHoldMs);
        page->restoreQueueFocus();
        return;
    }
    page->showQueueScrollBar();
    int row = page->currentQueueRow() + (step < 0 ? -1 : 1);
    if (step > 0 && row < 0)
        row = 0;
    // Up from row 0 gives -1 and stops here, before a new hold is started.
    if (row < 0)
        return;
    // Down from the last row stays there: with 10 rows, 9 + 1 = 10 becomes 9. The hold timer still
    // starts.
    if (row >= rows)
        row = rows - 1;
    holdDirection = direction;
    page->focusQueueRow(row);
    indexTimer.start(kIndexHoldMs);
}

void NowPlayingRemote::jumpToEnd()
{
    indexTimer.stop();
    // Counted afresh, since the queue may have changed while the key was held.
    const int rows = page->queueRowCount();
    if (rows <= 0)
        return;
    page->focusQueueRow(holdDirection == kHoldUp ? 0 : rows - 1);
}

void NowPlayingRemote::startHighlightTimeout(QModelIndex current, QModelIndex previous)
{
    Q_UNUSED(previous);
    // Starting a running timer restarts it, so the five seconds count from the latest change. A
    // change to no current row leaves the timer as it is.
    if (current.row() >= 0)
        cancelSelectTimer.start(kCancelSelectMs);
}

void NowPlayingRemote::endHighlight()
{
    // Besides ending the repeats, this marks the highlight as gone for the next queueStep.
    cancelSelectTimer.stop();
    page->clearQueueFocus();
}

void NowPlayingRemote::songListKey(int key)
{
    if (key == RemoteOkPressed)
        page->clickSongList();
}

void NowPlayingRemote::playModeKey(int key)
{
    switch (key) {
    // OK is forwarded in two halves, press and release, so the page can tell how long the key is
    // held.
    case RemoteOkPressed:
        page->pressFocusedPlayMode();
        break;
    case RemoteOkReleased:
        page->releaseFocusedPlayMode();
        break;
    case RemoteLeftPressed:
        page->movePlayModeFocus(-1);
        break;
    case RemoteRightPressed:
        page->movePlayModeFocus(1);
        break;
    default:
        break;
    }
}

// Any key stops the question's time limit: once the remote is used, the
// question waits for an answer.
void NowPlayingRemote::startQuestionKey(int key)
{
    page->holdStartQuestion();
    switch (key) {
    case RemoteLeftPressed:
        page->moveStartQuestionFocus(-1);
        break;
    case RemoteRightPressed:
        page->moveStartQuestionFocus(1);
        break;
    case RemoteOkPressed:
        page->pressStartQuestionFocus();
        break;
    case RemoteMenuReleased:
        page->answerStartQuestionNo();
        break;
    // Up and down also reach this slot; they move nothing, but have already stopped the time limit
    // above.
    default:
        break;
    }
}
