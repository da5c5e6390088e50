// The main window's side of the remote control: the focus lists and the
// front-panel reader it starts, the change of focus area, the menu bar shared
// by the now-playing page and the library browser, the play/pause key with
// its short and long press, the panel's volume and the volume-key repeat,
// the browser's page arrows, and the keys on the now-playing page's queue
// table, song-list button and play-mode buttons.
//
// Keys on the settings menu, the network pop-ups and dialogs, the share page
// and the on-screen keyboard are routed by the code that comes with those
// pages; until then the reader's signals for them reach nothing.

#include "mainwindow.h"

#include "ccategoryview.h"
#include "ccategoryviewdelegate.h"
#include "ccategoryviewmodel.h"
#include "clabel.h"
#include "cplayui.h"
#include "cudeveventmonitor.h"
#include "globals.h"
#include "newpushbutton.h"
#include "remoter.h"
#include "ui_ccategoryview.h"
#include "ui_cplayui.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMutexLocker>
#include <QScrollBar>
#include <QTableView>
#include <QThread>

namespace {
// Key holds and repeats.
const int kHoldMs = 1000;
const int kIdleMs = 60000;
const int kVolumeRepeatMs = 300;
const int kIndexHoldMs = 1000;
const int kCancelSelectMs = 5000;
const int kQueueScrollBarMs = 3000;

// Volume scales and steps.
const int kHwVolumeTop = 192;
// Two limits meet here: slot_RemoterVol accepts levels up to this one from the panel, while
// slot_TimerAddvol stops raising at kHwVolumeTop. A panel level of 200 is therefore stored and
// shown, can be stepped down to 199, but cannot be stepped up.
const int kPanelHwVolumeTop = 255; // the panel's own scale reaches +31.5 dB
const int kHwCoarseUpMax = 111;    // up to here a step up adds 4
const int kHwCoarseDownMax = 112;  // up to here a step down takes 4
const int kHwCoarseStep = 4;
const int kSoftVolumeTop = 100;

// Focus areas.
const int kBrowserGrid = 0;
// Area numbers are reused from page to page: 0 is the grid in the browser and the queue table on
// the now-playing page. current_menu therefore means something only together with current_page.
const int kBrowserMenuBar = 1;
const int kQueueArea = 0;
const int kSongListArea = 1;
const int kPlayModeArea = 2;
const int kPageBrowser = 0;
const int kPageNowPlaying = 1;
const int kPageSettings = 2;

// Queue table rows are addressed in this column.
const int kQueueColumn = 2;

// Entries of the menu-bar focus list.
const int kEntryPlayList = 0;
// These are positions in menubarButtons as setupRemoter fills it, so list and constants must
// change together. The four mode labels must also stay next to each other, because the OK handler
// scans from the first to the last.
const int kFirstModeLabel = 6;
const int kLastModeLabel = 9;
const int kEntryPlayer = 10;
const int kEntryDisk = 11;
const int kEntryNas = 12;
const int kEntryUsb = 13;

// Play-mode buttons, in focus order.
const int kFastBackward = 0;
// Positions in playModeButtons. playModeLeft and playModeRight move by one from here, so the
// numbering is also the order in which the focus travels.
const int kFastForward = 1;
const int kPlayPause = 2;
const int kPlayMode = 3;
const int kRandom = 4;
const int kModeRepeatOne = PLAY_MODE_REPEAT | PLAY_MODE_SINGLE;

// The value of getCurAudio() that selects the hardware scale; with any other value the volume code
// works on the 0 to 100 software scale.
const QString kOutputMain = QStringLiteral("mp");

QString labelFocusStyle()
{
    // The blanks only stand between tokens of the style sheet, where white space has no effect on
    // the gradient.
    const QString blanks(69, QLatin1Char(' '));
    return QStringLiteral("QLabel{border:-2px;background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,") +
           blanks + QStringLiteral("stop: 0 #E1E1E1, stop: 0.4 #DDDDDD,") + blanks +
           QStringLiteral("stop: 0.5 #D8D8D8, stop: 1.0 #D3D3D3);}");
}

const char kLabelNormalStyle[] = "QLabel{border:-2px;background: transparent;}";

void showIcon(NewPushButton* button, const QIcon* icon)
{
    // Either pointer may be null: a button without the wanted picture keeps the one it shows, so
    // callers need not check their icons first.
    if (button && icon)
        button->setIcon(*icon);
}

// The picture a menu-bar button shows under the highlight. The browser's
// player button keeps it as its focus-off picture; the transport buttons
// have none and show their pressed picture.
const QIcon* menubarFocusIcon(const NewPushButton* button)
{
    if (button->focusIcon)
        return button->focusIcon;
    if (button->focusOffIcon)
        return button->focusOffIcon;
    return button->onIcon;
}

bool hasFocusPicture(const NewPushButton* button)
{
    return button->focusIcon || button->focusOffIcon;
}

bool isMenubarButton(const QObject* entry)
{
    // The object name decides whether an entry is handled as a button or as a label. Renaming a
    // widget of the list so that it gains or loses "btn" sends it down the other branch, where the
    // cast fails and the entry no longer shows a highlight.
    return entry->objectName().contains(QLatin1String("btn"));
}

bool showsPicture(const QLabel* label)
{
    // The label itself is the record of whether an arrow shows, with a null pixmap counting as
    // hidden. No separate flag has to be kept in step.
    return !label->pixmap(Qt::ReturnByValue).isNull();
}

void setLabelPicture(QLabel* label, const QPixmap* pixmap)
{
    if (pixmap)
        label->setPixmap(*pixmap);
}
} // namespace

