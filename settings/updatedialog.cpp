#include "settings/updatedialog.h"

#include "common/callcommand.h"
#include "common/pagestyle.h"
#include "common/threadending.h"
#include "settings/systemshutdown.h"
#include "settings/updatearchive.h"
#include "settings/updatearchivereader.h"
#include "storage/csearchfile.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QStorageInfo>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>
#include <memory>

int UpdateDialog::stepBoundMs = std::numeric_limits<int>::max();

namespace {
const int kDialogWidth = 802;
const int kDialogHeight = 480;
const int kLabelStretch = 3;
const int kFirstStepMaximum = 3;
// The command thread sleeps this long after each output line, so that the
// log can be followed.
const int kLineDelayMs = 100;
// BACK ends a running search within this bound.
const unsigned long kSearchStopMs = 2000;
// Bounds of the steps: the check of both archives' headers, each unpack,
// and the update script. A step past its bound ends the update as failed
// (a stick that stops answering); its command is killed first.
const int kCheckBoundMs = 120 * 1000;
const int kUnpackBoundSeconds = 600;
const int kScriptBoundSeconds = 1800;
// What a step's command thread may take beyond its command's bound (the
// kill and the end of the shell) before the dialog gives up waiting.
const int kStepGraceMs = 10 * 1000;
const char* const kWorkParent = "/tmp";
const char* const kDisksFolder = "/opt/media/%1";
const char* const kDisksName = "usb";
const char* const kDialogStyle =
    "QWidget{background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1B2534, stop:0.4 #010101, "
    "stop:0.5 #000101, stop:1.0 #1F2B3C);}";
const char* const kBarStyle = "QProgressBar {border: 2px solid grey;border-radius: 5px;}"
                              "QProgressBar::chunk {background-color: #1F2B3C;width: 20px;}";

QList<QPushButton*> pushButtonsOf(QMessageBox* box)
{
    return box->findChildren<QPushButton*>();
}
} // namespace

struct UpdateDialog::Form
{
    QVBoxLayout* verticalLayout = nullptr;
    QTextEdit* textEdit = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    QLabel* labelText = nullptr;
    QProgressBar* progressBar = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* btnBack = nullptr;

    void setupUi(QDialog* dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("UpdateDialog"));
        dialog->resize(kDialogWidth, kDialogHeight);
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        textEdit = new QTextEdit(dialog);
        textEdit->setObjectName(QStringLiteral("textEdit"));
        textEdit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
        textEdit->setReadOnly(true);
        verticalLayout->addWidget(textEdit);
        horizontalLayout_5 = new QHBoxLayout();
        horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
        labelText = new QLabel(dialog);
        labelText->setObjectName(QStringLiteral("labelText"));
        QSizePolicy labelPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        labelPolicy.setHorizontalStretch(kLabelStretch);
        labelText->setSizePolicy(labelPolicy);
        horizontalLayout_5->addWidget(labelText);
        verticalLayout->addLayout(horizontalLayout_5);
        progressBar = new QProgressBar(dialog);
        progressBar->setObjectName(QStringLiteral("progressBar"));
        progressBar->setAlignment(Qt::AlignCenter);
        progressBar->setValue(0);
        verticalLayout->addWidget(progressBar);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setContentsMargins(-1, -1, -1, 0);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        btnBack = new QPushButton(dialog);
        btnBack->setObjectName(QStringLiteral("btnBack"));
        btnBack->setFocusPolicy(Qt::NoFocus);
        horizontalLayout->addWidget(btnBack);
        verticalLayout->addLayout(horizontalLayout);
    }
};

UpdateDialog::UpdateDialog(QWidget* parent) : QDialog(parent), ui(new Form)
{
    ui->setupUi(this);
    retranslateUi();
    QMetaObject::connectSlotsByName(this);
    ui->progressBar->setRange(0, 100);
    ui->progressBar->setValue(0);
    setStyleSheet(QString::fromLatin1(kDialogStyle));
    ui->progressBar->setStyleSheet(QString::fromLatin1(kBarStyle));
    setWindowFlags(Qt::SplashScreen);
    setWindowModality(Qt::WindowModal);
    connect(ui->btnBack, SIGNAL(clicked()), this, SLOT(slotBtnBack()));
}

UpdateDialog::~UpdateDialog()
{
    if (searchThread)
        CSearchFile::endSearch(searchThread, kSearchStopMs);
    delete ui;
}

QPushButton* UpdateDialog::backButton() const
{
    return ui->btnBack;
}

QString UpdateDialog::logText() const
{
    return ui->textEdit->toPlainText();
}

