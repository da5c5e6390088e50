#include "main/mainwindow.h"
#include "ui_mainwindow.h"

#include "common/audiooutputs.h"
#include "common/boundedfilecheck.h"
#include "common/callcommand.h"
#include "common/ccommon.h"
#include "common/cexception.h"
#include "common/focuscodes.h"
#include "common/frontpanelport.h"
#include "common/globals.h"
#include "common/mountlist.h"
#include "common/newedit.h"
#include "common/newpushbutton.h"
#include "common/pagestyle.h"
#include "common/pagetrace.h"
#include "common/panelprotocol.h"
#include "common/plainmessage.h"
#include "common/remotefocus.h"
#include "common/skin.h"
#include "common/threadending.h"
#include "common/waittips.h"
#include "common/widgetkeyboard.h"
#include "engine/audiooutput.h"
#include "engine/cdlnamanager.h"
#include "engine/cmpdcommunication.h"
#include "engine/cmpdidleloop.h"
#include "engine/cmpdstart.h"
#include "engine/outputselector.h"
#include "engine/upnpbridge.h"
#include "main/audiosettings.h"
#include "network/network.h"
#include "network/setnetwork.h"
#include "network/setnetworkico.h"
#include "screens/ccategoryview.h"
#include "screens/ccategoryviewdelegate.h"
#include "screens/ccategoryviewmodel.h"
#include "screens/coveritem.h"
#include "screens/cplaylist.h"
#include "screens/cplayui.h"
#include "screens/cstyleditemdelegate.h"
#include "screens/pagewiring.h"
#include "settings/cmenu.h"
#include "settings/cmenudelegate.h"
#include "storage/cinotify.h"
#include "storage/csmbclimanager.h"
#include "storage/csmbsearch.h"
#include "storage/cudeveventmonitor.h"
#include "storage/sharemounter.h"
#include "storage/usbdisk.h"
#include "ui_ccategoryview.h"
#include "ui_cplaylist.h"
#include "ui_cplayui.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace {
const int kScreenWidth = 1920;
const int kScreenHeight = 1080;
// Start-up USB passes: every 5 s, three times.
const int kDelayUpdateIntervalMs = 5000;
const int kDelayUpdatePasses = 3;
const int kQueueFontPointSize = 30;
// Model role of the six-line song information.
const int kSongInfoRole = 256;
// The USB button held this long opens the eject menu, this far to its left.
const int kUsbHoldMs = 1000;
const int kUsbMenuOffsetX = 550;
// The command line that tells the front panel output n (in the panel's
// order) was chosen.
// Bound for each worker thread to end when the window is destroyed.
const unsigned long kThreadStopWaitMs = 5000;
// MPD starts once the start-up USB passes are over (15 s); a first status
// that has not come twice that long after the window was built will not
// come soon: the now-playing page shows meanwhile.
const int kFirstPageFallbackMs = 30000;

// The volumes as the idle save last wrote them.
int hwvol = 0;
int softvol = 0;

// The panel's number of an output at start: "mp" 0, "hdmi" 2, "usbxxx" 3,
// anything else (S/PDIF, an unknown or empty name) 1.
int panelOutputNumber(const QString& audio)
{
    if (audio == QLatin1String(kOutputMain))
        return 0;
    if (audio == QLatin1String(kOutputHdmi))
        return 2;
    if (audio == QLatin1String(kOutputUsb))
        return 3;
    return 1;
}

bool inGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace

MainWindow* MainWindow::mainwindow = nullptr;
WidgetKeyboard*& MainWindow::keyboard = WidgetKeyboard::shared;
WaitTips* MainWindow::waittips = nullptr;
WaitTips* MainWindow::waittips_Cover = nullptr;

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    Q_INIT_RESOURCE(resources);
    ui->setupUi(this);
    mainwindow = this;
    WindowServices::install(this);

    try {
        Skin::loadStyleSheet(this, QStringLiteral(":/window_style.qss"));
    } catch (const CException& e) {
        fprintf(stderr, "main window style sheet: %s\n", e.what());
    }

    tcfd = -1;
    setTcfd();

    setWindowFlags(Qt::FramelessWindowHint);
    setCursor(Qt::BlankCursor);
    delete ui->graphicsView;
    ui->graphicsView = nullptr;

    setupMPDCommunication();
    setupPlaylist();
    setupPlayer();
    setupMenu();
    setupCategoryView();
    setupDlnaManager();

    keyboard = new WidgetKeyboard(this);
    waittips = new WaitTips(this);
    waittips_Cover = new WaitTips(this);
    waittips_Cover->setflag_Cover(false);

    setupMediaFileMonitor();
    setupUdevMonitor();
    resize(kScreenWidth, kScreenHeight);
    setupUsbDisk();
    hwvol = ghw_vol;
    softvol = gsoft_vol;

    delayUpdateTimer = new QTimer(this);
    setupNetworkWorker();
    connect(delayUpdateTimer, SIGNAL(timeout()), this, SLOT(slotDelayUpdate()), Qt::UniqueConnection);
    connect(&playlistTableModel, SIGNAL(sigAutoShowUsbdisk(QString)), this,
            SLOT(slotAutoShowUsbdisk(QString)), Qt::UniqueConnection);
    connect(&playlistTableModel, SIGNAL(sigFinished()), this, SLOT(slot_hideWaitTips()));
    setupCategoryViewPlaylist();

    // The browser's player and refresh buttons live on the player bar,
    // which travels between the now-playing page and the browser.
    playUI->adoptBrowserButtons(categoryView->playerButton(), categoryView->refreshButton());

    setupUsbHold();
    setupRemoter();
    delayUpdateTimer->start(kDelayUpdateIntervalMs);
    setupShareRemote();
    categoryView->slotBtnRefresh(CCategoryView::tr("Wait"));
    // Every page stays hidden behind the busy overlay: the now-playing
    // page's decision on the first MPD status shows the first one.
    setupStartUpPage();
}

