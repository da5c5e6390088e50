/*
 * Runs the now-playing page: it turns MPD status records into what the page shows, and taps into
 * signals that ask for playback, seek and mode changes. A status enters at slotMPDStatus, which
 * compares it with the stored one, signals what differs and only then stores it. Play state and
 * mode are redrawn through the queued signals sigMPDPlayStatus and sigPlayMode, so their slots run
 * after the function that emitted them. The seek mutex keeps status updates off a held slider, and
 * the status mutex guards the stored record while it is replaced. The same page feeds a UPnP
 * renderer, puts labels on the current queue row and moves a focus along five play-mode buttons.
 */
#include "screens/cplayui.h"
#include "ui_cplayui.h"

#include "common/boundedfilecheck.h"
#include "common/ccommon.h"
#include "common/clabel.h"
#include "common/globals.h"
#include "common/newpushbutton.h"
#include "common/pagestyle.h"
#include "common/panelprotocol.h"
#include "common/pagetrace.h"
#include "engine/cmpdcommunication.h"
#include "engine/rendererhost.h"
#include "engine/upnpbridge.h"
#include "engine/upnprenderer.h"
#include "network/addresswatch.h"
#include "network/setnetworkico.h"
#include "screens/coveritem.h"
#include "screens/cstyleditemdelegate.h"
#include "screens/nowplayingformat.h"
#include "screens/sliderstyle.h"
#include "screens/ticker.h"

#include <QAbstractProxyModel>
#include <QBoxLayout>
#include <QEvent>
#include <QFile>
#include <QGraphicsScene>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QMetaMethod>
#include <QMutexLocker>
#include <QPixmap>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <thread>
#include <unistd.h>

// The icons of the play-mode button are shared globals. They stay null until makePlayModeIcons
// fills them, and showIcon skips a null icon.
QIcon* singlmode_on = nullptr;
QIcon* singlmode_select_on = nullptr;
QIcon* repeatmode_off = nullptr;
QIcon* allrepeatmode_on = nullptr;
QIcon* repeatmode_select_off = nullptr;
QIcon* allrepeatmode_select_on = nullptr;

namespace {

// The styles and file names from here on are plain ASCII constants, which str() turns into
// QString. The "./images" paths are relative, so they are found from the process's working
// directory.
const char kTransparentButton[] = "QPushButton{border:-2px;background: transparent;}";
const char kSongListButtonStyle[] = "QPushButton{background: transparent;}";
const char kVolumeStyle[] = "QLabel{font: bold 40px;}";
const char kLeftPaneStyle[] = "QWidget {background-color: transparent;}";
const char kTableStyle[] = "QTableView{margin:-2px;}";
const char kTableScrollBarStyle[] =
    "QScrollBar:vertical {border-radius: 4px; border: 0px solid rgba(231,216,198,100%);background: "
    "rgba(231,216,198,100%);width: 30px;margin: 20px 10 10px 10;} QScrollBar::handle:vertical{border: 0px "
    "solid rgba(133,126,124,100%);background: rgba(133,126,124,100%);width:10px;border-radius:4px;max-height:"
    "20px;}QScrollBar::add-line:vertical{background:transparent;height:0px;width:0px;subcontrol-position:"
    "bottom;}QScrollBar::sub-line:vertical{background:transparent;height:0px;width:0px;subcontrol-position:"
    "top;}";

const int kCoverMinimumSide = 442;
const int kDriveButtonSide = 120;
// The queue table's scroll bar hides this long after the list came to rest.
const int kScrollBarHideMs = 1000;
// Fast seek: five seconds each way; forward past the end lands this many
// seconds before it.
const int kFastSeekSeconds = 5;
const int kFastForwardEndMargin = 3;
// The start-up decision opens the library browser this long after the
// first status.
const int kStartUpBrowseDelayMs = 500;
const int kPageWidth = 1920;
const int kPageHeight = 1080;

// The renderer: friendly name, SSDP port with multicast, and the volume it
// reports (a control point's volume is not applied).
const char kRendererName[] = "Lurano by JKV QEL";
const unsigned int kSsdpPort = 1900;
const int kRendererVolume = 100;
const char kUpnpKey[] = "upnp";

// The play states as they stand in MPDStatus. Another value, such as 0, changes no icon in
// slotMPDPlayStatus, and slotHandleButtonPlay called with false sends nothing for it.
const int kStateStop = 1;
const int kStatePlay = 2;
const int kStatePause = 3;
// The song-change signal carries the mode without the random bit.
const int kModeWithoutRandom = 0x7fd;
// The modes the play-mode button steps through, written without the random bit. A mode with the
// consume bit set equals none of the three, which is why the mode handlers also switch consume
// off.
const int kModeOff = 0;
const int kModeRepeatAll = PLAY_MODE_REPEAT;
const int kModeRepeatOne = PLAY_MODE_REPEAT | PLAY_MODE_SINGLE;

const char kMediaRoot[] = "/opt/media";
const char* const kFolderPictures[] = {"Folder.jpg", "Cover.jpg"};

// Queue table labels of the current row.
const int kTitleColumn = 2;
// The number and title columns are the two that setQueueModel leaves visible, and the two that
// slot_setticker covers with labels.
const int kNumberColumn = 1;
const int kRowHeight = 115;
const int kNumberLabelWidth = 350;
const int kTitleLabelWidthLong = 827;
const int kTitleLabelWidthShort = 850;
const int kRowsWithoutScrollBar = 8;
const char kNumberLabelPicture[] = "./images/qel/select-background-left.png";
const char kTitleLabelPicture[] = "./images/qel/select-background-right.png";

QString str(const char* text)
{
    return QString::fromLatin1(text);
}

// A file that is missing or unreadable gives a null pixmap and no error, so the button or label
// just shows no picture.
QPixmap picture(const char* file)
{
    return QPixmap(str(file));
}

// Replaces one of a button's picture members with a new icon of the file
// (an empty picture for a null file name).
void setPicture(QIcon*& member, const char* file)
{
    // The new icon is made before the old one is deleted. The member must be null or own an icon
    // from new, because it is deleted here.
    QIcon* icon = new QIcon(file ? picture(file) : QPixmap());
    delete member;
    member = icon;
}

// A null file name still leaves an icon object in the member, but an empty one. Showing it blanks
// the button, which is not the same as the null pointer that showIcon ignores.
void setPictures(NewPushButton* button, const char* on, const char* off, const char* focus,
                 const char* focusOff)
{
    setPicture(button->onIcon, on);
    setPicture(button->offIcon, off);
    setPicture(button->focusIcon, focus);
    setPicture(button->focusOffIcon, focusOff);
}

void showIcon(NewPushButton* button, const QIcon* icon)
{
    // A null icon leaves the button as it is. setIcon takes its own shared copy, so setPicture may
    // delete the member later without harm to the button.
    if (icon)
        button->setIcon(*icon);
}

void replaceGlobalIcon(QIcon*& global, const char* file)
{
    // A second page replaces the icons and deletes the earlier ones. Code that uses these globals
    // should read them each time and not keep the pointer.
    QIcon* icon = new QIcon(picture(file));
    delete global;
    global = icon;
}

// The folder pictures are flushed out by a sync() of its own thread: it
// may take long and must not hold the GUI thread.
void flushFileSystemsSoon()
{
    // The thread is detached and captures nothing, so it may outlive the page.
    std::thread([] { ::sync(); }).detach();
}

// The now-playing queue table: column widths, the row height and the
// margin beside the title.
const int kNowPlayingColumnWidths[] = {50, 150, 170, 200, 100, 70, 100, 30};
// setQueueModel gives column 5 this width after the loop over the table above, so it replaces the
// 70 listed there.
const int kNowPlayingPathColumnWidth = 200;
const int kNowPlayingTitleMargin = 28;
const int kQueueScrollBarMs = 3000;

// Play-mode buttons, in focus order.
const int kFastBackward = 0;
// These numbers are positions in the list that playModeButtons returns. Change the two together,
// or the focus will draw one button and press another.
const int kFastForward = 1;
const int kPlayPause = 2;
const int kPlayMode = 3;
const int kRandom = 4;
} // namespace

