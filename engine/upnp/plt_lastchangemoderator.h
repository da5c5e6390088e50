#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class PLT_Service;

// Sends the changes of each service to its subscribers at most once per
// interval: a change marks the service, and its own thread hands the
// marked services to the sender as soon as their interval since the last
// send has passed. Changes made meanwhile go out together.
class PLT_LastChangeModerator
{
public:
    using Clock = std::chrono::steady_clock;
    using Sender = std::function<void(PLT_Service*)>;

    PLT_LastChangeModerator(Sender sender, std::chrono::milliseconds interval);
    ~PLT_LastChangeModerator();
    PLT_LastChangeModerator(const PLT_LastChangeModerator&) = delete;
    PLT_LastChangeModerator& operator=(const PLT_LastChangeModerator&) = delete;

    void Start();
    // Ends the thread; changes not yet sent are dropped.
    void Stop();
    // The service has a change to send. Any thread.
    void Notify(PLT_Service* service);
    // Runs the task on the moderator's thread once the delay has passed, in
    // turn with the sends. Tasks not run yet are dropped by Stop.
    void Defer(std::function<void()> task, std::chrono::milliseconds delay);

private:
    struct Entry
    {
        PLT_Service* service;
        bool pending;
        Clock::time_point lastSent;
    };

    void run();
    Entry& entryLocked(PLT_Service* service);
    // Sends what is due, unlocking around each send.
    void sendDueLocked(std::unique_lock<std::mutex>& lock);
    void runTasksLocked(std::unique_lock<std::mutex>& lock);
    // When the next pending send or task is due; max() when none is pending.
    Clock::time_point nextDueLocked() const;

    const Sender m_sender;
    const std::chrono::milliseconds m_interval;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Entry> m_entries;
    std::vector<std::pair<Clock::time_point, std::function<void()>>> m_tasks;
    std::thread m_thread;
    bool m_running = false;
};
