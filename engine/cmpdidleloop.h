#pragma once

#include <QThread>
#include <atomic>

struct mpd_connection;

// Holds a second MPD connection in idle mode and reports every database
// update event (one when an update starts, one when it ends). Reconnects at
// once after a lost connection and every 3 s while MPD is down.
class Cmpdidleloop : public QThread
{
    Q_OBJECT
public:
    explicit Cmpdidleloop(QObject* parent = nullptr);
    ~Cmpdidleloop() override;

signals:
    void databaseupdate();

protected:
    void run() override;

private:
    void followEvents(mpd_connection* connection);
    bool waitReadable(int fd, int timeoutMs);

    int m_wakeFd = -1; // ends a wait when the thread is to stop
    std::atomic<bool> m_stopping{false};
};
