/*
 * Checks the CCommon helpers against real shells, processes and files: exit statuses, captured
 * output, shell quoting, the search for a running process and the making of private files.
 * initTestCase() starts two sleeping probe processes first, because the rows of the process search
 * are built from their names; cleanupTestCase() ends them. Some tests change state of the whole
 * process (the SIGCHLD action, PATH, the umask) and put it back before they compare results, as a
 * failing comparison leaves the function at once.
 */
#include "common/ccommon.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

namespace {

// Limits the wait for a probe to start and, in cleanupTestCase(), the wait for it to end.
const int kProbeStartMs = 5000;

// A line of text longer than two output pieces.
QString longLine()
{
    return QString(1200, QLatin1Char('x'));
}

// A three-byte character whose bytes straddle the end of the first piece.
QString lineAcrossPieceBoundary()
{
    return QString(CCommon::kOutputPieceSize - 1, QLatin1Char('a')) + QString::fromUtf8("中文") +
           QLatin1String("b");
}

// With '%s' the text is an argument and not the format, so printf leaves percent signs and
// backslashes alone and adds no line feed: the output should equal the text.
QString printCommand(const QString& text)
{
    return QLatin1String("printf '%s' ") + CCommon::shellQuote(text);
}

mode_t fileMode(const QString& path)
{
    struct stat info = {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return mode_t(-1);
    // Keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the file
    // type. A stat failure gives mode_t(-1), which cannot pass for 0600.
    return info.st_mode & 07777;
}

} // namespace

class TestCCommon : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void statusTable_data();
    void statusTable();
    void statusLostWhenChildIsReapedElsewhere();
    void output_data();
    void output();

    void shellQuoteForm();
    void shellQuoteRoundTrip_data();
    void shellQuoteRoundTrip();

    void checkProceWorking_data();
    void checkProceWorking();
    void checkProceWorkingWithoutListing();

    void makePrivateFile_data();
    void makePrivateFile();
    void makePrivateFileInMissingFolder();

private:
    QProcess* startProbe(const QString& name);

    QTemporaryDir m_dir;
    QString m_probe;
    QString m_grepProbe;
    QList<QProcess*> m_probes;
};

// Returns null when the link cannot be made or the process does not start. Only a started process
// goes into m_probes, the list that cleanupTestCase() kills.
QProcess* TestCCommon::startProbe(const QString& name)
{
    // A sleep under a name of its own, so that the listing line is ours.
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    const QString path = m_dir.filePath(name);
    if (!QFile::link(sleep, path))
        return nullptr;
    auto* process = new QProcess(this);
    process->start(path, QStringList() << QStringLiteral("1000"));
    if (!process->waitForStarted(kProbeStartMs))
        return nullptr;
    m_probes << process;
    return process;
}

void TestCCommon::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The process id in the names keeps test runs at the same time from finding each other's
    // probes.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    m_probe = QStringLiteral("zorvikprobe") + pid;
    // Its name holds "grep", for the row where such a line must not count. It does not contain the
    // first probe's name, so a search for that one cannot hit it.
    m_grepProbe = QStringLiteral("zorvikgrepprobe") + pid;
    QVERIFY(startProbe(m_probe));
    QVERIFY(startProbe(m_grepProbe));
}

void TestCCommon::cleanupTestCase()
{
    for (QProcess* process : qAsConst(m_probes)) {
        // Without the kill the probes would sleep on for up to 1000 seconds.
        process->kill();
        process->waitForFinished(kProbeStartMs);
    }
}

void TestCCommon::statusTable_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("sysCmdResult");
    QTest::addColumn<int>("rawStatus");

    QTest::newRow("exit 0") << "exit 0" << 0 << 0;
    // A raw wait status carries the exit code in its second byte: exit 1 reads 256 and exit 7
    // reads 1792.
    QTest::newRow("exit 1") << "exit 1" << 256 << 256;
    QTest::newRow("exit 7") << "echo seven; exit 7" << 7 * 256 << 7 * 256;
    // Here the two calls part: sysCmd() answers -1, while the status of sysCmdReturnStdOutPut() is
    // the bare signal number.
    QTest::newRow("killed by a signal") << "kill -KILL $$" << -1 << int(SIGKILL);
    QTest::newRow("empty command") << "" << 0 << 0;
}

