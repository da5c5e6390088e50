#include "screens/ccategoryview.h"

#include "common/ccommon.h"
#include "common/focuscodes.h"
#include "common/globals.h"
#include "common/newpushbutton.h"
#include "common/pagestyle.h"
#include "common/remotefocus.h"
#include "screens/ccategoryviewdelegate.h"
#include "screens/ccategoryviewmodel.h"
#include "screens/nofocusrectanglestyle.h"
#include "ui_ccategoryview.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const int kPageWidth = 1920;
const int kPageHeight = 1080;
const int kMenuFontSize = 20;
const int kListSpacing = 35;
const int kActionBarHeight = 70;
const int kScrollBarHideMs = 1000;
const float kPressedOpacity = 0.8f;
const float kFullOpacity = 1.0f;
const qint8 kPlaylistPageId = 3;
// Focus values while the eject pop-ups run.
const int kEjectMenuClass = 1;

// The page's own class only: a plain QWidget rule would reach every child
// (grid, buttons, scroll bars), paint the background in each and grow the
// grid to the background's size.
const char kPageStyle[] =
    ".CCategoryView{image: url(./images/qel/mainplayerbg.png);background: transparent;}";
const char kArrowStyle[] = "QWidget{image: none;background: transparent;}";
const char kBarHolderStyle[] = "QWidget{image: none;background-color: rgba(255, 255, 255, 0);}";
const char kPlayerBarButtonStyle[] = "QPushButton{border:-2px;background: transparent;}";
const char kListStyle[] = "QListView {margin:-2px;}";
const char kScrollBarStyle[] = "\n"
                               "QScrollBar:vertical{\n"
                               "border: 1px solid #32435E;\n"
                               "background-color:rgba(0,0,0,0);\n"
                               "border-width: 0px 0px 0px 1px;\n"
                               "width: 8px;\n"
                               "margin: 0px 0px 0px 0px;\n"
                               "}\n"
                               "QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical {\n"
                               "border: 0px solid transparent;\n"
                               "width: 0px;\n"
                               "height: 0px;\n"
                               "}\n";
const char kLeftArrow[] = "./images/qel/lableft.png";
const char kRightArrow[] = "./images/qel/labright.png";
const char kListOn[] = "./images/04list/list_on.png";
const char kListOff[] = "./images/04list/list.png";
const char kRefresh[] = "./images/10misc/refresh.png";
const char kUp[] = "./images/10misc/up.png";
const char kPlayer[] = "./images/qel/player.png";
const char kPlayerFocus[] = "./images/qel/player-select.png";
const char kEjectIcon[] = "./images/usb/on.png";

// Minimum and maximum both take the picture's size, so the label keeps its room in the layout when
// updatePageArrows later shows the empty pixmap.
void setFixedPixmap(QLabel* label, const QPixmap& pixmap)
{
    label->setPixmap(pixmap);
    label->setMinimumSize(pixmap.size());
    label->setMaximumSize(pixmap.size());
}

// The pictures are prepared for the size the button has at this moment, so the form must have
// sized it before.
void setButtonPictures(NewPushButton* button, const char* on, float onOpacity, const char* off,
                       float offOpacity)
{
    button->setOnPixmap(CCommon::preparePixmap(QLatin1String(on), button->size(), onOpacity));
    button->setOffPixmap(CCommon::preparePixmap(QLatin1String(off), button->size(), offOpacity));
}

// A page flip forward scrolls the grid by one screen.
const int kPageScrollPixels = 1080;

// A key press as the remote delivers it to a standard widget: keypad
// modifier, no text, one key, sent at once and not spontaneous.
void sendRemoteKey(QWidget* target, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::KeypadModifier, QString(), false, 1);
    // sendEvent returns after delivery, so the event may live on the stack; a posted one would
    // have to be on the heap.
    QCoreApplication::sendEvent(target, &event);
}

// A label holding emptyPixmap counts as showing nothing, because that pixmap is null.
bool showsPicture(const QLabel* label)
{
    return !label->pixmap(Qt::ReturnByValue).isNull();
}

void setLabelPicture(QLabel* label, const QPixmap* pixmap)
{
    if (pixmap)
        label->setPixmap(*pixmap);
}
} // namespace