CPlayUI::CPlayUI(QWidget* parent)
    : QWidget(parent), ui(new Ui_CPlayUI), m_scene(new QGraphicsScene(this)),
      m_delegate(new CStyledItemDelegate(this))
{
    // The icons have to exist before setupModeControls shows the first of them, since a null icon
    // would be passed over without notice.
    makePlayModeIcons();
    ui->setupUi(this);
    ui->labelUri->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui->graphicsView->setMinimumSize(kCoverMinimumSide, kCoverMinimumSide);
    ui->btnSetting->setStyleSheet(str(kTransparentButton));
    // The stored status needs defined values before the first record arrives: followCurrentSong
    // compares song ids with it, and seekCurrentSong reads its position.
    CMPDCommunication::initMPDStatus(&m_status);
    // A missing style sheet is reported and leaves Qt's own look.
    PageStyle::apply(this);

    connect(ui->slider, &QSlider::sliderPressed, this, &CPlayUI::slotSliderPressed, Qt::UniqueConnection);
    connect(ui->slider, &QSlider::sliderReleased, this, &CPlayUI::slotSliderReleased, Qt::UniqueConnection);
    // QWidget::setStyle does not take ownership of the style, so the page is made its parent and
    // deletes it.
    SliderStyle* sliderStyle = new SliderStyle(ui->slider->style());
    sliderStyle->setParent(this);
    ui->slider->setStyle(sliderStyle);

    ui->labvol->setStyleSheet(str(kVolumeStyle));
    ui->labvolicu->setPixmap(picture("./images/qel/vol.png"));
    ui->labvolicu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui->sliderVolume->hide();

    setupCover();
    setupButtonPictures();
    setupQueueTable();
    setupDriveButtons();
    setupModeControls();
    resize(kPageWidth, kPageHeight);
    // The renderer host must be made before the address watch, which connects its signal to that
    // host.
    setupRenderer();
    setupAddressWatch();
    // Link poller.
    m_linkPoller = new SetNetworkIco(this);
    setupLinkIndicators();
    setupStartQuestion();
}

// The renderer is withdrawn first, so that no control point request
// arrives while the page goes; the cover item stops its picture search.
CPlayUI::~CPlayUI()
{
    // Once disconnected, the bridge can call no slot of this page while the host is being deleted.
    // The bridge and the renderer were both obtained from the host, so neither pointer may be used
    // after the delete.
    if (m_upnpBridge)
        disconnect(m_upnpBridge, nullptr, this, nullptr);
    delete m_rendererHost;
    // decideStartUp may have deleted the question already. It sets the pointer to null then, and
    // deleting null does nothing.
    delete m_startQuestion;
    // The item removes itself from the scene when deleted. The scene is a child of the page and
    // goes later, so it does not delete the item a second time. The item's destructor waits for
    // its search thread and its decoder.
    delete m_coverItem;
    m_coverItem = nullptr;
    // This frees the form object alone. The widgets it points to are children of the page and go
    // with the page.
    delete ui;
}

void CPlayUI::makePlayModeIcons()
{
    replaceGlobalIcon(singlmode_on, "./images/qel/singlmode-on.png");
    replaceGlobalIcon(singlmode_select_on, "./images/qel/singlmode-select-on.png");
    replaceGlobalIcon(repeatmode_off, "./images/qel/repeat-off.png");
    replaceGlobalIcon(allrepeatmode_on, "./images/qel/allrepeatmode-on.png");
    replaceGlobalIcon(repeatmode_select_off, "./images/qel/repeat-select-off.png");
    replaceGlobalIcon(allrepeatmode_select_on, "./images/qel/allrepeatmode-select-on.png");
}

// The cover item fills the view's scene and is centred on its origin.
void CPlayUI::setupCover()
{
    // The rectangle starts at minus half the view's size and the item stands at the scene's
    // centre. A view of 442 by 442 gives a rectangle from -221 to 221 placed at 221, which covers
    // the scene from 0 to 442.
    const int w = ui->graphicsView->width();
    const int h = ui->graphicsView->height();
    m_scene->setSceneRect(0, 0, w, h);
    m_scene->setBackgroundBrush(QBrush(Qt::transparent, Qt::SolidPattern));
    ui->graphicsView->setScene(m_scene);
    m_coverItem = new CoverItem(nullptr);
    m_coverItem->setRect(-(w / 2), -(h / 2), w, h);
    m_scene->addItem(m_coverItem);
    m_coverItem->setPos(m_scene->sceneRect().center());
}

// The "on" picture stands for an active state, the "off" picture for an idle one, and each focus
// picture is the same state with the focus on it. Buttons without an idle state pass null for the
// off pictures.
void CPlayUI::setupButtonPictures()
{
    ui->btnNext->setOnPixmap(picture("./images/01play_controls/next_on.png"));
    ui->btnNext->setOffPixmap(picture("./images/01play_controls/next.png"));
    ui->btnPlay->setOnPixmap(picture("./images/01play_controls/play_on.png"));
    ui->btnPlay->setOffPixmap(picture("./images/01play_controls/play.png"));
    ui->btnStop->setOnPixmap(picture("./images/01play_controls/stop_on.png"));
    ui->btnStop->setOffPixmap(picture("./images/01play_controls/stop.png"));
    ui->btnPrev->setOnPixmap(picture("./images/01play_controls/previous_on.png"));
    ui->btnPrev->setOffPixmap(picture("./images/01play_controls/previous.png"));

    setPictures(ui->btnSetting, "./images/qel/setting.png", nullptr, "./images/qel/setting-select.png",
                nullptr);
    showIcon(ui->btnSetting, ui->btnSetting->onIcon);
    ui->btnPlayList->setStyleSheet(str(kTransparentButton));
    setPictures(ui->btnPlayList, "./images/qel/lastdir.png", nullptr, "./images/qel/lastdir-select.png",
                nullptr);
    showIcon(ui->btnPlayList, ui->btnPlayList->onIcon);
    ui->btnDisk->setStyleSheet(str(kTransparentButton));
    setPictures(ui->btnDisk, "./images/qel/hdd.png", nullptr, "./images/qel/hdd-select.png", nullptr);
    showIcon(ui->btnDisk, ui->btnDisk->onIcon);

    setPictures(ui->btnfastbackward, "./images/qel/fastbackward-on.png", "./images/qel/fastbackward-off.png",
                "./images/qel/fastbackward-select-on.png", "./images/qel/fastbackward-select-off.png");
    connect(ui->btnfastbackward, &QPushButton::pressed, this, &CPlayUI::slotPressedFastbackward);
    connect(ui->btnfastbackward, &QPushButton::released, this, &CPlayUI::slotReleasedFastbackward);
    showIcon(ui->btnfastbackward, ui->btnfastbackward->offIcon);
    setPictures(ui->btnfastforward, "./images/qel/fastforward-on.png", "./images/qel/fastforward-off.png",
                "./images/qel/fastforward-select-on.png", "./images/qel/fastforward-select-off.png");
    connect(ui->btnfastforward, &QPushButton::pressed, this, &CPlayUI::slotPressedFastforward);
    connect(ui->btnfastforward, &QPushButton::released, this, &CPlayUI::slotReleasedFastforward);
    showIcon(ui->btnfastforward, ui->btnfastforward->offIcon);

    // On means playing here, so the on picture is the pause sign and the off picture the play
    // sign: the button shows what a press will do.
    setPictures(ui->btnplayPause, "./images/qel/pause.png", "./images/qel/play.png",
                "./images/qel/pause-select.png", "./images/qel/play-select.png");
    // The string form binds the slot without its argument, so isplay takes its default and the
    // press follows the stored play state.
    connect(ui->btnplayPause, SIGNAL(pressed()), this, SLOT(slotHandleButtonPlay()), Qt::UniqueConnection);
    showIcon(ui->btnplayPause, ui->btnplayPause->offIcon);
    setPictures(ui->btnrandom, "./images/qel/random-on.png", "./images/qel/random-off.png",
                "./images/qel/random-select-on.png", "./images/qel/random-select-off.png");
    showIcon(ui->btnrandom, ui->btnrandom->onIcon);

    ui->btnsonglist->setStyleSheet(str(kSongListButtonStyle));
    setPicture(ui->btnsonglist->offIcon, "./images/qel/songlist-off.png");
    setPicture(ui->btnsonglist->focusOffIcon, "./images/qel/songlist-select-off.png");
    showIcon(ui->btnsonglist, ui->btnsonglist->offIcon);

    // Both slots are queued, so they run after the press has been handled. pressFocusedPlayMode
    // emits the same pressed signal and reaches them the same way.
    connect(ui->btnplaymode, &QPushButton::pressed, this, &CPlayUI::slotChangPlayMode, Qt::QueuedConnection);
    connect(ui->btnrandom, &QPushButton::pressed, this, &CPlayUI::slotSetRandom, Qt::QueuedConnection);
}

