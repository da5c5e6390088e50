#pragma once

#include <QByteArray>
#include <QString>

// What the software update knows of its archive: the names, the command
// lines of its steps, the check of an archive's listing before it is
// unpacked, and the line-count marker that sizes the progress bar. Pure
// functions, no I/O.
//
// The archive "Lurano_by_JKV_QEL.tar.gz" holds the folder Lurano_by_JKV_QEL
// with the inner archive Lurano_by_JKV.tar.gz (the folder Lurano_by_JKV with
// its update.sh) and, optionally, an empty file "N.line" whose name gives
// the number of output lines the update is expected to print.
class UpdateArchive
{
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
    // Removes what an earlier update left in the work folder.
    static QString cleanCommand();
    // Path of the inner archive once step 1 has unpacked it.
    static QString innerArchivePath();

    // Checks the verbose listing (`tar -tv`, C locale) of an archive that
    // must hold only folder: every member a regular file or a folder, its
    // name relative, inside folder, with no ".." part. Empty when the
    // archive may be unpacked, else the first offending member with why.
    static QString checkListing(const QByteArray& listing, const QString& folder);

    // The marker N in the log: the text before the first ".line", after the
    // last "/" before it, read as a decimal number; 0 when there is none or
    // it is no number, kMaxMarkerLines at most.
    static int markerLines(const QString& log);
};