CCategoryView::CCategoryView(QWidget* parent) : QWidget(parent), ui(new Ui::CCategoryView)
{
    ui->setupUi(this);
    resize(kPageWidth, kPageHeight);
    setupLook();
    setupArrows();
    ui->btnRefreshDB->setStyleSheet(QLatin1String(kPlayerBarButtonStyle));
    ui->btnPlayer->setStyleSheet(QLatin1String(kPlayerBarButtonStyle));
    styleOption = new QStyleOption(1, QStyleOption::SO_Default);
    // Makes slot_ResetMInde treat the first model reset differently; set before the model is
    // connected.
    firstReset = true;
    createActions();
    // Comes before setupListView and setupButtons, which connect to the model and delegate made
    // here.
    setupModelAndDelegate();
    setupListView();
    // holdPlayerBar adds the bar to this layout, so it must exist before that call.
    auto* barLayout = new QVBoxLayout(ui->widget);
    barLayout->setContentsMargins(0, 0, 0, 0);
    setupButtons();
    setupScrolling();
    // Buttons without focus cannot take the keyboard focus from the grid when tapped. findChildren
    // also reaches nested ones.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setFocusPolicy(Qt::NoFocus);
}

// Menu and question box have no parent, and the pixmaps and the style option are no QObjects, so
// they are deleted by hand. Model, list style and scroll bar timer are children of the page and go
// with it. Deleting ui frees only the struct of pointers, not the widgets.
CCategoryView::~CCategoryView()
{
    delete ejectMenu;
    delete forceEjectBox;
    delete styleOption;
    delete leftPixmap;
    delete rightPixmap;
    delete emptyPixmap;
    delete ui;
}

void CCategoryView::setupLook()
{
    PageStyle::apply(this);
    // Cleared first: a second sheet set before the page is polished would
    // keep the rules of the first.
    setStyleSheet(QString());
    setStyleSheet(QLatin1String(kPageStyle));
    ui->lableft->setStyleSheet(QLatin1String(kArrowStyle));
    ui->labright->setStyleSheet(QLatin1String(kArrowStyle));
    ui->widget->setStyleSheet(QLatin1String(kBarHolderStyle));
}

void CCategoryView::setupArrows()
{
    // Loaded once and kept, because updatePageArrows swaps these pixmaps on the labels. The
    // default-made emptyPixmap is null, which showsPicture depends on.
    leftPixmap = new QPixmap(QLatin1String(kLeftArrow));
    rightPixmap = new QPixmap(QLatin1String(kRightArrow));
    emptyPixmap = new QPixmap;
    setFixedPixmap(ui->lableft, *leftPixmap);
    setFixedPixmap(ui->labright, *rightPixmap);
}

// Builds both pop-ups once for reuse. They are top-level windows without a parent, so the page's
// style sheet does not reach them and the font is set here.
void CCategoryView::createActions()
{
    ejectMenu = new QMenu;
    QFont font = ejectMenu->font();
    font.setPointSize(kMenuFontSize);
    ejectMenu->setFont(font);
    forceEjectBox = new QMessageBox;
    forceEjectBox->setFont(font);
    forceEjectBox->setIcon(QMessageBox::Warning);
    forceEjectBox->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    forceEjectBox->setDefaultButton(QMessageBox::Yes);
}

void CCategoryView::setupModelAndDelegate()
{
    model = new CCategoryViewModel(this);
    ui->listView->setModel(model);
    connect(ui->listView->model(), SIGNAL(modelReset()), this, SLOT(slot_ResetMInde()));
    delegate = new CCategoryViewDelegate(ui->listView);
    ui->listView->setItemDelegate(delegate);
    // Signal to signal: a request of the model leaves through the delegate, and setupButtons
    // relays the delegate's signal as sigFolderRequested. Requests of either origin thus reach the
    // outside on one path.
    connect(model, SIGNAL(sigReqDirectory(QString)), delegate, SIGNAL(sigReqDirectory(QString)),
            Qt::UniqueConnection);
    connect(delegate, SIGNAL(sigPlaySong(QString)), model, SLOT(slotPlaySong(QString)), Qt::UniqueConnection);
    connect(delegate, SIGNAL(sigPlayPlayList(QString)), model, SLOT(slotPlayPlayList(QString)),
            Qt::UniqueConnection);
    // When the timer runs out the player button is clicked, so listeners of sigPlayerClicked see
    // the same as after a tap.
    connect(delegate->returnTimer, SIGNAL(timeout()), ui->btnPlayer, SLOT(click()));
}