void CPlayUI::setupQueueTable()
{
    // The scroll bar starts hidden. It is shown while the list moves and hidden again by the
    // single-shot timer made below.
    QTableView* table = ui->tableView;
    table->setItemDelegate(m_delegate);
    table->setShowGrid(false);
    ui->widget->setStyleSheet(str(kLeftPaneStyle));
    table->setStyleSheet(str(kTableStyle));
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalScrollBar()->hide();
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->verticalScrollBar()->setStyleSheet(str(kTableScrollBarStyle));

    // The queue matters: slotMPDStatus emits this signal before it has stored the new status, and
    // the slot then runs when the record is in place.
    connect(this, &CPlayUI::sigMPDPlayStatus, this, &CPlayUI::slotMPDPlayStatus, Qt::QueuedConnection);

    m_scrollBarTimer = new QTimer(this);
    m_scrollBarTimer->setSingleShot(true);
    connect(m_scrollBarTimer, &QTimer::timeout, table->verticalScrollBar(), &QWidget::hide,
            Qt::UniqueConnection);
    m_scroller = CCommon::installKineticScroller(table, false);
    connect(m_scroller, &QScroller::stateChanged, this, &CPlayUI::slotScrollerStateChanged,
            Qt::UniqueConnection);
}

// Makes a button for a drive that may come and go. It sits in the layout from the start but stays
// hidden until slotShowNAS or setUsbButtonShown shows it, so the other buttons need no new
// arrangement.
NewPushButton* CPlayUI::makeDriveButton(const char* name, const char* onPicture, const char* focusPicture)
{
    NewPushButton* button = new NewPushButton(ui->widgetPlayerBar);
    button->setObjectName(str(name));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(kDriveButtonSide, kDriveButtonSide);
    button->setFocusPolicy(Qt::NoFocus);
    ui->horizontalLayout_8->addWidget(button);
    button->setStyleSheet(str(kTransparentButton));
    setPictures(button, onPicture, nullptr, focusPicture, nullptr);
    showIcon(button, button->onIcon);
    button->hide();
    button->setflag(false);
    return button;
}

void CPlayUI::setupDriveButtons()
{
    m_btnNas = makeDriveButton("btnNas", "./images/qel/nas.png", "./images/qel/nas-select.png");
    m_btnUsbDisk = makeDriveButton("btnusb_disk", "./images/qel/usb.png", "./images/qel/usb-select.png");

    connect(ui->btnDisk, &QPushButton::clicked, this, &CPlayUI::sigDiskClicked);
    connect(m_btnNas, &QPushButton::clicked, this, &CPlayUI::sigNasClicked);
    connect(m_btnUsbDisk, &QPushButton::clicked, this, &CPlayUI::sigUsbClicked);
    connect(m_btnUsbDisk, &QPushButton::pressed, this, &CPlayUI::sigUsbPressed);
    connect(m_btnUsbDisk, &QPushButton::released, this, &CPlayUI::sigUsbReleased);
    connect(ui->btnsonglist, &QPushButton::clicked, this, &CPlayUI::sigSongListClicked);
    // valueChanged is also emitted when code sets the slider, not just when a finger moves it.
    connect(ui->sliderVolume, &QSlider::valueChanged, this, &CPlayUI::sigVolumeSliderMoved);
    connect(ui->btnNext, &QPushButton::clicked, this, &CPlayUI::sigPlayNext, Qt::UniqueConnection);
    connect(ui->btnPrev, &QPushButton::clicked, this, &CPlayUI::sigPlayPrevious, Qt::UniqueConnection);
    connect(ui->btnStop, &QPushButton::clicked, this, &CPlayUI::sigPlayStop, Qt::UniqueConnection);
    // The string form drops clicked's checked flag. A connection by function pointer would pass
    // that flag on as isplay.
    connect(ui->btnPlay, SIGNAL(clicked()), this, SLOT(slotHandleButtonPlay()), Qt::UniqueConnection);
}

void CPlayUI::setupModeControls()
{
    CCommon::setupLabelImage(ui->labelRandom, str("./images/07play_sequence/01shuffle/shuffle.png"), 1.0f);
    CCommon::setupLabelImage(ui->labelRepeat, str("./images/07play_sequence/03repeat/repeat.png"), 1.0f);
    CCommon::setupLabelImage(ui->labelRepeat_Single, str("./images/media-consume.png"), 1.0f);
    // This picture stands until the first status brings the real mode to slotPlayMode.
    showIcon(ui->btnplaymode, singlmode_on);
    // m_playMode changes when the queued slot runs, so a second status that arrives before then
    // sends the same mode once more, which only redraws it.
    connect(this, &CPlayUI::sigPlayMode, this, &CPlayUI::slotPlayMode, Qt::QueuedConnection);
    CCommon::setupLabelImage(ui->labelSingle, str("./images/media-repeat-single.png"), 1.0f);
    // The handler names do not match the labels because each click leads on to the next label. The
    // order is labelRandom, labelSingle, labelRepeat_Single, labelRepeat and back to labelRandom.
    // Each handler hides the label that was clicked and shows the next one.
    connect(ui->labelRandom, &CLabel::clicked, this, &CPlayUI::slotHandleSingleClicked, Qt::UniqueConnection);
    connect(ui->labelRepeat, &CLabel::clicked, this, &CPlayUI::slotHandleRandomClicked, Qt::UniqueConnection);
    connect(ui->labelRepeat_Single, &CLabel::clicked, this, &CPlayUI::slotHandleRepeatClicked,
            Qt::UniqueConnection);
    connect(ui->labelSingle, &CLabel::clicked, this, &CPlayUI::slotHandleRepeat_SingleClicked,
            Qt::UniqueConnection);
    ui->labelRandom->hide();
    ui->labelRepeat->hide();
    ui->labelRepeat_Single->hide();
    ui->labelSingle->hide();

    CCommon::setupLabelImage(ui->labelMax, str("./images/06volumn/max.png"), 1.0f);
    CCommon::setupLabelImage(ui->labelMin, str("./images/06volumn/min.png"), 1.0f);
    ui->labelMax->hide();
    ui->labelMin->hide();
}

