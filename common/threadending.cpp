#include "common/threadending.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

bool ThreadEnding::endWithin(QThread* thread, unsigned long waitMs)
{
    thread->quit();
    if (thread->wait(waitMs))
        return true;
    thread->setParent(nullptr);
    deleteOnceEnded(thread);
    return false;
}

void ThreadEnding::deleteOnceEnded(QThread* thread)
{
    // Whichever comes first, the finished() queued here or the check below,
    // deletes it; the other does nothing.
    auto deleted = std::make_shared<bool>(false);
    auto reap = [thread, deleted] {
        if (*deleted)
            return;
        *deleted = true;
        thread->wait();
        delete thread;
    };
    QObject::connect(thread, &QThread::finished, QCoreApplication::instance(), reap, Qt::QueuedConnection);
    if (thread->isFinished())
        reap();
}
