#include "engine/outputselector.h"

#include "engine/audiooutput.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

namespace {
// How long the destructor waits for a selection that is running; one
// selection runs a few short commands and sleeps a second.
constexpr unsigned long kFinishWaitMs = 15000;
} // namespace

// Shared with the worker thread, so that it outlives an owner whose wait ran
// out.
struct OutputSelector::Queue
{
    Selection select;
    QMutex mutex;
    QWaitCondition idle;
    QString pending;
    bool hasPending = false;
    bool running = false;
    OutputSelector* owner = nullptr; // null once the owner is going
};

OutputSelector::OutputSelector(QObject* parent)
    : OutputSelector([](const QString& output) { return setAudio(output); }, parent)
{
}

OutputSelector::OutputSelector(Selection select, QObject* parent) : QObject(parent), m_queue(new Queue)
{
    m_queue->select = std::move(select);
    m_queue->owner = this;
}

OutputSelector::~OutputSelector()
{
    QMutexLocker lock(&m_queue->mutex);
    m_queue->hasPending = false;
    m_queue->owner = nullptr;
    if (m_queue->running)
        m_queue->idle.wait(&m_queue->mutex, kFinishWaitMs);
}

void OutputSelector::request(const QString& output)
{
    QMutexLocker lock(&m_queue->mutex);
    m_queue->pending = output;
    m_queue->hasPending = true;
    if (m_queue->running)
        return;
    m_queue->running = true;
    std::shared_ptr<Queue> queue = m_queue;
    QThread* worker = QThread::create([queue] { drain(queue); });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

// Takes the newest request until none is left; each result goes to the
// owner's thread as a queued call, so the reports keep their order.
void OutputSelector::drain(const std::shared_ptr<Queue>& queue)
{
    QMutexLocker lock(&queue->mutex);
    while (queue->hasPending) {
        const QString output = queue->pending;
        queue->hasPending = false;
        lock.unlock();
        const QString name = queue->select(output);
        lock.relock();
        if (queue->owner)
            QMetaObject::invokeMethod(queue->owner, "selected", Qt::QueuedConnection, Q_ARG(QString, name));
    }
    queue->running = false;
    queue->idle.wakeAll();
}
