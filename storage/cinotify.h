#pragma once

#include <QString>
#include <QThread>
#include <atomic>

class QTimer;

// Watches the media root for entries created or deleted directly in it and
// reports them, several at a time, with sigMediaDirChanges(). The object
// lives in its own thread, which it starts itself; reading begins once
// slotStartMonitor() has run there.
class CInotify : public QThread
{
    Q_OBJECT
public:
    explicit CInotify(QObject* parent = nullptr, const QString& root = QStringLiteral("/opt/media"));
    ~CInotify() override;

    // 0 on success, -1 no inotify descriptor, -2 the watch could not be added.
    int initInotify();

signals:
    void sigMediaDirChanges();

public slots:
    void slotStartMonitor();

private slots:
    void readEvent();

private:
    bool waitForEvents();

    QString m_root;
    int inotifyFd = -1;
    int watchFd = -1;
    int m_wakeFd = -1; // wakes a read that waits, so that the watcher can end
    std::atomic<bool> m_stopping{false};
    QTimer* readTimer = nullptr;
};