// ------------------------------------------------------- the first page

// MPD already playing at start: the question is asked over the now-playing
// page, which stays when it is answered No. Any other first status opens
// the browser at the internal disks (the page clicks its disk button).
// Without MPD no status comes: the now-playing page shows after a bound,
// so that the settings stay within reach.
void MainWindow::setupStartUpPage()
{
    tracePages();
    connect(playUI, SIGNAL(sigshowmes()), this, SLOT(slotShowStartUpPlayer()), Qt::UniqueConnection);
    QTimer::singleShot(kFirstPageFallbackMs, this, &MainWindow::slotShowStartUpPlayer);
}

// Runs while the first status is handled, before the question opens (and
// once more when the fallback bound passes): a page shown meanwhile is left
// as it is.
void MainWindow::slotShowStartUpPlayer()
{
    if (!anyPageShown())
        slotEnterPlayer();
}

// Each page and settings page by its class name in the page log.
void MainWindow::tracePages()
{
    for (QWidget* page : qAsConst(pages))
        PageTrace::watch(page, QString::fromLatin1(page->metaObject()->className()));
    for (int row = 0; row < CMenu::kPageCount; ++row) {
        if (QWidget* page = menu->pageOfRow(row))
            PageTrace::watch(page, QString::fromLatin1(page->metaObject()->className()));
    }
}

bool MainWindow::anyPageShown() const
{
    return std::any_of(pages.cbegin(), pages.cend(), [](const QWidget* page) { return !page->isHidden(); });
}

void MainWindow::setupCategoryView()
{
    categoryView = new CCategoryView(this);
    categoryView->hide();
    pages.append(categoryView);
    categoryView->setPlayerButtonShown(false);
    wireBrowser(categoryView, mpdComm);

    connect(categoryView, SIGNAL(sigEnterPlaylist(qint8)), this, SLOT(slotEnterPlayList(qint8)),
            Qt::UniqueConnection);
    connect(categoryView, SIGNAL(sigFolderRequested(QString)), this,
            SLOT(slotshowPlayerUI_p_btnplaylist(QString)), Qt::UniqueConnection);
    connect(mpdComm, SIGNAL(sigDBUpdateFinished()), this, SLOT(slot_hideWaitTips()), Qt::QueuedConnection);
    connect(categoryView, SIGNAL(sigPlayerClicked()), this, SLOT(slotEnterPlayer()), Qt::UniqueConnection);
    connect(categoryView, SIGNAL(sigFolderSongImage(QPixmap)), playList, SLOT(slotShowSongImage(QPixmap)));
    connect(categoryView, SIGNAL(sigUpFolderClicked()), this, SLOT(slotGoToUpperFolder()),
            Qt::UniqueConnection);
    connect(categoryView, SIGNAL(sigRefreshClicked()), this, SLOT(slotshowrequestPlayListAndDB_curDir()),
            Qt::UniqueConnection);
    connect(categoryView, SIGNAL(sigShowWait(QString)), this, SLOT(slot_showWaitTips(QString)));
    connect(menu->smbPage, SIGNAL(sigShowNas()), categoryView, SLOT(slotBtnRefresh()), Qt::QueuedConnection);

    connect(playUI, SIGNAL(sigEnterPlayList(qint8)), this, SLOT(slotEnterCategotryView()),
            Qt::UniqueConnection);
    connect(playUI, SIGNAL(sigDiskClicked()), this, SLOT(slotShowHWdisk()), Qt::UniqueConnection);
    connect(playUI, SIGNAL(sigNasClicked()), this, SLOT(slotShowNAS()), Qt::UniqueConnection);
    connect(playUI, SIGNAL(sigUsbClicked()), this, SLOT(slotShowUsbdisk()), Qt::UniqueConnection);
    connect(playUI, SIGNAL(sigSongListClicked()), this, SLOT(slot_ShowSonglist()));
}

