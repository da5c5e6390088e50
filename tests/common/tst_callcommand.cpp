/*
 * Runs real shell lines through CallCommand and checks the output pieces and the finish code that
 * reach a Recorder. Each test wires the two together before it starts the command, so that no
 * signal is missed. Signals come from the command's thread and are queued for the test's thread,
 * so they arrive only while events are processed there. The data-driven tests and the rerun test
 * go through run(), which also checks that a run ends once and that no output follows its end.
 */
#include "common/callcommand.h"
#include "common/ccommon.h"

#include <QTest>

#include <csignal>

namespace {

const int kRunTimeoutMs = 10000;

// Receives the command thread's signals in the test's thread, as a page
// does, and keeps them in the order they arrive.
class Recorder : public QObject
{
    Q_OBJECT
public:
    QStringList pieces;
    QList<int> codes;
    // The number of pieces received when each run finished.
    QList<int> piecesAtFinish;

public slots:
    void onOutput(QString msg) { pieces << msg; }
    void onFinished(int code)
    {
        codes << code;
        // Kept so that run() can spot a late piece: two pieces here and three after the last
        // events means output came after the end.
        piecesAtFinish << pieces.size();
    }
};

// The bytes pass through a QString, so they must be valid UTF-8; the row with a cut character
// writes its own printf for that reason.
QString printCommand(const QByteArray& bytes)
{
    return QLatin1String("printf '%s' ") + CCommon::shellQuote(QString::fromUtf8(bytes));
}

} // namespace

class TestCallCommand : public QObject
{
    Q_OBJECT
private slots:
    void finishCodes_data();
    void finishCodes();
    void pieces_data();
    void pieces();
    void runsAgainWithNewCommand();
    void statusLostWhenChildIsReapedElsewhere();

private:
    void run(CallCommand& command, Recorder& recorder);
};

void TestCallCommand::run(CallCommand& command, Recorder& recorder)
{
    // One recorder may serve several runs, so the codes are counted from here and not from zero.
    const int before = recorder.codes.size();
    command.start();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.codes.size(), before + 1, kRunTimeoutMs);
    QVERIFY(command.wait(kRunTimeoutMs));
    // The thread has ended, so whatever it still had queued is delivered now, before the counts
    // are compared.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(recorder.codes.size(), before + 1);
    // Nothing of the run arrives after its end.
    QCOMPARE(recorder.pieces.size(), recorder.piecesAtFinish.last());
}

static void wire(CallCommand& command, Recorder& recorder)
{
    QObject::connect(&command, &CallCommand::sigStdoutPut, &recorder, &Recorder::onOutput);
    QObject::connect(&command, &CallCommand::sigFinished, &recorder, &Recorder::onFinished);
}

void TestCallCommand::finishCodes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("pieces");

    QTest::newRow("exit 0") << "echo done" << 0 << QStringList{"done\n"};
    QTest::newRow("exit 1") << "echo failed; exit 1" << 1 << QStringList{"failed\n"};
    QTest::newRow("exit 7") << "exit 7" << 7 << QStringList();
    QTest::newRow("exit 255") << "exit 255" << 255 << QStringList();
    // $$ is the shell's own process id, so the shell dies by the signal and has no exit code; that
    // is reported as -3, outside the 0 to 255 of real exits.
    QTest::newRow("killed by a signal") << "echo dying; kill -KILL $$" << -3 << QStringList{"dying\n"};
    QTest::newRow("empty command") << "" << 0 << QStringList();
}

void TestCallCommand::finishCodes()
{
    QFETCH(QString, line);
    QFETCH(int, code);
    QFETCH(QStringList, pieces);

    CallCommand command(line);
    Recorder recorder;
    wire(command, recorder);
    run(command, recorder);
    QCOMPARE(recorder.codes, QList<int>{code});
    QCOMPARE(recorder.pieces, pieces);
}

void TestCallCommand::pieces_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("pieces");

    const int size = CCommon::kOutputPieceSize;
    QTest::newRow("standard error only")
        << "sh -c 'echo oops >&2; echo twice >&2'" << QStringList{"oops\n", "twice\n"};
    // Two full pieces and a rest with the line feed: a size of 500 would give 500, 500 and 201
    // bytes. The row holds only for piece sizes from 401 to 600.
    QTest::newRow("line of 1200 bytes")
        << printCommand(QByteArray(1200, 'x') + "\n")
        << QStringList{QString(size, 'x'), QString(size, 'x'), QString(1200 - 2 * size, 'x') + "\n"};

    // The three bytes of the first character straddle the end of the
    // first piece; it arrives whole at the start of the second one.
    const QByteArray across = QByteArray(size - 1, 'a') + "中文b\n";
    QTest::newRow("character across piece boundary")
        << printCommand(across) << QStringList{QString(size - 1, 'a'), QString::fromUtf8("中文b\n")};
    // The shell's printf turns the octal escapes into the first two bytes of a three-byte
    // character. They come as a piece of their own, as one replacement character.
    QTest::newRow("output ends inside a character")
        << "printf 'ab\\344\\270'" << QStringList{"ab", QString(QChar::ReplacementCharacter)};
    QTest::newRow("last line without line feed") << "printf 'one\\ntwo'" << QStringList{"one\n", "two"};
}

void TestCallCommand::pieces()
{
    QFETCH(QString, line);
    QFETCH(QStringList, pieces);

    CallCommand command(line);
    Recorder recorder;
    wire(command, recorder);
    run(command, recorder);
    QCOMPARE(recorder.pieces, pieces);
    QCOMPARE(recorder.codes, QList<int>{0});
}

void TestCallCommand::runsAgainWithNewCommand()
{
    CallCommand command(QStringLiteral("echo first; exit 3"));
    command.lineDelay = 1;
    Recorder recorder;
    wire(command, recorder);
    run(command, recorder);
    // Changed only after run() has seen the thread end; the same object then starts again with the
    // new line.
    command.command = QStringLiteral("echo second");
    run(command, recorder);
    QCOMPARE(recorder.codes, (QList<int>{3, 0}));
    QCOMPARE(recorder.pieces, (QStringList{"first\n", "second\n"}));
    QCOMPARE(command.command, QStringLiteral("echo second"));
}

void TestCallCommand::statusLostWhenChildIsReapedElsewhere()
{
    struct sigaction ignore = {};
    struct sigaction saved = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    QCOMPARE(sigaction(SIGCHLD, &ignore, &saved), 0);
    CallCommand command(QStringLiteral("echo kept"));
    Recorder recorder;
    wire(command, recorder);
    command.start();
    const bool ended = command.wait(kRunTimeoutMs);
    // Restored before the first check after the run, since a failing check returns at once and
    // would leave SIGCHLD ignored for later tests.
    sigaction(SIGCHLD, &saved, nullptr);
    QVERIFY(ended);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(recorder.pieces, QStringList{"kept\n"});
    QCOMPARE(recorder.codes, QList<int>{-2});
}

QTEST_GUILESS_MAIN(TestCallCommand)
#include "tst_callcommand.moc"