void CCategoryView::setupListView()
{
    QListView* view = ui->listView;
    view->setViewMode(QListView::IconMode);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    view->setSpacing(kListSpacing);
    view->setStyleSheet(QLatin1String(kListStyle));
    // The view does not own its style; the page keeps it as a child.
    auto* style = new NoFocusRectangleStyle;
    style->setParent(this);
    view->setStyle(style);
    // setModel gives the view a new selection model, so this connection has to be made after the
    // model is set.
    connect(view->selectionModel(), SIGNAL(currentChanged(QModelIndex, QModelIndex)), this,
            SLOT(slot_SaveIndex(QModelIndex, QModelIndex)));
}

void CCategoryView::setupButtons()
{
    ui->actionBar->setFixedHeight(kActionBarHeight);
    // width() is already 1920 here, because the constructor resizes the page first.
    ui->actionBar->setFixedWidth(width());
    ui->actionBar->hide();
    setButtonPictures(ui->btnPlaylist, kListOn, kFullOpacity, kListOff, kFullOpacity);
    connect(ui->btnPlaylist, SIGNAL(clicked()), this, SLOT(slotBtnPlaylistClicked()), Qt::UniqueConnection);
    ui->btnPlaylist->hide();
    // Both states use one picture; the pressed one differs only by its opacity of 0.8.
    setButtonPictures(ui->btnRefreshDB, kRefresh, kPressedOpacity, kRefresh, kFullOpacity);
    ui->btnRefreshDB->hide();
    setButtonPictures(ui->btnUpFolder, kUp, kPressedOpacity, kUp, kFullOpacity);
    NewPushButton* player = ui->btnPlayer;
    // The button holds its icons by plain pointer, so the old ones are freed before the pointers
    // are replaced.
    delete player->onIcon;
    player->onIcon = new QIcon(QLatin1String(kPlayer));
    delete player->focusOffIcon;
    player->focusOffIcon = new QIcon(QLatin1String(kPlayerFocus));
    player->setIcon(*player->onIcon);
    connect(ui->btnUpFolder, &QPushButton::clicked, this, &CCategoryView::sigUpFolderClicked);
    connect(delegate, &CCategoryViewDelegate::sigReqDirectory, this, &CCategoryView::sigFolderRequested);
    connect(model, &CCategoryViewModel::sigCurDirSongImage, this, &CCategoryView::sigFolderSongImage);
    connect(ui->btnPlayer, &QPushButton::clicked, this, &CCategoryView::sigPlayerClicked);
    connect(ui->btnRefreshDB, &QPushButton::clicked, this, &CCategoryView::sigRefreshClicked);
}

void CCategoryView::setupScrolling()
{
    QScrollBar* bar = ui->listView->verticalScrollBar();
    scrollBarTimer = new QTimer(this);
    scrollBarTimer->setSingleShot(true);
    // The bar disappears 1000 ms after the scroller comes to rest; slotScrollerStateChanged starts
    // and stops the timer.
    connect(scrollBarTimer, SIGNAL(timeout()), bar, SLOT(hide()), Qt::UniqueConnection);
    bar->hide();
    // The bar's value must count pixels, since scrollGridOnePage adds a distance in pixels to it.
    ui->listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    bar->setStyleSheet(QLatin1String(kScrollBarStyle));
    scroller = CCommon::installKineticScroller(ui->listView, false);
    // Deliver a press at once: a held press must reach the delegate when
    // the finger goes down, or a 0.5 s hold would be taken for a tap.
    QScrollerProperties properties = scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0);
    scroller->setScrollerProperties(properties);
    connect(scroller, SIGNAL(stateChanged(QScroller::State)), this,
            SLOT(slotScrollerStateChanged(QScroller::State)), Qt::UniqueConnection);
}

int CCategoryView::data_count() const
{
    return model->data_count();
}

// Empty parts count: "Music" is 1, "Music/a" is 2, "/" is 2 and an empty path is 1. The result is
// never 0, so fitRowStack leaves at least one level.
int CCategoryView::pathDepth(const QString& dir)
{
    return dir.split(QLatin1Char('/'), Qt::KeepEmptyParts).size();
}

// Cuts the last part: "Music/a/b" gives "Music/a". The roots "Music" and "smb" return themselves
// only as the whole path, so "Music/smb" still leads up to "Music"; a path ending in "usb" stays
// at any depth.
QString CCategoryView::upperFolder(const QString& dir)
{
    if (dir.isEmpty())
        return QStringLiteral("Music");
    const QString last = dir.section(QLatin1Char('/'), -1);
    const bool topRoot =
        !dir.contains(QLatin1Char('/')) && (last == QLatin1String("Music") || last == QLatin1String("smb"));
    if (topRoot || last == QLatin1String("usb"))
        return dir;
    return dir.left(dir.lastIndexOf(QLatin1Char('/')));
}