// ------------------------------------------------------------------ set-up

void MainWindow::setupRemoter()
{
    Ui_CPlayUI* form = playUI->ui;
    // The order must match kFastBackward to kRandom, since the focus code addresses these buttons
    // by number.
    playModeButtons = {form->btnfastbackward, form->btnfastforward, form->btnplayPause, form->btnplaymode,
                       form->btnrandom};
    playModeIndex = 0;
    // One list holds widgets of both pages, and the order fixes the entry numbers: btnPlayList is
    // 0, the mode labels are 6 to 9, btnPlayer is 10, btnDisk 11, the NAS button 12 and the USB
    // button 13. An insertion in the middle shifts the later ones away from their constants.
    menubarButtons = {form->btnPlayList,
                      categoryView->ui->btnRefreshDB,
                      form->btnPrev,
                      form->btnPlay,
                      form->btnNext,
                      form->btnStop,
                      form->labelRepeat_Single,
                      form->labelRandom,
                      form->labelSingle,
                      form->labelRepeat,
                      categoryView->ui->btnPlayer,
                      form->btnDisk,
                      playUI->m_btnNas,
                      playUI->m_btnUsbDisk,
                      form->labelWireLess,
                      form->labelWireLine,
                      form->btnSetting};

    // The reader receives the address of the list, not a copy, so menubarButtons has to be filled
    // before this and has to outlive the reader.
    remoter = new Remoter(portFd, &menubarButtons, nullptr);
    menubarFocus = 0;
    savedIndexButton = kEntryDisk;
    current_page = kPageNowPlaying;
    current_menu = kQueueArea;
    connectRemoterSignals();
    // The timers must exist before the thread runs: slot_RemoterButton_PLAY_PAUSE and
    // slotStartMenu_timer use theirs without a null check.
    createRemoterTimers();
    // Started once every connection stands, so that no early line is lost.
    remoter->start(QThread::InheritPriority);
}

// These connections are matched by their text at run time. A slot that is renamed or given other
// parameters still compiles, and Qt only prints a warning while the key does nothing. The slots
// touch widgets, so they must run in the GUI thread; do not turn a connection into a direct one,
// because the reader has a thread of its own.
void MainWindow::connectRemoterSignals()
{
    // Panel lines and the keys that act on every page.
    connect(remoter, SIGNAL(sigSetWatchdog()), this, SLOT(slotSetWatchdog()));
    connect(remoter, SIGNAL(sigShowAudio(QString)), this, SLOT(slot_SetShowAudio(QString)),
            Qt::QueuedConnection);
    connect(remoter, SIGNAL(sigRemoterSetvol(int)), this, SLOT(slot_RemoterVol(int)), Qt::QueuedConnection);
    connect(remoter, SIGNAL(sigRemoterButton_PLAY_PAUSE(bool)), this,
            SLOT(slot_RemoterButton_PLAY_PAUSE(bool)));
    connect(remoter, SIGNAL(sigSendMenu_key()), this, SLOT(slotStartMenu_timer()));

    // Focus areas and the menu bar.
    connect(remoter, SIGNAL(sigRemoterSetSelectmenubar(int)), this, SLOT(slot_RemoterSetSelectmenubar(int)));
    connect(remoter, SIGNAL(sigRemoterSetSelectmenubutton(int)), this,
            SLOT(slot_RemoterSetSelectmenubutton(int)));
    connect(remoter, SIGNAL(sigRemoterButton_OK_PRESSED(int)), this,
            SLOT(slot_RemoterButton_OK_PRESSED(int)));
    connect(remoter, SIGNAL(sigRemoterButton_OK_RELEASED(int)), this,
            SLOT(slot_RemoterButton_OK_RELEASED(int)));
    connect(remoter, SIGNAL(sigRemoterButton_UP(int, bool)), this, SLOT(slot_RemoterButton_UP(int, bool)));

    // The now-playing page.
    connect(remoter, SIGNAL(sigRemoterPlayList_button(int)), this, SLOT(slot_RemoterPlayList_button(int)));
    connect(remoter, SIGNAL(sigRemoterShowSonglist(int)), this, SLOT(slot_RemoterShowSonglist(int)));
    connect(remoter, SIGNAL(sigRemoterPlayMode(int)), this, SLOT(slot_RemoterPlayMode(int)),
            Qt::QueuedConnection);

    // The library browser.
    connect(remoter, SIGNAL(sigRemoterPlayDirectory_button(int)), this,
            SLOT(slot_RemoterPlayDirectory_button(int)));
    connect(remoter, SIGNAL(sigRemoterPlay_OK_PRESSED()), this, SLOT(slot_RemoterPlay_OK_PRESSED()));
    connect(remoter, SIGNAL(sigRemoterPlay_OK_RELEASED()), this, SLOT(slot_RemoterPlay_OK_RELEASED()));
    connect(remoter, SIGNAL(sigRemoterRight_button(int)), this, SLOT(slot_RemoterRight_button(int)));
    connect(remoter, SIGNAL(sigRemoterMainDialo_button(int)), this, SLOT(slot_RemoterDialo_button(int)));

    connect(udevMonitor, SIGNAL(sigShowAudio(QString)), this, SLOT(slot_SetShowAudio(QString)),
            Qt::QueuedConnection);
    connect(categoryView, SIGNAL(sigSetLeftRightHide(int)), this, SLOT(slotSetLeftRightHide(int)),
            Qt::UniqueConnection);
    // The connection belongs to the selection model the table has now. The table needs its model
    // before this point, and giving it another model later creates a new selection model that is
    // not connected, so the highlight would no longer time out.
    connect(playUI->ui->tableView->selectionModel(), SIGNAL(currentChanged(QModelIndex, QModelIndex)), this,
            SLOT(slot_TimerCancelSelectStart(QModelIndex, QModelIndex)), Qt::UniqueConnection);
}

