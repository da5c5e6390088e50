#pragma once

class QThread;

// Ending a worker thread on exit without ever destroying it while it runs.
class ThreadEnding
{
public:
    ThreadEnding() = delete;

    // Quits the thread's event loop and waits for it at most waitMs. True
    // when it ended. A thread still running then is taken from its parent,
    // so that the parent's end does not destroy it under its worker, and
    // deletes itself once it ends.
    static bool endWithin(QThread* thread, unsigned long waitMs);
    // Deletes the thread, from the application's thread, once it has ended:
    // at once when it has ended already, also when its finished() came
    // before this call.
    static void deleteOnceEnded(QThread* thread);
};
