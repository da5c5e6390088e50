// The UPnP engine's start: a device that cannot be announced makes the
// start fail and leaves the library stopped, so that a later start tries
// again. Runs in the box sandbox (the library needs its network).

#include "engine/upnp/plt_mediarenderer.h"
#include "engine/upnp/plt_upnp.h"
#include "sandbox.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <upnp.h>

namespace {
// The UPnP library takes the sandbox's interface once its address is no
// longer tentative.
const int kInterfaceReadyMs = 10000;
// As many starts as the now-playing page tries while the network stays down
// for a few minutes.
const int kStartsWithoutNetwork = 30;
const int kThreadsEndMs = 5000;

int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// A renderer whose services cannot be built until it is allowed: its
// announcement fails.
class RefusingRenderer : public PLT_MediaRenderer
{
public:
    RefusingRenderer() : PLT_MediaRenderer("Lurano by JKV QEL") {}
    NPT_Result SetupServices(PLT_DeviceData& data) override
    {
        return refuse ? NPT_FAILURE : PLT_MediaRenderer::SetupServices(data);
    }
    bool refuse = true;
};
} // namespace

class TestPltUPnP : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void failedAnnounceIsFailedStart();
    void startsWithoutNetworkLeaveNothingBehind();
    void followsTheRunningLink();
};

void TestPltUPnP::initTestCase()
{
    if (!sandbox::isInBox())
        QSKIP("starts the UPnP library: runs in the box sandbox only");
    PLT_UPnP probe(1900, true);
    QTRY_VERIFY_WITH_TIMEOUT(!NPT_FAILED(probe.Start()), kInterfaceReadyMs);
    probe.Stop();
}

void TestPltUPnP::failedAnnounceIsFailedStart()
{
    PLT_UPnP upnp(1900, true);
    auto* renderer = new RefusingRenderer;
    NPT_Reference<PLT_DeviceHost> device(renderer);
    upnp.AddDevice(device);
    QVERIFY(NPT_FAILED(upnp.Start()));
    QVERIFY(!upnp.IsRunning());
    QVERIFY(!renderer->IsAnnounced());
    // The library was shut down again: another engine may start it.
    PLT_UPnP other(1900, true);
    QVERIFY(!NPT_FAILED(other.Start()));
    other.Stop();

    renderer->refuse = false;
    QVERIFY(!NPT_FAILED(upnp.Start()));
    QVERIFY(upnp.IsRunning());
    QVERIFY(renderer->IsAnnounced());
    upnp.Stop();
    QVERIFY(!renderer->IsAnnounced());
}

void TestPltUPnP::startsWithoutNetworkLeaveNothingBehind()
{
    PLT_UPnP upnp(1900, true);
    NPT_Reference<PLT_DeviceHost> device(new PLT_MediaRenderer("Lurano by JKV QEL"));
    upnp.AddDevice(device);
    QCOMPARE(sandbox::shell("ip link set eth0 down"), 0);
    const int threads = threadCount();
    for (int i = 0; i < kStartsWithoutNetwork; ++i)
        QVERIFY(NPT_FAILED(upnp.Start()));
    QCOMPARE(threadCount(), threads);

    QCOMPARE(sandbox::shell("ip link set eth0 up && ip route replace default via 192.168.77.1 dev eth0 && "
                            "ip route replace 224.0.0.0/4 dev eth0"),
             0);
    QTRY_VERIFY_WITH_TIMEOUT(!NPT_FAILED(upnp.Start()), kInterfaceReadyMs);
    QVERIFY(device->IsAnnounced());
    upnp.Stop();
    // The library's workers end shortly after it is shut down.
    QTRY_COMPARE_WITH_TIMEOUT(threadCount(), threads, kThreadsEndMs);
}

// eth0's cable pulled (its link down, its address kept) and wlan0 up with an
// address: the engine serves wlan0's address; with the cable back, eth0's.
void TestPltUPnP::followsTheRunningLink()
{
    const QString eth0 =
        sandbox::shellOutput("ip -4 -o addr show dev eth0 | awk '{ split($4, a, \"/\"); print a[1] }'");
    QCOMPARE(sandbox::shell(
                 "ip link add wlan0 type veth peer name wlan0x && ip addr add 192.168.78.2/24 dev wlan0 "
                 "&& ip link set wlan0x up && ip link set wlan0 up && ip -n peer link set eth0p down"),
             0);
    auto restore = qScopeGuard([] {
        sandbox::shell(
            "ip link del wlan0; ip -n peer link set eth0p up; "
            "ip route replace default via 192.168.77.1 dev eth0; ip route replace 224.0.0.0/4 dev eth0");
    });
    PLT_UPnP upnp(1900, true);
    NPT_Reference<PLT_DeviceHost> device(new PLT_MediaRenderer("Lurano by JKV QEL"));
    upnp.AddDevice(device);
    QTRY_VERIFY_WITH_TIMEOUT(!NPT_FAILED(upnp.Start()), kInterfaceReadyMs);
    QCOMPARE(QString::fromLatin1(UpnpGetServerIpAddress()), QStringLiteral("192.168.78.2"));
    QVERIFY(upnp.ServesCurrentAddress());

    QCOMPARE(sandbox::shell("ip -n peer link set eth0p up"), 0);
    QTRY_VERIFY(!upnp.ServesCurrentAddress());
    upnp.Stop();
    QTRY_VERIFY_WITH_TIMEOUT(!NPT_FAILED(upnp.Start()), kInterfaceReadyMs);
    QCOMPARE(QString::fromLatin1(UpnpGetServerIpAddress()), eth0);
    upnp.Stop();
}

QTEST_GUILESS_MAIN(TestPltUPnP)
#include "tst_plt_upnp.moc"