// The renderer is on the network from here on; the setting may switch it
// off later (slotStartUpRunUpnp).
void CPlayUI::setupRenderer()
{
    // The host makes the renderer and the bridge, and the page keeps plain pointers to both. They
    // are valid for as long as the host lives.
    m_rendererHost = new RendererHost(kRendererName, kSsdpPort);
    m_renderer = m_rendererHost->renderer();
    m_upnpBridge = m_rendererHost->bridge();
    connect(m_upnpBridge, &UpnpBridge::upnpPlay, this, &CPlayUI::slotUpnpOnPlay);
    connect(m_upnpBridge, &UpnpBridge::upnpPause, this, &CPlayUI::slotUpnpOnPause);
    connect(m_upnpBridge, &UpnpBridge::upnpStop, this, &CPlayUI::slotUpnpOnStop);
    connect(m_upnpBridge, &UpnpBridge::upnpSetUri, this, &CPlayUI::slotUpnpOnSetUri);
    connect(m_upnpBridge, &UpnpBridge::upnpSeek, this, &CPlayUI::slotUpnpOnSeek);
    connect(m_upnpBridge, &UpnpBridge::upnpSetVolume, this, &CPlayUI::slotUpnpOnSetVolume);
}

// ---------------------------------------------------------------- page

void CPlayUI::on_btnSetting_clicked()
{
    emit sigEnterHome();
}

// No connect call names this slot. Qt joins it to the button by its name when the form is set up,
// so the button's name in the form and the slot's name must change together.
void CPlayUI::on_btnPlayList_clicked()
{
    emit sigEnterPlayList(2);
    // The cover stays hidden until the page is shown again, when showEvent brings it back.
    ui->graphicsView->hide();
}

void CPlayUI::simplifyDisplay()
{
    ui->graphicsView->hide();
}

// Emits the table's own clicked signal, so a row chosen by code takes the same path as a tap and
// ends in sigQueueRowActivated.
void CPlayUI::emit_tabviewclick(QModelIndex& index)
{
    emit ui->tableView->clicked(index);
}

void CPlayUI::slotShowNAS()
{
    if (!m_btnNas->isVisible())
        m_btnNas->setVisible(true);
}

void CPlayUI::slotHideNAS()
{
    m_btnNas->hide();
}

void CPlayUI::slot_ResetMInde()
{
    // Row -1 means that the table has no current row, and then none is forced on it. If the queue
    // has become shorter than the remembered row, the first row is taken.
    QAbstractItemModel* model = ui->tableView->model();
    if (!model || ui->tableView->currentIndex().row() == -1)
        return;
    const bool inRange = m_selectedRow >= 0 && m_selectedRow < model->rowCount();
    ui->tableView->setCurrentIndex(model->index(inRange ? m_selectedRow : 0, kTitleColumn));
}

void CPlayUI::slotSearchCover()
{
    m_coverItem->searchPicture();
}

void CPlayUI::slotScrollerStateChanged(QScroller::State newState)
{
    // Any state but Inactive means that the list is being touched or still moving: the pending
    // hide is cancelled and the bar shown. Coming to rest starts the countdown again.
    if (newState == QScroller::Inactive) {
        m_scrollBarTimer->start(kScrollBarHideMs);
        return;
    }
    m_scrollBarTimer->stop();
    ui->tableView->verticalScrollBar()->show();
}

void CPlayUI::showEvent(QShowEvent* event)
{
    // The controls are added back if the layout no longer holds them. The check avoids adding them
    // again each time the page is shown.
    if (ui->verticalLayout_6->indexOf(ui->playControlWidget) < 0)
        ui->verticalLayout_6->addWidget(ui->playControlWidget);
    ui->graphicsView->show();
    QWidget::showEvent(event);
}

// ------------------------------------------------ transport, seek, modes

void CPlayUI::slotSliderPressed()
{
    // The mutex serves as a flag that a finger holds the slider. It stays locked until the
    // release, and updateSlider leaves the slider alone meanwhile. The result is ignored because a
    // lock that is already held means the same thing.
    m_seekMutex.tryLock();
}

// A seek goes out only while MPD has a current song. The lock is taken
// first when it is not held, so that the release never unlocks a free mutex.
void CPlayUI::slotSliderReleased()
{
    m_seekMutex.tryLock();
    seekCurrentSong(uint(ui->slider->value()));
    m_seekMutex.unlock();
}

void CPlayUI::seekCurrentSong(uint seconds)
{
    // A negative position means that there is no current song, so there is nothing to seek in.
    if (m_status.song_pos < 0)
        return;
    emit sigSongSeekByPos(uint(m_status.song_pos), seconds);
}

// While a finger holds the seek slider the slider decides: the fast-seek
// release then seeks nothing.
void CPlayUI::fastSeekTo(int seconds)
{
    // The lock taken here is released by slotSliderReleased: its own tryLock fails because the
    // mutex is held, then it seeks and unlocks. A status cannot move the slider in between.
    if (!m_seekMutex.tryLock())
        return;
    // The slider limits the value to its range, and the seek reads it back from there, so a target
    // outside the song is not sent.
    ui->slider->setValue(seconds);
    slotSliderReleased();
}

void CPlayUI::slotPressedFastbackward()
{
    showIcon(ui->btnfastbackward, ui->btnfastbackward->focusIcon);
}

void CPlayUI::slotReleasedFastbackward()
{
    // The seek happens on release; the press changed just the picture. From 100 seconds the target
    // is 95, and from 3 seconds it is 0 and not -2.
    fastSeekTo(qMax(ui->slider->value() - kFastSeekSeconds, 0));
    showIcon(ui->btnfastbackward, ui->btnfastbackward->focusOffIcon);
}

void CPlayUI::slotPressedFastforward()
{
    showIcon(ui->btnfastforward, ui->btnfastforward->focusIcon);
}

void CPlayUI::slotReleasedFastforward()
{
    // With a maximum of 200, a song at 190 goes to 195. At 196 the sum of 201 is past the end, so
    // the target becomes 197. At 195 the sum is exactly 200 and stays. If the maximum is 2, the
    // target of -1 is raised by the slider to its minimum.
    int target = ui->slider->value() + kFastSeekSeconds;
    if (target > ui->slider->maximum())
        target = ui->slider->maximum() - kFastForwardEndMargin;
    fastSeekTo(target);
    showIcon(ui->btnfastforward, ui->btnfastforward->focusOffIcon);
}

// With isplay true the play request goes out whatever the state is. Otherwise a stopped or paused
// player is asked to play and a playing one to pause. The signals are emitted with the status
// mutex held, so a directly connected receiver must not come back into code that locks it, such as
// redrawPlayState.
void CPlayUI::slotHandleButtonPlay(bool isplay)
{
    QMutexLocker lock(&m_statusMutex);
    if (isplay) {
        emit sigPlay();
        return;
    }
    if (m_status.state == kStateStop || m_status.state == kStatePause)
        emit sigPlay();
    else if (m_status.state == kStatePlay)
        emit sigPlayPause();
}

void CPlayUI::slotSetRandom()
{
    // The inverse of the mode last shown is sent. The icon and m_playMode change when MPD's next
    // status reports the new mode.
    emit sigRandomMode(!(m_playMode & PLAY_MODE_RANDOM));
}

