#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "audiooutput.h"
#include "audiosettings.h"
#include "callcommand.h"
#include "ccategoryview.h"
#include "ccategoryviewdelegate.h"
#include "ccategoryviewmodel.h"
#include "ccommon.h"
#include "cdlnamanager.h"
#include "cexception.h"
#include "cinotify.h"
#include "cmpdcommunication.h"
#include "cmpdidleloop.h"
#include "cmpdstart.h"
#include "coveritem.h"
#include "cplaylist.h"
#include "cplayui.h"
#include "cstyleditemdelegate.h"
#include "cudeveventmonitor.h"
#include "frontpanelport.h"
#include "globals.h"
#include "newedit.h"
#include "newpushbutton.h"
#include "outputselector.h"
#include "pagestyle.h"
#include "setnetwork.h"
#include "skin.h"
#include "threadending.h"
#include "ui_ccategoryview.h"
#include "ui_cplaylist.h"
#include "ui_cplayui.h"
#include "upnpbridge.h"
#include "usbdisk.h"
#include "waittips.h"
#include "widgetkeyboard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QSettings>
#include <QThread>
#include <cstdio>

namespace {
const int kScreenWidth = 1920;
const int kScreenHeight = 1080;
// Start-up USB passes: every 5 s, three times.
const int kDelayUpdateIntervalMs = 5000;
const int kDelayUpdatePasses = 3;
// Until the saved network shares are remounted at start-up, the second MPD
// start-up gate opens this long after the main window is built.
const int kBootMpdGateDelayMs = 1000;
// Queue tables: the play-queue page and the now-playing page.
const int kPlaylistColumnWidths[] = {50, 170, 200, 100, 70, 100, 30};
const int kPlaylistRowHeight = 30;
const int kNowPlayingColumnWidths[] = {50, 150, 170, 200, 100, 70, 100, 30};
const int kNowPlayingRowHeight = 115;
const int kNowPlayingTitleMargin = 28;
const int kQueueFontPointSize = 30;
// Model role of the six-line song information.
const int kSongInfoRole = 256;
// The USB button held this long opens the eject menu, this far to its left.
const int kUsbHoldMs = 1000;
const int kUsbMenuOffsetX = 550;
// Command lines that tell the front panel the output chosen.
const struct
{
    const char* output;
    const char* command;
} kOutputCommands[] = {
    {"mp", "setOut(0)\n"}, {"spdif", "setOut(1)\n"}, {"hdmi", "setOut(2)\n"}, {"usbxxx", "setOut(3)\n"}};
// Bound for each worker thread to end when the window is destroyed.
const unsigned long kThreadStopWaitMs = 5000;

// The volumes as the idle save last wrote them.
int hwvol = 0;
int softvol = 0;

bool inGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace

MainWindow* MainWindow::mainwindow = nullptr;
WidgetKeyboard* MainWindow::keyboard = nullptr;
WaitTips* MainWindow::waittips = nullptr;
WaitTips* MainWindow::waittips_Cover = nullptr;

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    Q_INIT_RESOURCE(resources);
    ui->setupUi(this);
    mainwindow = this;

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
    // The settings menu's set-up switches the renderer on or off from the
    // `upnp` key; until the menu exists it is done here, in its place.
    playUI->slotStartUpRunUpnp();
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
    connect(mpdComm, SIGNAL(sigPlayDirectory(QList<CCategoryViewModel::CCategoryViewModelData*>*, QString)),
            categoryView->getmodel(),
            SLOT(slotPlayDirList(QList<CCategoryViewModel::CCategoryViewModelData*>*, QString)),
            Qt::UniqueConnection);
    connect(&playlistTableModel, SIGNAL(sigFinished()), this, SLOT(slot_hideWaitTips()));
    setupCategoryViewPlaylist();

    // The browser's player and refresh buttons live on the player bar,
    // which travels between the now-playing page and the browser.
    QWidget* bar = playUI->ui->widgetPlayerBar;
    categoryView->ui->btnPlayer->setParent(bar);
    categoryView->ui->btnRefreshDB->setParent(bar);
    static_cast<QBoxLayout*>(bar->layout())->insertWidget(1, categoryView->ui->btnPlayer);
    playUI->ui->horizontalLayout_15->addWidget(categoryView->ui->btnRefreshDB);

