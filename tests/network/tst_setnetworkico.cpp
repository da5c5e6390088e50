#include "common/globals.h"
#include "common/mountlist.h"
#include "network/setnetworkico.h"
#include "network/sharewatchdog.h"
#include "queuedspy.h"
#include "sandbox.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

// The link poller against the sandbox's real interfaces (eth0 and its peer
// eth0p in the namespace "peer"; uap0 made per case as a veth end) and the
// share watchdog against the probe stand-in /mpd/ls, whose answer is set per
// mount point in /run/standins/ls.d.
using sandbox::isInBox;
using sandbox::shell;

namespace {
const char kLinkRoot[] = "/opt/media/smb";
const char kProbeLog[] = "/run/standins.log";
// A probe that hangs is given up after this in the watchdog's own tests.
const int kShortProbeMs = 300;
// Saved shares whose folders stop answering while the cable is pulled.
const int kHungShares = 5;
// The poll's own bound for a cable change: one round, plus the time the
// kernel and the queued signal take.
const int kLinkBoundMs = SetNetworkIco::kRoundIntervalMs + 500;

QString mountPointOf(const QString& server, const QString& share)
{
    return QStringLiteral("/mpd/smb/%1/%2").arg(server, share);
}

// Replaces the whole list. "My Server/My Music" is cut at the first slash; the server part goes
// only into the mount point, while the host in the entry is the same for each share.
void saveShares(const QStringList& shares)
{
    QFile::remove(QString::fromLatin1(MountList::kDefaultPath));
    for (const QString& share : shares) {
        const QString server = share.section(QLatin1Char('/'), 0, 0);
        const QString name = share.section(QLatin1Char('/'), 1);
        MountList::add(MountList::entry(QStringLiteral("u"), QStringLiteral("p"),
                                        QStringLiteral("192.168.77.1"), name, mountPointOf(server, name)));
    }
}

void setProbeAnswer(const QString& mountPoint, const QByteArray& answer)
{
    // The answer file is named after the mount point with underscores for slashes:
    // "/mpd/smb/SRV/Music" gives "_mpd_smb_SRV_Music.rc". In these cases "0" is an answering
    // share, "1" and "2" are failing ones, and "hang" is a probe that doesn't end.
    QString name = mountPoint;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    sandbox::writeFile(QStringLiteral("/run/standins/ls.d/") + name + QStringLiteral(".rc"), answer + "\n");
}

int probeCount()
{
    // Counts probes since init() emptied the log, over all shares together.
    return sandbox::readFile(QString::fromLatin1(kProbeLog)).count(QStringLiteral("ls '"));
}

bool linkThere(const QString& server)
{
    // Looks at the link itself. An existence test would follow it and fail whenever the mounted
    // directory isn't there.
    return QFileInfo(QString::fromLatin1(kLinkRoot) + QLatin1Char('/') + server).isSymLink();
}

// Makes the link as an earlier good probe would have left it, so a case can see it being removed.
void makeLink(const QString& server)
{
    QDir().mkpath(QString::fromLatin1(kLinkRoot));
    QFile::link(QStringLiteral("/mpd/smb/") + server,
                QString::fromLatin1(kLinkRoot) + QLatin1Char('/') + server);
}
} // namespace

class TestSetNetworkIco : public QObject
{
    Q_OBJECT
private:
    QStringList hungFolders;

private slots:
    void init();
    void cleanup();

    void firstRoundReportsRealStates();
    void wiredLinkChangeWithinOneRound();
    void accessPointCountsAsWireless();
    void steadyLinksRepeatedEvery60Rounds();
    void threadStopsWhenAsked();
    void cableFollowedWhileSharesHang();

    void noProbeBeforeRemountGate();
    void failingShareRestsFourRounds();
    void hangingProbeCountsAsFailed();
    void droppedEntriesLeaveTheTable();
    void dotServerNameNeverUnlinks();
};