void CPlayUI::slotChangPlayMode()
{
    // A negative mode means that no status has been seen yet, so the next step is unknown.
    if (m_playMode < 0)
        return;
    // The random bit is masked out, so the button steps from off to repeat all, to repeat one and
    // back to off, with or without shuffle. A mode outside these three has no next step and the
    // press does nothing.
    switch (m_playMode & ~PLAY_MODE_RANDOM) {
    case kModeOff:
        slotHandleRepeatClicked();
        break;
    case kModeRepeatAll:
        slotHandleRepeat_SingleClicked();
        break;
    case kModeRepeatOne:
        slotHandleSingleClicked();
        break;
    default:
        break;
    }
}

// This asks for repeat all and does not touch m_playMode. The mode button follows when the status
// comes back, so a request that MPD does not carry out leaves it unchanged.
void CPlayUI::slotHandleRepeatClicked()
{
    ui->labelRepeat_Single->hide();
    ui->labelRepeat->show();
    emit sigSingleMode(false);
    emit sigRepeatMode(true);
    emit sigConsumeMode(false);
}

void CPlayUI::slotHandleRepeat_SingleClicked()
{
    ui->labelSingle->hide();
    ui->labelRepeat_Single->show();
    emit sigSingleMode(true);
    emit sigRepeatMode(true);
    // Repeating one song also switches random off, which the other mode handlers leave alone.
    // movePlayModeFocus relies on the same rule when it keeps the focus off the shuffle button.
    emit sigRandomMode(false);
    emit sigConsumeMode(false);
}

// Switches repeat, single and consume off. Random keeps its state, so an unrepeated queue may
// still be shuffled.
void CPlayUI::slotHandleSingleClicked()
{
    ui->labelRandom->hide();
    ui->labelSingle->show();
    emit sigSingleMode(false);
    emit sigRepeatMode(false);
    emit sigConsumeMode(false);
}

void CPlayUI::slotHandleRandomClicked()
{
    ui->labelRepeat->hide();
    ui->labelRandom->show();
    emit sigSingleMode(false);
    emit sigRepeatMode(true);
    emit sigConsumeMode(false);
}

// ---------------------------------------------------------- UPnP renderer

void CPlayUI::slotStartUpRunUpnp()
{
    // A settings file without the key counts as on. Either branch writes the value back through
    // switchRenderer, so the key exists after the first start.
    const QSettings settings(str(kConfigIni), QSettings::IniFormat);
    if (settings.value(str(kUpnpKey), true).toBool())
        slotStartUpnp();
    else
        slotStopUpnp();
}

void CPlayUI::slotStartUpnp()
{
    // The host is started before the setting is written and the change signalled.
    m_rendererHost->start();
    switchRenderer(true);
}

// The renderer follows the box's address (RendererHost).
void CPlayUI::setupAddressWatch()
{
    m_addressWatch = new AddressWatch(this);
    connect(m_addressWatch, &AddressWatch::addressesChanged, m_rendererHost,
            &RendererHost::noteAddressChange);
}

void CPlayUI::slotStopUpnp()
{
    m_rendererHost->stop();
    switchRenderer(false);
}

// The settings file holds secrets of other pages: it stays private.
void CPlayUI::switchRenderer(bool on)
{
    // The file is made private before QSettings writes to it.
    CCommon::makePrivateFile(str(kConfigIni));
    {
        // The inner block writes and closes the settings first. The system-wide flush that follows
        // can then carry the new value to the disk.
        QSettings settings(str(kConfigIni), QSettings::IniFormat);
        settings.setValue(str(kUpnpKey), on);
        settings.sync();
    }
    flushFileSystemsSoon();
    emit sigUpnpStateChange(on);
}

void CPlayUI::slotUpnpOnPlay()
{
    // Passing true makes a repeated play request ask for play again. Without it, a request that
    // arrives during playback would turn into a pause.
    slotHandleButtonPlay(true);
}

void CPlayUI::slotUpnpOnPause()
{
    // The request is passed on only while the stored state is playing, so a second pause request
    // does nothing once the paused status has arrived.
    if (m_status.state == kStatePlay)
        emit sigPlayPause();
}

void CPlayUI::slotUpnpOnStop()
{
    emit sigPlayStop();
}

void CPlayUI::slotUpnpOnSetUri(QString) {}

void CPlayUI::slotUpnpOnSeek(long position)
{
    // The position is taken as seconds. A negative one becomes 0, because the cast to unsigned
    // would turn it into a huge number.
    seekCurrentSong(uint(qMax(position, 0L)));
}

// The volume of a control point is dropped, and slotMPDStatus goes on reporting the fixed value of
// 100.
void CPlayUI::slotUpnpOnSetVolume(int) {}

// --------------------------------------------------------- status display

void CPlayUI::slotMPDStatus(MPDStatus status)
{
    // The steps below compare the new record with the old m_status and m_playState. Both are
    // replaced at the end, because storing them earlier would hide every song and state change
    // from followCurrentSong.
    updateSlider(status);
    if (m_rendererHost->isOn())
        m_renderer->updateState(int(status.elapsed_time), int(status.total_time), kRendererVolume);
    ui->labelTotalTime->setText(Song::formattedTime(status.total_time));
    // An elapsed time beyond the total is not shown and the label keeps its last text, for example
    // with 12 seconds elapsed and a total of 0. The signal below reads the labels, so it carries
    // the same text.
    if (status.elapsed_time <= status.total_time)
        ui->lableElaspedTime->setText(Song::formattedTime(status.elapsed_time));
    ui->labelAudioFormat->setText(nowplaying::audioFormatLine(status));
    emit sigSongTime(QStringLiteral("%1/%2").arg(ui->lableElaspedTime->text(), ui->labelTotalTime->text()));
    decideStartUp(status);
    followCurrentSong(status);

    // The four MPD switches are packed into one number, so a single comparison finds a change in
    // any of them. Repeat together with random becomes kModeRepeatAll plus the random bit, and the
    // signal carries that as kModeRepeatAll and true.
    const int mode = (status.consume ? PLAY_MODE_CONSUME : 0) | (status.random ? PLAY_MODE_RANDOM : 0) |
                     (status.repeat ? PLAY_MODE_REPEAT : 0) | (status.single ? PLAY_MODE_SINGLE : 0);
    if (mode != m_playMode)
        emit sigPlayMode(mode & kModeWithoutRandom, status.random);
    updateVolume(status);
    {
        // The lock covers just the copy. slotHandleButtonPlay and redrawPlayState take the same
        // mutex to read the record, so they never see half of a new one.
        QMutexLocker lock(&m_statusMutex);
        m_status = status;
    }
    m_playState = status.state;
}

// A held slider (drag or fast-seek release) is left where it is.
void CPlayUI::updateSlider(const MPDStatus& status)
{
    if (!m_seekMutex.tryLock())
        return;
    // The maximum has to come first, because setValue limits to the range in force. Going from a
    // song of 180 seconds to one of 300 at second 200, the other order would leave the slider at
    // 180.
    ui->slider->setMaximum(int(status.total_time));
    ui->slider->setValue(int(status.elapsed_time));
    m_seekMutex.unlock();
}

