#include "network/wpactrl.h"

#include "sandbox.h"
#include "stoppeddaemon.h"
#include "wpapeer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QtTest>
#include <cstring>

namespace {
// A wait this long would be the 10 s of wpa_supplicant's own client.
const int kTooLongMs = 4 * kWpaReplyTimeoutMs;
// Has to be longer than kWpaReplyTimeoutMs, so that the first request gives up before its reply
// comes, and short enough for the reply to land within kEventWaitMs.
const int kLateReplyMs = 2500;
const int kEventWaitMs = 5000;

QList<QByteArray> seenEvents;

void recordEvent(char* msg, size_t len)
{
    seenEvents.append(QByteArray(msg, static_cast<int>(len)));
}

// The reply to cmd, or "<rc>" when the request failed.
QByteArray ask(wpa_ctrl* ctrl, const QByteArray& cmd, void (*cb)(char*, size_t) = nullptr)
{
    // len goes in as the room in reply and comes back as the length of the answer.
    char reply[4096];
    size_t len = sizeof(reply);
    const int rc = wpa_ctrl_request(ctrl, cmd.constData(), cmd.size(), reply, &len, cb);
    return rc == 0 ? QByteArray(reply, static_cast<int>(len)) : "<" + QByteArray::number(rc) + ">";
}

QByteArray realSocket()
{
    return QFile::exists(QLatin1String(WpaPeer::kRealSocket)) ? WpaPeer::kRealSocket : WpaPeer::kSocket;
}
} // namespace

class TestWpaCtrl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void realDaemonAnswers();
    void realEventsAreNotReplies();
    void missingSocket();
    void eventBeforeReplySkipped();
    void silentPeerTimesOut();
    void lateReplyNotTakenForTheNext();
    void attachToStandIn();
    void stoppedDaemonNeverBlocks();
    void cleanup();

private:
    WpaPeer m_peer;
};

void TestWpaCtrl::initTestCase()
{
    if (!sandbox::isInBox())
        QSKIP("needs the box sandbox with --wifi");
    QVERIFY2(QFile::exists(QLatin1String(WpaPeer::kSocket)), "wpa_supplicant runs on wlan0");
}

void TestWpaCtrl::cleanup()
{
    m_peer.stop();
    seenEvents.clear();
}

void TestWpaCtrl::realDaemonAnswers()
{
    wpa_ctrl* ctrl = wpa_ctrl_open(realSocket().constData());
    QVERIFY(ctrl);
    QCOMPARE(ask(ctrl, "PING"), QByteArray("PONG\n"));
    QVERIFY(ask(ctrl, "STATUS").contains("wpa_state="));
    QVERIFY(wpa_ctrl_get_fd(ctrl) >= 0);
    QCOMPARE(wpa_ctrl_pending(ctrl), 0);
    wpa_ctrl_close(ctrl);
}

