#include "storage/csmbclimanager.h"

#include "common/ccommon.h"
#include "common/globals.h"
#include "common/mountlist.h"
#include "common/newedit.h"
#include "common/pagestyle.h"
#include "common/remotekeys.h"
#include "common/widgetkeyboard.h"
#include "storage/csmbsearch.h"
#include "storage/csmbservertablemodel.h"
#include "storage/csmbtabdelegate.h"
#include "storage/cusernamepassworddialog.h"
#include "storage/sharemounter.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegExpValidator>
#include <QStyleOption>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

const char* const CSmbCliManager::kPlaceholder = "g";

namespace {
const int kPageWidth = 800;
const int kPageHeight = 480;
const int kAddressBoxSide = 50;
const int kHeaderSection = 100;
const int kRowHeight = 32;
const int kPathColumnWidth = 550;
const int kStateColumnWidth = 80;
// The search compares a server's name with this same text to decide whether it must find a better
// one, so both spellings have to stay equal.
const char kUnknownName[] = "unknow";
const char kMediaShareRoot[] = "/opt/media/smb";
const char kAddressPattern[] = "((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)";
const char kAddressMask[] = "000.000.000.000;";
const char kTableStyle[] =
    "QTableView{selection-background-color:qlineargradient(x1:0, y1:0, x2:0, y2:1, "
    "stop:0 rgb(152,202,104), stop:0.25 #7fbb43, stop:0.5 #6f9d3d, stop:0.7 #66b01e);}";

// Line ends, tabs and the null character all fall in this category; a line end inside a name or
// password would otherwise break a line-based file.
bool hasControl(const QString& text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// A widget lives in the GUI thread, so comparing with the object's own thread answers the question
// without asking the application object.
bool inGuiThread(const QObject* object)
{
    return QThread::currentThread() == object->thread();
}
} // namespace

CSmbCliManager::CSmbCliManager(QWidget* parent) : QWidget(parent), ui(new Form)
{
    // The record pointer travels in signals between the search thread and this one; a queued
    // connection can only carry a type registered under the name used in the signal.
    qRegisterMetaType<SmbServerInfo*>("SmbServerInfo*");
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CSmbCliManager"));
    resize(kPageWidth, kPageHeight);
    buildForm();
    retranslate();
    PageStyle::apply(this);

    ipedit = new NewEdit(ui->widget);
    ipedit->setObjectName(QStringLiteral("ipedit"));
    ipedit->setValidator(new QRegExpValidator(QRegExp(QString::fromLatin1(kAddressPattern)), this));
    ipedit->setInputMask(QString::fromLatin1(kAddressMask));
    ui->horizontalLayout->addWidget(ipedit);
    connect(ipedit, SIGNAL(clicked()), this, SLOT(slotShowKeyboard()), Qt::UniqueConnection);

    model = new CSmbServerTableModel(this);
    delegate = new CSmbTabDelegate(this);
    ui->smbServerTable->setModel(model);
    ui->smbServerTable->setItemDelegate(delegate);
    setupTable();

    connect(delegate, SIGNAL(sigBtnClicked(QModelIndex)), this, SLOT(slotTableBtnClicked(QModelIndex)),
            Qt::UniqueConnection);
    connect(ui->btnRefresh, SIGNAL(clicked()), this, SLOT(slotBtnRefresh()), Qt::UniqueConnection);
    // It has no parent, because Qt refuses to move an object with a parent to another thread; the
    // destructor therefore deletes it by hand.
    smbSearch = new CSmbSearch;
    connect(smbSearch, SIGNAL(sigSmbServerInfo(SmbServerInfo*)), this,
            SLOT(slotHandleSmbServerInfo(SmbServerInfo*)), Qt::UniqueConnection);
    // The receiver lives in its own thread, so this connection queues the request and the listing
    // never blocks the page.
    connect(this, SIGNAL(sigSearchSmbServer(SmbServerInfo*)), smbSearch,
            SLOT(slotSearchSmbServer(SmbServerInfo*)));
    connect(ui->btnSerach, SIGNAL(clicked()), this, SLOT(slotBtnSearch()), Qt::UniqueConnection);

    mounterThread = new QThread(this);
    // Without a parent for the same reason as the search object: it has to be movable to
    // mounterThread.
    mounter = new ShareMounter;
    mounter->moveToThread(mounterThread);
    // When the mounter emits this from its own thread, the automatic connection delivers it
    // queued, so listeners of the page's signal are called in the GUI thread.
    connect(mounter, &ShareMounter::sigPlayStop, this, &CSmbCliManager::sigPlayStop);
    mounterThread->start(QThread::InheritPriority);

    styleOption = new QStyleOption;
    focusWidgets = {ui->btnSerach, ui->btnRefresh, ipedit};
}

// A mount or unmount under way is waited for (each has its own time limit).
CSmbCliManager::~CSmbCliManager()
{
    mounterThread->quit();
    mounterThread->wait();
    delete mounter;
    delete smbSearch;
    qDeleteAll(held);
    delete styleOption;
    delete ui;
}

void CSmbCliManager::buildForm()
{
    ui->verticalLayout = new QVBoxLayout(this);
    ui->verticalLayout->setContentsMargins(0, 0, 0, 0);
    ui->smbServerTable = new QTableView(this);
    ui->smbServerTable->setObjectName(QStringLiteral("smbServerTable"));
    ui->verticalLayout->addWidget(ui->smbServerTable);
    // Made without a parent; addLayout() below hands it to the vertical layout, which then owns
    // it.
    ui->horizontalLayout_3 = new QHBoxLayout;
    ui->btnSerach = new QPushButton(this);
    ui->btnSerach->setObjectName(QStringLiteral("btnSerach"));
    ui->btnSerach->setFocusPolicy(Qt::NoFocus);
    ui->btnRefresh = new QPushButton(this);
    ui->btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    ui->btnRefresh->setFocusPolicy(Qt::NoFocus);
    ui->horizontalLayout_3->addWidget(ui->btnSerach);
    ui->horizontalLayout_3->addWidget(ui->btnRefresh);
    ui->verticalLayout->addLayout(ui->horizontalLayout_3);
    ui->widget = new QWidget(this);
    ui->widget->setObjectName(QStringLiteral("widget"));
    ui->widget->setMinimumSize(kAddressBoxSide, kAddressBoxSide);
    // The constructor appends the address field to this layout later, which puts it to the right
    // of the label added here.
    ui->horizontalLayout = new QHBoxLayout(ui->widget);
    ui->label = new QLabel(ui->widget);
    ui->label->setObjectName(QStringLiteral("label"));
    ui->horizontalLayout->addWidget(ui->label);
    ui->verticalLayout->addWidget(ui->widget);
}

// Runs once while the page is built and again at each language change, so a translated text set
// anywhere else would keep its old language.
void CSmbCliManager::retranslate()
{
    setWindowTitle(tr("Form"));
    ui->btnSerach->setText(tr("Serach"));
    ui->btnRefresh->setText(tr("Refresh"));
    ui->label->setText(tr("IP:"));
}

// Needs the model to be set already: the column widths apply to header sections, and those exist
// only once a model supplies columns.
void CSmbCliManager::setupTable()
{
    QTableView* table = ui->smbServerTable;
    table->setAlternatingRowColors(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setGridStyle(Qt::SolidLine);
    table->setWindowFlags(Qt::FramelessWindowHint);
    table->horizontalHeader()->setDefaultSectionSize(kHeaderSection);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->verticalHeader()->hide();
    table->setColumnWidth(0, kPathColumnWidth);
    table->setColumnWidth(1, kStateColumnWidth);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    CCommon::installKineticScroller(table, true);
    table->setStyleSheet(QString::fromLatin1(kTableStyle));
}

// An empty name passes; startMount() has replaced empty answers with the placeholder before it
// asks this.
bool CSmbCliManager::usableUserName(const QString& user)
{
    return !user.contains(QLatin1Char(',')) && !user.contains(QLatin1Char('=')) && !hasControl(user);
}

bool CSmbCliManager::usablePassword(const QString& password)
{
    return !hasControl(password);
}

void CSmbCliManager::slotBtnRefresh()
{
    // A zero timer with a receiver posts the call to the receiver's thread. The form without
    // arguments is the search of the whole LAN; it reports its end with the search object's own
    // sigHideWaiting().
    QTimer::singleShot(0, smbSearch, SLOT(slotSearchSmbServer()));
    emit sigShowWaiting();
}

// The typed address goes to the search as four plain decimal numbers
// (a leading zero would make smbclient read an octal number).
void CSmbCliManager::slotBtnSearch()
{
    const QString text = ipedit->text();
    if (text.isEmpty())
        return;
    // A half-filled field such as "192.168.1." splits into four parts of which the last is empty,
    // which gives an empty result, and no search starts.
    const QString address = CSmbSearch::normalizeAddress(text);
    if (address.isEmpty())
        return;
    // Ownership goes with the signal: the search slot deletes the request when it is done.
    auto* request = new SmbServerInfo;
    request->ip = address;
    request->netbiosName = QString::fromLatin1(kUnknownName);
    emit sigShowWaiting();
    emit sigSearchSmbServer(request);
}

// A record for a share whose mount or unmount is under way or waiting
// would replace its row (same address and share) while the job still
// refers to it: it waits until the share has no job left.
void CSmbCliManager::slotHandleSmbServerInfo(SmbServerInfo* info)
{
    if (hasJob(*info))
        held.append(info);
    else
        model->addOneServerInfo(info);
    auto_mount_flag = true;
}

bool CSmbCliManager::hasJob(const SmbServerInfo& info) const
{
    auto same = [&info](const SmbServerInfo& key) { return key.ip == info.ip && key.share == info.share; };
    return (running && same(runningKey)) || std::any_of(pending.cbegin(), pending.cend(), same);
}

void CSmbCliManager::addHeldRecords()
{
    QList<SmbServerInfo*> waiting;
    waiting.swap(held);
    for (SmbServerInfo* info : waiting)
        slotHandleSmbServerInfo(info);
}

void CSmbCliManager::slotShowKeyboard()
{
    WidgetKeyboard::editText(ipedit, QLineEdit::Normal, true);
}

// ---- mounting and unmounting ----------------------------------------------

void CSmbCliManager::slotTableBtnClicked(const QModelIndex& index)
{
    SmbServerInfo* info = model->getServerInfoByIndex(index);
    if (!info) {
        auto_mount_flag = true;
        return;
    }
    // A copy is queued, not the pointer, since a search may replace the record before its turn
    // comes.
    pending.append(*info);
    if (!busy)
        startNext();
}

// The loop ends when a job has set busy or nothing is left. A press refused at once calls
// finishToggle(), which enters this function again; the inner call works through the queue and the
// outer loop then finds its condition false.
void CSmbCliManager::startNext()
{
    while (!busy && !pending.isEmpty()) {
        const SmbServerInfo key = pending.takeFirst();
        // A share that has left the table meanwhile gives a negative row, and its press is
        // dropped.
        const int row = model->rowOfShare(key);
        SmbServerInfo* info = row < 0 ? nullptr : model->getServerInfoByIndex(model->index(row, 0));
        if (!info) {
            finishToggle();
            continue;
        }
        // Decided now and not at the press: of two quick presses on an unmounted row, the first
        // mounts it and the second, once that has succeeded, unmounts it.
        if (info->mounted)
            startUnmount(info);
        else
            startMount(info);
    }
}

// The dialog is modal: a search may replace the record meanwhile, so the
// share is looked up again afterwards.
bool CSmbCliManager::askCredentials(SmbServerInfo*& info)
{
    // Copied before the dialog opens, because info may point to a deleted record when exec()
    // returns.
    const SmbServerInfo key = *info;
    CUsernamePasswordDialog dialog(nullptr);
    passwordDialog = &dialog;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The dialog lives on this function's stack, so the public pointer must not outlast it.
    passwordDialog = nullptr;
    if (!accepted)
        return false;
    const int row = model->rowOfShare(key);
    info = row < 0 ? nullptr : model->getServerInfoByIndex(model->index(row, 0));
    if (!info)
        return false;
    QString user = dialog.getUserName();
    QString password = dialog.getPassword();
    // One missing half replaces both: user "guest" with an empty password becomes "g" and "g",
    // never a mix of typed and placeholder text.
    if (user.isEmpty() || password.isEmpty())
        user = password = QString::fromLatin1(kPlaceholder);
    info->user = user;
    info->password = password;
    return true;
}

// Two servers of one domain give the same folder: a row never mounts over
// (and so later unmounts) another row's mount.
bool CSmbCliManager::mountPointHeldByOther(const SmbServerInfo* info) const
{
    for (int row = 0; row < model->rowCount(); ++row) {
        const SmbServerInfo* other = model->getServerInfoByIndex(model->index(row, 0));
        // The row itself is skipped by comparing pointers; an unmounted row does not hold its
        // folder, even if the path is the same.
        if (other != info && other->mounted && other->mountPoint() == info->mountPoint())
            return true;
    }
    return false;
}

void CSmbCliManager::startMount(SmbServerInfo* info)
{
    if (!SmbServerInfo::usableName(info->netbiosName) || !SmbServerInfo::usableName(info->share)) {
        emit sigShowMessage(tr("This share cannot be mounted: its name is not a folder name."));
        finishToggle();
        return;
    }
    if (mountPointHeldByOther(info)) {
        emit sigShowMessage(tr("Another share of the same name is mounted: unmount it first."));
        finishToggle();
        return;
    }
    if (info->user.isEmpty() || info->password.isEmpty()) {
        busy = true; // presses during the dialog wait their turn
        const bool answered = askCredentials(info);
        busy = false;
        if (!answered) {
            finishToggle();
            return;
        }
    }
    if (!usableUserName(info->user) || !usablePassword(info->password)) {
        const bool userRefused = !usableUserName(info->user);
        info->user.clear();
        info->password.clear();
        emit sigShowMessage(userRefused ? tr("The user name may not hold \",\" or \"=\".")
                                        : tr("The password may not hold a control character."));
        finishToggle();
        return;
    }
    busy = true;
    emit sigShowWaiting();
    const SmbServerInfo key = *info;
    running = true;
    runningKey = key;
    const ShareMounter::Job job{info->ip, info->share, info->user, info->password, info->mountPoint()};
    ShareMounter* worker = mounter;
    QMetaObject::invokeMethod(
        mounter,
        [this, worker, job, key] {
            const int outcome = int(worker->mount(job));
            QMetaObject::invokeMethod(
                this, [this, key, outcome] { mountDone(key, outcome); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void CSmbCliManager::mountDone(const SmbServerInfo& key, int outcome)
{
    busy = false;
    running = false;
    emit sigHideWaiting();
    const int row = model->rowOfShare(key);
    SmbServerInfo* info = row < 0 ? nullptr : model->getServerInfoByIndex(model->index(row, 0));
    model->beginChange();
    const bool mounted = ShareMounter::Outcome(outcome) == ShareMounter::Outcome::Mounted;
    if (info)
        info->mounted = mounted;
    if (mounted) {
        if (boot_mpd)
            MountList::add(MountList::entry(key.user, key.password, key.ip, key.share, key.mountPoint()));
        linkServer(key.netbiosName);
        ++mountCount;
        emit sigShowNas();
    } else {
        if (info && ShareMounter::Outcome(outcome) == ShareMounter::Outcome::MountFailed) {
            info->user.clear();
            info->password.clear();
        }
        if (boot_mpd)
            emit sigShowMessage(tr("The share could not be mounted: check the user name and password."));
    }
    model->endChange();
    finishToggle();
}

void CSmbCliManager::startUnmount(SmbServerInfo* info)
{
    busy = true;
    emit sigShowWaiting();
    const SmbServerInfo key = *info;
    running = true;
    runningKey = key;
    const QString mountPoint = info->mountPoint();
    ShareMounter* worker = mounter;
    QMetaObject::invokeMethod(
        mounter,
        [this, worker, mountPoint, key] {
            const int outcome = int(worker->unmount(mountPoint));
            QMetaObject::invokeMethod(
                this, [this, key, outcome] { unmountDone(key, outcome); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void CSmbCliManager::unmountDone(const SmbServerInfo& key, int outcome)
{
    busy = false;
    running = false;
    emit sigHideWaiting();
    if (ShareMounter::Outcome(outcome) != ShareMounter::Outcome::Unmounted) {
        finishToggle();
        return;
    }
    const int row = model->rowOfShare(key);
    SmbServerInfo* info = row < 0 ? nullptr : model->getServerInfoByIndex(model->index(row, 0));
    model->beginChange();
    if (info)
        info->mounted = false;
    model->endChange();
    MountList::removeMountPoint(key.mountPoint());
    --mountCount;
    if (mountCount < 1)
        emit sigHideNas();
    finishToggle();
}

void CSmbCliManager::finishToggle()
{
    auto_mount_flag = true;
    startNext();
    addHeldRecords();
}

// The server's link in the media tree; an old file of that name goes first
// (never a folder, never recursively).
void CSmbCliManager::linkServer(const QString& server) const
{
    QDir().mkpath(QString::fromLatin1(kMediaShareRoot));
    const QByteArray link =
        QFile::encodeName(QString::fromLatin1(kMediaShareRoot) + QLatin1Char('/') + server);
    // The link leads to the server's folder, not to one share, so for a server NAS1 every share
    // mounted below that folder shows through the one link /opt/media/smb/NAS1.
    const QByteArray target =
        QFile::encodeName(QString::fromLatin1(MountList::kShareRoot) + QLatin1Char('/') + server);
    ::unlink(link.constData());
    // symlink() fails when the name exists, hence the unlink() before it. A real folder survives
    // the unlink(), and the failure is then just printed.
    if (::symlink(target.constData(), link.constData()) != 0)
        std::perror("share link");
}

// Start-up step 2 for one saved entry: every row whose mount point is the
// entry's is pressed, in the GUI thread, after the rows step 1 queued.
void CSmbCliManager::slot_MountAutoMount(QString cmd)
{
    if (!inGuiThread(this)) {
        QMetaObject::invokeMethod(this, "slot_MountAutoMount", Qt::QueuedConnection, Q_ARG(QString, cmd));
        return;
    }
    const QString mountPoint = MountList::mountPoint(cmd);
    bool pressed = false;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const QString rowPoint = QString::fromLatin1(MountList::kShareRoot) + QLatin1Char('/') +
                                 model->data(index, Qt::DisplayRole).toString();
        if (rowPoint == mountPoint) {
            pressed = true;
            delegate->slot_AutoMount(index);
        }
    }
    // No row to press (its server did not answer): the step is over.
    if (!pressed)
        auto_mount_flag = true;
}

// A plain QWidget subclass does not draw a style sheet's background by itself; drawing PE_Widget
// does it. The option is refilled on each paint to follow the current size and state.
void CSmbCliManager::paintEvent(QPaintEvent*)
{
    styleOption->initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, styleOption, &painter, this);
}

void CSmbCliManager::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void CSmbCliManager::stepServerList(int key)
{
    sendRemoteKey(ui->smbServerTable, key);
}

void CSmbCliManager::pressCurrentServer()
{
    delegate->Press_OK(ui->smbServerTable->currentIndex());
}