// Made once, on the first status record, whether or not the question exists.
void CPlayUI::decideStartUp(const MPDStatus& status)
{
    if (!m_firstStatus)
        return;
    // The flag is cleared before anything else, so the decision cannot be made twice.
    m_firstStatus = false;
    // If music is already playing, the question is kept and asked for. In any other state the
    // question and its timer go and the library browser opens.
    if (status.state == kStatePlay) {
        PageTrace::startUpDecided("ask");
        emit sigshowmes();
        return;
    }
    delete m_startQuestion;
    // The pointers are cleared after the delete because the destructor deletes the question again.
    m_startQuestion = nullptr;
    if (m_startQuestionTimer) {
        m_startQuestionTimer->stop();
        delete m_startQuestionTimer;
        m_startQuestionTimer = nullptr;
    }
    PageTrace::startUpDecided("browse");
    // The button is the timer's context object, so the click is dropped if the button is destroyed
    // before the time is up.
    QTimer::singleShot(kStartUpBrowseDelayMs, ui->btnDisk, &QAbstractButton::click);
}

void CPlayUI::followCurrentSong(const MPDStatus& status)
{
    // m_status still holds the previous record here. A new song sends the play status even if the
    // state is the same, so the icon is redrawn and an active renderer is told about playback
    // again. Within one song just a change of state does so.
    if (status.song_id != m_status.song_id) {
        selectQueueRow(status.song_pos);
        emit sigCurrentSongIdChange(status.song_id);
        emit sigMPDPlayStatus(status);
    } else if (status.state != m_playState) {
        emit sigMPDPlayStatus(status);
    }
}

// MPD's queue position is a row of the queue model; under a search filter
// the table shows the proxy, so the row is mapped through it (a song that
// the filter hides clears the current row).
void CPlayUI::selectQueueRow(int songPos)
{
    QAbstractItemModel* model = ui->tableView->model();
    if (!model)
        return;
    // The index stays invalid if the proxy has no source model or the song is filtered out.
    // Setting an invalid index leaves the table without a current row.
    QModelIndex index;
    if (auto* proxy = qobject_cast<QAbstractProxyModel*>(model)) {
        if (proxy->sourceModel())
            index = proxy->mapFromSource(proxy->sourceModel()->index(songPos, kTitleColumn));
    } else {
        index = model->index(songPos, kTitleColumn);
    }
    ui->tableView->setCurrentIndex(index);
}

void CPlayUI::updateVolume(const MPDStatus& status)
{
    // MPD reports a negative volume when it has none to give. The label and the panel then keep
    // their last value.
    if (status.volume < 0)
        return;
    ui->labvol->setText(QString::number(status.volume));
    // The panel gets a command only when the volume differs from the last one, so the regular
    // status records do not flood it. The line feed ends the command.
    if (status.volume != gsoft_vol) {
        emit sigSetMCUVol(PanelProtocol::setVolume(status.volume) + QLatin1Char('\n'));
        gsoft_vol = status.volume;
    }
}

void CPlayUI::slotMPDPlayStatus(MPDStatus status)
{
    NewPushButton* button = ui->btnplayPause;
    // The flag says whether the focus is on the button, and is read when this queued slot runs.
    // Code that sets the flag and then asks for a redraw gets the new look.
    const bool focused = button->getflag();
    switch (status.state) {
    case kStatePlay:
        showIcon(button, focused ? button->focusIcon : button->onIcon);
        if (m_rendererHost->isOn())
            m_renderer->playPlaying();
        // This stops the cover's repaint timer. A picture search that ends while the timer is
        // stopped decodes its picture but leaves the repaint for later.
        m_coverItem->stopRotate();
        break;
    case kStatePause:
        showIcon(button, focused ? button->focusOffIcon : button->offIcon);
        if (m_rendererHost->isOn())
            m_renderer->playPaused();
        break;
    case kStateStop:
        showIcon(button, focused ? button->focusOffIcon : button->offIcon);
        if (m_rendererHost->isOn())
            m_renderer->playFinished();
        break;
    default:
        break;
    }
}

void CPlayUI::slotPlayMode(int mode, bool random)
{
    NewPushButton* shuffle = ui->btnrandom;
    if (random)
        showIcon(shuffle, shuffle->getflag() ? shuffle->focusIcon : shuffle->onIcon);
    else
        showIcon(shuffle, shuffle->getflag() ? shuffle->focusOffIcon : shuffle->offIcon);

    // A mode that matches none of the three leaves the picture as it was.
    const bool focused = ui->btnplaymode->getflag();
    if (mode == kModeRepeatAll)
        showIcon(ui->btnplaymode, focused ? allrepeatmode_select_on : allrepeatmode_on);
    else if (mode == kModeRepeatOne)
        showIcon(ui->btnplaymode, focused ? singlmode_select_on : singlmode_on);
    else if (mode == kModeOff)
        showIcon(ui->btnplaymode, focused ? repeatmode_select_off : repeatmode_off);
    // The mode is stored even if no picture fits it. slotMPDStatus compares against this value,
    // and would otherwise send the signal again with each status.
    m_playMode = mode | (random ? PLAY_MODE_RANDOM : 0);
}

// Everything but a language change goes to the base class.
void CPlayUI::changeEvent(QEvent* event)
{
    if (event->type() != QEvent::LanguageChange) {
        QWidget::changeEvent(event);
        return;
    }
    // retranslateUi puts the form's own texts back into the labels, so the volume and the song
    // lines have to be written again after it.
    ui->retranslateUi(this);
    ui->labvol->setText(nowplaying::volumeText(getCurAudio(), ghw_vol, gsoft_vol));
    showSongLines();
}

// ------------------------------------------------------- current song

// The tags are shown as plain text (the label's text format), so a title
// holding "<" stays as it is.
void CPlayUI::showSongLines()
{
    ui->labelUri->setTextFormat(Qt::PlainText);
    ui->labelUri->setText(tr("album: ") + m_album + QLatin1Char('\n') + tr("title: ") + m_title +
                          QLatin1Char('\n') + tr("artist: ") + m_artist);
}

void CPlayUI::slotCurrentSong(Song s)
{
    // The tags are kept as members because a language change has to build the lines again without
    // a new song record.
    m_currentUri = s.uri;
    m_album = s.album;
    m_title = s.title;
    m_artist = s.artist;
    showSongLines();
    ui->labelUri->setWordWrap(true);

    // The song may lie on a share that stopped answering: a picture that
    // does not answer within the check's bound counts as missing.
    QStringList candidates;
    // The order of the names is the order of preference: Folder.jpg wins over Cover.jpg if both
    // exist.
    for (const char* name : kFolderPictures)
        candidates += nowplaying::folderPicturePath(str(kMediaRoot), s.uri, str(name));
    const QString found = BoundedFileCheck::firstExisting(candidates);
    // The list holds one path or none, and an empty one makes the cover item show its default
    // picture. CoverItem::slotShowFrontcover deletes the list it receives, so no more than one
    // such receiver may be connected.
    QStringList* pictures = new QStringList;
    if (!found.isEmpty())
        pictures->append(found);
    // The receiver owns the list; without one it would be lost.
    if (isSignalConnected(QMetaMethod::fromSignal(&CPlayUI::sigShowFrontcover)))
        emit sigShowFrontcover(pictures);
    else
        delete pictures;
    emit sigRecievedCurrentSong();
}

// --------------------------------------------------- queue table labels

