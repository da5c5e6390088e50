#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "callcommand.h"
#include "cdlnamanager.h"
#include "cexception.h"
#include "cinotify.h"
#include "cmpdcommunication.h"
#include "cmpdidleloop.h"
#include "cmpdstart.h"
#include "frontpanelport.h"
#include "globals.h"
#include "newedit.h"
#include "skin.h"
#include "waittips.h"
#include "pagestyle.h"
#include "widgetkeyboard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPixmap>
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
// Bound for each worker thread to end when the window is destroyed.
const unsigned long kThreadStopWaitMs = 5000;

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
    hash_cover = new QHash<QString, QPixmap*>;

    tcfd = -1;
    setTcfd();

    setWindowFlags(Qt::FramelessWindowHint);
    setCursor(Qt::BlankCursor);
    delete ui->graphicsView;
    ui->graphicsView = nullptr;

    setupMPDCommunication();
    setupDlnaManager();

    keyboard = new WidgetKeyboard(this);
    waittips = new WaitTips(this);
    waittips_Cover = new WaitTips(this);
    waittips_Cover->setflag_Cover(false);

    setupMediaFileMonitor();
    resize(kScreenWidth, kScreenHeight);

    delayUpdateTimer = new QTimer(this);
    connect(delayUpdateTimer, SIGNAL(timeout()), this, SLOT(slotDelayUpdate()), Qt::UniqueConnection);
    delayUpdateTimer->start(kDelayUpdateIntervalMs);
    openBootMpdGate();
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
    connect(inotify, SIGNAL(sigMediaDirChanges()), dlnaManager, SLOT(slotRestartDlna()), Qt::UniqueConnection);
}

// Until the start-up share remount exists, nothing is saved to remount:
// the gate opens when the remount would have found nothing to do.
void MainWindow::openBootMpdGate()
{
    QTimer::singleShot(kBootMpdGateDelayMs, this, [] { boot_mpd = true; });
}

// Start-up USB pass, three times 5 s apart. Until the USB-disk worker
// exists no disk is listed at boot, so the first pass opens the first MPD
// start-up gate as the worker would.
void MainWindow::slotDelayUpdate()
{
    ++delayUpdateCount;
    isMpdstart = true;
    if (delayUpdateCount >= kDelayUpdatePasses) {
        delayUpdateTimer->stop();
        disconnect(delayUpdateTimer, SIGNAL(timeout()), this, SLOT(slotDelayUpdate()));
        delayUpdateTimer->deleteLater();
        delayUpdateTimer = nullptr;
    }
}

// MPD's idle loop saw a database event: the library browser refreshes the
// folder it shows (it comes with the browser page).
void MainWindow::slotDBUpdateFinished() {}

void MainWindow::slotHandleMPDMessage(QString msg)
{
    QMessageBox box;
    box.setWindowFlags(Qt::FramelessWindowHint);
    box.setText(msg);
    PageStyle::apply(&box);
    box.exec();
}

// The box never destroys its main window; a test does. Every worker thread
// is ended, each within a bound, so that none is destroyed while running.
void MainWindow::stopWorkerThreads()
{
    if (inotify) {
        inotify->quit();
        inotify->wait(kThreadStopWaitMs);
        delete inotify;
        inotify = nullptr;
    }
    if (mpdCommThread) {
        mpdCommThread->quit();
        mpdCommThread->wait(kThreadStopWaitMs);
        mpdComm = nullptr; // deleted in its own thread as it ended

    }
    delete mpdIdleLoop;
    mpdIdleLoop = nullptr;
    delete mpdStart;
    mpdStart = nullptr;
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
        QMetaObject::invokeMethod(mainwindow, [] { showWaitTips_Cover(); }, Qt::QueuedConnection);
        return;
    }
    waittips_Cover->tipsStart();
}

void MainWindow::hideWaitTips_Cover()
{
    if (!mainwindow || !waittips_Cover)
        return;
    if (!inGuiThread()) {
        QMetaObject::invokeMethod(mainwindow, [] { hideWaitTips_Cover(); }, Qt::QueuedConnection);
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
