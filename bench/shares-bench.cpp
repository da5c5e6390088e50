// Network shares against the sandbox's real Samba server (box-sandbox.sh
// --smbd): a search by address against a bare "smbclient -g -L ADDR -N" in the
// same run (goal: ratio at most 1.2), and the start-up remount of two saved
// shares to the MPD start-up gate (bound 1 + 6n s), and a mount request to
// the share's 200 songs listed by MPD (goal under 3 s); then the start-up
// remount of 5 saved shares of a server that does not answer to the gate
// (goal under 10 s), and the cable pulled to the link indicator, median and
// worst, with 5 saved shares whose folders stop answering (FUSE) against
// none (goal: the same, under 2.1 s). Prints figures.
#include "boxmpd.h"
#include "common/boundedcommand.h"
#include "common/globals.h"
#include "common/mountlist.h"
#include "network/setnetwork.h"
#include "network/setnetworkico.h"
#include "queuedspy.h"
#include "sandbox.h"
#include "storage/csmbclimanager.h"
#include "storage/csmbsearch.h"
#include "storage/csmbservertablemodel.h"
#include "storage/csmbtabdelegate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
const int kRuns = 10;
const int kWaitMs = 30000;
const int kSongs = 200;
const int kMpdStartMs = 20000;
const int kHungShares = 5;
const int kLinkPulls = 10;
// Each pull comes this much later in the poll's round than the one before.
const int kPullPhaseStepMs = 230;
const char kSilentServer[] = "192.168.77.99"; // nobody in the sandbox's net

// Polls done() between passes of the event loop, because queued slots and signals of this thread
// are delivered only while it runs. A condition that already holds returns true without processing
// events. The limit is checked between passes, so a slow handler can overrun it.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

double bareListingMs()
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kRuns; ++i)
        BoundedCommand::run(QStringLiteral("smbclient -g -L 192.168.77.1 -N"), kWaitMs);
    return double(clock.elapsed()) / kRuns;
}

// The searches run one after another: turn i waits until the spy has counted more than i endings,
// so turn 0 waits for the first. The spy exists before the first request, so no ending is missed.
double pageSearchMs(CSmbSearch* search)
{
    QSignalSpy ended(search, &CSmbSearch::sigHideWaiting);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kRuns; ++i) {
        // On the heap, since the queued call carries only the pointer and may run after a
        // timed-out wait has ended this turn.
        auto* request = new SmbServerInfo;
        // The host of the bare listing with each part padded to three digits: 77 becomes 077 and 1
        // becomes 001.
        request->ip = QStringLiteral("192.168.077.001");
        request->netbiosName = QStringLiteral("unknow");
        QMetaObject::invokeMethod(search, "slotSearchSmbServer", Qt::QueuedConnection,
                                  Q_ARG(SmbServerInfo*, request));
        waitFor([&] { return ended.count() > i; }, kWaitMs);
    }
    return double(clock.elapsed()) / kRuns;
}

void saveShares(const QString& address, const QString& server, const QStringList& shares)
{
    QFile::remove(QString::fromLatin1(MountList::kDefaultPath));
    for (const QString& share : shares)
        MountList::add(MountList::entry(QStringLiteral("zuser"), QStringLiteral(" it's a;b,c=d "), address,
                                        share, QStringLiteral("/mpd/smb/%1/%2").arg(server, share)));
}

