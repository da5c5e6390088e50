#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

// Makes the USB partitions that the board mounts under /media visible in
// the media tree: each mount folder /media/NAME gets the link
// /opt/media/usb/NAME. Counts the links per disk, removes them when the disk
// goes, unmounts a disk on request (by force, stopping the services that
// hold it, when the user confirms), and links the disks present at boot,
// which opens the MPD start-up gate.
//
// Created without parent and moved into a QThread of its owner; every slot
// runs there. Disk and partition names are checked before they reach a
// command; a name that does not fit the box's naming is logged and ignored.
class UsbDisk : public QObject
{
    Q_OBJECT
public:
    explicit UsbDisk(QObject* parent = nullptr);
    ~UsbDisk() override;

    // Disk names that have links, in name order. Safe from any thread.
    QStringList diskNames() const;

    // Process ids in the output of "fuser -m": the box's fuser prints
    // "1234 5678", Debian's pads them and may be merged with its access
    // letters ("1234c"). Each id once, in order of appearance.
    static QList<int> holderPids(const QString& fuserOutput);

    // Worker state: read and written in the worker's thread only
    // (linksPerDisk also under the lock that diskNames() takes).
    int linkCount = 0;               // links made and not yet removed
    int retryCount = 0;              // searches since the last reset
    QString lastDevice;              // device of the last search request
    QMap<QString, int> linksPerDisk; // links made per disk name

signals:
    void sigCdShowUsb(QString dev);
    void sigShowUsb();
    void sigHideUsb();
    void sigForcibly(QString dev);
    // A forced unmount failed: the disk stays linked and mounted.
    void sigUmountFailed(QString dev);

public slots:
    void slotDelayUpdate();
    void slotsearch_usb(QString dev, bool reset = false);
    void slotresearch();
    void slotDiskRemove(QString dev);
    void soltRemoveFile(QString dev);
    void slotUmount(QString dev);
    void slotForciblyumount(QString dev);

private:
    // Services stopped so that a disk can be unmounted.
    struct StoppedHolders
    {
        bool samba = false;
        bool mediaServer = false;
        QList<int> pids; // holders whose service was stopped
    };

    int linkMountFolders(const QString& disk);
    bool linkFolder(const QString& folder);
    void countLink(const QString& disk);
    int linkBootList();
    StoppedHolders stopHolders(const QString& disk);
    void stopHolder(int pid, StoppedHolders& stopped);
    static void waitForHoldersToEnd(const QList<int>& pids);
    static void restartServices(const StoppedHolders& stopped);
    static bool unmount(const QString& disk);

    mutable QMutex m_linksMutex;
};
