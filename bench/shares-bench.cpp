// Network shares against the sandbox's real Samba server (box-sandbox.sh
// --smbd): a search by address against a bare "smbclient -L ADDR -N" in the
// same run (goal: ratio at most 1.2), and the start-up remount of two saved
// shares to the MPD start-up gate (bound 1 + 6n s). Prints figures.
#include "common/boundedcommand.h"
#include "common/globals.h"
#include "common/mountlist.h"
#include "network/setnetwork.h"
#include "storage/csmbclimanager.h"
#include "storage/csmbsearch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <cstdio>
#include <functional>

namespace {
const int kRuns = 10;
const int kWaitMs = 30000;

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
        BoundedCommand::run(QStringLiteral("smbclient -L 192.168.77.1 -N"), kWaitMs);
    return double(clock.elapsed()) / kRuns;
}

double pageSearchMs(CSmbSearch* search)
{
    QSignalSpy ended(search, &CSmbSearch::sigHideWaiting);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kRuns; ++i) {
        auto* request = new SmbServerInfo;
        request->ip = QStringLiteral("192.168.077.001");
        request->netbiosName = QStringLiteral("unknow");
        QMetaObject::invokeMethod(search, "slotSearchSmbServer", Qt::QueuedConnection,
                                  Q_ARG(SmbServerInfo*, request));
        waitFor([&] { return ended.count() > i; }, kWaitMs);
    }
    return double(clock.elapsed()) / kRuns;
}

qint64 remountMs(CSmbCliManager* page)
{
    QFile::remove(QString::fromLatin1(MountList::kDefaultPath));
    for (const char* share : {"Private", "Music"})
        MountList::add(MountList::entry(QStringLiteral("zuser"), QStringLiteral(" it's a;b,c=d "),
                                        QStringLiteral("192.168.77.1"), QString::fromLatin1(share),
                                        QStringLiteral("/mpd/smb/ZORVIKNAS/") + QString::fromLatin1(share)));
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
    std::printf("shares mounted after the remount: %d of 2\n", page->mountCount);
    return elapsed;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CSmbCliManager page;
    const double bare = bareListingMs();
    const double search = pageSearchMs(page.smbSearch);
    std::printf("search by address: %.0f ms, bare smbclient -L: %.0f ms, ratio %.2f (goal <= 1.2)\n", search,
                bare, search / bare);
    const qint64 remount = remountMs(&page);
    std::printf("start-up remount of 2 shares to the MPD gate: %lld ms (bound %d ms)\n", remount,
                1000 + 6000 * 2);
    return 0;
}
