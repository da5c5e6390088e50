#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "callcommand.h"
#include "cexception.h"
#include "frontpanelport.h"
#include "globals.h"
#include "newedit.h"
#include "skin.h"
#include "waittips.h"
#include "widgetkeyboard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QThread>
#include <cstdio>

namespace {
const int kScreenWidth = 1920;
const int kScreenHeight = 1080;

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

    keyboard = new WidgetKeyboard(this);
    waittips = new WaitTips(this);
    waittips_Cover = new WaitTips(this);
    waittips_Cover->setflag_Cover(false);

    resize(kScreenWidth, kScreenHeight);
}

MainWindow::~MainWindow()
{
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