void MainWindow::setupPlaylist()
{
    playList = new CPlayList(this);
    pages.append(playList);
    playlistTableProxyModel.setSourceModel(&playlistTableModel);
    playList->setQueueModel(&playlistTableProxyModel);

    connect(playList, SIGNAL(sigRowPlayClicked(QModelIndex)), this, SLOT(slotPlayListPlayAction(QModelIndex)),
            Qt::UniqueConnection);
    connect(playList, SIGNAL(sigSearchTextChanged(QString)), this, SLOT(searchPlayList()));
    connect(playList, SIGNAL(sigLeavePlayList(qint8)), this, SLOT(slotLeavePlayList(qint8)),
            Qt::UniqueConnection);
    connect(playList, SIGNAL(sigRowInfoClicked(QModelIndex)), this, SLOT(slotItemInfo(QModelIndex)),
            Qt::QueuedConnection);
    playList->saveGeo();
    playList->hide();

    wireQueuePage(playList, &playlistTableModel, mpdComm);
    emit playList->requestPlayList();
    connect(this, SIGNAL(sigPlayByPos(uint)), mpdComm, SLOT(slotPlayByPos(uint)), Qt::QueuedConnection);
    connect(playList, SIGNAL(sigEnterPlayer()), this, SLOT(slotEnterPlayer()), Qt::UniqueConnection);
}

void MainWindow::setupPlayer()
{
    playUI = new CPlayUI(this);
    pages.append(playUI);
    playUI->hide();
    QFont queueFont = font();
    queueFont.setPointSize(kQueueFontPointSize);
    playlistTableModel.setFont(queueFont);
    playUI->playerBar()->hide();

    wireNowPlaying(playUI, mpdComm, &playlistTableModel);
    connect(playList, SIGNAL(requestPlayList()), playUI, SLOT(slotSearchCover()), Qt::UniqueConnection);
    connect(playList, SIGNAL(requestPlayListAndDB()), playUI, SLOT(slotSearchCover()), Qt::UniqueConnection);
    connect(playUI, SIGNAL(sigSongTime(QString)), playList, SLOT(slotUpdateCurrentSongTime(QString)),
            Qt::UniqueConnection);
}

// The now-playing page's queue table shows the shared queue filter.
void MainWindow::setupCategoryViewPlaylist()
{
    playUI->setQueueModel(&playlistTableProxyModel);
    connect(&playlistTableProxyModel, SIGNAL(modelReset()), this, SLOT(slot_ResetMInde()));
    connect(playUI, SIGNAL(sigQueueRowActivated(QModelIndex)), this,
            SLOT(slotPlayListPlayAction(QModelIndex)), Qt::UniqueConnection);
}

void MainWindow::hideAllSubWidget()
{
    for (QWidget* page : qAsConst(pages))
        page->hide();
    playUI->setUpFolderEnabled(false);
    playUI->setPlayControlsShown(false);
}

void MainWindow::slotEnterPlayer()
{
    categoryView->stopReturnTimer();
    RemoteFocus::setPage(PageNowPlaying);
    RemoteFocus::setMenu(NowPlayingQueue);
    hideAllSubWidget();
    playUI->setUpFolderEnabled(true);
    playUI->setPlayControlsShown(true);
    playUI->takeBackPlayerBar();
    playUI->setLinkLabelsShown(true);
    categoryView->setPlayerButtonShown(false);
    playUI->playerBar()->hide();
    playUI->focusSelectedQueueRow();
    playUI->show();
}

void MainWindow::slotEnterPlayList(qint8 id)
{
    hideAllSubWidget();
    if (id == 2 || id == 3)
        playUI->show();
    if (id == 3)
        playUI->simplifyDisplay();
    playList->slotEnterPlayList(id);
}

void MainWindow::slotLeavePlayList(qint8 id)
{
    if (id == 1)
        slotEnterMenu();
    else if (id == 2)
        slotEnterPlayer();
}

void MainWindow::searchPlayList()
{
    playlistTableProxyModel.setFilterRegExp(playList->searchText());
}

void MainWindow::slotPlayListPlayAction(const QModelIndex& index)
{
    const QModelIndex source = playlistTableProxyModel.mapToSource(index);
    emit sigPlayByPos(playlistTableModel.getPosByRow(source.row()));
}

void MainWindow::slotItemInfo(const QModelIndex& index, bool isProxy)
{
    const QModelIndex source = isProxy ? playlistTableProxyModel.mapToSource(index) : index;
    showPlainMessage(playlistTableModel.data(source, kSongInfoRole).toString());
}

void MainWindow::slot_ResetMInde()
{
    categoryView->clearPlayRequest();
    playUI->slot_ResetMInde();
}

void MainWindow::showUpFolderButton(bool canGoUp)
{
    playUI->setUpFolderEnabled(canGoUp);
}

void MainWindow::move_widgetPlayerBar()
{
    categoryView->holdPlayerBar(playUI->playerBar());
}

