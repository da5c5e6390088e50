#pragma once

#include <QObject>

class QSocketNotifier;

// Makes SIGTERM save the audio settings and let the program run on. The
// signal handler only writes the signal number into a socket pair; the GUI
// thread reads it and does the save, as soon as its event loop runs.
class SigtermSaver : public QObject
{
    Q_OBJECT
public:
    // Installs the signal handler; safe before the application object exists.
    static void installHandler();

    // Watches the recorded signals from the GUI thread.
    explicit SigtermSaver(const QString& settingsPath, QObject* parent = nullptr);
    ~SigtermSaver() override;

    bool isInstalled() const { return m_notifier != nullptr; }

    // The save itself: prints "----num=N" and writes the audio keys.
    void save(int signalNumber);

private slots:
    void readSignal();

private:
    static void handler(int signalNumber);

    QString m_settingsPath;
    QSocketNotifier* m_notifier = nullptr;
};
