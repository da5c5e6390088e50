// The event moderator: changes go out together, at most once per interval
// and service, and deferred tasks run after their delay.

#include "engine/upnp/plt_lastchangemoderator.h"
#include "engine/upnp/plt_service.h"

#include <QTest>
#include <mutex>

namespace {
using Clock = std::chrono::steady_clock;
const std::chrono::milliseconds kInterval(100);
const int kWaitMs = 3000;
} // namespace

// Records each send with its time.
struct Sends
{
    std::mutex mutex;
    std::vector<std::pair<PLT_Service*, Clock::time_point>> list;

    void add(PLT_Service* service)
    {
        std::lock_guard<std::mutex> lock(mutex);
        list.emplace_back(service, Clock::now());
    }
    int count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(list.size());
    }
    int countOf(PLT_Service* service)
    {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const auto& send : list)
            n += send.first == service;
        return n;
    }
};

class TestPltLastChangeModerator : public QObject
{
    Q_OBJECT
private slots:
    void burstGoesOutSpaced();
    void servicesAreModeratedApart();
    void nothingAfterStop();
    void deferredTaskRunsAfterDelay();
};

// A change goes out at once; a burst right after it goes out as one send,
// an interval after the first; never two sends closer than the interval.
void TestPltLastChangeModerator::burstGoesOutSpaced()
{
    Sends sends;
    PLT_Service service(PLT_AVTransportDesc());
    PLT_LastChangeModerator moderator([&sends](PLT_Service* s) { sends.add(s); }, kInterval);
    moderator.Start();
    moderator.Notify(&service);
    QTRY_COMPARE_WITH_TIMEOUT(sends.count(), 1, kWaitMs);
    for (int i = 0; i < 50; ++i)
        moderator.Notify(&service);
    QTRY_COMPARE_WITH_TIMEOUT(sends.count(), 2, kWaitMs);
    for (int i = 0; i < 50; ++i)
        moderator.Notify(&service);
    QTRY_COMPARE_WITH_TIMEOUT(sends.count(), 3, kWaitMs);
    moderator.Stop();
    for (std::size_t i = 1; i < sends.list.size(); ++i)
        QVERIFY(sends.list[i].second - sends.list[i - 1].second >= kInterval);
}

void TestPltLastChangeModerator::servicesAreModeratedApart()
{
    Sends sends;
    PLT_Service transport(PLT_AVTransportDesc());
    PLT_Service rendering(PLT_RenderingControlDesc());
    PLT_LastChangeModerator moderator([&sends](PLT_Service* s) { sends.add(s); }, kInterval);
    moderator.Start();
    moderator.Notify(&transport);
    moderator.Notify(&rendering);
    QTRY_COMPARE_WITH_TIMEOUT(sends.count(), 2, kWaitMs);
    QCOMPARE(sends.countOf(&transport), 1);
    QCOMPARE(sends.countOf(&rendering), 1);
}

void TestPltLastChangeModerator::nothingAfterStop()
{
    Sends sends;
    PLT_Service service(PLT_AVTransportDesc());
    PLT_LastChangeModerator moderator([&sends](PLT_Service* s) { sends.add(s); }, kInterval);
    moderator.Notify(&service); // not started: dropped
    moderator.Start();
    moderator.Stop();
    moderator.Notify(&service);
    moderator.Stop(); // a second Stop does nothing
    QCOMPARE(sends.count(), 0);
    moderator.Start();
    moderator.Notify(&service);
    QTRY_COMPARE_WITH_TIMEOUT(sends.count(), 1, kWaitMs);
}

void TestPltLastChangeModerator::deferredTaskRunsAfterDelay()
{
    PLT_LastChangeModerator moderator([](PLT_Service*) {}, kInterval);
    moderator.Start();
    std::atomic<int> runs{0};
    Clock::time_point ran;
    const Clock::time_point asked = Clock::now();
    moderator.Defer(
        [&] {
            ran = Clock::now();
            ++runs;
        },
        kInterval);
    QTRY_COMPARE_WITH_TIMEOUT(runs.load(), 1, kWaitMs);
    QVERIFY(ran - asked >= kInterval);
    moderator.Defer([&] { ++runs; }, std::chrono::milliseconds(60000));
    moderator.Stop(); // drops the task, does not wait for it
    QCOMPARE(runs.load(), 1);
}

QTEST_GUILESS_MAIN(TestPltLastChangeModerator)
#include "tst_plt_lastchangemoderator.moc"