    setupUsbHold();
    setupRemoter();
    delayUpdateTimer->start(kDelayUpdateIntervalMs);
    openBootMpdGate();
    categoryView->slotBtnRefresh(CCategoryView::tr("Wait"));
    // Nothing else shows a page at start: the player comes up first.
    slotEnterPlayer();
}

void MainWindow::setupCategoryView()
{
    categoryView = new CCategoryView(this);
    categoryView->hide();
    pages.append(categoryView);
    categoryView->ui->btnPlayer->hide();
    CCategoryViewModel* model = categoryView->getmodel();
    CCategoryViewDelegate* delegate = categoryView->getdelegate();

    connect(categoryView, SIGNAL(sigEnterPlaylist(qint8)), this, SLOT(slotEnterPlayList(qint8)),
            Qt::UniqueConnection);
    connect(mpdComm, SIGNAL(sigDirectoryList(QList<CCategoryViewModel::CCategoryViewModelData*>*, QString)),
            model, SLOT(slotRecDirList(QList<CCategoryViewModel::CCategoryViewModelData*>*, QString)),
            Qt::UniqueConnection);
    connect(delegate, SIGNAL(sigReqDirectory(QString)), mpdComm, SLOT(slotGetDirectory(QString)),
            Qt::UniqueConnection);
    connect(delegate, SIGNAL(sigReqDirectory(QString)), this, SLOT(slotshowPlayerUI_p_btnplaylist(QString)),
            Qt::UniqueConnection);
    connect(delegate, SIGNAL(sigPlayDirectory(QString)), mpdComm, SLOT(slotPlayDirectory(QString)),
            Qt::UniqueConnection);
    connect(model, SIGNAL(sigSendListAndUri(QStringList*, QString)), mpdComm,
            SLOT(addListToQueuePlayUri(QStringList*, QString)), Qt::UniqueConnection);
    connect(categoryView, SIGNAL(requestPlayListAndDB()), mpdComm, SLOT(requestPlaylistAndDB()),
            Qt::UniqueConnection);
    connect(model, SIGNAL(sigSendPlayList(QString)), mpdComm, SLOT(slotLoad(QString)), Qt::QueuedConnection);
    connect(mpdComm, SIGNAL(sigDBUpdateFinished()), this, SLOT(slot_hideWaitTips()), Qt::QueuedConnection);
    connect(categoryView->ui->btnPlayer, SIGNAL(clicked()), this, SLOT(slotEnterPlayer()),
            Qt::UniqueConnection);
    connect(model, SIGNAL(sigCurDirSongImage(QPixmap)), playList->m_delegate,
            SLOT(slotReceiveSongImage(QPixmap)));
    connect(categoryView->ui->btnUpFolder, SIGNAL(clicked()), this, SLOT(slotGoToUpperFolder()),
            Qt::UniqueConnection);
    connect(categoryView, SIGNAL(requestPlayListAndDB_curDir(QString)), mpdComm,
            SLOT(requestPlaylistAndDB_curDir(QString)), Qt::UniqueConnection);
    connect(categoryView->ui->btnRefreshDB, SIGNAL(clicked()), this,
            SLOT(slotshowrequestPlayListAndDB_curDir()), Qt::UniqueConnection);
    connect(categoryView, SIGNAL(sigShowWait(QString)), this, SLOT(slot_showWaitTips(QString)));

    connect(playUI, SIGNAL(sigEnterPlayList(qint8)), this, SLOT(slotEnterCategotryView()),
            Qt::UniqueConnection);
    connect(playUI->ui->btnDisk, SIGNAL(clicked()), this, SLOT(slotShowHWdisk()), Qt::UniqueConnection);
    if (playUI->m_btnNas)
        connect(playUI->m_btnNas, SIGNAL(clicked()), this, SLOT(slotShowNAS()), Qt::UniqueConnection);
    if (playUI->m_btnUsbDisk)
        connect(playUI->m_btnUsbDisk, SIGNAL(clicked()), this, SLOT(slotShowUsbdisk()), Qt::UniqueConnection);
    connect(playUI->ui->btnsonglist, SIGNAL(clicked(bool)), this, SLOT(slot_ShowSonglist()));
}