void CCategoryView::slotBtnRefresh(QString state)
{
    emit requestPlayListAndDB();
    emit sigShowWait(state);
}

void CCategoryView::slotBtnRefresh()
{
    slotBtnRefresh(tr("Wait"));
}

void CCategoryView::slotBtnRefresh_curDir()
{
    emit requestPlayListAndDB_curDir(model->getcurDir());
}

void CCategoryView::slotBtnPlaylistClicked()
{
    emit sigEnterPlaylist(kPlaylistPageId);
}

void CCategoryView::slotScrollerStateChanged(QScroller::State newState)
{
    if (newState == QScroller::Inactive) {
        scrollBarTimer->start(kScrollBarHideMs);
        return;
    }
    // Presses reach the delegate without delay, so a drag begins as a press too. Cancelling here
    // keeps a scroll from counting as a hold; the Pressed state alone does not cancel.
    if (newState == QScroller::Dragging || newState == QScroller::Scrolling)
        delegate->cancelHold();
    // A hide still due from the last movement would otherwise take the bar away during this one.
    scrollBarTimer->stop();
    ui->listView->verticalScrollBar()->show();
}

// Keeps one row per folder level. With [3, 5] in "Music/a", opening "Music/a/b" gives [3, 5, 0];
// going up to "Music" leaves [3], so the parent shows its old row again.
void CCategoryView::fitRowStack()
{
    const int depth = pathDepth(model->getcurDir());
    while (rowStack.size() > depth)
        rowStack.removeLast();
    while (rowStack.size() < depth)
        rowStack.append(0);
    // A remembered row past the listing's end (the folder shrank) starts
    // the level again at its first entry.
    if (rowStack.last() >= data_count())
        rowStack.last() = 0;
}

// Selects the last and first entry of the row's page before the row itself, which scrolls the
// whole page into view. With 8 entries per page and row 10, pageEnd is 16 and the rows are 15, 8,
// 10. The page size is a divisor, so it must not be 0.
void CCategoryView::showRememberedRow(int row)
{
    const int page = model->pageRows * model->pageColumns;
    const int pageEnd = page * (row / page + 1);
    for (int r : {pageEnd - 1, pageEnd - page, row})
        ui->listView->setCurrentIndex(model->index(r, 0));
}

void CCategoryView::slot_ResetMInde()
{
    // The first reset only reports 1 to the arrows: no stack is sized and no row is selected.
    if (firstReset) {
        firstReset = false;
        emit sigSetLeftRightHide(1);
        return;
    }
    fitRowStack();
    // With the focus on the menu bar the selection stays untouched, but the stack has already been
    // fitted to the new folder.
    if (current_menu == BrowserMenuBar)
        return;
    // A copy is needed: each selection in showRememberedRow runs slot_SaveIndex, which overwrites
    // the top of the stack on the way.
    const int row = rowStack.last();
    showRememberedRow(row);
    emit sigSetLeftRightHide(row);
}

void CCategoryView::slot_SaveIndex(QModelIndex cur, QModelIndex last)
{
    Q_UNUSED(last);
    // Becomes -1 when the selection is cleared, while the stack below keeps the last real row.
    model->currentRow = cur.row();
    // Before the first sizing the stack has no level to hold the row; the
    // next listing sizes it.
    if (cur.row() >= 0 && !rowStack.isEmpty())
        rowStack.last() = cur.row();
}

void CCategoryView::slot_showmenu(int pos_x, int pos_y, QStringList l)
{
    delegate->holdTicker->stop();
    delegate->returnTimer->stop();
    delegate->holdSeconds = 0;
    if (!ejectMenu)
        createActions();
    ejectMenu->clear();
    for (const QString& name : l) {
        QAction* action = ejectMenu->addAction(QIcon(QLatin1String(kEjectIcon)), tr("Pop-up ") + name);
        // The disk name travels in the data, never cut from the shown text.
        action->setData(name);
        connect(action, SIGNAL(triggered(bool)), this, SLOT(slot_umount()));
        if (name == l.first())
            ejectMenu->setActiveAction(action);
    }
    const int savedPage = current_page;
    const int savedMenu = current_menu;
    RemoteFocus::setPage(PageBrowser);
    RemoteFocus::setMenu(BrowserEjectMenu);
    RemoteFocus::setClassMenu(kEjectMenuClass);
    ejectMenu->exec(QPoint(pos_x, pos_y));
    if (current_menu == BrowserEjectMenu) {
        RemoteFocus::setMenu(savedMenu);
        RemoteFocus::setPage(savedPage);
        RemoteFocus::setClassMenu(kEjectMenuClass);
    }
}