void MainWindow::createRemoterTimers()
{
    // Both timers are stopped by the slots they call, so each start leads to one action even
    // though they are not set to single shot here.
    connect(&indexTimer, SIGNAL(timeout()), this, SLOT(slot_TimerSetIndex()), Qt::UniqueConnection);
    connect(&cancelSelectTimer, SIGNAL(timeout()), this, SLOT(slot_TimerCancelSelect()),
            Qt::UniqueConnection);

    playPauseTimer = new QTimer(this);
    playPauseTimer->setObjectName(QStringLiteral("playPauseTimer"));
    // A single-shot timer turns inactive when it fires, and the release handler relies on that:
    // still active means a short press, inactive means the hold has already acted.
    playPauseTimer->setSingleShot(true);
    playPauseTimer->setInterval(kHoldMs);
    connect(playPauseTimer, SIGNAL(timeout()), this, SLOT(slotPlay_Pause()));

    idleTimer = new QTimer(this);
    idleTimer->setObjectName(QStringLiteral("idleTimer"));
    // This one repeats: left alone, it calls its slot every 60 seconds, not just once.
    idleTimer->setInterval(kIdleMs);
    connect(idleTimer, SIGNAL(timeout()), this, SLOT(slotGotoListpage()));
    idleTimer->start();

    // Works as a pair with browserGridUpReleased. If the timer fires, the folder changes and the
    // release then finds it inactive and does nothing; if the release comes first, it stops the
    // timer and moves the focus instead.
    upFolderTimer = new QTimer(this);
    upFolderTimer->setObjectName(QStringLiteral("upFolderTimer"));
    upFolderTimer->setSingleShot(true);
    upFolderTimer->setInterval(kHoldMs);
    connect(upFolderTimer, SIGNAL(timeout()), this, SLOT(slotUpFolder()));

    menuHoldTimer = new QTimer(this);
    menuHoldTimer->setObjectName(QStringLiteral("menuHoldTimer"));
    menuHoldTimer->setSingleShot(true);
    menuHoldTimer->setInterval(kHoldMs);
    connect(menuHoldTimer, SIGNAL(timeout()), this, SLOT(slotGotoCurrentSongdir()));
}

// The box never ends the reader; a window that is destroyed (in a test) ends
// it before the focus list the reader walks goes away.
void MainWindow::stopRemoter()
{
    // The pointer is cleared at the end, so a second call returns here.
    if (!remoter)
        return;
    // Cut before the delete, so that signals emitted while the thread winds down no longer reach
    // this window's slots.
    disconnect(remoter, nullptr, this, nullptr);
    delete remoter; // ends the thread first
    remoter = nullptr;
}

// ------------------------------------------------------------ focus areas

void MainWindow::slot_RemoterSetSelectmenubar(int remotermenu)
{
    // On pages other than these two the request is dropped; current_menu may have changed all the
    // same, since callers set it before calling.
    if (current_page == kPageBrowser)
        Remoter_mainhandle(remotermenu);
    else if (current_page == kPageNowPlaying)
        Remoter_listhandle(remotermenu);
}

