#pragma once

// A guard for a step of the GUI thread that must return (a call that might
// wait on a share or a disk that stopped answering).

#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Fails the test (ends the program) when the GUI thread stays in one step
// for far longer than any bound of the program: a call that never returns.
class GuiGuard
{
public:
    // A step that takes this long never returns.
    static constexpr int kGuardMs = 10000;

    explicit GuiGuard(const char* step) : what(step)
    {
        watcher = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!ended.wait_for(lock, std::chrono::milliseconds(kGuardMs), [this] { return done; }))
                qFatal("the GUI thread is held by: %s", what);
        });
    }
    ~GuiGuard()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        ended.notify_all();
        watcher.join();
    }

private:
    const char* what;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread watcher;
};
