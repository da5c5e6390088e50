#include "common/globals.h"
#include "fdread.h"
#include "network/setnetwork.h"
#include "queuedspy.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kReadTimeoutMs = 10000;
// Well above the writer's own wait for a port that takes no bytes.
constexpr int kStalledWriterBoundMs = 8000;

// Reads from fd until expected bytes have come or the line stays silent for
// timeoutMs.
void onSignal(int) {}

} // namespace

// The front-panel side of the network worker, with a real pty pair standing
// for the panel: the worker writes on the slave (its port), the test reads
// what the panel would receive on the master.
class TestSetNetwork : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void commandLine_data();
    void commandLine();
    void volumeLine_data();
    void volumeLine();
    void addressLine_data();
    void addressLine();

    void linesFromAnotherThreadArriveWholeAndInOrder();
    void longLineCompletedWhilePanelReadsSlowly_data();
    void longLineCompletedWhilePanelReadsSlowly();

    void writeAllCompletesOnSmallNonBlockingPipe();
    void writeAllContinuesAfterInterruptions();
    void writeAllFailsOnRealError();
    void portThatCannotBeWrittenDropsEachLineWithMessage();
    void panelThatStopsReadingDoesNotHoldTheWriter();

private:
    QByteArray readLine(int expected) { return readBytes(master, expected, kReadTimeoutMs); }

    int master = -1;
    int slave = -1;
};

void TestSetNetwork::init()
{
    QVERIFY(openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    termios raw = {};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    tcfd = slave;
    setCurAudio(QStringLiteral("mp"));
}

void TestSetNetwork::cleanup()
{
    close(slave);
    close(master);
    slave = master = -1;
}

void TestSetNetwork::commandLine_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("output") << "setOut(2)\n" << QByteArray("\n\nsetOut(2)\n\n");
    QTest::newRow("busy text") << "Updating database" << QByteArray("\n\nUpdating database\n");
    QTest::newRow("page volume") << "setVol(40)\n" << QByteArray("\n\nsetVol(40)\n\n");
    QTest::newRow("empty") << "" << QByteArray("\n\n\n");
}

void TestSetNetwork::commandLine()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, line);
    SetNetwork writer;
    writer.slotSetCmd(command);
    QCOMPARE(readLine(line.size()), line);
    QVERIFY(nothingToRead(master));
}

void TestSetNetwork::volumeLine_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("clamped");
    QTest::newRow("mp above range") << "mp" << 250 << 192;
    QTest::newRow("mp top") << "mp" << 192 << 192;
    QTest::newRow("mp inside") << "mp" << 113 << 113;
    QTest::newRow("mp below range") << "mp" << -5 << 0;
    QTest::newRow("hdmi above range") << "hdmi" << 250 << 100;
    QTest::newRow("hdmi top") << "hdmi" << 100 << 100;
    QTest::newRow("spdif inside") << "spdif" << 40 << 40;
    QTest::newRow("usb below range") << "usbxxx" << -5 << 0;
    QTest::newRow("no output") << "" << 101 << 100;
}

// The hardware volume of "mp" goes to the main window, the others to MPD;
// the global of the output takes the clamped value, the other keeps its own.
void TestSetNetwork::volumeLine()
{
    QFETCH(QString, output);
    QFETCH(int, volume);
    QFETCH(int, clamped);
    setCurAudio(output);
    ghw_vol = -1;
    gsoft_vol = -1;
    SetNetwork writer;
    QSignalSpy shown(&writer, &SetNetwork::sigShowVol);
    QSignalSpy software(&writer, &SetNetwork::sigSetVolumn);

    writer.slotSet_HW_Volumn(volume);

    const QByteArray line = "\n\nsetVol(" + QByteArray::number(clamped) + ")\n\n";
    QCOMPARE(readLine(line.size()), line);
    const bool hardware = output == "mp";
    QSignalSpy& expected = hardware ? shown : software;
    QCOMPARE(expected.count(), 1);
    QCOMPARE(expected.first().first().toInt(), clamped);
    QCOMPARE((hardware ? software : shown).count(), 0);
    QCOMPARE(int(hardware ? ghw_vol : gsoft_vol), clamped);
    QCOMPARE(int(hardware ? gsoft_vol : ghw_vol), -1);
}

void TestSetNetwork::addressLine_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("up") << true << "10.0.0.7" << QByteArray("\n\nip(10,0,0,7)\n\n");
    QTest::newRow("up, long address") << true << "192.168.1.20" << QByteArray("\n\nip(192,168,1,20)\n\n");
    QTest::newRow("down") << false << "10.0.0.7" << QByteArray("\n\nip_null()\n\n");
    QTest::newRow("up, no address") << true << "" << QByteArray("\n\nip_null()\n\n");
}