void MainWindow::setupPlaylist()
{
    playList = new CPlayList(this);
    pages.append(playList);
    playlistTableProxyModel.setSourceModel(&playlistTableModel);
    QTableView* table = playList->ui->tableView;
    table->setModel(&playlistTableProxyModel);
    for (int column = 0; column < int(std::size(kPlaylistColumnWidths)); ++column)
        table->setColumnWidth(column, kPlaylistColumnWidths[column]);
    for (int column : {2, 3, 5})
        table->hideColumn(column);
    table->setColumnWidth(1, 570);
    table->setColumnWidth(4, 100);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(kPlaylistRowHeight);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);

    connect(playList->m_delegate, SIGNAL(sigBtnPlayClicked(QModelIndex)), this,
            SLOT(slotPlayListPlayAction(QModelIndex)), Qt::UniqueConnection);
    connect(playList->ui->searchLineEdit, SIGNAL(textChanged(QString)), this, SLOT(searchPlayList()));
    connect(playList, SIGNAL(sigLeavePlayList(qint8)), this, SLOT(slotLeavePlayList(qint8)),
            Qt::UniqueConnection);
    connect(playList->m_delegate, SIGNAL(sigBtnClicked(QModelIndex)), this, SLOT(slotItemInfo(QModelIndex)),
            Qt::QueuedConnection);
    playList->saveGeo();
    playList->hide();

    connect(mpdComm, SIGNAL(updatePlayList(QList<Song*>*)), &playlistTableModel,
            SLOT(updatePlaylist(QList<Song*>*)), Qt::UniqueConnection);
    connect(playList, SIGNAL(requestPlayList()), mpdComm, SLOT(requestPlaylist()), Qt::QueuedConnection);
    emit playList->requestPlayList();
    connect(playList, SIGNAL(requestPlayListAndDB()), mpdComm, SLOT(requestPlaylistAndDB()),
            Qt::QueuedConnection);
    connect(this, SIGNAL(sigPlayByPos(uint)), mpdComm, SLOT(slotPlayByPos(uint)), Qt::QueuedConnection);
    connect(&playlistTableModel, SIGNAL(sigPlayListUpdatedFinished(int)), playList,
            SLOT(slotUpdateListCount(int)), Qt::UniqueConnection);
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
    playUI->ui->widgetPlayerBar->hide();

    connect(playUI, SIGNAL(sigShowFrontcover(QStringList*)), playUI->m_coverItem,
            SLOT(slotShowFrontcover(QStringList*)));
    connect(mpdComm, SIGNAL(sigMPDStatus(MPDStatus)), playUI, SLOT(slotMPDStatus(MPDStatus)),
            Qt::UniqueConnection);
    connect(playUI, SIGNAL(sigSongSeekByPos(uint, uint)), mpdComm, SLOT(slotSongSeekByPos(uint, uint)),
            Qt::QueuedConnection);
    connect(mpdComm, SIGNAL(sigCurrentSongInfo(Song)), playUI, SLOT(slotCurrentSong(Song)),
            Qt::UniqueConnection);
    connect(playUI, SIGNAL(sigRecievedCurrentSong()), mpdComm, SLOT(slotSetSongChangeFalse()),
            Qt::QueuedConnection);
    connect(playUI, SIGNAL(sigRandomMode(bool)), mpdComm, SLOT(slotSetRandomMode(bool)),
            Qt::QueuedConnection);
    connect(playUI, SIGNAL(sigRepeatMode(bool)), mpdComm, SLOT(slotSetRepeatMode(bool)),
            Qt::QueuedConnection);
    connect(playUI, SIGNAL(sigConsumeMode(bool)), mpdComm, SLOT(slotSetConsumeMode(bool)),
            Qt::QueuedConnection);
    connect(playUI, SIGNAL(sigSingleMode(bool)), mpdComm, SLOT(slotSetSingleMode(bool)),
            Qt::QueuedConnection);
    connect(playUI, SIGNAL(sigPlayNext()), mpdComm, SLOT(playNext()), Qt::QueuedConnection);
    connect(playUI, SIGNAL(sigPlay()), mpdComm, SLOT(playStart()), Qt::QueuedConnection);
    connect(playUI, SIGNAL(sigPlayPrevious()), mpdComm, SLOT(playPrev()), Qt::QueuedConnection);
    connect(playUI, SIGNAL(sigPlayStop()), mpdComm, SLOT(playStop()), Qt::QueuedConnection);
    connect(playUI, SIGNAL(sigPlayPause()), mpdComm, SLOT(playPause()), Qt::QueuedConnection);
    connect(playUI, &CPlayUI::sigCurrentSongIdChange, &playlistTableModel,
            &PlaylistTableModel::updateCurrentSong, Qt::UniqueConnection);
    connect(playList, SIGNAL(requestPlayList()), playUI->m_coverItem, SLOT(searchPicture()),
            Qt::UniqueConnection);
    connect(playList, SIGNAL(requestPlayListAndDB()), playUI->m_coverItem, SLOT(searchPicture()),
            Qt::UniqueConnection);
    connect(playUI, SIGNAL(sigSongTime(QString)), playList, SLOT(slotUpdateCurrentSongTime(QString)),
            Qt::UniqueConnection);
    connect(playUI->m_upnpBridge, SIGNAL(upnpSetUri(QString)), mpdComm, SLOT(slotUpnpOnSetUri(QString)),
            Qt::QueuedConnection);
    connect(playUI->ui->sliderVolume, SIGNAL(valueChanged(int)), mpdComm, SLOT(slotSetVolumn(int)),
            Qt::QueuedConnection);
}

