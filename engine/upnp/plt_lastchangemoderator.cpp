/*
 * Runs one thread that sends marked services and delayed tasks when they fall due. Notify and
 * Defer change the lists under m_mutex and wake the thread, which releases the mutex around
 * callbacks so that these may call Notify or Defer themselves.
 */
#include "engine/upnp/plt_lastchangemoderator.h"

#include <algorithm>

PLT_LastChangeModerator::PLT_LastChangeModerator(Sender sender, std::chrono::milliseconds interval)
    : m_sender(std::move(sender)), m_interval(interval)
{
}

PLT_LastChangeModerator::~PLT_LastChangeModerator()
{
    Stop();
}

void PLT_LastChangeModerator::Start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running)
        return;
    m_running = true;
    // Old marks are dropped but the send times stay, so the interval also holds across a restart.
    for (Entry& entry : m_entries)
        entry.pending = false;
    m_thread = std::thread(&PLT_LastChangeModerator::run, this);
}

void PLT_LastChangeModerator::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running)
            return;
        m_running = false;
    }
    // The mutex is free here because the thread needs it to leave its loop. Calling Stop from a
    // sender or task would make the thread join itself.
    m_wake.notify_all();
    m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.clear();
}

void PLT_LastChangeModerator::Notify(PLT_Service* service)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running)
            return;
        entryLocked(service).pending = true;
    }
    m_wake.notify_all();
}

void PLT_LastChangeModerator::Defer(std::function<void()> task, std::chrono::milliseconds delay)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running)
            return;
        m_tasks.emplace_back(Clock::now() + delay, std::move(task));
    }
    m_wake.notify_all();
}

PLT_LastChangeModerator::Entry& PLT_LastChangeModerator::entryLocked(PLT_Service* service)
{
    for (Entry& entry : m_entries) {
        if (entry.service == service)
            return entry;
    }
    // A new entry counts as last sent at the clock's epoch. Adding one may move the vector, so
    // references to entries do not survive it.
    m_entries.push_back({service, false, Clock::time_point()});
    return m_entries.back();
}

void PLT_LastChangeModerator::sendDueLocked(std::unique_lock<std::mutex>& lock)
{
    // Indexed because Notify may grow the vector during a send.
    for (std::size_t i = 0; i < m_entries.size() && m_running; ++i) {
        const Clock::time_point now = Clock::now();
        if (!m_entries[i].pending || m_entries[i].lastSent + m_interval > now)
            continue;
        // Cleared before unlocking, so a change made during the send marks the service again. With
        // a 210 ms interval and a send ending at 30 ms, that change goes out at 240 ms.
        m_entries[i].pending = false;
        m_entries[i].lastSent = now;
        PLT_Service* service = m_entries[i].service;
        lock.unlock();
        m_sender(service);
        lock.lock();
        // Counted from the end of the send: a sender that was slow to start
        // never gets its next call closer than the interval.
        m_entries[i].lastSent = Clock::now();
    }
}

void PLT_LastChangeModerator::runTasksLocked(std::unique_lock<std::mutex>& lock)
{
    std::size_t i = 0;
    while (i < m_tasks.size() && m_running) {
        if (m_tasks[i].first > Clock::now()) {
            ++i;
            continue;
        }
        // Moved out and erased before unlocking, since Defer may reallocate the list. The next
        // task slides into this index, so i stays.
        std::function<void()> task = std::move(m_tasks[i].second);
        m_tasks.erase(m_tasks.begin() + long(i));
        lock.unlock();
        task();
        lock.lock();
    }
}

PLT_LastChangeModerator::Clock::time_point PLT_LastChangeModerator::nextDueLocked() const
{
    Clock::time_point next = Clock::time_point::max();
    for (const auto& task : m_tasks)
        next = std::min(next, task.first);
    for (const Entry& entry : m_entries) {
        if (entry.pending)
            next = std::min(next, entry.lastSent + m_interval);
    }
    return next;
}

void PLT_LastChangeModerator::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_running) {
        runTasksLocked(lock);
        sendDueLocked(lock);
        // Stop may have notified while a callback ran unlocked; waiting now would miss that
        // wake-up and leave its join hanging.
        if (!m_running)
            break;
        const Clock::time_point next = nextDueLocked();
        if (next == Clock::time_point::max())
            m_wake.wait(lock);
        else if (next > Clock::now())
            m_wake.wait_until(lock, next);
    }
}
