#include "settings/updatearchivereader.h"

#include "settings/updatearchive.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <memory>

namespace {
const size_t kReadBlockBytes = 64 * 1024;

using ArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;

// A tar archive, compressed or not: what `tar -xf` unpacks.
ArchivePtr newReader()
{
    ArchivePtr reader(archive_read_new(), archive_read_free);
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_tar(reader.get());
    return reader;
}

QString errorOf(archive* reader)
{
    const char* text = archive_error_string(reader);
    return text ? QString::fromLocal8Bit(text) : UpdateArchiveReader::tr("unknown error");
}

UpdateArchive::MemberType typeOf(archive_entry* entry)
{
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry))
        return UpdateArchive::MemberType::Link;
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
        return UpdateArchive::MemberType::File;
    case AE_IFDIR:
        return UpdateArchive::MemberType::Folder;
    case AE_IFLNK:
        return UpdateArchive::MemberType::Link;
    default:
        return UpdateArchive::MemberType::Other;
    }
}

// The inner archive's bytes, taken from the outer archive's current member.
struct InnerStream
{
    archive* outer = nullptr;
    char buffer[kReadBlockBytes];
};

la_ssize_t readInnerBytes(archive* inner, void* data, const void** bytes)
{
    auto* stream = static_cast<InnerStream*>(data);
    *bytes = stream->buffer;
    const la_ssize_t size = archive_read_data(stream->outer, stream->buffer, sizeof stream->buffer);
    if (size < 0) {
        archive_set_error(inner, EIO, "%s", archive_error_string(stream->outer));
        return -1;
    }
    return size;
}

QString readMembers(archive* reader, const QString& folder, archive* innerSource, qint64* bytes);

QString readInner(archive* outer, qint64* bytes)
{
    ArchivePtr inner = newReader();
    auto stream = std::make_unique<InnerStream>();
    stream->outer = outer;
    if (archive_read_open(inner.get(), stream.get(), nullptr, readInnerBytes, nullptr) != ARCHIVE_OK)
        return UpdateArchiveReader::tr("inner archive unreadable: %1").arg(errorOf(inner.get()));
    const QString why = readMembers(inner.get(), QLatin1String(UpdateArchive::kInnerFolder), nullptr, bytes);
    return why.isEmpty() ? why : UpdateArchiveReader::tr("inner archive: %1").arg(why);
}

// Checks every member's header; innerSource, when set, is the outer archive
// whose members named as the inner archive are read as archives too.
QString readMembers(archive* reader, const QString& folder, archive* innerSource, qint64* bytes)
{
    int members = 0;
    bool innerSeen = false;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    // A warning (a name that does not convert, say) still gives the header.
    while ((status = archive_read_next_header(reader, &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
        ++members;
        const char* raw = archive_entry_pathname(entry);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        const UpdateArchive::MemberType type = typeOf(entry);
        QString why = UpdateArchive::checkMember(type, name, folder);
        if (!why.isEmpty())
            return why;
        *bytes = UpdateArchive::addMember(*bytes, archive_entry_size(entry));
        if (innerSource && type == UpdateArchive::MemberType::File && UpdateArchive::isInnerArchive(name)) {
            innerSeen = true;
            why = readInner(reader, bytes);
            if (!why.isEmpty())
                return why;
        }
    }
    if (status != ARCHIVE_EOF)
        return UpdateArchiveReader::tr("unreadable archive: %1").arg(errorOf(reader));
    if (members == 0)
        return UpdateArchiveReader::tr("empty archive");
    if (innerSource && !innerSeen)
        return UpdateArchiveReader::tr("no inner archive");
    return QString();
}
} // namespace

UpdateArchiveReader::Result UpdateArchiveReader::read(const QString& path)
{
    Result result;
    ArchivePtr reader = newReader();
    if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(), kReadBlockBytes) !=
        ARCHIVE_OK) {
        result.refusal = tr("cannot be read: %1").arg(errorOf(reader.get()));
        return result;
    }
    result.refusal = readMembers(reader.get(), QLatin1String(UpdateArchive::kOuterFolder), reader.get(),
                                 &result.unpackedBytes);
    return result;
}
