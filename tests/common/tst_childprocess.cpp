// Every way the program starts a child (the shell helpers, the command
// thread, QProcess) hands it only descriptors 0-2, while the UPnP renderer
// runs and while the program holds a socket and a file opened without
// close-on-exec. Runs in the box sandbox (the renderer needs its network).

#include "common/callcommand.h"
#include "common/ccommon.h"
#include "common/childprocess.h"
#include "common/childqprocess.h"
#include "engine/upnp/plt_mediarenderer.h"
#include "engine/upnp/plt_upnp.h"
#include "sandbox.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The UPnP library takes the sandbox's interface once its address is no
// longer tentative.
const int kInterfaceReadyMs = 10000;
const int kProcessMs = 10000;
const char kMarkerFile[] = "/tmp/child-descriptor-marker";
const char kListingFile[] = "/tmp/child-descriptors";
// The shell lists its own descriptors while it waits for ls (the shell
// keeps copies of descriptors it redirects on numbers above 9: the
// redirections go to the command after it).
const char kListing[] = "ls -l /proc/$$/fd; true";

enum Way
{
    SysCmdReturnStdOutPut,
    SysCmd,
    CommandThread,
    RunShell,
    Process
};

QString readAll(const char* path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString listingBy(Way way)
{
    // The shell's own output goes to the file for the whole line.
    const QString wholeToFile = QLatin1String("exec > ") + QLatin1String(kListingFile) + QLatin1String("; ") +
                                QLatin1String(kListing);
    switch (way) {
    case SysCmdReturnStdOutPut:
        return CCommon::sysCmdReturnStdOutPut(QLatin1String(kListing));
    case SysCmd:
        CCommon::sysCmd(wholeToFile);
        return readAll(kListingFile);
    case CommandThread: {
        CallCommand command{QString::fromLatin1(kListing)};
        QString output;
        QObject::connect(
            &command, &CallCommand::sigStdoutPut, &command,
            [&output](const QString& piece) { output += piece; }, Qt::DirectConnection);
        command.start();
        command.wait(kProcessMs);
        return output;
    }
    case RunShell:
        ChildProcess::runShell(wholeToFile.toUtf8());
        return readAll(kListingFile);
    case Process: {
        ChildQProcess process;
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QLatin1String(kListing)});
        process.waitForFinished(kProcessMs);
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    }
    return QString();
}

// The listing's lines for descriptors above 2.
QStringList aboveStandard(const QString& listing)
{
    QStringList lines;
    for (const QString& line : listing.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(" (\\d+) -> (.*)$")).match(line);
        if (m.hasMatch() && m.captured(1).toInt() > 2)
            lines << line;
    }
    return lines;
}
} // namespace

class TestChildProcess : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void childHoldsOnlyStandardDescriptors_data();
    void childHoldsOnlyStandardDescriptors();
    void statusesAsPopenAndSystem();

private:
    PLT_UPnP m_upnp{1900, true};
    NPT_Reference<PLT_DeviceHost> m_renderer{new PLT_MediaRenderer("Lurano by JKV QEL")};
    int m_socket = -1;
    int m_file = -1;
};

void TestChildProcess::initTestCase()
{
    if (!sandbox::isInBox())
        QSKIP("publishes a UPnP renderer: runs in the box sandbox only");
    m_upnp.AddDevice(m_renderer);
    QTRY_VERIFY_WITH_TIMEOUT(!NPT_FAILED(m_upnp.Start()), kInterfaceReadyMs);
    m_socket = socket(AF_INET, SOCK_STREAM, 0);
    m_file = open(kMarkerFile, O_RDWR | O_CREAT, 0600);
    QVERIFY(m_socket > 2 && m_file > 2);
}

void TestChildProcess::cleanupTestCase()
{
    m_upnp.Stop();
    if (m_socket >= 0)
        close(m_socket);
    if (m_file >= 0)
        close(m_file);
}

void TestChildProcess::childHoldsOnlyStandardDescriptors_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("sysCmdReturnStdOutPut") << int(SysCmdReturnStdOutPut);
    QTest::newRow("sysCmd") << int(SysCmd);
    QTest::newRow("command thread") << int(CommandThread);
    QTest::newRow("shell as system()") << int(RunShell);
    QTest::newRow("QProcess") << int(Process);
}

void TestChildProcess::childHoldsOnlyStandardDescriptors()
{
    QFETCH(int, way);
    const QString listing = listingBy(Way(way));
    QVERIFY2(listing.contains(QLatin1String(" 2 -> ")), qPrintable(listing));
    QVERIFY2(aboveStandard(listing).isEmpty(), qPrintable(listing));
}

// The exit code and the merged standard error come back as before.
void TestChildProcess::statusesAsPopenAndSystem()
{
    int status = 0;
    QCOMPARE(
        CCommon::sysCmdReturnStdOutPut(QStringLiteral("sh -c 'echo out; echo err >&2; exit 3'"), &status),
        QStringLiteral("out\nerr\n"));
    QCOMPARE(status, 3 * 256);
    QCOMPARE(CCommon::sysCmd(QStringLiteral("exit 1")), 256);
    QCOMPARE(CCommon::sysCmd(QStringLiteral("kill -9 $$")), -1);
    QCOMPARE(ChildProcess::runShell("exit 2"), 2 * 256);
    QCOMPARE(ChildProcess::closeRead(nullptr), -1);
}

QTEST_GUILESS_MAIN(TestChildProcess)
#include "tst_childprocess.moc"
