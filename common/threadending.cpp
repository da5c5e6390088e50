/*
 * Asks a worker thread to quit and, past the time limit, leaves it to delete itself.
 */
#include "common/threadending.h"

#include <QThread>

bool ThreadEnding::endWithin(QThread* thread, unsigned long waitMs)
{
    thread->quit();
    if (thread->wait(waitMs))
        return true;
    thread->setParent(nullptr);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    return false;
}
