#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <sys/types.h>

// The one place where MPD is started: waits until the disks and network
// shares present at boot are in place (the two start-up gates), then runs
// the box's start script and runs it again one second after each exit.
class Cmpdstart : public QThread
{
    Q_OBJECT
public:
    explicit Cmpdstart(QObject* parent = nullptr);
    // Ends the supervision: the running start script (MPD) is terminated.
    ~Cmpdstart() override;

protected:
    void run() override;

private:
    bool waitForGates();
    bool pause(int ms);
    pid_t startScript();
    void waitForChild(pid_t pid);

    QMutex m_mutex;
    QWaitCondition m_stopCondition;
    bool m_stopping = false;
    pid_t m_child = -1;
};