void TestSetNetworkIco::init()
{
    if (!isInBox())
        QSKIP("needs the box sandbox");
    // This global outlives a case; if it stayed true, the rounds of the link cases would probe
    // shares as well.
    boot_mpd = false;
    QFile::remove(QString::fromLatin1(MountList::kDefaultPath));
    shell(QStringLiteral(
        "rm -rf /opt/media/smb /run/standins/ls.d; mkdir -p /run/standins/ls.d; : >/run/standins.log"));
}

void TestSetNetworkIco::cleanup()
{
    shell(QStringLiteral("ip -n peer link set eth0p up; ip link del uap0 2>/dev/null; true"));
    boot_mpd = false;
    for (const QString& folder : qAsConst(hungFolders))
        sandbox::releaseHungFolder(folder);
    hungFolders.clear();
}

void TestSetNetworkIco::firstRoundReportsRealStates()
{
    SetNetworkIco poller;
    QSignalSpy wired(&poller, &SetNetworkIco::sigSetWirelineIco);
    QSignalSpy wireless(&poller, &SetNetworkIco::sigSetWirelessIco);
    // The poller starts from the opposite of the real states, so its first round sees two changes
    // and signals both links.
    QVERIFY(!poller.wireline_running); // the inverse of eth0's running link
    QVERIFY(poller.wireless_running);  // the inverse of an absent wlan0
    poller.round();
    QCOMPARE(wired.count(), 1);
    QCOMPARE(wired.at(0).at(0).toBool(), true);
    QCOMPARE(wireless.count(), 1);
    QCOMPARE(wireless.at(0).at(0).toBool(), false);
    // Nothing has changed since, so this round adds no signal.
    poller.round();
    QCOMPARE(wired.count(), 1);
    QCOMPARE(wireless.count(), 1);
}

void TestSetNetworkIco::wiredLinkChangeWithinOneRound()
{
    SetNetworkIco poller;
    // Uses up the two initial reports before the spy exists; only real changes are counted after
    // it.
    poller.round();
    QSignalSpy wired(&poller, &SetNetworkIco::sigSetWirelineIco);
    // Taking down the far end makes eth0 lose its link while eth0 itself stays switched on, much
    // like a pulled cable.
    QCOMPARE(shell(QStringLiteral("ip -n peer link set eth0p down")), 0);
    // The kernel may pass the change on a little later; polling before that would miss it.
    QTRY_VERIFY(!net_detect("eth0"));
    poller.round();
    QCOMPARE(wired.count(), 1);
    QCOMPARE(wired.at(0).at(0).toBool(), false);
    QCOMPARE(shell(QStringLiteral("ip -n peer link set eth0p up")), 0);
    QTRY_VERIFY(net_detect("eth0"));
    poller.round();
    QCOMPARE(wired.count(), 2);
    QCOMPARE(wired.at(1).at(0).toBool(), true);
}

// wlan0 has no link (it is absent here) while uap0 runs the access point.
void TestSetNetworkIco::accessPointCountsAsWireless()
{
    SetNetworkIco poller;
    poller.round();
    QSignalSpy wireless(&poller, &SetNetworkIco::sigSetWirelessIco);
    // A veth end has a link only when both ends are up, so both are switched on.
    QCOMPARE(shell(QStringLiteral("ip link add uap0 type veth peer name uap0x && ip link set uap0x up && "
                                  "ip link set uap0 up")),
             0);
    QTRY_VERIFY(net_detect("uap0"));
    poller.round();
    QCOMPARE(wireless.count(), 1);
    QCOMPARE(wireless.at(0).at(0).toBool(), true);
    QVERIFY(poller.wireless_running);
}

