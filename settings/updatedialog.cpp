#include "settings/updatedialog.h"

#include "common/callcommand.h"
#include "common/childqprocess.h"
#include "common/pagestyle.h"
#include "settings/systemshutdown.h"
#include "settings/updatearchive.h"
#include "storage/csearchfile.h"

#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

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
// An archive listing longer than this is refused.
const int kMaxListingBytes = 16 * 1024 * 1024;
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

    if (!command) {
        command = new CallCommand(QString());
        connect(command, SIGNAL(sigStdoutPut(QString)), this, SLOT(slotReceiveMsg(QString)),
                Qt::UniqueConnection);
        connect(command, SIGNAL(sigFinished(int)), this, SLOT(slotHandleCMDFinished(int)),
                Qt::DirectConnection);
        command->lineDelay = kLineDelayMs;
    }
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
// archives are checked before they are unpacked; a refused inner archive
// takes the work folder with it.
bool UpdateDialog::runSteps(const QString& path)
{
    if (runStep(UpdateArchive::cleanCommand()) != 0)
        return false;
    if (!listingAccepted(path, QLatin1String(UpdateArchive::kOuterFolder)))
        return false;
    if (runStep(UpdateArchive::unpackCommand(path)) != 0)
        return false;
    ui->progressBar->setMaximum(UpdateArchive::markerLines(logText()) + UpdateArchive::kExtraLines);
    if (!listingAccepted(UpdateArchive::innerArchivePath(), QLatin1String(UpdateArchive::kInnerFolder))) {
        runStep(UpdateArchive::cleanCommand());
        return false;
    }
    if (runStep(UpdateArchive::innerUnpackCommand()) != 0)
        return false;
    return runStep(UpdateArchive::scriptCommand()) == 0;
}

// Runs one step in the command thread; the GUI thread waits for it in an
// event loop of its own (painting, taking the output lines) until the
// thread has really ended.
int UpdateDialog::runStep(const QString& cmd)
{
    command->command = cmd;
    QEventLoop loop;
    connect(command, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    command->start(QThread::InheritPriority);
    loop.exec();
    command->wait();
    return getReturnVal();
}

int UpdateDialog::getReturnVal()
{
    QMutexLocker lock(&mutex);
    const int value = commandFinished ? returnValue : -2;
    commandFinished = false;
    returnValue = -1;
    return value;
}

// Lists the archive with tar (no shell) and checks every member; the
// GUI thread waits in an event loop. A refusal is written to the log.
bool UpdateDialog::listingAccepted(const QString& archive, const QString& folder)
{
    ChildQProcess tar;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    tar.setProcessEnvironment(env);
    QByteArray listing;
    bool tooLong = false;
    QEventLoop loop;
    connect(&tar, &QProcess::readyReadStandardOutput, &loop, [&] {
        listing += tar.readAllStandardOutput();
        if (listing.size() > kMaxListingBytes && !tooLong) {
            tooLong = true;
            tar.kill();
        }
    });
    connect(&tar, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
    connect(&tar, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    tar.start(QStringLiteral("tar"), {QStringLiteral("-tvf"), archive});
    if (tar.state() != QProcess::NotRunning)
        loop.exec();
    listing += tar.readAllStandardOutput();
    QString why;
    if (tooLong)
        why = QStringLiteral("listing too long");
    else if (tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0)
        why = QStringLiteral("cannot be listed");
    else
        why = UpdateArchive::checkListing(listing, folder);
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