QStringList numberedShares(int count)
{
    QStringList shares;
    for (int i = 1; i <= count; ++i)
        shares += QStringLiteral("Share%1").arg(i);
    return shares;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The start-up remount of what mount.ini holds, until MPD's gate opens.
qint64 remountMs(CSmbCliManager* page)
{
    const int before = page->mountCount;
    QThread thread;
    auto* worker = new SetNetwork(nullptr);
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(worker, SIGNAL(sigAndAutoMount(QString)), page->smbSearch, SLOT(findSmbShare(QString)),
                     Qt::DirectConnection);
    QObject::connect(worker, SIGNAL(sigMountAutoMount(QString)), page, SLOT(slot_MountAutoMount(QString)),
                     Qt::DirectConnection);
    thread.start();
    boot_mpd = false;
    QElapsedTimer clock;
    clock.start();
    QMetaObject::invokeMethod(worker, "slot_auto_mount", Qt::QueuedConnection);
    waitFor([] { return bool(boot_mpd); }, kWaitMs * 2);
    const qint64 elapsed = clock.elapsed();
    thread.quit();
    thread.wait();
    std::printf("shares mounted by the remount: %d of %d\n", page->mountCount - before,
                MountList::read(QString::fromLatin1(MountList::kDefaultPath)).size());
    return elapsed;
}

// The cable pulled and put back kLinkPulls times while the link poller and
// its share watchdog run; the times from each pull to the poller's report.
std::vector<double> pullDelaysMs(SetNetworkIco& poller)
{
    QueuedSpy reports(&poller, &SetNetworkIco::sigSetWirelineIco);
    poller.start();
    waitFor([&] { return reports.count() > 0; }, kWaitMs);
    std::vector<double> delays;
    for (int i = 0; i < kLinkPulls; ++i) {
        QThread::msleep((i * kPullPhaseStepMs) % SetNetworkIco::kRoundIntervalMs);
        for (const bool up : {false, true}) {
            const int before = reports.count();
            QElapsedTimer clock;
            clock.start();
            sandbox::shell(QStringLiteral("ip -n peer link set eth0p %1").arg(up ? "up" : "down"));
            waitFor([&] { return reports.count() > before && reports.calls().last().at(0).toBool() == up; },
                    kWaitMs);
            if (!up)
                delays.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    poller.stop();
    return delays;
}

// Link pulled to indicator with `hung` saved shares whose folders stop
// answering, all probed by the watchdog.
void linkFigures(int hung)
{
    QStringList folders;
    for (int i = 1; i <= hung; ++i) {
        folders += QStringLiteral("/mpd/smb/HUNG/Share%1").arg(i);
        sandbox::mountHungFolder(folders.last());
    }
    saveShares(QString::fromLatin1(kSilentServer), QStringLiteral("HUNG"), numberedShares(hung));
    boot_mpd = true;
    std::vector<double> delays;
    {
        SetNetworkIco poller;
        delays = pullDelaysMs(poller);
    }
    for (const QString& folder : folders)
        sandbox::releaseHungFolder(folder);
    std::printf("link pulled to indicator, %d hanging shares: median %.0f ms, worst %.0f ms "
                "(goal: as with none, under 2100 ms)\n",
                hung, median(delays), *std::max_element(delays.begin(), delays.end()));
    std::fflush(stdout);
}
// 200 songs in a folder of the guest share, then the share mounted through
// the page; MPD updates the share's folder as the browser's refresh has it
// do, and the time runs until MPD lists all 200 songs.
qint64 mountToSongsMs(CSmbCliManager* page)
{
    BoundedCommand::run(QStringLiteral("mkdir -p /srv/zorvik-smb/Music/Bench && for i in $(seq -w %1); do "
                                       "cp '/srv/zorvik-smb/Music/Album 07/01 - Track 07.flac' "
                                       "/srv/zorvik-smb/Music/Bench/$i.flac; done")
                            .arg(kSongs),
                        kWaitMs);
    QFile::remove(QString::fromLatin1(MountList::kDefaultPath));
    QSignalSpy ended(page->smbSearch, &CSmbSearch::sigHideWaiting);
    auto* request = new SmbServerInfo;
    request->ip = QStringLiteral("192.168.77.1");
    request->netbiosName = QStringLiteral("unknow");
    QMetaObject::invokeMethod(page->smbSearch, "slotSearchSmbServer", Qt::QueuedConnection,
                              Q_ARG(SmbServerInfo*, request));
    waitFor([&] { return ended.count() == 1; }, kWaitMs);
    QCoreApplication::processEvents();
    QModelIndex row;
    for (int i = 0; i < page->model->rowCount(); ++i) {
        if (page->model->index(i, 0).data().toString() == QLatin1String("192.168.77.1/Music"))
            row = page->model->index(i, 0);
    }
    if (!row.isValid())
        return -1;
    SmbServerInfo* info = page->model->getServerInfoByIndex(row);
    info->user = info->password = QStringLiteral("g");
    QObject::connect(page, &CSmbCliManager::sigShowNas, [] {
        QProcess::startDetached(QStringLiteral("mpc"),
                                {QStringLiteral("-q"), QStringLiteral("update"), QStringLiteral("smb")});
    });
    QElapsedTimer clock;
    clock.start();
    page->delegate->slot_AutoMount(row);
    const bool listed = waitFor(
        [] {
            return boxmpd::mpc({QStringLiteral("listall"), QStringLiteral("smb/192.168.77.1/Music/Bench")})
                       .count(QLatin1Char('\n')) >= kSongs;
        },
        kWaitMs);
    const qint64 elapsed = listed ? clock.elapsed() : -1;
    // Unmounted again, so that the remount below finds the share free.
    const int mounted = page->mountCount;
    page->delegate->slot_AutoMount(row);
    waitFor([&] { return page->mountCount < mounted; }, kWaitMs);
    return elapsed;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CSmbCliManager page;
    const double bare = bareListingMs();
    const double search = pageSearchMs(page.smbSearch);
    std::printf("search by address: %.0f ms, bare smbclient -g -L: %.0f ms, ratio %.2f (goal <= 1.2)\n",
                search, bare, search / bare);
    QProcess mpd;
    if (!boxmpd::startBoxMpd(mpd, kMpdStartMs, kMpdStartMs)) {
        std::printf("MPD did not start\n");
        return 1;
    }
    std::printf("mount request to %d songs listed by MPD: %lld ms (goal under 3000 ms)\n", kSongs,
                mountToSongsMs(&page));
    boxmpd::stopBoxMpd(mpd, kWaitMs);
    QCoreApplication::processEvents();
    saveShares(QStringLiteral("192.168.77.1"), QStringLiteral("ZORVIKNAS"),
               {QStringLiteral("Private"), QStringLiteral("Music")});
    const qint64 remount = remountMs(&page);
    std::printf("start-up remount of 2 shares to the MPD gate: %lld ms (bound %d ms)\n", remount,
                1000 + 6000 * 2);
    saveShares(QString::fromLatin1(kSilentServer), QStringLiteral("GONE"), numberedShares(kHungShares));
    std::printf("start-up with %d saved shares of a server that does not answer, to the MPD gate: "
                "%lld ms (goal under 10000 ms)\n",
                kHungShares, remountMs(&page));
    std::fflush(stdout);
    linkFigures(0);
    linkFigures(kHungShares);
    return 0;
}
