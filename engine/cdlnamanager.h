#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class CallCommand;

// Controls the minidlna media server through its control script: starts or
// stops it as `dlna_enable` says, and restarts it on media-folder changes
// while `dlna_auto_scan` is on as well. Lives in the GUI thread.
class CDlnaManager : public QObject
{
    Q_OBJECT
public:
    explicit CDlnaManager(QObject* parent = nullptr);
    ~CDlnaManager() override;

    // Reads both settings, starts or stops the server and reports both
    // states. Called once, after the two signals are connected.
    void loadConfigs();
    void saveConfigs();

signals:
    void sigDlnaTr(bool isOn);
    void sigDlnaAutoTr(bool isOn);

public slots:
    void slotDlnaTr(bool isOn);
    void slotRestartDlna();

private:
    CallCommand* newCommand(const QString& action);
    void deleteWhenFinished(CallCommand* command, bool onRunEnd);

    // Command threads started without a main window to hand them to.
    QList<QPointer<CallCommand>> m_ownCommands;
    bool m_dlna_enable = false;
    bool m_dlna_auto_scan = true;
};