void TestSetNetwork::addressLine()
{
    QFETCH(bool, up);
    QFETCH(QString, ip);
    QFETCH(QByteArray, line);
    SetNetwork writer;
    QCOMPARE(writer.write_port(up, ip), 0);
    QCOMPARE(readLine(line.size()), line);
    QVERIFY(nothingToRead(master));
}

// The worker in its own thread, fed from a third thread as fast as it goes:
// every line reaches the panel whole and in the order it was asked for, and
// the volume reports reach the GUI side in that order too.
void TestSetNetwork::linesFromAnotherThreadArriveWholeAndInOrder()
{
    const int kLines = 3000;
    auto* writer = new SetNetwork;
    QThread thread;
    writer->moveToThread(&thread);
    thread.start();
    QueuedSpy shown(writer, &SetNetwork::sigShowVol);

    QByteArray expected;
    QList<int> expectedVolumes;
    for (int i = 0; i < kLines; ++i) {
        if (i % 3 == 0) {
            const int volume = i % 300 - 50;
            expectedVolumes << qBound(0, volume, 192);
            expected += "\n\nsetVol(" + QByteArray::number(expectedVolumes.last()) + ")\n\n";
        } else {
            expected += "\n\nline " + QByteArray::number(i) + "\n";
        }
    }
    std::thread sender([writer]() {
        for (int i = 0; i < kLines; ++i) {
            if (i % 3 == 0)
                QMetaObject::invokeMethod(writer, "slotSet_HW_Volumn", Qt::QueuedConnection,
                                          Q_ARG(int, i % 300 - 50));
            else
                QMetaObject::invokeMethod(writer, "slotSetCmd", Qt::QueuedConnection,
                                          Q_ARG(QString, QStringLiteral("line %1").arg(i)));
        }
    });

    const QByteArray received = readLine(expected.size());
    sender.join();
    QVERIFY(shown.waitForCount(expectedVolumes.size(), kReadTimeoutMs));
    thread.quit();
    thread.wait();
    delete writer;

    QCOMPARE(received.size(), expected.size());
    QVERIFY(received == expected);
    QList<int> volumes;
    for (const QVariantList& call : shown.calls())
        volumes << call.first().toInt();
    QCOMPARE(volumes, expectedVolumes);
}

void TestSetNetwork::longLineCompletedWhilePanelReadsSlowly_data()
{
    QTest::addColumn<bool>("nonBlocking");
    QTest::newRow("blocking port") << false;
    QTest::newRow("non-blocking port") << true;
}

// A text far larger than the pty's buffer: the write is cut short again and
// again while the panel reads in small pieces, and still arrives whole.
void TestSetNetwork::longLineCompletedWhilePanelReadsSlowly()
{
    QFETCH(bool, nonBlocking);
    if (nonBlocking)
        QCOMPARE(fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK), 0);
    QString text;
    for (int i = 0; text.size() < 200000; ++i)
        text += QStringLiteral("chunk%1;").arg(i);
    const QByteArray expected = "\n\n" + text.toLatin1() + "\n";

    auto* writer = new SetNetwork;
    QThread thread;
    writer->moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(writer, "slotSetCmd", Qt::QueuedConnection, Q_ARG(QString, text));
    QMetaObject::invokeMethod(writer, "slotSetCmd", Qt::QueuedConnection, Q_ARG(QString, "after"));

    const QByteArray all = expected + "\n\nafter\n";
    QByteArray received;
    char small[64];
    while (received.size() < all.size()) {
        QThread::usleep(100); // a slow panel: small reads with pauses
        pollfd ready = {master, POLLIN, 0};
        if (poll(&ready, 1, kReadTimeoutMs) <= 0)
            break;
        const ssize_t n = read(master, small, sizeof small);
        if (n <= 0)
            break;
        received.append(small, int(n));
    }
    thread.quit();
    thread.wait();
    delete writer;
    QCOMPARE(received.size(), all.size());
    QVERIFY(received == all);
}

void TestSetNetwork::writeAllCompletesOnSmallNonBlockingPipe()
{
    int pipeFds[2];
    QCOMPARE(pipe2(pipeFds, O_NONBLOCK), 0);
    fcntl(pipeFds[1], F_SETPIPE_SZ, 4096);
    QByteArray data(1 << 20, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 + i / 251);

    QByteArray received;
    std::thread reader([&]() { received = readBytes(pipeFds[0], data.size(), kReadTimeoutMs); });
    const bool written = SetNetwork::writeAll(pipeFds[1], data.constData(), data.size());
    reader.join();
    close(pipeFds[0]);
    close(pipeFds[1]);
    QVERIFY(written);
    QVERIFY(received == data);
}