void TestCCommon::statusTable()
{
    QFETCH(QString, command);
    QFETCH(int, sysCmdResult);
    QFETCH(int, rawStatus);

    QCOMPARE(CCommon::sysCmd(command), sysCmdResult);
    // A value no row expects, so a status that was never written cannot pass for a 0.
    int status = 12345;
    CCommon::sysCmdReturnStdOutPut(command, &status);
    QCOMPARE(status, rawStatus);
}

void TestCCommon::statusLostWhenChildIsReapedElsewhere()
{
    // With SIGCHLD ignored the kernel reaps the shell itself, so its status
    // can no longer be collected.
    struct sigaction ignore = {};
    struct sigaction saved = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    QCOMPARE(sigaction(SIGCHLD, &ignore, &saved), 0);
    // Starts at 0 so that the -1 expected below must come from the call.
    int status = 0;
    const QString text = CCommon::sysCmdReturnStdOutPut(QStringLiteral("echo kept"), &status);
    const int result = CCommon::sysCmd(QStringLiteral("exit 0"));
    sigaction(SIGCHLD, &saved, nullptr);

    QCOMPARE(text, QStringLiteral("kept\n"));
    QCOMPARE(status, -1);
    QCOMPARE(result, -1);
}

void TestCCommon::output_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");

    // " 2>&1" follows the last command of a line, so a list of commands
    // is run in a shell of its own here.
    QTest::newRow("standard error only") << "sh -c 'echo oops >&2'"
                                         << "oops\n";
    QTest::newRow("both streams in order") << "sh -c 'echo a; echo b >&2; echo c'"
                                           << "a\nb\nc\n";
    QTest::newRow("nothing") << "true"
                             << "";
    QTest::newRow("line of 1200 bytes") << printCommand(longLine() + "\n") << longLine() + "\n";
    QTest::newRow("character across piece boundary")
        << printCommand(lineAcrossPieceBoundary() + "\n") << lineAcrossPieceBoundary() + "\n";
    // The length of 4 is needed: without it fromUtf8() would stop at the zero byte and expect just
    // "a". The braces make one command of the list, so the redirection covers all of it.
    QTest::newRow("zero byte kept") << "{ printf a; head -c 1 /dev/zero; echo b; }"
                                    << QString::fromUtf8("a\0b\n", 4);
}

void TestCCommon::output()
{
    QFETCH(QString, command);
    QFETCH(QString, expected);

    int status = -1;
    QCOMPARE(CCommon::sysCmdReturnStdOutPut(command, &status), expected);
    QCOMPARE(status, 0);
}

void TestCCommon::shellQuoteForm()
{
    // A quote inside the text closes the quoted string, adds an escaped quote and opens the string
    // again: it's becomes 'it', \' and 's' joined. An empty text still gives '', so it remains an
    // argument.
    QCOMPARE(CCommon::shellQuote(QStringLiteral("it's")), QStringLiteral("'it'\\''s'"));
    QCOMPARE(CCommon::shellQuote(QString()), QStringLiteral("''"));
}

void TestCCommon::shellQuoteRoundTrip_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("single quote") << "it's";
    QTest::newRow("only quotes") << "'''";
    QTest::newRow("double quotes") << "say \"hi\"";
    // If the quoting let the shell run this, the output would be "injected" instead of the text
    // itself.
    QTest::newRow("command substitution") << "$(echo injected)";
    QTest::newRow("backticks") << "`echo injected`";
    QTest::newRow("variable") << "$HOME ${PATH}";
    QTest::newRow("separators") << "a; echo b && echo c | cat & # d";
    QTest::newRow("newlines") << "line one\nline two\n";
    // The text is back\slash\' with single backslashes; the last one stands before a quote and
    // must not escape it.
    QTest::newRow("backslashes") << "back\\slash\\'";
    QTest::newRow("globs and blanks") << "  * ?  [a] ~ ";
    QTest::newRow("leading dash") << "-n";
    QTest::newRow("chinese") << QString::fromUtf8("周杰伦 - 七里香's.flac");
}