void MainWindow::slotEnterCategotryView()
{
    if (!categoryView->isHidden()) {
        slotGoToUpperFolder();
        return;
    }
    if (categoryView->currentDir().isEmpty()) {
        categoryView->forgetRememberedRows();
        categoryView->openFolder(QStringLiteral("Music"));
    }
    playUI->setLinkLabelsShown(false);
    categoryView->setPlayerButtonShown(true);
    move_widgetPlayerBar();
    hideAllSubWidget();
    showUpFolderButton(CCategoryView::pathDepth(categoryView->currentDir()) >= 2);
    categoryView->show();
    Remoter_Cancel_Selected(index_button);
    RemoteFocus::setMenu(BrowserGrid);
    RemoteFocus::setPage(PageBrowser);
    if (playUI->takeFirstBrowse()) {
        categoryView->clearGridFocus();
        RemoteFocus::setMenu(BrowserMenuBar);
        slot_RemoterSetSelectmenubar(BrowserMenuBar);
    }
}

// Opens the browser at one of its roots or below.
void MainWindow::openBrowserAt(const QString& folder)
{
    categoryView->openFolder(folder);
    slotEnterCategotryView();
}

void MainWindow::slotShowHWdisk()
{
    categoryView->forgetRememberedRows();
    savedIndexButton = index_button;
    move_widgetPlayerBar();
    openBrowserAt(QStringLiteral("Music"));
}

void MainWindow::slotShowNAS()
{
    savedIndexButton = index_button;
    categoryView->forgetRememberedRows();
    move_widgetPlayerBar();
    openBrowserAt(QStringLiteral("smb"));
}

void MainWindow::slotShowUsbdisk()
{
    categoryView->forgetRememberedRows();
    savedIndexButton = index_button;
    move_widgetPlayerBar();
    openBrowserAt(QStringLiteral("usb") + playUI->usbMountPath());
}

void MainWindow::slotAutoShowUsbdisk(QString path)
{
    categoryView->forgetRememberedRows();
    categoryView->openFolder(path);
    if (categoryView->isHidden()) {
        slotEnterCategotryView();
        return;
    }
    restoreMenubarFocus();
}

void MainWindow::slotGoToUpperFolder()
{
    restoreMenubarFocus();
    QString dir = categoryView->currentDir();
    if (dir.isEmpty()) {
        categoryView->listFolder(QStringLiteral("Music"));
        showUpFolderButton(false);
        return;
    }
    const QString last = dir.section(QLatin1Char('/'), -1);
    const bool root = (!dir.contains(QLatin1Char('/')) &&
                       (last == QLatin1String("Music") || last == QLatin1String("smb"))) ||
                      last == QLatin1String("usb");
    if (root) {
        showUpFolderButton(false);
        return;
    }
    if (refreshPending)
        refreshPending = 0;
    else
        dir = CCategoryView::upperFolder(dir);
    categoryView->listFolder(dir);
    if (!dir.contains(QLatin1Char('/')))
        showUpFolderButton(false);
}

void MainWindow::slotshowPlayerUI_p_btnplaylist(QString path)
{
    showUpFolderButton(CCategoryView::pathDepth(path) >= 2);
}

// The uri of the current song when its file is there and it lies in one
// of the media roots; empty otherwise (also when the file does not answer
// within its bound: it may lie on a share that stopped answering).
QString MainWindow::currentSongUri() const
{
    const QString uri = playUI->currentUri();
    const bool inRoot = uri.contains(QLatin1String("Music")) || uri.contains(QLatin1String("usb")) ||
                        uri.contains(QLatin1String("smb"));
    if (uri.isEmpty() || !inRoot || !BoundedFileCheck::exists(QStringLiteral("/opt/media/") + uri))
        return QString();
    return uri;
}

void MainWindow::slot_ShowSonglist()
{
    showWaitTips_Cover();
    QCoreApplication::processEvents();
    const QString uri = currentSongUri();
    const QString folder = uri.isEmpty() ? QStringLiteral("Music") : uri.section(QLatin1Char('/'), 0, -3);
    openBrowserAt(folder.isEmpty() ? QStringLiteral("Music") : folder);
    playUI->setSongListFocus(false);
}

void MainWindow::slotshowrequestPlayListAndDB_curDir()
{
    if (!playlistTableModel.getflag())
        refreshPending = 1;
    playlistTableModel.setflag(true);
    playlistTableModel.setmountpath(categoryView->currentDir());
    categoryView->slotBtnRefresh_curDir();
    showWaitTips();
}

void MainWindow::setupMPDCommunication()
{
    if (mpdComm)
        throw CException("mpdComm isn't NULL");
    if (mpdCommThread)
        throw CException("mpdCommThread isn't NULL");
    mpdComm = new CMPDCommunication(nullptr);
    mpdCommThread = new QThread(this);
    mpdIdleLoop = new Cmpdidleloop(nullptr);
    mpdStart = new Cmpdstart(this);
    mpdComm->moveToThread(mpdCommThread);
    connect(mpdCommThread, &QThread::finished, mpdComm, &QObject::deleteLater);
    mpdCommThread->start(QThread::InheritPriority);
    mpdIdleLoop->start(QThread::InheritPriority);
    mpdStart->start(QThread::InheritPriority);

    connect(mpdComm, SIGNAL(sigMpdMessages(QString)), this, SLOT(slotHandleMPDMessage(QString)),
            Qt::QueuedConnection);
    connect(this, SIGNAL(sigSoftVol(int)), mpdComm, SLOT(slotSet_ser_Volumn(int)), Qt::QueuedConnection);
    connect(mpdIdleLoop, SIGNAL(databaseupdate()), this, SLOT(slotDBUpdateFinished()), Qt::QueuedConnection);
}

