#pragma once

#include <QString>

// The resolver file /etc/resolv.conf as the network worker writes it: the
// one line "nameserver " + server, written whole (a temporary file renamed
// over it), so that a reader never finds it empty or half written.
class ResolverFile
{
public:
    ResolverFile() = delete;

    // False, the file unchanged, when it cannot be written.
    static bool write(const QString& server, const QString& path = QStringLiteral("/etc/resolv.conf"));
};
