#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Mounts and unmounts network shares off the GUI thread: an object that
// lives in a thread of its own (the share page's). Every command has a time
// limit, so a share that stopped answering never holds the caller, and no
// check touches a path below a mount point that may not answer: the mount
// table is read first.
//
// The password never goes on a command line: the CIFS mount reads user name
// and password from a credentials file made 0600 for the mount and removed
// after it. An unmount never removes a folder recursively: only an empty
// folder that is no longer a mount point goes.
class ShareMounter : public QObject
{
    Q_OBJECT
public:
    static const int kMountTimeoutMs = 20000;
    static const int kUnmountTimeoutMs = 10000;

    struct Job
    {
        QString address;
        QString share;
        QString user;
        QString password;
        QString mountPoint;
    };

    enum class Outcome
    {
        Mounted,       // the share is mounted on the mount point
        MountFailed,   // not mounted; the folder had to be made for it
        RemountFailed, // not mounted; the folder was there before
        Unmounted,     // no longer mounted (or its folder is gone)
        StillMounted,  // the unmount failed; the share stays mounted
    };

    explicit ShareMounter(QObject* parent = nullptr);

    // Both run in the caller's thread (the mounter's own, by a queued call).
    Outcome mount(const Job& job);
    Outcome unmount(const QString& mountPoint);

    // Whether path is a mount point now (the kernel's mount table).
    static bool isMountPoint(const QString& path);
    // Every mount point of the mount table, unescaped.
    static QStringList mountPoints();
    // Empties the share folders left from the last run without ever
    // deleting through a share still mounted: mounted folders are left,
    // empty folders are removed bottom-up, nothing recursively; the links
    // under linkRoot (not what they point at) are removed.
    static void clearShareFolders(const QString& shareRoot, const QString& linkRoot);

signals:
    // Emitted before a mount point is unmounted.
    void sigPlayStop();

private:
    static QString writeCredentials(const QString& user, const QString& password);
    static QString mountCommand(const Job& job, const QString& credentials);
};