void MainWindow::setupDlnaManager()
{
    dlnaManager = new CDlnaManager(this);
    connect(dlnaManager, SIGNAL(sigDlnaTr(bool)), &menuListModel, SLOT(slotDLNAStateChanged(bool)));
    connect(dlnaManager, SIGNAL(sigDlnaAutoTr(bool)), &menuListModel, SLOT(slotDLNAAutoStateChanged(bool)));
    dlnaManager->loadConfigs();
}

void MainWindow::setupMediaFileMonitor()
{
    inotify = new CInotify(nullptr);
    inotify->start(QThread::InheritPriority);
    QTimer::singleShot(0, inotify, SLOT(slotStartMonitor()));
    connect(inotify, SIGNAL(sigMediaDirChanges()), dlnaManager, SLOT(slotRestartDlna()),
            Qt::UniqueConnection);
}

void MainWindow::setupUdevMonitor()
{
    udevMonitor = new CUdevEventMonitor(nullptr);
    connect(udevMonitor, SIGNAL(sigDiskAdd(QString)), this, SLOT(slotDiskAdd(QString)), Qt::UniqueConnection);
}

void MainWindow::setupUsbDisk()
{
    usbDisk = new UsbDisk(nullptr);
    usbDiskThread = new QThread(this);
    usbDisk->moveToThread(usbDiskThread);
    usbDiskThread->start(QThread::InheritPriority);

    connect(this, SIGNAL(sigCdShowUsb(QString, bool)), usbDisk, SLOT(slotsearch_usb(QString, bool)));
    connect(usbDisk, SIGNAL(sigCdShowUsb(QString)), this, SLOT(slot_CdShowUsb(QString)));
    connect(usbDisk, SIGNAL(sigShowUsb()), this, SLOT(slot_showusb()), Qt::QueuedConnection);
    connect(udevMonitor, SIGNAL(sigDiskRemove(QString)), usbDisk, SLOT(slotDiskRemove(QString)),
            Qt::UniqueConnection);
    connect(usbDisk, SIGNAL(sigHideUsb()), this, SLOT(slot_hideusb()), Qt::QueuedConnection);
    connect(categoryView, SIGNAL(sig_umount(QString)), usbDisk, SLOT(slotUmount(QString)));
    connect(usbDisk, SIGNAL(sigForcibly(QString)), categoryView, SLOT(slot_Forciblyumount(QString)));
    connect(categoryView, SIGNAL(sig_Forciblyumount(QString)), usbDisk, SLOT(slotForciblyumount(QString)));
    connect(usbDisk, SIGNAL(sigUmountFailed(QString)), this, SLOT(slotUsbUmountFailed(QString)));
}

// The USB button held for a second opens the eject menu, by touch as by the
// remote's key.
void MainWindow::setupUsbHold()
{
    usbHoldTimer = new QTimer(this);
    usbHoldTimer->setSingleShot(true);
    usbHoldTimer->setInterval(kUsbHoldMs);
    connect(usbHoldTimer, SIGNAL(timeout()), this, SLOT(slotShowPopUpUSB()), Qt::UniqueConnection);
    connect(playUI, &CPlayUI::sigUsbPressed, usbHoldTimer, QOverload<>::of(&QTimer::start));
    connect(playUI, &CPlayUI::sigUsbReleased, usbHoldTimer, &QTimer::stop);
}

void MainWindow::slotDiskAdd(QString name)
{
    emit sigCdShowUsb(name, true);
}

// A search linked a new USB folder: the browser opens the disk once MPD's
// database has taken it in and the queue is reloaded.
void MainWindow::slot_CdShowUsb(QString dev)
{
    categoryView->forgetRememberedRows();
    playUI->setUsbButtonShown(true);
    const QString path =
        QStringLiteral("%1/%2").arg(QStringLiteral("usb"), dev.section(QLatin1Char('\n'), 0, 0));
    playlistTableModel.setmountpath(path);
    playlistTableModel.setflag(true);
    categoryView->slotBtnRefresh(tr("Reading Usb"));
}

void MainWindow::slot_showusb()
{
    playUI->setUsbButtonShown(true);
}

// The last USB link went away. On the browser the button goes and the
// browser returns to the internal disks; elsewhere the button stays.
void MainWindow::slot_hideusb()
{
    categoryView->closeEjectMenu();
    if (playUI->usbButtonHidden() || categoryView->isHidden())
        return;
    playUI->setUsbButtonShown(false);
    playlistTableModel.setmountpath(QStringLiteral("Music"));
    playlistTableModel.setflag(true);
    slotShowHWdisk();
}

