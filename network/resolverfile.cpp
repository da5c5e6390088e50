#include "network/resolverfile.h"

#include <QSaveFile>

bool ResolverFile::write(const QString& server, const QString& path)
{
    QSaveFile file(path);
    // The resolver file is read by every program: it keeps the usual mode.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray line = "nameserver " + server.toLocal8Bit() + "\n";
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    return file.write(line) == line.size() && file.commit();
}
