#pragma once

// A real daemon held with SIGSTOP for a test: its socket stays, its queue
// fills, nothing is read. A guard thread sends SIGCONT after a bound, so that
// a call that blocks on the stopped daemon (the fault a test looks for)
// returns late instead of hanging the test; the destructor resumes it too.

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <csignal>
#include <sys/types.h>
#include <thread>

class StoppedDaemon
{
public:
    static const int kGuardMs = 15000;

    explicit StoppedDaemon(const QString& pidFile, int guardMs = kGuardMs)
    {
        QFile file(pidFile);
        if (file.open(QIODevice::ReadOnly))
            m_pid = static_cast<pid_t>(file.readAll().trimmed().toInt());
        if (m_pid <= 0 || ::kill(m_pid, SIGSTOP) != 0) {
            m_pid = -1;
            return;
        }
        m_guard = std::thread([this, guardMs] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
            while (!m_resumed && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            resume();
        });
    }
    ~StoppedDaemon()
    {
        resume();
        if (m_guard.joinable())
            m_guard.join();
    }
    StoppedDaemon(const StoppedDaemon&) = delete;
    StoppedDaemon& operator=(const StoppedDaemon&) = delete;

    bool isStopped() const { return m_pid > 0 && !m_resumed; }
    void resume()
    {
        if (m_pid > 0 && !m_resumed.exchange(true))
            ::kill(m_pid, SIGCONT);
    }

private:
    pid_t m_pid = -1;
    std::atomic<bool> m_resumed{false};
    std::thread m_guard;
};