// The real daemon sends CONNECTED and DISCONNECTED on the attached socket
// while the commands that cause them wait for their replies.
void TestWpaCtrl::realEventsAreNotReplies()
{
    wpa_ctrl* ctrl = wpa_ctrl_open(realSocket().constData());
    QVERIFY(ctrl);
    QCOMPARE(wpa_ctrl_attach(ctrl), 0);
    const QByteArray id = ask(ctrl, "ADD_NETWORK", recordEvent).trimmed();
    // A failed request gives "<-2>", whose toInt() is 0 and would pass as a network id; the check
    // for '<' rules it out.
    QVERIFY2(id.toInt() >= 0 && !id.startsWith('<'), id.constData());
    QCOMPARE(ask(ctrl, "SET_NETWORK " + id + " ssid \"EventNet\"", recordEvent), QByteArray("OK\n"));
    QCOMPARE(ask(ctrl, "SET_NETWORK " + id + " key_mgmt NONE", recordEvent), QByteArray("OK\n"));
    QCOMPARE(ask(ctrl, "SELECT_NETWORK " + id, recordEvent), QByteArray("OK\n"));
    QTRY_VERIFY_WITH_TIMEOUT(ask(ctrl, "STATUS", recordEvent).contains("wpa_state=COMPLETED"), kEventWaitMs);
    QCOMPARE(ask(ctrl, "DISCONNECT", recordEvent), QByteArray("OK\n"));
    // Events reach seenEvents only through a request, so PING is repeated until the event turns
    // up. ask has to stand first, since any_of looks at what it just recorded.
    QTRY_VERIFY_WITH_TIMEOUT(
        ask(ctrl, "PING", recordEvent) == "PONG\n" &&
            std::any_of(seenEvents.cbegin(), seenEvents.cend(),
                        [](const QByteArray& e) { return e.contains("CTRL-EVENT-DISCONNECTED "); }),
        kEventWaitMs);
    // A reply handed to the callback by mistake, such as "OK\n", has no priority like "<3>" in
    // front and fails here.
    for (const QByteArray& event : qAsConst(seenEvents))
        QVERIFY2(event.startsWith('<'), event.constData());
    QCOMPARE(wpa_ctrl_detach(ctrl), 0);
    ask(ctrl, "REMOVE_NETWORK " + id);
    wpa_ctrl_close(ctrl);
}

void TestWpaCtrl::missingSocket()
{
    QVERIFY(!wpa_ctrl_open("/run/no-such-socket"));
    QVERIFY(!wpa_ctrl_open(nullptr));
    // Longer than the 108 bytes Linux has for a path in sockaddr_un, so the open has to fail.
    const QByteArray tooLong(200, 'a');
    QVERIFY(!wpa_ctrl_open(tooLong.constData()));
    wpa_ctrl_close(nullptr);
}

void TestWpaCtrl::eventBeforeReplySkipped()
{
    QVERIFY(WpaPeer::hideRealDaemon());
    QVERIFY(m_peer.start(
        {{"status", "wpa_state=SCANNING\n"}, {"event_before_reply", "CTRL-EVENT-SCAN-RESULTS "}}));
    wpa_ctrl* ctrl = wpa_ctrl_open(WpaPeer::kSocket);
    QVERIFY(ctrl);
    QCOMPARE(ask(ctrl, "STATUS", recordEvent), QByteArray("wpa_state=SCANNING\n"));
    // The script above holds the event without a priority; the callback gets it with "<3>" in
    // front, and once only.
    QCOMPARE(seenEvents, QList<QByteArray>{"<3>CTRL-EVENT-SCAN-RESULTS "});
    QCOMPARE(ask(ctrl, "PING"), QByteArray("PONG\n"));
    wpa_ctrl_close(ctrl);
}

void TestWpaCtrl::silentPeerTimesOut()
{
    QVERIFY(WpaPeer::hideRealDaemon());
    QVERIFY(m_peer.start({{"silent", QJsonArray{"STATUS"}}}));
    wpa_ctrl* ctrl = wpa_ctrl_open(WpaPeer::kSocket);
    QVERIFY(ctrl);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(ask(ctrl, "STATUS"), QByteArray("<-2>"));
    const qint64 waited = timer.elapsed();
    QVERIFY2(waited >= kWpaReplyTimeoutMs - 50 && waited < kTooLongMs,
             QByteArray::number(waited).constData());
    wpa_ctrl_close(ctrl);
}

void TestWpaCtrl::lateReplyNotTakenForTheNext()
{
    QVERIFY(WpaPeer::hideRealDaemon());
    QVERIFY(
        m_peer.start({{"status", "wpa_state=LATE\n"}, {"delay_ms", QJsonObject{{"STATUS", kLateReplyMs}}}}));
    wpa_ctrl* ctrl = wpa_ctrl_open(WpaPeer::kSocket);
    QVERIFY(ctrl);
    QCOMPARE(ask(ctrl, "STATUS"), QByteArray("<-2>"));
    // Waits until the late reply lies in the socket, so that PING is sent with a stale answer
    // first in line. A client that took the next datagram would return "wpa_state=LATE\n" below.
    QTRY_COMPARE_WITH_TIMEOUT(wpa_ctrl_pending(ctrl), 1, kEventWaitMs);
    QCOMPARE(ask(ctrl, "PING"), QByteArray("PONG\n"));
    wpa_ctrl_close(ctrl);
}