// Signals without restart land while the writer waits for a full pipe:
// write() comes back short or with EINTR, and the rest still goes out.
void TestSetNetwork::writeAllContinuesAfterInterruptions()
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART
    struct sigaction previous = {};
    QCOMPARE(sigaction(SIGUSR1, &action, &previous), 0);

    int pipeFds[2];
    QCOMPARE(pipe(pipeFds), 0);
    fcntl(pipeFds[1], F_SETPIPE_SZ, 4096);
    const QByteArray data(256 * 1024, 'x');
    std::atomic<bool> written{false};
    std::atomic<bool> done{false};
    pthread_t writerThread = {};
    std::thread writer([&]() {
        written = SetNetwork::writeAll(pipeFds[1], data.constData(), data.size());
        done = true;
    });
    writerThread = writer.native_handle();

    QByteArray received;
    char buffer[1024];
    while (received.size() < data.size()) {
        if (!done)
            pthread_kill(writerThread, SIGUSR1);
        pollfd ready = {pipeFds[0], POLLIN, 0};
        if (poll(&ready, 1, kReadTimeoutMs) <= 0)
            break;
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        received.append(buffer, int(n));
    }
    writer.join();
    sigaction(SIGUSR1, &previous, nullptr);
    close(pipeFds[0]);
    close(pipeFds[1]);
    QVERIFY(written);
    QCOMPARE(received.size(), data.size());
}

void TestSetNetwork::writeAllFailsOnRealError()
{
    signal(SIGPIPE, SIG_IGN);
    int pipeFds[2];
    QCOMPARE(pipe(pipeFds), 0);
    close(pipeFds[0]);
    QVERIFY(!SetNetwork::writeAll(pipeFds[1], "abc", 3));
    close(pipeFds[1]);
    QVERIFY(!SetNetwork::writeAll(-1, "abc", 3));
    QVERIFY(SetNetwork::writeAll(-1, "", 0));
}

// A port that takes no bytes: every writer gives up at once, prints the
// failure line and the next line is tried on its own.
void TestSetNetwork::portThatCannotBeWrittenDropsEachLineWithMessage()
{
    const int readOnly = open("/dev/null", O_RDONLY | O_CLOEXEC);
    QVERIFY(readOnly >= 0);
    tcfd = readOnly;
    int capture[2];
    QCOMPARE(pipe(capture), 0);
    fflush(stdout);
    const int savedStdout = dup(STDOUT_FILENO);
    dup2(capture[1], STDOUT_FILENO);

    SetNetwork writer;
    const int first = writer.write_port(true, QStringLiteral("10.0.0.7"));
    writer.slotSetCmd(QStringLiteral("setOut(0)\n"));
    writer.slotSet_HW_Volumn(50);
    const int last = writer.write_port(false, QString());

    fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
    close(capture[1]);
    const QByteArray printed = readBytes(capture[0], 1 << 16, 1000);
    close(capture[0]);
    close(readOnly);

    QCOMPARE(first, -1);
    QCOMPARE(last, -1);
    QCOMPARE(printed, QByteArray("Server Recieve Data Failed!\n").repeated(4));
}

// The panel stops reading: the pty's buffer fills and the port, opened
// blocking as the box opens it, takes no more. The writer gives the line up
// within its bound instead of holding the network worker for ever, and the
// next line goes out once the panel reads again.
void TestSetNetwork::panelThatStopsReadingDoesNotHoldTheWriter()
{
    QVERIFY(!(fcntl(slave, F_GETFL) & O_NONBLOCK));
    const QString text(512 * 1024, QLatin1Char('x')); // far more than the pty holds
    auto* writer = new SetNetwork;
    QThread thread;
    writer->moveToThread(&thread);
    thread.start();
    QueuedSpy done(writer, &SetNetwork::sigShowVol);
    QMetaObject::invokeMethod(writer, "slotSetCmd", Qt::QueuedConnection, Q_ARG(QString, text));
    // Answered only once the worker is free again.
    QMetaObject::invokeMethod(writer, "slotSetHw_vol", Qt::QueuedConnection, Q_ARG(int, 1));
    QMetaObject::invokeMethod(writer, "slotSet_HW_Volumn", Qt::QueuedConnection, Q_ARG(int, 7));
    const bool returned = done.waitForCount(1, kStalledWriterBoundMs);

    // The panel reads again (which also frees a worker that stayed blocked).
    QMetaObject::invokeMethod(writer, "slotSetCmd", Qt::QueuedConnection, Q_ARG(QString, "after"));
    QByteArray received;
    QElapsedTimer reading;
    reading.start();
    while (!received.endsWith("\n\nafter\n") && reading.elapsed() < kReadTimeoutMs)
        received += readBytes(master, 1 << 20, 100);
    thread.quit();
    thread.wait();
    delete writer;
    QVERIFY2(returned, "the writer stayed blocked on the stalled panel");
    QVERIFY(received.endsWith("\n\nafter\n"));
}

QTEST_GUILESS_MAIN(TestSetNetwork)
#include "tst_setnetwork.moc"