void CCategoryView::slot_umount()
{
    // The chosen disk is known only from the action that sent the signal; a direct call has no
    // sender and does nothing.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const QString dev = action->data().toString();
    if (!dev.isEmpty())
        emit sig_umount(dev);
}

void CCategoryView::slot_Forciblyumount(QString dev)
{
    const int savedMenu = current_menu;
    const int savedPage = current_page;
    RemoteFocus::setMenu(BrowserEjectQuestion);
    RemoteFocus::setPage(PageBrowser);
    forceEjectBox->setText(tr(" Whether to force the pop-up:") + dev + QStringLiteral("   "));
    const int answer = forceEjectBox->exec();
    RemoteFocus::setMenu(savedMenu);
    RemoteFocus::setPage(savedPage);
    if (answer == QMessageBox::Yes)
        emit sig_Forciblyumount(dev);
}

void CCategoryView::showEvent(QShowEvent* event)
{
    // Only a page without a folder opens the root; showing it again later keeps the folder and its
    // listing.
    if (model->getcurDir().isEmpty()) {
        QString root = QStringLiteral("/");
        model->setcurDir(root);
        delegate->firstTimeIn(root);
    }
    QWidget::showEvent(event);
}

void CCategoryView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    // The option object is reused for each paint, so size and state are read anew every time.
    styleOption->initFrom(this);
    QPainter painter(this);
    // A QWidget subclass does not paint its style sheet background by itself; drawing PE_Widget
    // through the style does it.
    style()->drawPrimitive(QStyle::PE_Widget, styleOption, &painter, this);
}

// ---------------------------------------------------------- intent methods

QString CCategoryView::currentDir() const
{
    return model->getcurDir();
}

// Opens by way of the delegate's firstTimeIn, as showEvent does for the root; listFolder asks
// through the model instead.
void CCategoryView::openFolder(const QString& dir)
{
    QString folder = dir;
    model->setcurDir(folder);
    delegate->firstTimeIn(folder);
}

void CCategoryView::listFolder(const QString& dir)
{
    QString folder = dir;
    model->setcurDir(folder);
    model->meit_sigReqDirectory(folder);
}

void CCategoryView::relistCurrentFolder()
{
    model->meit_sigReqDirectory(model->getcurDir());
}

void CCategoryView::clearPlayRequest()
{
    if (model->playRequested())
        model->clearPlayRequested();
}

void CCategoryView::takePendingListings()
{
    // Delivers the queued slot calls waiting for the model now instead of at the next turn of the
    // event loop. A listing among them can reset the model, so slot_ResetMInde may run before this
    // returns.
    QCoreApplication::sendPostedEvents(model, QEvent::MetaCall);
}

void CCategoryView::forgetRememberedRows()
{
    // Until the next listing sizes the stack again, slot_SaveIndex stores no row and rememberedRow
    // gives 0.
    rowStack.clear();
}

int CCategoryView::rememberedRow() const
{
    // An empty stack of saved rows (no folder level listed yet) means the
    // first entry.
    const int row = rowStack.isEmpty() ? 0 : rowStack.last();
    return row > data_count() ? 0 : row;
}

int CCategoryView::pageColumns() const
{
    // At least 1, also before the model knows its layout, so that callers can divide by it;
    // pageSize keeps the same rule.
    return qMax(1, model->pageColumns);
}

int CCategoryView::pageSize() const
{
    return qMax(1, model->pageRows * pageColumns());
}

void CCategoryView::focusGridRow(int row)
{
    if (ui->listView->model())
        ui->listView->setCurrentIndex(ui->listView->model()->index(row, 0));
}

void CCategoryView::clearGridFocus()
{
    // The invalid index sets the model's currentRow to -1; the remembered row survives for the
    // return to the grid.
    ui->listView->setCurrentIndex(QModelIndex());
}