// Moves the highlight between the browser's two areas. Each branch first clears the area being
// left, the grid by an invalid current index and the menu bar by Remoter_Cancel_Selected, so that
// two highlights never show together. A pending return to the now-playing page is cancelled in
// both cases.
void MainWindow::Remoter_mainhandle(int menu)
{
    QTimer* returnTimer = categoryView->getdelegate()->returnTimer;
    if (returnTimer && returnTimer->isActive())
        returnTimer->stop();
    QListView* grid = categoryView->ui->listView;
    if (menu == kBrowserMenuBar) {
        grid->setCurrentIndex(QModelIndex());
        // The first part of the path chooses the entry to focus: "usb/stick/Album" gives "usb" and
        // so entry 13. For a root that is none of the three, menubarFocus keeps its earlier value
        // and that entry is highlighted.
        const QString root = categoryView->getmodel()->getcurDir().section(QLatin1Char('/'), 0, 0);
        if (root == QLatin1String("usb"))
            menubarFocus = kEntryUsb;
        else if (root == QLatin1String("smb"))
            menubarFocus = kEntryNas;
        else if (root == QLatin1String("Music"))
            menubarFocus = kEntryDisk;
        index_button = menubarFocus;
        showMenubarFocus(menubarFocus);
    } else if (menu == kBrowserGrid) {
        // menubarFocus still names the entry that was highlighted last, so it is all that is
        // needed to restore that entry's normal look.
        Remoter_Cancel_Selected(menubarFocus);
        // An empty stack of saved rows (no folder level listed yet) means
        // the first entry.
        int row = categoryView->rowStack.isEmpty() ? 0 : categoryView->rowStack.last();
        if (row > categoryView->data_count())
            row = 0;
        if (grid->model())
            grid->setCurrentIndex(grid->model()->index(row, 0));
    }
}

// Each area draws its own highlight and clears only that of the area before it, in the cycle
// queue, song list, play modes, queue. Adding an area or changing the order means moving the
// clearing step too, or an old highlight stays on the screen.
void MainWindow::Remoter_listhandle(int menu)
{
    QTableView* table = playUI->ui->tableView;
    NewPushButton* songList = playUI->ui->btnsonglist;
    switch (menu) {
    case kQueueArea: {
        playModeFocusOff();
        const int rows = table->model() ? table->model()->rowCount() : 0;
        int row = playUI->m_selectedRow;
        if (row < 0 || row > rows)
            row = 0;
        setQueueRow(row);
        break;
    }
    case kSongListArea:
        table->setCurrentIndex(QModelIndex());
        showIcon(songList, songList->focusOffIcon);
        break;
    case kPlayModeArea:
        // Entering this area starts at the first button. The index is set along with the picture
        // because playModeFocusOff and the left and right handlers trust it to name the
        // highlighted button.
        playModeIndex = kFastBackward;
        showIcon(songList, songList->offIcon);
        showIcon(playModeButtons.at(kFastBackward), playModeButtons.at(kFastBackward)->focusOffIcon);
        break;
    default:
        break;
    }
}

// -------------------------------------------------------------- menu bar

void MainWindow::showMenubarFocus(int index)
{
    // Only draws; menubarFocus is not changed here. A caller that moves the focus has to store the
    // new index itself, or the next Remoter_Cancel_Selected restores the wrong entry.
    if (index < 0 || index >= menubarButtons.size())
        return;
    QObject* entry = menubarButtons.at(index);
    if (isMenubarButton(entry)) {
        if (auto* button = qobject_cast<NewPushButton*>(entry))
            showIcon(button, menubarFocusIcon(button));
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(entry))
        label->setStyleSheet(labelFocusStyle());
}

// The reverse of showMenubarFocus: it gives the entry its normal look and leaves menubarFocus
// alone. An index outside the list is ignored.
void MainWindow::Remoter_Cancel_Selected(int index)
{
    if (index < 0 || index >= menubarButtons.size())
        return;
    QObject* entry = menubarButtons.at(index);
    if (!isMenubarButton(entry)) {
        if (auto* label = qobject_cast<QLabel*>(entry))
            label->setStyleSheet(QLatin1String(kLabelNormalStyle));
        return;
    }
    auto* button = qobject_cast<NewPushButton*>(entry);
    if (!button)
        return;
    // The normal picture: the on picture of the menu-bar buttons, the off
    // picture of the transport buttons, whose on picture is the pressed one.
    const QIcon* icon = hasFocusPicture(button) ? button->onIcon : button->offIcon;
    // The play-list button has two normal pictures: the on picture while its flag is set, the off
    // picture otherwise.
    if (index == kEntryPlayList && !button->getflag())
        icon = button->offIcon;
    showIcon(button, icon);
}

void MainWindow::slot_RemoterSetSelectmenubutton(int index)
{
    if (index < 0 || index >= menubarButtons.size())
        return;
    // The old entry is restored before menubarFocus is overwritten, since nothing else remembers
    // it. When the index is the one already focused, the entry is restored and highlighted again,
    // so it ends up focused.
    Remoter_Cancel_Selected(menubarFocus);
    showMenubarFocus(index);
    menubarFocus = index;
}

