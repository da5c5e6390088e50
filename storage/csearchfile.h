#pragma once

#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>

// Searches a folder tree for files in a thread of its own. The object moves
// itself into its thread and starts it at once; its slots run there when
// they are reached through queued connections. The user connects its
// request to slotSearch() or slotSearchs(), takes sigSearchResults(), then
// quits the thread, waits for it and deletes the object. The destructor
// stops a running search and waits for the thread itself, so an abandoned
// search can simply be deleted from the user's thread.
class CSearchFile : public QThread
{
    Q_OBJECT
public:
    explicit CSearchFile(QObject* parent = nullptr);
    ~CSearchFile() override;

    // Ends a running walk at its next entry with the empty list; callable
    // from any thread.
    void setstop_flag();

signals:
    void sigSearchResults(QStringList result);

public slots:
    // Files whose name contains the part of strNameFilters before its first
    // "." and the part after its last ".".
    void slotSearch(const QString& strFilePath, const QString& strNameFilters);
    // Files whose name matches one of the wildcard patterns (any case).
    void slotSearchs(const QString& strFilePath, const QStringList& strNameFilters);
    // Regular files named exactly strName on the disks linked below
    // strDisksPath: each link there is followed to its disk, and the walk
    // then stays on that disk's own file system (no further link followed,
    // no other file system entered).
    void slotSearchOnDisks(const QString& strDisksPath, const QString& strName);

    // Stops the search and ends the thread within waitMs; a thread still in
    // a slow folder read then deletes itself (from the GUI thread) when it
    // ends. The caller forgets the object either way.
    static void endSearch(CSearchFile* search, unsigned long waitMs);

private:
    bool stopRequested() const { return stopFlag.load() || m_ending.load(); }

    std::atomic<bool> stopFlag{false};
    // Set for good by the destructor: a request still queued then also
    // ends at once, although it clears stopFlag when it starts.
    std::atomic<bool> m_ending{false};
};