int CCategoryView::takeGridFocus()
{
    QListView* view = ui->listView;
    QModelIndex current = view->currentIndex();
    // Without a selection the first entry is taken. An empty grid still has none after that and
    // reports 0, the same as the first entry.
    if (!current.isValid()) {
        view->setCurrentIndex(view->model()->index(0, 0));
        current = view->currentIndex();
    }
    view->setFocus(Qt::OtherFocusReason);
    stopReturnTimer();
    return current.isValid() ? current.row() : 0;
}

void CCategoryView::sendGridKey(int key)
{
    sendRemoteKey(ui->listView, key);
}

void CCategoryView::scrollGridOnePage()
{
    QScrollBar* bar = ui->listView->verticalScrollBar();
    // QScrollBar limits the value to its range, so the last flip stops at the end.
    bar->setValue(bar->value() + kPageScrollPixels);
}

// Compares the page of entry cur with the last one. With 8 per page and 20 entries the last page
// is 19 / 8 = 2: entry 10 is on page 1 and shows both arrows, entry 16 on page 2 only the left
// one. For an empty listing -1 / 8 truncates to 0, so both arrows vanish. A label is touched only
// when its picture has to change.
void CCategoryView::updatePageArrows(int cur)
{
    const int size = model->pageRows * model->pageColumns;
    if (size <= 0)
        return;
    const int page = cur / size;
    const int lastPage = (data_count() - 1) / size;

    QLabel* left = ui->lableft;
    if (page == 0) {
        if (showsPicture(left))
            setLabelPicture(left, emptyPixmap);
    } else if (!showsPicture(left)) {
        setLabelPicture(left, leftPixmap);
    }

    QLabel* right = ui->labright;
    if (page != lastPage) {
        if (!showsPicture(right))
            setLabelPicture(right, rightPixmap);
    } else if (showsPicture(right)) {
        setLabelPicture(right, emptyPixmap);
    }
}

// First half of a key press on the selected entry, with releaseFocusedEntry as the second. Each
// looks up the selection anew, so it must not move in between or the release goes to another
// entry.
void CCategoryView::pressFocusedEntry()
{
    const QModelIndex current = ui->listView->currentIndex();
    if (current.isValid())
        delegate->slot_MouseButtonPress(current);
}

void CCategoryView::releaseFocusedEntry()
{
    const QModelIndex current = ui->listView->currentIndex();
    if (current.isValid())
        delegate->slot_MouseButtonRelease(current);
}

void CCategoryView::stopReturnTimer()
{
    if (delegate->returnTimer && delegate->returnTimer->isActive())
        delegate->returnTimer->stop();
}

bool CCategoryView::ejectMenuShown() const
{
    return ejectMenu && ejectMenu->isVisible();
}

void CCategoryView::sendEjectMenuKey(int key)
{
    if (ejectMenuShown())
        sendRemoteKey(ejectMenu, key);
}

void CCategoryView::closeEjectMenu()
{
    // Closing ends the exec in slot_showmenu, which then puts the focus values back.
    if (ejectMenu)
        ejectMenu->close();
}

bool CCategoryView::ejectQuestionShown() const
{
    return forceEjectBox && forceEjectBox->isVisible();
}

void CCategoryView::chooseEjectAnswer(bool yes)
{
    if (ejectQuestionShown())
        forceEjectBox->setDefaultButton(yes ? QMessageBox::Yes : QMessageBox::No);
}

// The chosen answer itself, not a key press: the keyboard focus may rest on
// the other button, which an Enter would take.
void CCategoryView::confirmEjectAnswer()
{
    if (!ejectQuestionShown())
        return;
    if (QPushButton* answer = forceEjectBox->defaultButton())
        answer->click();
}

NewPushButton* CCategoryView::playerButton() const
{
    return ui->btnPlayer;
}

NewPushButton* CCategoryView::refreshButton() const
{
    return ui->btnRefreshDB;
}

void CCategoryView::setPlayerButtonShown(bool shown)
{
    ui->btnPlayer->setVisible(shown);
}

void CCategoryView::returnToPlayer()
{
    // Takes the same path as a tap, so sigPlayerClicked goes out; a disabled button would ignore
    // the call.
    ui->btnPlayer->click();
}

void CCategoryView::holdPlayerBar(QWidget* bar)
{
    // The page owns the bar from here on and deletes it with itself. setParent hides a widget,
    // hence the show() at the end.
    bar->setParent(ui->widget);
    ui->widget->layout()->addWidget(bar);
    bar->show();
}