// The now-playing page's queue table shows the number and the title only;
// the title column takes the rest of the screen's width.
void MainWindow::setupCategoryViewPlaylist()
{
    QTableView* table = playUI->ui->tableView;
    table->setModel(&playlistTableProxyModel);
    for (int column = 0; column < int(std::size(kNowPlayingColumnWidths)); ++column)
        table->setColumnWidth(column, kNowPlayingColumnWidths[column]);
    for (int column : {0, 3, 4, 5, 6, 7})
        table->hideColumn(column);
    table->setColumnWidth(5, 200);
    const QMargins margins = playUI->ui->horizontalLayout_3->contentsMargins();
    table->setColumnWidth(2, kScreenWidth - kNowPlayingTitleMargin - table->columnWidth(1) -
                                 table->verticalScrollBar()->width() - margins.left() - margins.right() -
                                 playUI->ui->widget->width());
    table->verticalHeader()->hide();
    table->horizontalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(kNowPlayingRowHeight);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);

    connect(table->selectionModel(), SIGNAL(currentChanged(QModelIndex, QModelIndex)), playUI,
            SLOT(slot_setticker(QModelIndex, QModelIndex)));
    connect(&playlistTableProxyModel, SIGNAL(modelReset()), this, SLOT(slot_ResetMInde()));
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(table, SIGNAL(clicked(QModelIndex)), this, SLOT(slotPlayListPlayAction(QModelIndex)),
            Qt::UniqueConnection);
}

void MainWindow::hideAllSubWidget()
{
    for (QWidget* page : qAsConst(pages))
        page->hide();
    NewPushButton* up = playUI->ui->btnPlayList;
    if (up->offIcon)
        up->setIcon(*up->offIcon);
    up->setflag(false);
    playUI->ui->playControlWidget->hide();
}

void MainWindow::slotEnterPlayer()
{
    categoryView->getdelegate()->returnTimer->stop();
    current_page = 1;
    current_menu = 0;
    hideAllSubWidget();
    NewPushButton* up = playUI->ui->btnPlayList;
    if (up->onIcon)
        up->setIcon(*up->onIcon);
    up->setflag(true);
    playUI->ui->playControlWidget->show();
    QWidget* bar = playUI->ui->widgetPlayerBar;
    bar->setParent(playUI);
    playUI->layout()->addWidget(bar);
    playUI->ui->labelWireLess->show();
    playUI->ui->labelWireLine->show();
    categoryView->ui->btnPlayer->hide();
    bar->hide();

    QTableView* table = playUI->ui->tableView;
    const int rows = table->model()->rowCount();
    int row = playUI->m_selectedRow;
    if (row < 0 || row > rows)
        row = 0;
    table->setCurrentIndex(table->model()->index(row, 2));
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
    // 1 returns to the settings menu, which comes with its own page.
    if (id == 2)
        slotEnterPlayer();
}

void MainWindow::searchPlayList()
{
    playlistTableProxyModel.setFilterRegExp(playList->ui->searchLineEdit->text());
}

void MainWindow::slotPlayListPlayAction(const QModelIndex& index)
{
    const QModelIndex source = playlistTableProxyModel.mapToSource(index);
    emit sigPlayByPos(playlistTableModel.getPosByRow(source.row()));
}