QString UpdateDialog::labelText() const
{
    return ui->labelText->text();
}

int UpdateDialog::progressValue() const
{
    return ui->progressBar->value();
}

int UpdateDialog::progressMaximum() const
{
    return ui->progressBar->maximum();
}

void UpdateDialog::retranslateUi()
{
    setWindowTitle(tr("Dialog"));
    ui->btnBack->setText(tr("BACK"));
}

void UpdateDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
        ui->labelText->clear();
    } else {
        QWidget::changeEvent(event);
    }
}

void UpdateDialog::showEvent(QShowEvent*)
{
    if (!searchThread) {
        searchThread = new CSearchFile(nullptr);
        connect(this, SIGNAL(sigSearch(QString, QString)), searchThread,
                SLOT(slotSearchOnDisks(QString, QString)), Qt::QueuedConnection);
        connect(searchThread, SIGNAL(sigSearchResults(QStringList)), this,
                SLOT(slotSearchResult(QStringList)), Qt::UniqueConnection);
    }
    emit sigSearch(QString::fromLatin1(kDisksFolder).arg(QLatin1String(kDisksName)),
                   QString::fromLatin1(UpdateArchive::kArchiveName));
}

void UpdateDialog::hideEvent(QHideEvent*) {}

// Only BACK leaves the dialog, and not while an update runs.
void UpdateDialog::reject()
{
    if (!updating)
        QDialog::reject();
}

void UpdateDialog::slotBtnBack()
{
    if (searchThread) {
        CSearchFile::endSearch(searchThread, kSearchStopMs);
        searchThread = nullptr;
    }
    accept();
}

void UpdateDialog::slotSearchResult(QStringList result)
{
    if (searchThread) {
        CSearchFile::endSearch(searchThread, kSearchStopMs);
        searchThread = nullptr;
    }
    // Only the exact archive name is taken.
    const QString name = QString::fromLatin1(UpdateArchive::kArchiveName);
    QString path;
    for (const QString& found : qAsConst(result)) {
        if (found.section(QLatin1Char('/'), -1) == name) {
            path = found;
            break;
        }
    }
    if (path.isEmpty()) {
        ui->labelText->setText(tr("update file not found"));
        return;
    }
    ui->labelText->setText(path.section(QLatin1Char('/'), -1));
    if (!QFile::exists(path)) {
        ui->labelText->setText(tr("update file not found"));
        return;
    }
    if (confirm())
        updateStart(path);
}

bool UpdateDialog::confirm()
{
    QMessageBox box;
    box.setWindowFlags(Qt::FramelessWindowHint);
    box.setText(tr("Are you sure to update?"));
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::No);
    box.button(QMessageBox::Ok)->setFocusPolicy(Qt::NoFocus);
    box.button(QMessageBox::No)->setFocusPolicy(Qt::NoFocus);
    box.button(QMessageBox::Ok)->setText(tr("Ok"));
    box.button(QMessageBox::No)->setText(tr("No"));
    PageStyle::apply(&box);
    runBox(&box);
    return box.clickedButton() == box.button(QMessageBox::Ok);
}

void UpdateDialog::runBox(QMessageBox* box)
{
    activeBox = box;
    boxButtons = pushButtonsOf(box);
    boxIndex = 0;
    PageStyle::fitText(box);
    box->exec();
    activeBox = nullptr;
    boxButtons.clear();
}

void UpdateDialog::updateStart(const QString& path)
{
    ui->progressBar->setMaximum(kFirstStepMaximum);
    ui->btnBack->setEnabled(false);
    updating = true;
    QMessageBox result;
    result.setWindowFlags(Qt::FramelessWindowHint);
    result.setStandardButtons(QMessageBox::Ok);
    result.button(QMessageBox::Ok)->setText(tr("Ok"));
    result.button(QMessageBox::Ok)->setFocusPolicy(Qt::NoFocus);
    PageStyle::apply(&result);

    const bool success = runSteps(path);
    updating = false;
    if (success) {
        ui->progressBar->setValue(ui->progressBar->maximum());
        result.setText(tr("Update success \nThe system will shut down after you click OK "));
        runBox(&result);
        SystemShutdown::run(tr("The system is shutting down"), tr("The system could not be shut down"));
    } else {
        result.setText(tr("update failed"));
        runBox(&result);
    }
    activeBox = nullptr;
    boxButtons.clear();
    ui->btnBack->setEnabled(true);
    endCommand();
}

