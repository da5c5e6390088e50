/*
 * Starts, stops and restarts the DLNA server by running its control script in command threads, and
 * keeps the two DLNA settings in the settings file. loadConfigs reads both values and applies the
 * enable state through slotDlnaTr, the same path a later switch takes. Each command is handed to
 * an owner before it starts: the installed window or, without one, this object.
 */
#include "engine/cdlnamanager.h"

#include "common/callcommand.h"
#include "common/ccommon.h"
#include "common/globals.h"
#include "common/windowservices.h"

#include <QCoreApplication>
#include <QSettings>
#include <unistd.h>

namespace {
const char* const kControlScript = "/opt/minidlna/minidlna";
const char* const kEnableKey = "dlna_enable";
const char* const kAutoScanKey = "dlna_auto_scan";
const bool kEnableDefault = true;
const bool kAutoScanDefault = true;
} // namespace

CDlnaManager::CDlnaManager(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("CDlnaManager"));
}

CDlnaManager::~CDlnaManager()
{
    // A QThread must not be destroyed while it runs, so each remaining command is waited for.
    // Commands already deleted read as null here.
    for (const QPointer<CallCommand>& command : qAsConst(m_ownCommands)) {
        if (command) {
            command->wait();
            delete command.data();
        }
    }
}

void CDlnaManager::loadConfigs()
{
    {
        QSettings settings(QString::fromLatin1(kConfigIni), QSettings::IniFormat);
        m_dlna_enable = settings.value(QString::fromLatin1(kEnableKey), kEnableDefault).toBool();
        m_dlna_auto_scan = settings.value(QString::fromLatin1(kAutoScanKey), kAutoScanDefault).toBool();
    }
    slotDlnaTr(m_dlna_enable);
    saveConfigs();
    emit sigDlnaAutoTr(m_dlna_auto_scan);
}

void CDlnaManager::saveConfigs()
{
    CCommon::makePrivateFile(QString::fromLatin1(kConfigIni));
    QSettings settings(QString::fromLatin1(kConfigIni), QSettings::IniFormat);
    settings.setValue(QString::fromLatin1(kEnableKey), m_dlna_enable);
    settings.setValue(QString::fromLatin1(kAutoScanKey), m_dlna_auto_scan);
    settings.sync();
    ::sync();
}

void CDlnaManager::slotDlnaTr(bool isOn)
{
    CallCommand* command = newCommand(isOn ? QStringLiteral("start") : QStringLiteral("stop"));
    // Arranged before start(), so that even a very short command cannot finish unnoticed.
    deleteWhenFinished(command, true);
    m_dlna_enable = isOn;
    command->start();
    saveConfigs();
    emit sigDlnaTr(m_dlna_enable);
}

void CDlnaManager::slotRestartDlna()
{
    // A restart needs both settings on; with either off no command is created.
    if (!m_dlna_enable || !m_dlna_auto_scan)
        return;
    CallCommand* command = newCommand(QStringLiteral("restart"));
    deleteWhenFinished(command, false);
    command->start();
}

CallCommand* CDlnaManager::newCommand(const QString& action)
{
    return new CallCommand(QString::fromLatin1(kControlScript) + QLatin1Char(' ') + action);
}

// The main window deletes finished command threads; without one (during
// start-up or in a test) the GUI thread does it all the same.
void CDlnaManager::deleteWhenFinished(CallCommand* command, bool onRunEnd)
{
    if (WindowServices::adoptCommand(command, onRunEnd))
        return;
    // Drops the entries whose command has been deleted, so the list does not grow with each call.
    m_ownCommands.removeAll(nullptr);
    m_ownCommands.append(command);
    // With this object as context the deletion runs in its thread and lapses when it is destroyed,
    // leaving the rest to the destructor. finished() is emitted just before the thread has fully
    // ended, hence the wait().
    connect(command, &QThread::finished, this, [command] {
        command->wait();
        delete command;
    });
}
