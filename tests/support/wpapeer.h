#pragma once

// The stand-in wpa_supplicant control socket (tests/standins/wpa-peer.py)
// for the Wi-Fi tests in the box sandbox started with --wifi, and the real
// wpa_supplicant that the sandbox runs on wlan0.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

class WpaPeer
{
public:
    static constexpr const char* kSocketDir = "/var/run/wpa_supplicant";
    static constexpr const char* kSocket = "/var/run/wpa_supplicant/wlan0";
    // Where the real daemon's socket is moved while a stand-in answers.
    static constexpr const char* kRealSocket = "/run/wpa-real/wlan0";
    static const int kStartTimeoutMs = 10000;

    // Moves the real daemon's control socket out of the folder the program
    // reads, so that the stand-in's is the only one there. The daemon keeps
    // answering at kRealSocket.
    static bool hideRealDaemon()
    {
        if (QFile::exists(QLatin1String(kRealSocket)))
            return !QFile::exists(QLatin1String(kSocket)) || QFile::remove(QLatin1String(kSocket));
        QDir().mkpath(QStringLiteral("/run/wpa-real"));
        return QFile::rename(QLatin1String(kSocket), QLatin1String(kRealSocket));
    }

    WpaPeer() : m_behaviour(QStringLiteral("/run/wpa-peer.json")), m_log(QStringLiteral("/run/wpa-peer.log"))
    {
    }
    ~WpaPeer() { stop(); }

    void setBehaviour(const QJsonObject& behaviour)
    {
        QFile file(m_behaviour);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(behaviour).toJson());
    }

    // Starts the stand-in at kSocket; true once its socket is there.
    bool start(const QJsonObject& behaviour)
    {
        setBehaviour(behaviour);
        QFile::remove(m_log);
        QFile::remove(QLatin1String(kSocket));
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(ZORVIK_SOURCE_DIR "/tests/standins/wpa-peer.py"),
                         QLatin1String(kSocket), m_behaviour, m_log});
        QElapsedTimer timer;
        timer.start();
        while (!QFile::exists(QLatin1String(kSocket)) && timer.elapsed() < kStartTimeoutMs)
            QTest::qWait(20);
        return QFile::exists(QLatin1String(kSocket));
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(kStartTimeoutMs);
        QFile::remove(QLatin1String(kSocket));
    }

    // The commands received, one a line, in order.
    QStringList commands() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    void clearLog() { QFile::remove(m_log); }

private:
    QString m_behaviour;
    QString m_log;
    QProcess m_process;
};