// Clicks the entry and then repairs the focus where the click has changed what is on the screen.
// index_button and menubarFocus are set to the same entry in those cases.
void MainWindow::slot_RemoterButton_OK_PRESSED(int index)
{
    if (index < 0 || index >= menubarButtons.size())
        return;
    QObject* entry = menubarButtons.at(index);
    if (!isMenubarButton(entry)) {
        auto* label = qobject_cast<CLabel*>(entry);
        if (!label)
            return;
        // The click has to come before the search below, which looks for the mode label that is
        // visible as a result of it.
        label->slot_emitclick();
        // These two labels are not part of the group of mode labels that replace each other, so
        // the focus stays on them.
        if (label == playUI->ui->labelWireLess || label == playUI->ui->labelWireLine)
            return;
        // The clicked mode label hides and the next mode's label shows.
        for (int mode = kFirstModeLabel; mode <= kLastModeLabel; ++mode) {
            auto* widget = qobject_cast<QWidget*>(menubarButtons.at(mode));
            if (widget && widget->isVisible()) {
                index_button = mode;
                slot_RemoterSetSelectmenubutton(mode);
                return;
            }
        }
        // With no mode label visible there is nowhere to move the focus, and it stays on the
        // clicked entry.
        return;
    }
    auto* button = qobject_cast<NewPushButton*>(entry);
    if (!button)
        return;
    button->slot_emitclick();
    // btnPlayer belongs to the browser's form, so after its click the focus goes to btnDisk, an
    // entry on the player's form.
    if (index == kEntryPlayer) {
        index_button = kEntryDisk;
        slot_RemoterSetSelectmenubutton(kEntryDisk);
    }
}

void MainWindow::slot_RemoterButton_OK_RELEASED(int index)
{
    // The menu bar acts on the press, so the release has nothing left to do.
    Q_UNUSED(index);
}

// On most entries the key leaves the menu bar as soon as state is true. On the USB entry that call
// only starts usbHoldTimer, and the menu bar is left when state turns false while the timer still
// runs. Once the timer has fired, the false call does nothing, so a long hold does not also move
// the focus.
void MainWindow::slot_RemoterButton_UP(int index, bool state)
{
    if (state) {
        if (index == kEntryUsb) {
            if (usbHoldTimer && !usbHoldTimer->isActive())
                usbHoldTimer->start();
            return;
        }
        leaveMenubar();
        return;
    }
    if (!usbHoldTimer || !usbHoldTimer->isActive())
        return;
    usbHoldTimer->stop();
    leaveMenubar();
}

// From the menu bar to the grid (browser) or the queue table (now playing).
// The browser's grid takes the highlight off the menu bar itself; the
// now-playing page's queue does not, so it is taken off here.
void MainWindow::leaveMenubar()
{
    // In the browser the menu bar is area 1: the sum 2 lies past the last area, so the result
    // wraps to 0, the grid.
    const int next = current_menu + 1;
    current_menu = next > kBrowserMenuBar ? 0 : next;
    if (current_page == kPageNowPlaying)
        Remoter_Cancel_Selected(menubarFocus);
    slot_RemoterSetSelectmenubar(current_menu);
}

// ---------------------------------------------------- play/pause and volume

void MainWindow::slot_RemoterButton_PLAY_PAUSE(bool flag)
{
    // Further calls with true while the timer runs do not restart it, so the second is counted
    // from the first one.
    if (flag) {
        if (!playPauseTimer->isActive())
            playPauseTimer->start();
        return;
    }
    if (!playPauseTimer->isActive())
        return; // the hold has acted
    // Stopped before the click, so that the hold action cannot follow a press that already counted
    // as short.
    playPauseTimer->stop();
    playUI->ui->btnPlay->slot_emitclick();
}

void MainWindow::slot_RemoterVol(int vol)
{
    // The number is read on the scale of the current output: 150 is stored as a hardware level for
    // "mp" but dropped for another output, whose scale ends at 100. A rejected value leaves the
    // stored level as it was, and that level is the base for the next volume key step.
    if (getCurAudio() == kOutputMain) {
        if (vol < 0 || vol > kPanelHwVolumeTop)
            return;
        ghw_vol = vol;
        slot_ShowVol(vol);
        return;
    }
    if (vol < 0 || vol > kSoftVolumeTop)
        return;
    gsoft_vol = vol;
    emit sigSoftVol(vol);
}

// Requests one step up from the stored level; the stored level itself is not changed here. On the
// hardware scale 108 goes to 112 and 111 to 115, then steps become single: 112 goes to 113 and 191
// to 192, where raising ends.
void MainWindow::slot_TimerAddvol()
{
    if (getCurAudio() == kOutputMain) {
        const int hw = ghw_vol;
        if (hw < kHwVolumeTop)
            emit sigSetVol(hw <= kHwCoarseUpMax ? hw + kHwCoarseStep : hw + 1);
        return;
    }
    const int soft = gsoft_vol;
    if (soft < kSoftVolumeTop)
        emit sigSetVol(soft + 1);
}