void MainWindow::slotItemInfo(const QModelIndex& index, bool isProxy)
{
    const QModelIndex source = isProxy ? playlistTableProxyModel.mapToSource(index) : index;
    QMessageBox box;
    box.setWindowFlags(Qt::FramelessWindowHint);
    box.setTextFormat(Qt::PlainText); // song tags are never markup
    box.setText(playlistTableModel.data(source, kSongInfoRole).toString());
    PageStyle::apply(&box);
    box.exec();
}

void MainWindow::slot_ResetMInde()
{
    CCategoryViewModel* model = categoryView->getmodel();
    if (model->playRequested())
        model->clearPlayRequested();
    playUI->slot_ResetMInde();
}

void MainWindow::showUpFolderButton(bool canGoUp)
{
    NewPushButton* up = playUI->ui->btnPlayList;
    QIcon* icon = canGoUp ? up->onIcon : up->offIcon;
    if (icon)
        up->setIcon(*icon);
    up->setflag(canGoUp);
}

void MainWindow::move_widgetPlayerBar()
{
    QWidget* bar = playUI->ui->widgetPlayerBar;
    bar->setParent(categoryView->ui->widget);
    categoryView->ui->widget->layout()->addWidget(bar);
    bar->show();
}

void MainWindow::slotEnterCategotryView()
{
    if (!categoryView->isHidden()) {
        slotGoToUpperFolder();
        return;
    }
    CCategoryViewModel* model = categoryView->getmodel();
    if (model->getcurDir().isEmpty()) {
        categoryView->rowStack.clear();
        QString music = QStringLiteral("Music");
        model->setcurDir(music);
        categoryView->getdelegate()->firstTimeIn(music);
    }
    playUI->ui->labelWireLess->hide();
    playUI->ui->labelWireLine->hide();
    categoryView->ui->btnPlayer->show();
    move_widgetPlayerBar();
    hideAllSubWidget();
    showUpFolderButton(CCategoryView::pathDepth(model->getcurDir()) >= 2);
    categoryView->show();
    Remoter_Cancel_Selected(index_button);
    current_menu = 0;
    current_page = 0;
    if (playUI->m_firstBrowse) {
        playUI->m_firstBrowse = false;
        categoryView->ui->listView->setCurrentIndex(QModelIndex());
        current_menu = 1;
        slot_RemoterSetSelectmenubar(1);
    }
}

// Opens the browser at one of its roots or below.
void MainWindow::openBrowserAt(const QString& folder)
{
    QString dir = folder;
    CCategoryViewModel* model = categoryView->getmodel();
    model->setcurDir(dir);
    categoryView->getdelegate()->firstTimeIn(dir);
    slotEnterCategotryView();
}

void MainWindow::slotShowHWdisk()
{
    categoryView->rowStack.clear();
    savedIndexButton = index_button;
    move_widgetPlayerBar();
    openBrowserAt(QStringLiteral("Music"));
}

void MainWindow::slotShowNAS()
{
    savedIndexButton = index_button;
    categoryView->rowStack.clear();
    move_widgetPlayerBar();
    openBrowserAt(QStringLiteral("smb"));
}

void MainWindow::slotShowUsbdisk()
{
    categoryView->rowStack.clear();
    auto* button = qobject_cast<NewPushButton*>(sender());
    if (!button)
        return;
    savedIndexButton = index_button;
    move_widgetPlayerBar();
    openBrowserAt(QStringLiteral("usb") + button->getmountpath());
}

void MainWindow::slotAutoShowUsbdisk(QString path)
{
    categoryView->rowStack.clear();
    CCategoryViewModel* model = categoryView->getmodel();
    model->setcurDir(path);
    categoryView->getdelegate()->firstTimeIn(path);
    if (categoryView->isHidden()) {
        slotEnterCategotryView();
        return;
    }
    Remoter_Cancel_Selected(index_button);
    index_button = savedIndexButton;
    menubarFocus = savedIndexButton;
    current_menu = 0;
}

