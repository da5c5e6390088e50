#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

// What the software update knows of its archive: the names, the command
// lines of its steps, the checks of an archive's members before it is
// unpacked (UpdateArchiveReader reads them), the room they need, and the
// line-count marker that sizes the progress bar. Pure functions, no I/O.
//
// The archive "Lurano_by_JKV_QEL.tar.gz" holds the folder Lurano_by_JKV_QEL
// with the inner archive Lurano_by_JKV.tar.gz (the folder Lurano_by_JKV with
// its update.sh) and, optionally, an empty file "N.line" whose name gives
// the number of output lines the update is expected to print.
class UpdateArchive
{
    // The refusals are shown on the update page.
    Q_DECLARE_TR_FUNCTIONS(UpdateArchive)

public:
    UpdateArchive() = delete;

    static const char* const kArchiveName;  // searched on the USB disks
    static const char* const kOuterFolder;  // what the archive holds
    static const char* const kInnerArchive; // inside kOuterFolder
    static const char* const kInnerFolder;  // what the inner archive holds
    static const char* const kWorkFolder;   // /tmp/ + kOuterFolder
    // Bound of the marker's number: the bar's maximum stays an int.
    static constexpr int kMaxMarkerLines = 1000000;
    // Lines added to the marker for the bar's maximum.
    static constexpr int kExtraLines = 20;

    // Step 1: the archive, one single-quoted word, unpacked into /tmp/.
    static QString unpackCommand(const QString& archivePath);
    // Step 2: the inner archive unpacked in the work folder.
    static QString innerUnpackCommand();
    // Step 3: the update script run by its full path from its own folder.
    static QString scriptCommand();
    // cmd run by sh, killed with its process group after seconds.
    static QString boundedCommand(const QString& cmd, int seconds);
    // Removes what an earlier update left in the work folder.
    static QString cleanCommand();
    // Path of the inner archive once step 1 has unpacked it.
    static QString innerArchivePath();

    // Room left free in the work folder's file system once everything is
    // unpacked; each member counts whole blocks, and one block more.
    static constexpr qint64 kSpareBytes = 32 * 1024 * 1024;
    static constexpr qint64 kBlockBytes = 4096;

    enum class MemberType
    {
        File,
        Folder,
        Link,
        Other
    };

    // Checks one member of an archive that must hold only folder: a regular
    // file or a folder, its name relative, inside folder, with no ".." part.
    // Empty when it may be unpacked, else why not.
    static QString checkMember(MemberType type, const QString& name, const QString& folder);
    // bytes plus what a member of size bytes takes once unpacked; saturates.
    static qint64 addMember(qint64 bytes, qint64 size);
    // Whether unpacked bytes fit with kSpareBytes to spare in available.
    static bool fits(qint64 unpacked, qint64 available);
    // Whether the outer archive's member name is the inner archive.
    static bool isInnerArchive(const QString& name);

    // The marker N in the log: the text before the first ".line", after the
    // last "/" before it, read as a decimal number; 0 when there is none or
    // it is no number, kMaxMarkerLines at most.
    static int markerLines(const QString& log);
};