// Sends each text through a shell and expects it back unchanged, which also shows that the capture
// does not trim blanks or final line feeds.
void TestCCommon::shellQuoteRoundTrip()
{
    QFETCH(QString, text);
    int status = -1;
    QCOMPARE(CCommon::sysCmdReturnStdOutPut(printCommand(text), &status), text);
    QCOMPARE(status, 0);
}

void TestCCommon::checkProceWorking_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");

    // The listing line of the probe reads ".../zorvikprobe<pid> 1000".
    QTest::newRow("running") << m_probe << 1;
    // Matches because a blank and the argument 1000 follow the name in the listing.
    QTest::newRow("blank after the name") << m_probe + " " << 1;
    // In the listing a slash stands before the name, not a blank, so this finds nothing; it would
    // be 1 if the name were trimmed first.
    QTest::newRow("blanks around the name") << " " + m_probe + " " << 0;
    QTest::newRow("not running") << m_probe + "-none" << 0;
    QTest::newRow("line holding grep") << m_grepProbe << 0;
    QTest::newRow("empty name") << "" << -1;
}

void TestCCommon::checkProceWorking()
{
    QFETCH(QString, name);
    QFETCH(int, expected);
    QCOMPARE(CCommon::checkProceWorking(name), expected);
}

void TestCCommon::checkProceWorkingWithoutListing()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    const QByteArray path = qgetenv("PATH");
    // PATH now names an empty folder, so programs looked up by name are not found. The probe still
    // runs, yet the answer must be -1, not the 0 of a search that found nothing.
    qputenv("PATH", QFile::encodeName(empty.path()));
    const int result = CCommon::checkProceWorking(m_probe);
    qputenv("PATH", path);
    QCOMPARE(result, -1);
}

void TestCCommon::makePrivateFile_data()
{
    QTest::addColumn<int>("initialMode");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("umaskValue");

    // An initial mode of -1 means that no file exists before the call.
    QTest::newRow("new file") << -1 << QByteArray() << 022;
    // This umask takes the owner's write bit too: a file created with 0600 would end up as 0400,
    // so asking for 0600 at creation is not enough.
    QTest::newRow("new file, strict umask") << -1 << QByteArray() << 0277;
    QTest::newRow("readable by all") << 0644 << QByteArray("[General]\npassword=secret\n") << 022;
    QTest::newRow("writable by all") << 0666 << QByteArray("x") << 0;
    QTest::newRow("already private") << 0600 << QByteArray("kept") << 022;
    // An ordinary owner cannot open this file before its mode is changed, yet its content must
    // survive.
    QTest::newRow("no permissions") << 0 << QByteArray("kept") << 022;
}

void TestCCommon::makePrivateFile()
{
    QFETCH(int, initialMode);
    QFETCH(QByteArray, content);
    QFETCH(int, umaskValue);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    if (initialMode >= 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Set by chmod after writing, since the mode at creation depends on the umask and 0 would
        // bar an ordinary user from opening the file again.
        QCOMPARE(chmod(QFile::encodeName(path).constData(), mode_t(initialMode)), 0);
    }

    // Set only around the call, so that the files made by the test itself keep the usual umask.
    const mode_t saved = umask(mode_t(umaskValue));
    const bool ok = CCommon::makePrivateFile(path);
    umask(saved);

    QVERIFY(ok);
    QCOMPARE(int(fileMode(path)), 0600);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

void TestCCommon::makePrivateFileInMissingFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("missing/config.ini"));
    // The parent folder does not exist yet, so the call has to create it as well as the file.
    QVERIFY(CCommon::makePrivateFile(path));
    // Qt reports the owner's rights and the current user's rights as separate flags; the test owns
    // the file, so 0600 shows up as both pairs.
    QCOMPARE(QFile::permissions(path),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

QTEST_GUILESS_MAIN(TestCCommon)
#include "tst_ccommon.moc"