void MainWindow::slotShowPopUpUSB()
{
    const QStringList names = usbDisk->diskNames();
    if (names.isEmpty())
        return;
    const QPoint point = playUI->usbMenuAnchor();
    categoryView->slot_showmenu(point.x() - kUsbMenuOffsetX, point.y(), names);
}

// A forced eject could not unmount the disk: its folders stay linked.
void MainWindow::slotUsbUmountFailed(QString dev)
{
    showPlainMessage(tr("The disk could not be ejected: ") + dev);
}

// The constructor's connections of the busy overlay to the panel writer.
void MainWindow::setupNetworkWorker()
{
    connect(waittips, SIGNAL(sigSetShowOLED(QString)), setNetwork, SLOT(slotSetCmd(QString)),
            Qt::QueuedConnection);
    connect(waittips, SIGNAL(sigSetShowOLED_IP()), this, SLOT(slotSetOLED_IP()), Qt::QueuedConnection);
    connect(this, SIGNAL(sigSetShowOLED_IP(bool)), setNetwork, SLOT(slot_SendWirelessIp(bool)),
            Qt::QueuedConnection);
}

// The hardware volume as "-51dB" on the now-playing page; only the main
// output has one.
void MainWindow::slot_ShowVol(int hw)
{
    if (!isMainOutput(getCurAudio()))
        return;
    playUI->showHardwareVolume(hw);
}

// The panel (or a USB sound device) asks for another output. Selecting it
// restarts MPD and waits for the card: that runs off the GUI thread, and
// the panel hears of the result when it is known.
void MainWindow::slot_SetShowAudio(QString au)
{
    selectOutputInBackground(au);
}

// One selection at a time, in the order asked; the results come back to
// the GUI thread in that order.
void MainWindow::selectOutputInBackground(const QString& au)
{
    if (!outputSelector) {
        outputSelector = new OutputSelector(this);
        connect(outputSelector, &OutputSelector::selected, this, &MainWindow::applyOutputSelection);
    }
    outputSelector->request(au);
}

void MainWindow::applyOutputSelection(const QString& name)
{
    if (name.isEmpty())
        return;
    setCurAudio(name);
    for (int output = 0; output < int(std::size(kOutputsInPanelOrder)); ++output) {
        if (name == QLatin1String(kOutputsInPanelOrder[output]))
            emit sigSetShowAudio(PanelProtocol::setOutput(output) + QLatin1Char('\n'));
    }
    emit sigSetVol(outputVolume());
}

int MainWindow::outputVolume() const
{
    return isMainOutput(getCurAudio()) ? int(ghw_vol) : int(gsoft_vol);
}

// A minute without a panel line: the volumes are saved when they changed,
// the panel gets its volume line again and the screen returns to the
// now-playing page.
void MainWindow::slotGotoListpage()
{
    if (hwvol != ghw_vol || softvol != gsoft_vol) {
        AudioSettings::save(QString::fromLatin1(kConfigIni), getCurAudio(), ghw_vol, gsoft_vol);
        hwvol = ghw_vol;
        softvol = gsoft_vol;
    }
    emit sigSetVol(outputVolume());
    slotPlay_Pause();
}

// From the browser's grid or menu bar, or the settings list, back to the
// now-playing page.
void MainWindow::slotPlay_Pause()
{
    const bool browser =
        current_page == PageBrowser && (current_menu == BrowserGrid || current_menu == BrowserMenuBar);
    const bool settingsList = current_page == PageSettings && current_menu == 0;
    if (browser || settingsList)
        categoryView->returnToPlayer();
}

// A busy overlay went: the panel shows the address line again, the
// wireless one while the wireless link runs.
void MainWindow::slotSetOLED_IP()
{
    emit sigSetShowOLED_IP(playUI->linkPoller()->wireless_running);
}

// Start-up USB pass, three times 5 s apart: the worker links the disks
// listed at boot and opens the first MPD start-up gate.
void MainWindow::slotDelayUpdate()
{
    ++delayUpdateCount;
    QTimer::singleShot(1, usbDisk, SLOT(slotDelayUpdate()));
    if (delayUpdateCount >= kDelayUpdatePasses) {
        delayUpdateTimer->stop();
        disconnect(delayUpdateTimer, SIGNAL(timeout()), this, SLOT(slotDelayUpdate()));
        delayUpdateTimer->deleteLater();
        delayUpdateTimer = nullptr;
    }
}

// MPD's idle loop saw a database event: the library browser lists the
// folder it shows again.
void MainWindow::slotDBUpdateFinished()
{
    if (categoryView->isHidden())
        return;
    categoryView->relistCurrentFolder();
}

void MainWindow::slotHandleMPDMessage(QString msg)
{
    showPlainMessage(msg);
}

// Ends the thread within the bound; see ThreadEnding.
bool MainWindow::endThread(QThread*& thread)
{
    const bool ended = ThreadEnding::endWithin(thread, kThreadStopWaitMs);
    thread = nullptr;
    return ended;
}

