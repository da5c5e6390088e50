#pragma once

#include <QCoreApplication>
#include <QString>

// Reads the headers of a software-update archive with libarchive, never
// unpacking anything: every member of the archive and every member of the
// inner archive it holds (read from inside the archive's own stream) is
// checked with UpdateArchive::checkMember, and the bytes they take once
// unpacked are added up. Blocks on the file: run it off the GUI thread.
class UpdateArchiveReader
{
    // The refusals are shown on the update page.
    Q_DECLARE_TR_FUNCTIONS(UpdateArchiveReader)

public:
    UpdateArchiveReader() = delete;

    struct Result
    {
        // Empty when every member may be unpacked, else why not.
        QString refusal;
        // What the members of both archives take once unpacked.
        qint64 unpackedBytes = 0;
    };

    static Result read(const QString& path);
};