// The steps in order, each only after the one before succeeded. Both
// archives are checked before anything is unpacked; a failed update takes
// the work folder with it.
bool UpdateDialog::runSteps(const QString& path)
{
    if (runStep(UpdateArchive::cleanCommand(), kUnpackBoundSeconds) != 0)
        return false;
    const bool success = archiveAccepted(path) &&
                         runStep(UpdateArchive::unpackCommand(path), kUnpackBoundSeconds) == 0 &&
                         unpackInner() && runStep(UpdateArchive::scriptCommand(), kScriptBoundSeconds) == 0;
    if (!success)
        runStep(UpdateArchive::cleanCommand(), kUnpackBoundSeconds);
    return success;
}

bool UpdateDialog::unpackInner()
{
    ui->progressBar->setMaximum(UpdateArchive::markerLines(logText()) + UpdateArchive::kExtraLines);
    return runStep(UpdateArchive::innerUnpackCommand(), kUnpackBoundSeconds) == 0;
}

// Runs one step in the command thread, killed after seconds; the GUI
// thread waits for it in an event loop of its own (painting, taking the
// output lines) until the thread has really ended, or gives up past the
// bound and leaves the thread to end and delete itself.
int UpdateDialog::runStep(const QString& cmd, int seconds)
{
    startCommandThread();
    const int boundSeconds = qBound(1, stepBoundMs / 1000, seconds);
    command->command = UpdateArchive::boundedCommand(cmd, boundSeconds);
    QEventLoop loop;
    connect(command, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(boundSeconds * 1000 + kStepGraceMs);
    command->start(QThread::InheritPriority);
    loop.exec();
    if (!bound.isActive() && !command->isFinished()) {
        abandonCommand();
        return -1;
    }
    command->wait();
    return getReturnVal();
}

// One command thread for the steps, made anew after one was given up.
void UpdateDialog::startCommandThread()
{
    if (command)
        return;
    command = new CallCommand(QString());
    connect(command, SIGNAL(sigStdoutPut(QString)), this, SLOT(slotReceiveMsg(QString)),
            Qt::UniqueConnection);
    connect(command, SIGNAL(sigFinished(int)), this, SLOT(slotHandleCMDFinished(int)), Qt::DirectConnection);
    command->lineDelay = kLineDelayMs;
}

// The thread ends and deletes itself whenever its command lets it.
void UpdateDialog::abandonCommand()
{
    slotReceiveMsg(tr("The update step does not end") + QLatin1Char('\n'));
    CallCommand* stuck = command;
    command = nullptr;
    disconnect(stuck, nullptr, this, nullptr);
    ThreadEnding::deleteOnceEnded(stuck);
}

int UpdateDialog::getReturnVal()
{
    QMutexLocker lock(&mutex);
    const int value = commandFinished ? returnValue : -2;
    commandFinished = false;
    returnValue = -1;
    return value;
}

// Reads both archives' headers in a thread of its own, the GUI thread
// waiting in an event loop, at most kCheckBoundMs; then checks that what
// they unpack fits in the work folder's file system. A refusal is written
// to the log.
bool UpdateDialog::archiveAccepted(const QString& path)
{
    auto result = std::make_shared<UpdateArchiveReader::Result>();
    QThread* reader = QThread::create([result, path] { *result = UpdateArchiveReader::read(path); });
    QEventLoop loop;
    connect(reader, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(qMin(stepBoundMs, kCheckBoundMs));
    reader->start();
    loop.exec();
    QString why;
    if (!reader->isFinished()) {
        why = tr("the archive cannot be read in time");
        // The result is shared: the thread ends and goes whenever it can.
        ThreadEnding::deleteOnceEnded(reader);
    } else {
        reader->wait();
        delete reader;
        why = result->refusal;
        const qint64 available = QStorageInfo(QLatin1String(kWorkParent)).bytesAvailable();
        if (why.isEmpty() && !UpdateArchive::fits(result->unpackedBytes, available))
            why = tr("%1 bytes unpacked do not fit in %2 free").arg(result->unpackedBytes).arg(available);
    }
    if (why.isEmpty())
        return true;
    slotReceiveMsg(tr("The update archive is refused: %1").arg(why) + QLatin1Char('\n'));
    return false;
}

void UpdateDialog::endCommand()
{
    if (!command)
        return;
    command->quit();
    command->wait();
    delete command;
    command = nullptr;
}

void UpdateDialog::slotHandleCMDFinished(int code)
{
    QMutexLocker lock(&mutex);
    returnValue = code;
    commandFinished = true;
}

void UpdateDialog::slotReceiveMsg(QString msg)
{
    ui->progressBar->setValue(lineCounter);
    ++lineCounter;
    ui->textEdit->insertPlainText(msg);
    ui->textEdit->moveCursor(QTextCursor::End);
}