// The limit for coarse steps is one higher than on the way up so that the steps mirror each other:
// 112 goes back to 108, just as 108 went up to 112, while 113 goes to 112. Near the bottom 3 - 4
// would be negative, so qMax turns it into 0.
void MainWindow::slot_TimerSubvol()
{
    if (getCurAudio() == kOutputMain) {
        const int hw = ghw_vol;
        if (hw > 0)
            emit sigSetVol(qMax(0, hw <= kHwCoarseDownMax ? hw - kHwCoarseStep : hw - 1));
        return;
    }
    const int soft = gsoft_vol;
    if (soft > 0)
        emit sigSetVol(soft - 1);
}

// One step source at a time: a press after a lost release replaces the
// running repeat instead of adding a second one beside it.
void MainWindow::startVolumeRepeat(const char* step)
{
    // Removes whichever step slot was connected, up or down, without having to know which. A step
    // left connected here would run beside the new one at every timeout.
    disconnect(&volumeRepeatTimer, SIGNAL(timeout()), this, nullptr);
    connect(&volumeRepeatTimer, SIGNAL(timeout()), this, step);
    // The caller makes the first step itself, so a key held for one second gives four steps: at 0,
    // 300, 600 and 900 ms.
    volumeRepeatTimer.start(kVolumeRepeatMs);
}

// ------------------------------------------------------------ page arrows

void MainWindow::slotSetLeftRightHide(int cur)
{
    const CCategoryViewModel* model = categoryView->getmodel();
    const int pageSize = model->pageRows * model->pageColumns;
    // Guards the divisions below against a page layout that has no rows or columns.
    if (pageSize <= 0)
        return;
    // With pages of 10 and 23 entries, row 12 is on page 1 and the last page is 22 / 10 = 2, so
    // both arrows show. An empty listing gives -1 / 10, which truncates to 0, so the first page is
    // also the last and both arrows are hidden.
    const int page = cur / pageSize;
    const int lastPage = (categoryView->data_count() - 1) / pageSize;

    QLabel* left = categoryView->ui->lableft;
    // A picture is set only when the arrow has to change, which avoids repainting the label at
    // every move within a page.
    if (page == 0) {
        if (showsPicture(left))
            setLabelPicture(left, categoryView->emptyPixmap);
    } else if (!showsPicture(left)) {
        setLabelPicture(left, categoryView->leftPixmap);
    }

    QLabel* right = categoryView->ui->labright;
    if (page != lastPage) {
        if (!showsPicture(right))
            setLabelPicture(right, categoryView->rightPixmap);
    } else if (showsPicture(right)) {
        setLabelPicture(right, categoryView->emptyPixmap);
    }
}

// ------------------------------------------------------------- queue table

void MainWindow::slot_RemoterPlayList_button(int button)
{
    switch (button) {
    case RemoteUpPressed:
        queueRowUp();
        break;
    case RemoteDownPressed:
        queueRowDown();
        break;
    // The first volume step happens at once and the timer adds the rest while the key is held.
    // Either release ends the repeat, whichever direction was running.
    case RemoteLeftPressed:
        slot_TimerSubvol();
        startVolumeRepeat(SLOT(slot_TimerSubvol()));
        break;
    case RemoteRightPressed:
        slot_TimerAddvol();
        startVolumeRepeat(SLOT(slot_TimerAddvol()));
        break;
    case RemoteOkPressed: {
        QModelIndex index = playUI->ui->tableView->currentIndex();
        // The row is -1 once the highlight has timed out; OK then plays nothing.
        if (index.row() != -1)
            playUI->emit_tabviewclick(index);
        break;
    }
    case RemoteLeftReleased:
    case RemoteRightReleased:
        volumeRepeatTimer.stop();
        disconnect(&volumeRepeatTimer, SIGNAL(timeout()), this, nullptr);
        break;
    case RemoteUpReleased:
    case RemoteDownReleased:
        // Releasing within the second cancels the jump to the end of the table, so a short press
        // moves one row only.
        indexTimer.stop();
        break;
    default:
        break;
    }
}

void MainWindow::setQueueRow(int row)
{
    // A change of row is reported by the selection model and restarts the highlight's timeout
    // through slot_TimerCancelSelectStart. Setting the row that is already current reports no
    // change, so it does not extend the timeout.
    QTableView* table = playUI->ui->tableView;
    if (table->model())
        table->setCurrentIndex(table->model()->index(row, kQueueColumn));
}

