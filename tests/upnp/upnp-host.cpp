// Hosts the box's UPnP media renderer for the tests and the benchmark, wired
// as the main window and the now-playing page wire it: the MPD worker in its
// own thread, the bridge's upnpSetUri queued to the worker, the transport
// requests through a stand-in of the page, and MPD's status written back
// into the renderer's state variables.
//
// Standard input takes one command a line: "stop", "start" (answered with
// "stopped" and "started") and "quit"; the end of input quits too. Prints
// "READY <uuid>" once the renderer is published.

#include "engine/cmpdcommunication.h"
#include "engine/enginetypes.h"
#include "engine/upnp/plt_upnp.h"
#include "engine/upnprenderer.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
const char kFriendlyName[] = "Lurano by JKV QEL";
const unsigned int kSsdpPort = 1900;
const int kRendererVolume = 100;
const unsigned long kThreadStopWaitMs = 3000;
const int kStatePlay = 2;
const int kStatePause = 3;
const int kStateStop = 1;
} // namespace

// What the now-playing page does with the bridge's requests and with MPD's
// status records while the renderer is on.
class PageStandIn : public QObject
{
    Q_OBJECT
public:
    explicit PageStandIn(UpnpRenderer* renderer) : m_renderer(renderer)
    {
        CMPDCommunication::initMPDStatus(&m_status);
    }

signals:
    void sigPlay();
    void sigPlayPause();
    void sigPlayStop();
    void sigSongSeekByPos(uint song_pos, uint t);

public slots:
    void slotMPDStatus(MPDStatus status)
    {
        m_renderer->updateState(int(status.elapsed_time), int(status.total_time), kRendererVolume);
        if (status.song_id != m_status.song_id || status.state != m_playState)
            slotMPDPlayStatus(status);
        m_status = status;
        m_playState = status.state;
    }
    void slotMPDPlayStatus(const MPDStatus& status)
    {
        if (status.state == kStatePlay)
            m_renderer->playPlaying();
        else if (status.state == kStatePause)
            m_renderer->playPaused();
        else if (status.state == kStateStop)
            m_renderer->playFinished();
    }
    void slotUpnpOnPlay() { emit sigPlay(); }
    void slotUpnpOnPause()
    {
        if (m_status.state == kStatePlay)
            emit sigPlayPause();
    }
    void slotUpnpOnStop() { emit sigPlayStop(); }
    void slotUpnpOnSeek(long position) { emit sigSongSeekByPos(uint(m_status.song_pos), uint(position)); }

private:
    UpnpRenderer* m_renderer;
    MPDStatus m_status;
    int m_playState = 0;
};

// Reads the commands from standard input.
class CommandReader : public QObject
{
    Q_OBJECT
public:
    explicit CommandReader(PLT_UPnP& upnp) : m_upnp(upnp), m_notifier(STDIN_FILENO, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &CommandReader::readCommands);
    }

private slots:
    void readCommands()
    {
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            m_notifier.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        m_pending += QByteArray(buffer, int(count));
        int end = 0;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            run(m_pending.left(end).trimmed());
            m_pending.remove(0, end + 1);
        }
    }

private:
    void run(const QByteArray& command)
    {
        if (command == "stop") {
            m_upnp.Stop();
            answer("stopped");
        } else if (command == "start") {
            m_upnp.Start();
            answer("started");
        } else if (command == "quit") {
            QCoreApplication::quit();
        }
    }
    static void answer(const char* text)
    {
        std::printf("%s\n", text);
        std::fflush(stdout);
    }

    PLT_UPnP& m_upnp;
    QSocketNotifier m_notifier;
    QByteArray m_pending;
};

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    registerEngineTypes();

    auto* mpdComm = new CMPDCommunication(nullptr);
    auto* mpdCommThread = new QThread;
    mpdComm->moveToThread(mpdCommThread);
    QObject::connect(mpdCommThread, &QThread::finished, mpdComm, &QObject::deleteLater);
    mpdCommThread->start();

    PLT_UPnP upnp(kSsdpPort, true);
    auto* renderer = new UpnpRenderer(kFriendlyName, false, nullptr, 0);
    UpnpBridge* bridge = renderer->m_bridge;
    NPT_Reference<PLT_DeviceHost> rendererRef(renderer);
    PageStandIn page(renderer);

    QObject::connect(bridge, SIGNAL(upnpSetUri(QString)), mpdComm, SLOT(slotUpnpOnSetUri(QString)),
                     Qt::QueuedConnection);
    QObject::connect(bridge, &UpnpBridge::upnpPlay, &page, &PageStandIn::slotUpnpOnPlay);
    QObject::connect(bridge, &UpnpBridge::upnpPause, &page, &PageStandIn::slotUpnpOnPause);
    QObject::connect(bridge, &UpnpBridge::upnpStop, &page, &PageStandIn::slotUpnpOnStop);
    QObject::connect(bridge, &UpnpBridge::upnpSeek, &page, &PageStandIn::slotUpnpOnSeek);
    QObject::connect(mpdComm, SIGNAL(sigMPDStatus(MPDStatus)), &page, SLOT(slotMPDStatus(MPDStatus)),
                     Qt::UniqueConnection);
    QObject::connect(&page, SIGNAL(sigPlay()), mpdComm, SLOT(playStart()), Qt::QueuedConnection);
    QObject::connect(&page, SIGNAL(sigPlayPause()), mpdComm, SLOT(playPause()), Qt::QueuedConnection);
    QObject::connect(&page, SIGNAL(sigPlayStop()), mpdComm, SLOT(playStop()), Qt::QueuedConnection);
    QObject::connect(&page, SIGNAL(sigSongSeekByPos(uint, uint)), mpdComm,
                     SLOT(slotSongSeekByPos(uint, uint)), Qt::QueuedConnection);

    upnp.AddDevice(rendererRef);
    const NPT_Result started = upnp.Start();
    if (NPT_FAILED(started)) {
        std::fprintf(stderr, "upnp-host: the UPnP engine did not start (%d)\n", started);
        return 1;
    }
    std::printf("READY %s\n", renderer->GetUUID().c_str());
    std::fflush(stdout);

    CommandReader commands(upnp);
    const int rc = app.exec();
    upnp.Stop();
    mpdCommThread->quit();
    mpdCommThread->wait(kThreadStopWaitMs);
    delete mpdCommThread;
    return rc;
}

#include "upnp-host.moc"