void TestSetNetworkIco::steadyLinksRepeatedEvery60Rounds()
{
    SetNetworkIco poller;
    poller.round(); // both change: the next repeat comes 59 rounds later
    QStringList order;
    connect(&poller, &SetNetworkIco::sigSetWirelineIco, this,
            [&](bool up) { order += QStringLiteral("wired %1").arg(up); });
    connect(&poller, &SetNetworkIco::sigSetWirelessIco, this,
            [&](bool up) { order += QStringLiteral("wireless %1").arg(up); });
    // With a period of 60, the change is round 1, the next 58 rounds are silent and round 60
    // repeats both states. A full period follows: 59 silent rounds, then the repeat.
    for (int i = 0; i < SetNetworkIco::kResendRounds - 2; ++i)
        poller.round();
    QVERIFY(order.isEmpty());
    poller.round();
    // Within one round the wireless state is signalled before the wired one.
    QCOMPARE(order, QStringList({QStringLiteral("wireless 0"), QStringLiteral("wired 1")}));
    order.clear();
    for (int i = 0; i < SetNetworkIco::kResendRounds - 1; ++i)
        poller.round();
    QVERIFY(order.isEmpty());
    poller.round();
    QCOMPARE(order.size(), 2);
}

void TestSetNetworkIco::threadStopsWhenAsked()
{
    SetNetworkIco poller;
    QueuedSpy wired(&poller, &SetNetworkIco::sigSetWirelineIco);
    poller.start();
    QTRY_COMPARE(wired.count(), 1);
    poller.stop();
    QVERIFY(poller.isFinished());
}

// Five saved shares whose folders stop answering (even a killed probe stays
// on them), and the cable pulled while the watchdog probes them: the wired
// indicator follows within the poll's own bound.
void TestSetNetworkIco::cableFollowedWhileSharesHang()
{
    QStringList shares;
    for (int i = 1; i <= kHungShares; ++i) {
        const QString server = QStringLiteral("HUNG%1").arg(i);
        hungFolders += mountPointOf(server, QStringLiteral("Music"));
        QVERIFY(sandbox::mountHungFolder(hungFolders.last()));
        shares += server + QStringLiteral("/Music");
    }
    saveShares(shares);
    boot_mpd = true;
    SetNetworkIco poller;
    QueuedSpy wired(&poller, &SetNetworkIco::sigSetWirelineIco);
    poller.start();
    QTRY_COMPARE(wired.count(), 1);
    QTRY_VERIFY(probeCount() >= 1); // the watchdog is on the hung folders
    QCOMPARE(shell(QStringLiteral("ip -n peer link set eth0p down")), 0);
    QTRY_VERIFY_WITH_TIMEOUT(wired.count() == 2, kLinkBoundMs);
    QCOMPARE(wired.calls().at(1).at(0).toBool(), false);
    QCOMPARE(shell(QStringLiteral("ip -n peer link set eth0p up")), 0);
    QTRY_VERIFY_WITH_TIMEOUT(wired.count() == 3, kLinkBoundMs);
    poller.stop();
}

void TestSetNetworkIco::noProbeBeforeRemountGate()
{
    saveShares({QStringLiteral("SRV/Music")});
    setProbeAnswer(mountPointOf(QStringLiteral("SRV"), QStringLiteral("Music")), "1");
    makeLink(QStringLiteral("SRV"));
    SetNetworkIco poller;
    poller.shareRound();
    QCOMPARE(probeCount(), 0);
    QVERIFY(linkThere(QStringLiteral("SRV")));
    boot_mpd = true;
    poller.shareRound();
    QCOMPARE(probeCount(), 1);
    QVERIFY(!linkThere(QStringLiteral("SRV")));
}

