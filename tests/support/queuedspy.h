#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTest>
#include <QVariant>
#include <type_traits>

// Records the emissions of a signal that another thread sends, in the test's
// own thread. QSignalSpy records them in the sending thread, and its wait()
// misses an emission that lands before the wait begins; here every emission
// arrives as a queued call, and the counts are read where they are written.
class QueuedSpy
{
public:
    template <typename Sender, typename... Args>
    QueuedSpy(const Sender* sender, void (Sender::*signal)(Args...))
    {
        QObject::connect(
            sender, signal, &m_receiver,
            [this](Args... args) {
                m_calls.append(QVariantList{QVariant::fromValue(std::decay_t<Args>(args))...});
            },
            Qt::QueuedConnection);
    }

    int count() const { return m_calls.size(); }
    const QList<QVariantList>& calls() const { return m_calls; }

    // True once count() has reached n, false when timeoutMs pass first.
    bool waitForCount(int n, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (count() < n && timer.elapsed() < timeoutMs)
            QTest::qWait(10);
        return count() >= n;
    }

    // True when no emission arrives within quietMs.
    bool staysQuiet(int quietMs)
    {
        const int before = count();
        QTest::qWait(quietMs);
        return count() == before;
    }

private:
    QObject m_receiver;
    QList<QVariantList> m_calls;
};