// The box never destroys its main window; a test does. Every worker thread
// is ended, each within a bound, so that none is destroyed while running.
void MainWindow::stopWorkerThreads()
{
    // Network shares and link poller.
    playUI->linkPoller()->stop();
    // The reader walks the menu bar's widgets: it goes before them.
    stopRemoter();
    // The watcher stops its timer in its own thread, then quits and waits.
    delete inotify;
    inotify = nullptr;
    if (mpdCommThread) {
        // Deleted in its own thread as it ends; left behind with it when
        // it does not end in time.
        endThread(mpdCommThread);
        mpdComm = nullptr;
    }
    delete mpdIdleLoop;
    mpdIdleLoop = nullptr;
    delete mpdStart;
    mpdStart = nullptr;
    // A list the MPD worker handed over in a queued call that still waits in
    // the queue belongs to its receiver: deliver it before the pages go.
    categoryView->takePendingListings();
    QCoreApplication::sendPostedEvents(&playlistTableModel, QEvent::MetaCall);
    if (usbDiskThread) {
        // A worker still in a command is left behind rather than deleted
        // under its running slot.
        if (endThread(usbDiskThread))
            delete usbDisk;
        usbDisk = nullptr;
    }
    delete udevMonitor;
    udevMonitor = nullptr;
    // The network page ends its worker's thread itself.
    setNetwork = nullptr;
}

MainWindow::~MainWindow()
{
    WindowServices::uninstall(this);
    stopWorkerThreads();
    delete ui;
    if (mainwindow == this) {
        mainwindow = nullptr;
        // The keyboard has no parent of its own; the overlays are children.
        delete keyboard;
        keyboard = nullptr;
        waittips = nullptr;
        waittips_Cover = nullptr;
    }
}

MainWindow* MainWindow::getInstance()
{
    return mainwindow;
}

WidgetKeyboard* MainWindow::getKeyboardInstance()
{
    return keyboard;
}

void MainWindow::showKeyboard(NewEdit* edit, QLineEdit::EchoMode mode, bool bindTarget)
{
    WidgetKeyboard::editText(edit, mode, bindTarget);
}

void MainWindow::showWaitTips()
{
    if (!mainwindow || !waittips)
        return;
    if (!inGuiThread()) {
        QMetaObject::invokeMethod(mainwindow, "slot_showWaitTips", Qt::QueuedConnection);
        return;
    }
    waittips->tipsStart();
}

void MainWindow::showWaitTips_Cover()
{
    if (!mainwindow || !waittips_Cover)
        return;
    if (!inGuiThread()) {
        QMetaObject::invokeMethod(
            mainwindow, [] { showWaitTips_Cover(); }, Qt::QueuedConnection);
        return;
    }
    waittips_Cover->tipsStart();
}

void MainWindow::hideWaitTips_Cover()
{
    if (!mainwindow || !waittips_Cover)
        return;
    if (!inGuiThread()) {
        QMetaObject::invokeMethod(
            mainwindow, [] { hideWaitTips_Cover(); }, Qt::QueuedConnection);
        return;
    }
    waittips_Cover->tipsStop();
}

void MainWindow::slot_showWaitTips()
{
    if (waittips)
        waittips->tipsStart();
}

void MainWindow::slot_showWaitTips(QString)
{
    slot_showWaitTips();
}

void MainWindow::slot_hideWaitTips()
{
    if (waittips)
        waittips->tipsStop();
}

void MainWindow::busyShow()
{
    showWaitTips();
}

void MainWindow::busyCoverShow()
{
    showWaitTips_Cover();
}

void MainWindow::busyCoverHide()
{
    hideWaitTips_Cover();
}

void MainWindow::commandAdopt(CallCommand* command, bool onRunEnd)
{
    if (onRunEnd)
        connect(command, &CallCommand::sigFinished, this, &MainWindow::slotHandleCmdFinishedAndDelete,
                Qt::UniqueConnection);
    else
        connect(command, &QThread::finished, this, &MainWindow::slotHandleCmdFinishedAndDelete);
}

void MainWindow::slotHandleCmdFinishedAndDelete()
{
    auto* command = qobject_cast<CallCommand*>(sender());
    if (!command)
        return;
    command->quit();
    command->wait();
    delete command;
}

int MainWindow::open_port(const char* path)
{
    return openFrontPanelPort(path);
}

void MainWindow::setTcfd()
{
    portFd = open_port(kFrontPanelDevice);
    if (portFd == -1)
        return;
    setupFrontPanelLine(portFd);
    tcfd = portFd;
}

void MainWindow::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::LanguageChange) {
        setWindowTitle(QCoreApplication::translate("MainWindow", "MainWindow"));
        menuListModel.retranslateUi();
    }
    QMainWindow::changeEvent(e);
}

// ------------------------------------------------------------ settings menu

