#include "engine/enginetypes.h"

#include "engine/directoryentry.h"
#include "engine/mpdstatus.h"
#include "engine/song.h"

#include <QStringList>

void registerEngineTypes()
{
    qRegisterMetaType<MPDStatus>("MPDStatus");
    qRegisterMetaType<Song>("Song");
    qRegisterMetaType<QList<Song*>*>("QList<Song*>*");
    qRegisterMetaType<QStringList*>("QStringList*");
    qRegisterMetaType<QList<DirectoryEntry*>*>("QList<DirectoryEntry*>*");
    // The browser's name of the same record type, as its slots spell it.
    qRegisterMetaType<QList<DirectoryEntry*>*>("QList<CCategoryViewModel::CCategoryViewModelData*>*");
}