void MainWindow::queueRowUp()
{
    QTableView* table = playUI->ui->tableView;
    const int rows = table->model() ? table->model()->rowCount() : 0;
    // A running cancelSelectTimer stands for a visible highlight. When it is not running, the
    // first press only brings the highlight back at m_selectedRow, and moving starts with the next
    // press. An empty table falls through and ends at the row check below.
    if (!cancelSelectTimer.isActive() && rows > 0) {
        // The highlight had gone: it comes back where it was.
        if (playUI->m_selectedRow < 0 || playUI->m_selectedRow >= rows)
            playUI->m_selectedRow = 0;
        holdDirection = 0;
        indexTimer.start(kIndexHoldMs);
        setQueueRow(playUI->m_selectedRow);
        return;
    }
    table->verticalScrollBar()->show();
    playUI->m_scrollBarTimer->start(kQueueScrollBarMs);
    // Without a current row this gives -1 - 1 = -2, and on the first row 0 - 1 = -1. Both return
    // before indexTimer is started, so holding the key there sets off no jump.
    int row = table->currentIndex().row() - 1;
    if (row < 0)
        return;
    if (row >= rows)
        row = rows - 1;
    holdDirection = 0;
    setQueueRow(row);
    indexTimer.start(kIndexHoldMs);
}

void MainWindow::queueRowDown()
{
    QTableView* table = playUI->ui->tableView;
    const int rows = table->model() ? table->model()->rowCount() : 0;
    // As in queueRowUp, the first press after the timeout restores the highlight instead of moving
    // it.
    if (!cancelSelectTimer.isActive()) {
        if (playUI->m_selectedRow < 0 || playUI->m_selectedRow >= rows)
            playUI->m_selectedRow = 0;
        holdDirection = 1;
        indexTimer.start(kIndexHoldMs);
        setQueueRow(playUI->m_selectedRow);
        return;
    }
    table->verticalScrollBar()->show();
    playUI->m_scrollBarTimer->start(kQueueScrollBarMs);
    const int current = table->currentIndex().row();
    // On the last of 10 rows, 9 + 1 = 10 is brought back to 9 below, so the highlight stops at the
    // end and does not wrap.
    int row = current < 0 ? 0 : current + 1;
    if (row >= rows)
        row = rows - 1;
    holdDirection = 1;
    setQueueRow(row);
    indexTimer.start(kIndexHoldMs);
}

// An up or down key held for a second jumps to the first or last row.
void MainWindow::slot_TimerSetIndex()
{
    // Stops the repeating timer, so one hold makes one jump. The rows are counted afresh, since
    // the queue may have changed during the hold.
    indexTimer.stop();
    QAbstractItemModel* model = playUI->ui->tableView->model();
    const int rows = model ? model->rowCount() : 0;
    if (rows <= 0)
        return;
    if (holdDirection == 0)
        setQueueRow(0);
    else if (holdDirection == 1)
        setQueueRow(rows - 1);
}

void MainWindow::slot_TimerCancelSelectStart(QModelIndex current, QModelIndex previous)
{
    Q_UNUSED(previous);
    // Each move to a real row restarts the full five seconds. Clearing the highlight also arrives
    // here, with row -1, and must not start the timer, because a running timer is taken to mean
    // that a highlight shows.
    if (current.row() >= 0)
        cancelSelectTimer.start(kCancelSelectMs);
}

void MainWindow::slot_TimerCancelSelect()
{
    // The stopped timer is what tells queueRowUp and queueRowDown that the highlight is gone.
    // m_selectedRow is left alone, so they can bring it back there.
    cancelSelectTimer.stop();
    playUI->ui->tableView->setCurrentIndex(QModelIndex());
}

void MainWindow::slot_RemoterShowSonglist(int key)
{
    if (key == RemoteOkPressed)
        playUI->ui->btnsonglist->slot_emitclick();
}

// ------------------------------------------------------ play-mode buttons

void MainWindow::redrawPlayState()
{
    // Sends the last known status again so that the play/pause button is drawn anew after its flag
    // has changed. The status is copied under the lock and emitted after it is released, so a slot
    // that takes the same mutex is not blocked by this function.
    MPDStatus status;
    {
        QMutexLocker lock(&playUI->m_statusMutex);
        status = playUI->m_status;
    }
    emit playUI->sigMPDPlayStatus(status);
}

// Before the first status the modes are unknown and nothing is redrawn.
void MainWindow::redrawPlayModes()
{
    const int mode = playUI->m_playMode;
    if (mode < 0)
        return;
    // Splits the stored mode into the two arguments of the signal: repeat with random set is sent
    // as repeat and true.
    emit playUI->sigPlayMode(mode & ~PLAY_MODE_RANDOM, (mode & PLAY_MODE_RANDOM) != 0);
}

void MainWindow::playModeFocusOff()
{
    // Clears the highlight of the button playModeIndex names but leaves the index as it is. The
    // first two buttons get their off picture directly; the others carry a flag, which has to be
    // cleared before the redraw that makes the change visible.
    if (playModeIndex < 0 || playModeIndex >= playModeButtons.size())
        return;
    NewPushButton* button = playModeButtons.at(playModeIndex);
    switch (playModeIndex) {
    case kFastBackward:
    case kFastForward:
        showIcon(button, button->offIcon);
        break;
    case kPlayPause:
        button->setflag(false);
        redrawPlayState();
        break;
    default:
        button->setflag(false);
        redrawPlayModes();
        break;
    }
}

