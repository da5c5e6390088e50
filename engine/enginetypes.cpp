#include "enginetypes.h"

#include "mpdstatus.h"
#include "screens/ccategoryviewmodel.h"
#include "song.h"

#include <QStringList>

void registerEngineTypes()
{
    qRegisterMetaType<MPDStatus>("MPDStatus");
    qRegisterMetaType<Song>("Song");
    qRegisterMetaType<QList<Song*>*>("QList<Song*>*");
    qRegisterMetaType<QStringList*>("QStringList*");
    qRegisterMetaType<QList<CCategoryViewModel::CCategoryViewModelData*>*>(
        "QList<CCategoryViewModel::CCategoryViewModelData*>*");
}