void MainWindow::slotGoToUpperFolder()
{
    Remoter_Cancel_Selected(index_button);
    index_button = savedIndexButton;
    menubarFocus = savedIndexButton;
    current_menu = 0;
    CCategoryViewModel* model = categoryView->getmodel();
    QString dir = model->getcurDir();
    if (dir.isEmpty()) {
        dir = QStringLiteral("Music");
        model->setcurDir(dir);
        model->meit_sigReqDirectory(dir);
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
    model->setcurDir(dir);
    model->meit_sigReqDirectory(dir);
    if (!dir.contains(QLatin1Char('/')))
        showUpFolderButton(false);
}

void MainWindow::slotshowPlayerUI_p_btnplaylist(QString path)
{
    showUpFolderButton(CCategoryView::pathDepth(path) >= 2);
}

// The uri of the current song when its file is there and it lies in one
// of the media roots; empty otherwise.
QString MainWindow::currentSongUri() const
{
    const QString uri = playUI->m_currentUri;
    const bool inRoot = uri.contains(QLatin1String("Music")) || uri.contains(QLatin1String("usb")) ||
                        uri.contains(QLatin1String("smb"));
    if (uri.isEmpty() || !inRoot || !QFile::exists(QStringLiteral("/opt/media/") + uri))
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
    NewPushButton* songList = playUI->ui->btnsonglist;
    if (songList->offIcon)
        songList->setIcon(*songList->offIcon);
}

void MainWindow::slotshowrequestPlayListAndDB_curDir()
{
    if (!playlistTableModel.getflag())
        refreshPending = 1;
    playlistTableModel.setflag(true);
    playlistTableModel.setmountpath(categoryView->getmodel()->getcurDir());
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

// Until the start-up share remount exists, nothing is saved to remount:
// the gate opens when the remount would have found nothing to do.
void MainWindow::openBootMpdGate()
{
    QTimer::singleShot(kBootMpdGateDelayMs, this, [] { boot_mpd = true; });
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
    NewPushButton* button = playUI->m_btnUsbDisk;
    connect(button, &QPushButton::pressed, usbHoldTimer, QOverload<>::of(&QTimer::start));
    connect(button, &QPushButton::released, usbHoldTimer, &QTimer::stop);
}

void MainWindow::slotDiskAdd(QString name)
{
    emit sigCdShowUsb(name, true);
}

// A search linked a new USB folder: the browser opens the disk once MPD's
// database has taken it in and the queue is reloaded.
void MainWindow::slot_CdShowUsb(QString dev)
{
    categoryView->rowStack.clear();
    playUI->m_btnUsbDisk->show();
    const QString path =
        QStringLiteral("%1/%2").arg(QStringLiteral("usb"), dev.section(QLatin1Char('\n'), 0, 0));
    playlistTableModel.setmountpath(path);
    playlistTableModel.setflag(true);
    categoryView->slotBtnRefresh(tr("Reading Usb"));
}

void MainWindow::slot_showusb()
{
    playUI->m_btnUsbDisk->setVisible(true);
}

// The last USB link went away. On the browser the button goes and the
// browser returns to the internal disks; elsewhere the button stays.
void MainWindow::slot_hideusb()
{
    if (categoryView->ejectMenu)
        categoryView->ejectMenu->close();
    NewPushButton* button = playUI->m_btnUsbDisk;
    if (button->isHidden() || categoryView->isHidden())
        return;
    button->hide();
    playlistTableModel.setmountpath(QStringLiteral("Music"));
    playlistTableModel.setflag(true);
    slotShowHWdisk();
}

void MainWindow::slotShowPopUpUSB()
{
    const QStringList names = usbDisk->diskNames();
    if (names.isEmpty())
        return;
    NewPushButton* button = playUI->m_btnUsbDisk;
    const QPoint point = button->mapToGlobal(button->pos());
    categoryView->slot_showmenu(point.x() - kUsbMenuOffsetX, point.y(), names);
}

// A forced eject could not unmount the disk: its folders stay linked.
void MainWindow::slotUsbUmountFailed(QString dev)
{
    QMessageBox box;
    box.setWindowFlags(Qt::FramelessWindowHint);
    box.setTextFormat(Qt::PlainText);
    box.setText(tr("The disk could not be ejected: ") + dev);
    PageStyle::apply(&box);
    box.exec();
}

// The network worker writes every line to the front panel. Until the
// network page exists it is made here, with the connections that reach it.
void MainWindow::setupNetworkWorker()
{
    setNetwork = new SetNetwork(nullptr);
    setNetworkThread = new QThread(this);
    setNetwork->moveToThread(setNetworkThread);
    setNetworkThread->start(QThread::InheritPriority);

    connect(waittips, SIGNAL(sigSetShowOLED(QString)), setNetwork, SLOT(slotSetCmd(QString)),
            Qt::QueuedConnection);
    connect(waittips, SIGNAL(sigSetShowOLED_IP()), this, SLOT(slotSetOLED_IP()), Qt::QueuedConnection);
    connect(this, SIGNAL(sigSetShowOLED_IP(bool)), setNetwork, SLOT(slot_SendWirelessIp(bool)),
            Qt::QueuedConnection);
    connect(this, SIGNAL(sigSetShowAudio(QString)), setNetwork, SLOT(slotSetCmd(QString)),
            Qt::QueuedConnection);
    connect(this, SIGNAL(sigSetVol(int)), setNetwork, SLOT(slotSet_HW_Volumn(int)), Qt::QueuedConnection);
    connect(setNetwork, SIGNAL(sigSetVolumn(int)), mpdComm, SLOT(slotSet_ser_Volumn(int)),
            Qt::QueuedConnection);
    connect(setNetwork, SIGNAL(sigShowVol(int)), this, SLOT(slot_ShowVol(int)), Qt::QueuedConnection);
    connect(playUI, SIGNAL(sigSetMCUVol(QString)), setNetwork, SLOT(slotSetCmd(QString)),
            Qt::QueuedConnection);
}

// The hardware volume as "-51dB" on the now-playing page; only the main
// output has one.
void MainWindow::slot_ShowVol(int hw)
{
    if (getCurAudio() != QLatin1String("mp"))
        return;
    if (hw == 0) {
        playUI->ui->labvol->setText(QStringLiteral("%1").arg(QStringLiteral("----")));
        return;
    }
    playUI->ui->labvol->setText(QStringLiteral("%1dB").arg(31.5 - (255 - hw) / 2.0, 0, 'g'));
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
    for (const auto& entry : kOutputCommands) {
        if (name == QLatin1String(entry.output))
            emit sigSetShowAudio(QString::fromLatin1(entry.command));
    }
    emit sigSetVol(outputVolume());
}

int MainWindow::outputVolume() const
{
    return getCurAudio() == QLatin1String("mp") ? int(ghw_vol) : int(gsoft_vol);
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
    const bool browser = current_page == 0 && (current_menu == 0 || current_menu == 1);
    const bool settingsList = current_page == 2 && current_menu == 0;
    if (browser || settingsList)
        categoryView->ui->btnPlayer->click();
}

void MainWindow::slotSetWatchdog()
{
    if (idleTimer)
        idleTimer->start();
}

// A busy overlay went: the panel shows the address line again. Until the
// link poller exists the wired address is the one shown.
void MainWindow::slotSetOLED_IP()
{
    emit sigSetShowOLED_IP(false);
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
    CCategoryViewModel* model = categoryView->getmodel();
    model->meit_sigReqDirectory(model->getcurDir());
}

void MainWindow::slotHandleMPDMessage(QString msg)
{
    QMessageBox box;
    box.setWindowFlags(Qt::FramelessWindowHint);
    box.setTextFormat(Qt::PlainText);
    box.setText(msg);
    PageStyle::apply(&box);
    box.exec();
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
    QCoreApplication::sendPostedEvents(categoryView->getmodel(), QEvent::MetaCall);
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
    if (setNetworkThread) {
        if (endThread(setNetworkThread))
            delete setNetwork;
        setNetwork = nullptr;
    }
}

MainWindow::~MainWindow()
{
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
    if (!keyboard || !edit)
        return;
    if (bindTarget)
        keyboard->targetWidget = edit;
    connect(edit, SIGNAL(textChanged(QString)), keyboard, SLOT(setKeyText(QString)), Qt::UniqueConnection);
    keyboard->displayMode(mode);
    keyboard->setKeyText(edit->text());

    const int savedPage = current_page;
    current_page = 3;
    keyboard->exec();
    current_page = savedPage;

    if (bindTarget)
        keyboard->targetWidget = nullptr;
    disconnect(edit, SIGNAL(textChanged(QString)), keyboard, SLOT(setKeyText(QString)));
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
    if (e->type() == QEvent::LanguageChange)
        setWindowTitle(QCoreApplication::translate("MainWindow", "MainWindow"));
    QMainWindow::changeEvent(e);
}