void MainWindow::setupMenu()
{
    menu = new CMenu(this);
    menu->setListModel(&menuListModel);
    menu->hide();
    selectMenuRow(0);
    pages.append(menu);
    connect(playUI, SIGNAL(sigUpnpStateChange(bool)), &menuListModel, SLOT(slotUpnpStateChanged(bool)));
    connect(menu->menuDelegate, SIGNAL(sigExitMenu()), this, SLOT(slotEnterPlayer()));
    connect(playUI, SIGNAL(sigEnterHome()), this, SLOT(slotEnterMenu()), Qt::UniqueConnection);
    playUI->slotStartUpRunUpnp();

    // The network page of the menu owns the network worker, the panel writer.
    netWork = menu->networkPage;
    setNetwork = netWork->setNetwork;
    connect(netWork, SIGNAL(sigFinished()), this, SLOT(slot_hideWaitTips()));

    const auto queued = Qt::QueuedConnection;
    connect(this, SIGNAL(sigSetShowAudio(QString)), setNetwork, SLOT(slotSetCmd(QString)), queued);
    connect(this, SIGNAL(sigSetVol(int)), setNetwork, SLOT(slotSet_HW_Volumn(int)), queued);
    connect(setNetwork, SIGNAL(sigSetVolumn(int)), mpdComm, SLOT(slotSet_ser_Volumn(int)), queued);
    connect(mpdComm, SIGNAL(sigSetHw_vol(int)), setNetwork, SLOT(slotSetHw_vol(int)), queued);
    connect(mpdComm, SIGNAL(sigVolume(int)), setNetwork, SLOT(slotSet_HW_Volumn(int)), queued);
    connect(setNetwork, SIGNAL(sigShowVol(int)), this, SLOT(slot_ShowVol(int)), queued);
    connect(playUI, SIGNAL(sigSetMCUVol(QString)), setNetwork, SLOT(slotSetCmd(QString)), queued);
    setupMenuShares();
    SetNetworkIco* poller = playUI->linkPoller();
    connect(poller, SIGNAL(sigSetWirelessIco(bool)), setNetwork, SLOT(slot_SendWirelessIp(bool)));
    connect(poller, SIGNAL(sigSetWirelineIco(bool)), setNetwork, SLOT(slot_SendWirelineIp(bool)));
    sendStartUpPanelLines();
    poller->start(QThread::InheritPriority);
}

// The share page of the menu: its connections, and the start-up remount of
// the saved shares, which runs in the network worker's thread and calls the
// share search and the page there; it opens the MPD start-up gate.
void MainWindow::setupMenuShares()
{
    CSmbCliManager* shares = menu->smbPage;
    connect(shares, SIGNAL(sigShowNas()), playUI, SLOT(slotShowNAS()), Qt::UniqueConnection);
    connect(shares, SIGNAL(sigHideNas()), playUI, SLOT(slotHideNAS()), Qt::UniqueConnection);
    connect(shares, SIGNAL(sigShowWaiting()), this, SLOT(slot_showWaitTips()), Qt::QueuedConnection);
    connect(shares->smbSearch, SIGNAL(sigHideWaiting()), this, SLOT(slot_hideWaitTips()),
            Qt::QueuedConnection);
    connect(shares, SIGNAL(sigHideWaiting()), this, SLOT(slot_hideWaitTips()), Qt::QueuedConnection);
    connect(shares, SIGNAL(sigPlayStop()), mpdComm, SLOT(playStop()), Qt::QueuedConnection);
    connect(shares, SIGNAL(sigShowMessage(QString)), this, SLOT(slotHandleMPDMessage(QString)),
            Qt::QueuedConnection);
    connect(setNetwork, SIGNAL(sigAndAutoMount(QString)), shares->smbSearch, SLOT(findSmbShare(QString)),
            Qt::DirectConnection);
    connect(setNetwork, SIGNAL(sigMountAutoMount(QString)), shares, SLOT(slot_MountAutoMount(QString)),
            Qt::DirectConnection);
    QMetaObject::invokeMethod(setNetwork, "slot_auto_mount", Qt::QueuedConnection);
}

// The panel learns the volume and the output. The output is the one the
// start-up selection settled on (the stored one may be absent or unusable;
// an empty one counts as S/PDIF): the panel writer stores the volume it gets
// as hardware or software volume by that same output, so deciding here by
// another value would overwrite the software volume with the hardware one.
void MainWindow::sendStartUpPanelLines()
{
    const QString audio = getCurAudio();
    emit sigSetVol(isMainOutput(audio) ? int(ghw_vol) : int(gsoft_vol));
    emit sigSetShowAudio(PanelProtocol::setOutput(panelOutputNumber(audio)) + QLatin1Char('\n'));
}

void MainWindow::slotEnterMenu()
{
    RemoteFocus::setPage(PageSettings);
    RemoteFocus::setMenu(0);
    hideAllSubWidget();
    menu->show();
}

void MainWindow::selectMenuRow(int row)
{
    menu->selectRow(row);
}

void MainWindow::slotMenuDown()
{
    menu->stepRow(1);
}

void MainWindow::slotMenuUp()
{
    menu->stepRow(-1);
}