// A failed probe removes the link; rounds k+1 .. k+4 rest; round k+5 probes
// again and, answering, makes the link again.
void TestSetNetworkIco::failingShareRestsFourRounds()
{
    // The spaces in both names must survive the mount list, the probe call and the link path.
    const QString mountPoint = mountPointOf(QStringLiteral("My Server"), QStringLiteral("My Music"));
    saveShares({QStringLiteral("My Server/My Music")});
    setProbeAnswer(mountPoint, "2");
    makeLink(QStringLiteral("My Server"));
    ShareWatchdog watchdog;
    watchdog.round();
    QCOMPARE(probeCount(), 1);
    QVERIFY(!linkThere(QStringLiteral("My Server")));
    QCOMPARE(watchdog.restCount(mountPoint), 1);
    // The share answers from here on, so the four rounds without a probe come from the rest alone.
    setProbeAnswer(mountPoint, "0");
    for (int round = 1; round <= 4; ++round)
        watchdog.round();
    QCOMPARE(probeCount(), 1);
    // The count was 1 right after the failure and is back at 0 after the fourth resting round; at
    // 0 the next round probes.
    QCOMPARE(watchdog.restCount(mountPoint), 0);
    watchdog.round();
    QCOMPARE(probeCount(), 2);
    QVERIFY(linkThere(QStringLiteral("My Server")));
    QCOMPARE(QFileInfo(QStringLiteral("/opt/media/smb/My Server")).symLinkTarget(),
             QStringLiteral("/mpd/smb/My Server"));
    watchdog.round();
    QCOMPARE(probeCount(), 3); // an answering share is probed every round
}

void TestSetNetworkIco::hangingProbeCountsAsFailed()
{
    const QString mountPoint = mountPointOf(QStringLiteral("SRV"), QStringLiteral("Music"));
    saveShares({QStringLiteral("SRV/Music")});
    setProbeAnswer(mountPoint, "hang");
    makeLink(QStringLiteral("SRV"));
    ShareWatchdog watchdog(QString::fromLatin1(MountList::kDefaultPath), kShortProbeMs);
    watchdog.round();
    QVERIFY(!linkThere(QStringLiteral("SRV")));
    QCOMPARE(watchdog.restCount(mountPoint), 1);
    // The probe's whole process group went with it.
    QCOMPARE(sandbox::shellOutput(QStringLiteral("pgrep -c -x sleep || true")), QStringLiteral("0"));
}

void TestSetNetworkIco::droppedEntriesLeaveTheTable()
{
    saveShares({QStringLiteral("A/one"), QStringLiteral("B/two"), QStringLiteral("C/three")});
    ShareWatchdog watchdog;
    watchdog.round();
    QCOMPARE(watchdog.tableSize(), 3);
    // Rewrites the list between two rounds; the next round must forget the two shares no longer in
    // it, or the table would only ever grow.
    saveShares({QStringLiteral("B/two")});
    watchdog.round();
    QCOMPARE(watchdog.tableSize(), 1);
    QVERIFY(watchdog.restCount(mountPointOf(QStringLiteral("B"), QStringLiteral("two"))) >= 0);
}

// An entry whose mount point names ".." as its server never touches a link
// outside the share links.
void TestSetNetworkIco::dotServerNameNeverUnlinks()
{
    QFile::remove(QString::fromLatin1(MountList::kDefaultPath));
    // With ".." as the server, the link path would be "/opt/media/smb/..", which is the parent
    // directory and not a share link.
    MountList::add(QStringLiteral("mount -t cifs -o username=u,password=p,nounix,noserverino,iocharset=utf8 "
                                  "//1.2.3.4/x /mpd/smb/../x"));
    setProbeAnswer(QStringLiteral("/mpd/smb/../x"), "1");
    QVERIFY(QDir().mkpath(QStringLiteral("/opt/media/smb")));
    ShareWatchdog watchdog;
    watchdog.round();
    // The entry was really probed, and failed. The directory below is therefore still there after
    // the failure was handled, not because the entry was skipped.
    QCOMPARE(probeCount(), 1);
    QVERIFY(QFileInfo::exists(QStringLiteral("/opt/media/smb")));
}

QTEST_GUILESS_MAIN(TestSetNetworkIco)
#include "tst_setnetworkico.moc"