// The title label always goes onto the title cell of the current row, also
// after a tap on the number cell, so the row keeps both labels.
void CPlayUI::slot_setticker(QModelIndex current, QModelIndex previous)
{
    QTableView* table = ui->tableView;
    QAbstractItemModel* model = table->model();
    if (!model)
        return;
    // Setting a null widget removes the label from a cell. Both label cells of the old row are
    // cleared as well as the old index itself, since the tap may have been on either column.
    if (previous.isValid()) {
        table->setIndexWidget(previous, nullptr);
        table->setIndexWidget(previous.sibling(previous.row(), kNumberColumn), nullptr);
        table->setIndexWidget(previous.sibling(previous.row(), kTitleColumn), nullptr);
    }
    // When the current row is cleared, m_selectedRow keeps the last real row. restoreQueueFocus
    // and slot_ResetMInde go back to it.
    if (current.row() < 0)
        return;
    m_selectedRow = current.row();
    // The labels take the font the model gives for the cell, so they match the rows around them.
    // Without one the default font is used.
    const QVariant fontValue = current.data(Qt::FontRole);
    const QFont font = fontValue.canConvert<QFont>() ? fontValue.value<QFont>() : QFont();

    const QModelIndex numberIndex = model->index(m_selectedRow, kNumberColumn);
    // The label is made without a parent. setIndexWidget hands it to the table, which deletes it
    // when the cell's widget is replaced or cleared.
    Ticker* number = new Ticker(nullptr);
    number->setAlignment(Qt::AlignLeft);
    number->m_alignCenter = true;
    number->setText(numberIndex.data(Qt::DisplayRole).toString(), font);
    table->setIndexWidget(numberIndex, number);
    number->setPixmap(
        picture(kNumberLabelPicture)
            .scaled(kNumberLabelWidth, kRowHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation));

    const QModelIndex titleIndex = model->index(m_selectedRow, kTitleColumn);
    Ticker* title = new Ticker(nullptr);
    title->setText(titleIndex.data(Qt::DisplayRole).toString(), font);
    table->setIndexWidget(titleIndex, title);
    // The title label is narrower when the scroll bar needs room: 8 rows give a width of 850, and
    // 9 rows give 827.
    const int width =
        model->rowCount() > kRowsWithoutScrollBar ? kTitleLabelWidthLong : kTitleLabelWidthShort;
    title->setPixmap(
        picture(kTitleLabelPicture).scaled(width, kRowHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

// ------------------------------------------------------- intent methods

void CPlayUI::setQueueModel(QAbstractItemModel* model)
{
    QTableView* table = ui->tableView;
    // The model comes first: the columns exist only with it, and setting a model gives the table a
    // new selection model. The connections below have to be made to that new one.
    table->setModel(model);
    for (int column = 0; column < int(std::size(kNowPlayingColumnWidths)); ++column)
        table->setColumnWidth(column, kNowPlayingColumnWidths[column]);
    // Number and title, columns 1 and 2, stay visible. A hidden column keeps its width for when it
    // is shown.
    for (int column : {0, 3, 4, 5, 6, 7})
        table->hideColumn(column);
    table->setColumnWidth(5, kNowPlayingPathColumnWidth);
    const QMargins margins = ui->horizontalLayout_3->contentsMargins();
    // The title takes what the page width leaves. With a number column of 150 that is 1920 - 28 -
    // 150 = 1742, less the scroll bar, the margins and the left pane. The loop above must have set
    // the number column's width by then.
    table->setColumnWidth(kTitleColumn, kPageWidth - kNowPlayingTitleMargin -
                                            table->columnWidth(kNumberColumn) -
                                            table->verticalScrollBar()->width() - margins.left() -
                                            margins.right() - ui->widget->width());
    table->verticalHeader()->hide();
    table->horizontalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);

    // This connection is made before the next one, so the labels of the new row are in place when
    // sigQueueCurrentChanged is sent.
    connect(table->selectionModel(), SIGNAL(currentChanged(QModelIndex, QModelIndex)), this,
            SLOT(slot_setticker(QModelIndex, QModelIndex)));
    connect(table->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CPlayUI::sigQueueCurrentChanged, Qt::UniqueConnection);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(table, &QAbstractItemView::clicked, this, &CPlayUI::sigQueueRowActivated, Qt::UniqueConnection);
}

int CPlayUI::queueRowCount() const
{
    const QAbstractItemModel* model = ui->tableView->model();
    return model ? model->rowCount() : 0;
}

int CPlayUI::currentQueueRow() const
{
    // The result is -1 when no row is current.
    return ui->tableView->currentIndex().row();
}

void CPlayUI::focusQueueRow(int row)
{
    QTableView* table = ui->tableView;
    if (table->model())
        table->setCurrentIndex(table->model()->index(row, kTitleColumn));
}

void CPlayUI::clearQueueFocus()
{
    // An invalid index removes the current row and, through slot_setticker, its labels. The
    // remembered row survives, so restoreQueueFocus can bring the focus back.
    ui->tableView->setCurrentIndex(QModelIndex());
}

void CPlayUI::focusSelectedQueueRow()
{
    int row = m_selectedRow;
    if (row < 0 || row > queueRowCount())
        row = 0;
    focusQueueRow(row);
}

void CPlayUI::restoreQueueFocus()
{
    // The queue may have shrunk since the row was remembered. Row 12 in a queue of 10 rows falls
    // back to row 0.
    if (m_selectedRow < 0 || m_selectedRow >= queueRowCount())
        m_selectedRow = 0;
    focusQueueRow(m_selectedRow);
}

void CPlayUI::showQueueScrollBar()
{
    // The bar is shown without any scrolling here, so the timer is started at once and hides it
    // after three seconds. A call during that time starts the countdown again.
    ui->tableView->verticalScrollBar()->show();
    m_scrollBarTimer->start(kQueueScrollBarMs);
}

void CPlayUI::activateFocusedQueueRow()
{
    // The index is copied into a variable because emit_tabviewclick takes a reference that is not
    // const. Without a current row nothing is activated.
    QModelIndex index = ui->tableView->currentIndex();
    if (index.row() != -1)
        emit_tabviewclick(index);
}

QList<NewPushButton*> CPlayUI::playModeButtons() const
{
    // The order must match the constants from kFastBackward to kRandom, which serve as indexes
    // into this list.
    return {ui->btnfastbackward, ui->btnfastforward, ui->btnplayPause, ui->btnplaymode, ui->btnrandom};
}

void CPlayUI::focusFirstPlayMode()
{
    // The fast-seek buttons carry no focus flag; their focus is the picture alone. A button
    // focused earlier keeps its look until playModeFocusOff resets it.
    m_playModeFocus = kFastBackward;
    showIcon(ui->btnfastbackward, ui->btnfastbackward->focusOffIcon);
}

void CPlayUI::redrawPlayState()
{
    // The record is copied under the lock and sent after the lock is released, so a receiver may
    // use the mutex itself.
    MPDStatus status;
    {
        QMutexLocker lock(&m_statusMutex);
        status = m_status;
    }
    emit sigMPDPlayStatus(status);
}

// Before the first status the modes are unknown and nothing is redrawn.
void CPlayUI::redrawPlayModes()
{
    const int mode = m_playMode;
    if (mode < 0)
        return;
    // The stored mode is split again into the form the signal uses, with random as a separate
    // value.
    emit sigPlayMode(mode & ~PLAY_MODE_RANDOM, (mode & PLAY_MODE_RANDOM) != 0);
}

void CPlayUI::playModeFocusOff()
{
    const QList<NewPushButton*> buttons = playModeButtons();
    // No focus position, or one outside the list, leaves nothing to reset.
    if (m_playModeFocus < 0 || m_playModeFocus >= buttons.size())
        return;
    NewPushButton* button = buttons.at(m_playModeFocus);
    switch (m_playModeFocus) {
    case kFastBackward:
    case kFastForward:
        showIcon(button, button->offIcon);
        break;
    case kPlayPause:
        // The flag is cleared before the redraw is asked for, since slotMPDPlayStatus picks the
        // picture by that flag. m_playModeFocus is kept, so a later move starts from the same
        // button.
        button->setflag(false);
        redrawPlayState();
        break;
    default:
        button->setflag(false);
        redrawPlayModes();
        break;
    }
}

// The focus moves one button left (step -1) or right (step 1); it stays on
// the first and the last button, and on the play-mode button while one
// song repeats (the shuffle button is out of use then).
void CPlayUI::movePlayModeFocus(int step)
{
    const QList<NewPushButton*> buttons = playModeButtons();
    const int from = m_playModeFocus;
    // Only the sign of the step counts: -3 moves one button left, and 0 moves right just as 1
    // does.
    const int to = from + (step < 0 ? -1 : 1);
    if (to < kFastBackward || to > kRandom || from < kFastBackward || from > kRandom)
        return;
    // Repeat one switches random off, so the focus stops at the mode button in that mode.
    if (from == kPlayMode && to == kRandom && (m_playMode & ~PLAY_MODE_RANDOM) == kModeRepeatOne)
        return;
    // The button left behind.
    if (from == kFastBackward || from == kFastForward)
        showIcon(buttons.at(from), buttons.at(from)->offIcon);
    else
        buttons.at(from)->setflag(false);
    // The button reached.
    if (to == kFastBackward || to == kFastForward)
        showIcon(buttons.at(to), buttons.at(to)->focusOffIcon);
    else
        buttons.at(to)->setflag(true);
    // A redraw is needed if either end of the move is a button drawn from the status. From 1 to 2
    // just the play state is redrawn, from 2 to 3 both are, and from 3 to 4 just the modes.
    if (from == kPlayPause || to == kPlayPause)
        redrawPlayState();
    if (from >= kPlayMode || to >= kPlayMode)
        redrawPlayModes();
    m_playModeFocus = to;
}

// Emits the button's signal directly, so the connected slots run although the button is not drawn
// as pressed down. The fast-seek buttons act on release, so a press must be followed by
// releaseFocusedPlayMode to seek.
void CPlayUI::pressFocusedPlayMode()
{
    const QList<NewPushButton*> buttons = playModeButtons();
    if (m_playModeFocus >= 0 && m_playModeFocus < buttons.size())
        emit buttons.at(m_playModeFocus)->pressed();
}

void CPlayUI::releaseFocusedPlayMode()
{
    const QList<NewPushButton*> buttons = playModeButtons();
    if (m_playModeFocus >= 0 && m_playModeFocus < buttons.size())
        emit buttons.at(m_playModeFocus)->released();
}

QList<QObject*> CPlayUI::menubarEntries() const
{
    // The array is filled by enum value, so the order of the returned list is the order of the
    // enum, whatever the order of these lines. An entry that is not set stays null.
    QObject* entries[MenubarEntryCount] = {};
    entries[MenubarPlayList] = ui->btnPlayList;
    // This entry and MenubarPlayer come from adoptBrowserButtons, so that has to be called before
    // the list is built.
    entries[MenubarRefresh] = m_browserRefresh;
    entries[MenubarPrev] = ui->btnPrev;
    entries[MenubarPlay] = ui->btnPlay;
    entries[MenubarNext] = ui->btnNext;
    entries[MenubarStop] = ui->btnStop;
    entries[MenubarRepeatSingle] = ui->labelRepeat_Single;
    entries[MenubarRandom] = ui->labelRandom;
    entries[MenubarSingle] = ui->labelSingle;
    entries[MenubarRepeat] = ui->labelRepeat;
    entries[MenubarPlayer] = m_browserPlayer;
    entries[MenubarDisk] = ui->btnDisk;
    entries[MenubarNas] = m_btnNas;
    entries[MenubarUsb] = m_btnUsbDisk;
    entries[MenubarWireless] = ui->labelWireLess;
    entries[MenubarWireline] = ui->labelWireLine;
    entries[MenubarSetting] = ui->btnSetting;
    return QList<QObject*>(std::begin(entries), std::end(entries));
}

void CPlayUI::adoptBrowserButtons(QWidget* player, QWidget* refresh)
{
    m_browserPlayer = player;
    m_browserRefresh = refresh;
    QWidget* bar = ui->widgetPlayerBar;
    // The browser's buttons become children of the player bar, which now owns them and takes them
    // along when it moves to another page. Neither pointer may be null.
    player->setParent(bar);
    refresh->setParent(bar);
    // The cast is unchecked: the bar's layout in the form must remain a box layout. Position 1
    // puts the player button second.
    static_cast<QBoxLayout*>(bar->layout())->insertWidget(1, player);
    ui->horizontalLayout_15->addWidget(refresh);
}

QWidget* CPlayUI::playerBar() const
{
    return ui->widgetPlayerBar;
}

void CPlayUI::takeBackPlayerBar()
{
    QWidget* bar = ui->widgetPlayerBar;
    // The bar is made a child of this page again before it joins the end of the page's layout, so
    // it no longer belongs to the page that borrowed it.
    bar->setParent(this);
    layout()->addWidget(bar);
}

void CPlayUI::setPlayControlsShown(bool shown)
{
    ui->playControlWidget->setVisible(shown);
}

void CPlayUI::setLinkLabelsShown(bool shown)
{
    ui->labelWireLess->setVisible(shown);
    ui->labelWireLine->setVisible(shown);
}

void CPlayUI::setUpFolderEnabled(bool canGoUp)
{
    NewPushButton* up = ui->btnPlayList;
    // The off picture of this button was made from a null file name and is empty, so the button
    // goes blank when there is no folder above.
    showIcon(up, canGoUp ? up->onIcon : up->offIcon);
    up->setflag(canGoUp);
}

void CPlayUI::clickUpFolder()
{
    // A real click, so it runs the same slot as a tap on the button.
    ui->btnPlayList->click();
}

void CPlayUI::clickPlay()
{
    ui->btnPlay->slot_emitclick();
}

void CPlayUI::clickSongList()
{
    ui->btnsonglist->slot_emitclick();
}

void CPlayUI::setSongListFocus(bool focused)
{
    NewPushButton* songList = ui->btnsonglist;
    // The song-list button was given no on pictures, so its focus is shown with the off pair.
    showIcon(songList, focused ? songList->focusOffIcon : songList->offIcon);
}

void CPlayUI::setUsbButtonShown(bool shown)
{
    m_btnUsbDisk->setVisible(shown);
}

bool CPlayUI::usbButtonHidden() const
{
    // isHidden tells whether the button itself was hidden. isVisible would also be false while the
    // page is not on the screen.
    return m_btnUsbDisk->isHidden();
}

QPoint CPlayUI::usbMenuAnchor() const
{
    return m_btnUsbDisk->mapToGlobal(m_btnUsbDisk->pos());
}

QString CPlayUI::usbMountPath() const
{
    return m_btnUsbDisk->getmountpath();
}

void CPlayUI::showHardwareVolume(int hw)
{
    if (hw == 0) {
        // A value of 0 has no level in dB and is shown as dashes.
        ui->labvol->setText(QStringLiteral("%1").arg(QStringLiteral("----")));
        return;
    }
    // One step is half a dB and 255 is the top: 255 gives 31.5dB, 192 gives 31.5 - 31.5 = 0dB and
    // 1 gives 31.5 - 127 = -95.5dB. The 'g' format leaves out trailing zeros.
    ui->labvol->setText(QStringLiteral("%1dB").arg(31.5 - (255 - hw) / 2.0, 0, 'g'));
}

bool CPlayUI::takeFirstBrowse()
{
    // Reading the flag also clears it, so a caller that just wants to look uses up the first
    // browse.
    const bool first = m_firstBrowse;
    m_firstBrowse = false;
    return first;
}