void MainWindow::playModeLeft()
{
    NewPushButton* backward = playModeButtons.at(kFastBackward);
    NewPushButton* forward = playModeButtons.at(kFastForward);
    // Each case describes leaving the button it names: its highlight goes off and that of its left
    // neighbour goes on. The index is lowered once after the switch, so a case that must not move
    // the focus has to return.
    switch (playModeIndex) {
    case kFastForward:
        showIcon(forward, forward->offIcon);
        showIcon(backward, backward->focusOffIcon);
        break;
    case kPlayPause:
        playModeButtons.at(kPlayPause)->setflag(false);
        redrawPlayState();
        showIcon(forward, forward->focusOffIcon);
        break;
    case kPlayMode:
        // Both flags are set before either redraw. The two buttons are redrawn by different
        // signals, the status for play/pause and the modes for play mode, so both are sent.
        playModeButtons.at(kPlayPause)->setflag(true);
        playModeButtons.at(kPlayMode)->setflag(false);
        redrawPlayState();
        redrawPlayModes();
        break;
    case kRandom:
        playModeButtons.at(kPlayMode)->setflag(true);
        playModeButtons.at(kRandom)->setflag(false);
        // One redraw is enough, since play mode and random are both drawn from the same mode
        // signal.
        redrawPlayModes();
        break;
    default:
        return; // the first button: the focus stays
    }
    --playModeIndex;
}

void MainWindow::playModeRight()
{
    NewPushButton* backward = playModeButtons.at(kFastBackward);
    NewPushButton* forward = playModeButtons.at(kFastForward);
    switch (playModeIndex) {
    case kFastBackward:
        showIcon(backward, backward->offIcon);
        showIcon(forward, forward->focusOffIcon);
        break;
    case kFastForward:
        showIcon(forward, forward->offIcon);
        playModeButtons.at(kPlayPause)->setflag(true);
        redrawPlayState();
        break;
    case kPlayPause:
        playModeButtons.at(kPlayPause)->setflag(false);
        playModeButtons.at(kPlayMode)->setflag(true);
        redrawPlayState();
        redrawPlayModes();
        break;
    // The random bit is masked out of the comparison, so the focus stops here in repeat-one
    // whether random is set or not. The return also skips the increment below, which keeps the
    // index on this button.
    case kPlayMode:
        // Repeating one song, the shuffle button is out of use.
        if ((playUI->m_playMode & ~PLAY_MODE_RANDOM) == kModeRepeatOne)
            return;
        playModeButtons.at(kPlayMode)->setflag(false);
        playModeButtons.at(kRandom)->setflag(true);
        redrawPlayModes();
        break;
    default:
        return; // the last button: the focus stays
    }
    ++playModeIndex;
}

void MainWindow::slot_RemoterPlayMode(int key)
{
    if (playModeIndex < 0 || playModeIndex >= playModeButtons.size())
        return;
    NewPushButton* focused = playModeButtons.at(playModeIndex);
    switch (key) {
    case RemoteOkPressed:
        // Only the signal is emitted: the button does not go into its pressed state and clicked()
        // is not sent. Slots connected to pressed() and released() see the key as they would a
        // finger held on the button.
        emit focused->pressed();
        break;
    case RemoteOkReleased:
        emit focused->released();
        break;
    case RemoteLeftPressed:
        playModeLeft();
        break;
    case RemoteRightPressed:
        playModeRight();
        break;
    default:
        break;
    }
}

// -------------------------------------------------------------- key holds

void MainWindow::slotUpFolder()
{
    // The same click as for a short up key on the grid's top row, but reached from any row by
    // holding the key.
    playUI->ui->btnPlayList->click();
}

void MainWindow::slotStartMenu_timer()
{
    // Starting a running timer begins the second again, so it is counted from the latest call.
    menuHoldTimer->start();
}

// The menu key held for a second opens the browser at the current song's
// folder; the key's release is then swallowed by the reader.
void MainWindow::slotGotoCurrentSongdir()
{
    // Checked when the second is over, not when the key goes down, so the page and area at that
    // moment decide. In the browser, or deeper in the settings, the hold does nothing.
    const bool player = current_page == kPageNowPlaying;
    const bool settingsList = current_page == kPageSettings && current_menu == 0;
    if (!(player || settingsList) || !menu_key_flag)
        return;
    menu_key = true;
    const QString uri = currentSongUri();
    // Drops the last part of the path: "usb/stick/Album/01.flac" gives "usb/stick/Album". A song
    // without a folder, or no current song, gives an empty result and falls back to "Music".
    QString folder = uri.section(QLatin1Char('/'), 0, -2);
    if (folder.isEmpty())
        folder = QStringLiteral("Music");
    openBrowserAt(folder);
    // The hold may have come from the play-mode area or the song-list button, so both highlights
    // are cleared without asking which one was on.
    playModeFocusOff();
    NewPushButton* songList = playUI->ui->btnsonglist;
    showIcon(songList, songList->offIcon);
}
