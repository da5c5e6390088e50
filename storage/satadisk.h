#pragma once

#include <QObject>
#include <QString>

class QIODevice;

// Brings the partitions of the internal disk into the media tree at
// start-up. Each partition the board lists in /tmp/ata.fmt is mounted at a
// numbered folder /opt/media/Music/HDD<n> and recorded in /etc/fstab by its
// file-system UUID, so that the system mounts it by itself at the next boot;
// /run/sata_config.ini then says whether any such folder is in use
// (atadisk), which decides the Samba start. The constructor does all the
// work, synchronously; the object keeps nothing and is deleted at once.
class SataDisk : public QObject
{
    Q_OBJECT
public:
    explicit SataDisk(QObject* parent = nullptr);
    ~SataDisk() override;

    // True when blkid reports the partition's file system as ntfs.
    bool Is_ntfs(const QString& dev);
    // Appends the line of partition dev for folder HDD<n> to /etc/fstab.
    // 1 for an ntfs-3g line, 0 for an auto line or when nothing was written
    // (no file-system UUID).
    int add_fstab(const QString& dev, int n);

    // The value of the field key (UUID, TYPE, ...) in one line of blkid's
    // output, taken from the field itself: a PARTUUID or a label that holds
    // the text UUID="..." is not the file system's UUID. Empty when the line
    // has no such field.
    static QString blkidField(const QString& output, const QString& key);

private:
    // Whether /etc/fstab was replaced by the board's template in this run.
    enum class FstabTemplate
    {
        Undecided,
        Kept,
        Copied
    };
    struct ProbeRun
    {
        int count = 0; // lines that got a folder so far
        FstabTemplate fstab = FstabTemplate::Undecided;
    };

    void probe();
    void probeList(QIODevice& list, ProbeRun& run);
    void probePartition(const QString& name, ProbeRun& run);
    void takePresentFolder(const QString& name, ProbeRun& run);
    void mountNewFolder(const QString& name, ProbeRun& run);
};