void TestWpaCtrl::attachToStandIn()
{
    QVERIFY(WpaPeer::hideRealDaemon());
    QVERIFY(m_peer.start({{"fail", QJsonArray{"DETACH"}}}));
    wpa_ctrl* ctrl = wpa_ctrl_open(WpaPeer::kSocket);
    QVERIFY(ctrl);
    QCOMPARE(wpa_ctrl_attach(ctrl), 0);
    QCOMPARE(wpa_ctrl_detach(ctrl), -1);
    QCOMPARE(wpa_ctrl_send(ctrl, "PING", 4), 0);
    QTRY_COMPARE(wpa_ctrl_pending(ctrl), 1);
    char reply[16];
    size_t len = sizeof(reply);
    QCOMPARE(wpa_ctrl_recv(ctrl, reply, &len), 0);
    QCOMPARE(QByteArray(reply, static_cast<int>(len)), QByteArray("PONG\n"));
    m_peer.stop();
    QCOMPARE(ask(ctrl, "PING"), QByteArray("<-1>"));
    wpa_ctrl_close(ctrl);
    // One PING only: the second was asked after the stop and never reached the peer.
    QCOMPARE(m_peer.commands(), (QStringList{
                                    "ATTACH",
                                    "DETACH",
                                    "PING",
                                }));
}

// The real daemon stopped: its socket's queue fills, and every send after
// that fails at once as no answer, where a blocking send would wait for the
// daemon to go on (here: for the guard's SIGCONT).
void TestWpaCtrl::stoppedDaemonNeverBlocks()
{
    // Must be more than the daemon's socket queue takes, or the last send would still return 0.
    const int datagrams = 20;
    wpa_ctrl* ctrl = wpa_ctrl_open(realSocket().constData());
    QVERIFY(ctrl);
    QCOMPARE(ask(ctrl, "PING"), QByteArray("PONG\n"));
    StoppedDaemon stopped(QStringLiteral("/run/wpa_supplicant.pid"));
    QVERIFY(stopped.isStopped());
    qint64 longest = 0;
    QList<int> results;
    for (int i = 0; i < datagrams; ++i) {
        QElapsedTimer timer;
        timer.start();
        results << wpa_ctrl_send(ctrl, "PING", 4);
        longest = qMax(longest, timer.elapsed());
    }
    QElapsedTimer timer;
    timer.start();
    const QByteArray asked = ask(ctrl, "STATUS");
    const qint64 requestMs = timer.elapsed();
    QVERIFY2(longest < kWpaReplyTimeoutMs / 4, QByteArray::number(longest).constData());
    QCOMPARE(results.first(), 0);
    QCOMPARE(results.last(), -2);
    // The same code as a timeout, but with the queue full there is no reply to wait for, so it has
    // to come within a quarter of the reply time.
    QCOMPARE(asked, QByteArray("<-2>"));
    QVERIFY2(requestMs < kWpaReplyTimeoutMs / 4, QByteArray::number(requestMs).constData());
    stopped.resume();
    // Retried, because the queue may still be full of the PINGs sent above when the daemon goes
    // on.
    QTRY_COMPARE_WITH_TIMEOUT(ask(ctrl, "PING"), QByteArray("PONG\n"), kEventWaitMs);
    wpa_ctrl_close(ctrl);
}

QTEST_GUILESS_MAIN(TestWpaCtrl)
#include "tst_wpactrl.moc"
