// The now-playing page against a real MPD inside the box sandbox: the MPD
// worker feeds the page as the main window wires it, and mpc looks at MPD
// from outside.

#include "boxmpd.h"
#include "common/newpushbutton.h"
#include "engine/cmpdcommunication.h"
#include "engine/enginetypes.h"
#include "engine/rendererhost.h"
#include "engine/upnp/plt_service.h"
#include "engine/upnp/plt_upnp.h"
#include "engine/upnpbridge.h"
#include "engine/upnprenderer.h"
#include "screens/coveritem.h"
#include "screens/cplayui.h"
#include "screens/pagewiring.h"
#include "soapcall.h"
#include "ui_cplayui.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <memory>
#include <unistd.h>
#include <upnp.h>

using boxmpd::mpc;

namespace {
const int kNoFirstConnectDelayMs = 0;
const int kStartTimeoutMs = 10000;
const int kUpdateTimeoutMs = 60000;
const int kInterfaceReadyMs = 10000;
// Outside changes show within a few polls of 500 ms.
const int kFollowMs = 5000;

// These are song URIs relative to MPD's music directory. The same strings go to "mpc add" and are
// compared with MPD's %file% output and the page's m_currentUri, so they must match the paths in
// the sandbox exactly.
const QString kFlac44 = QStringLiteral("Music/HDD1/Sine Tones 44k/01 - A 440.flac");
const QString kFlac44b = QStringLiteral("Music/HDD1/Sine Tones 44k/02 - E 660.flac");
const QString kFlac96 = QStringLiteral("Music/HDD1/Hi-Res 96k/01 - High Resolution.flac");
const QString kDsf = QStringLiteral("Music/HDD1/DSD Album/01 - Silence.dsf");

const char kAvt[] = "urn:schemas-upnp-org:service:AVTransport:1";
// Must agree with the literal target "0:00:10" in the Seek request: 0 h, 0 min, 10 s.
const int kSeekSeconds = 10;
} // namespace

// One MPD process serves all cases, while each case gets a fresh page, worker and thread. Changes
// go in through the page's widgets, mpc or SOAP, and are checked both in MPD and in the page's
// polled state, so nearly every check has to wait with a QTRY macro.
class TestCPlayUIMpd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void audioFormatOfRealMusic_data();
    void audioFormatOfRealMusic();
    void buttonsChangeMpd();
    void outsideChangesShow();
    void rendererDrivenOverUpnp();

private:
    void playQueue(const QStringList& uris);
    SoapReply transportCall(const char* action, const QList<QPair<QString, QString>>& arguments);
    QString transportState();

    QProcess m_mpd;
    QThread* m_thread = nullptr;
    // Not owned through this pointer: the worker deletes itself when its thread finishes, and
    // cleanup only clears the pointer.
    CMPDCommunication* m_worker = nullptr;
    std::unique_ptr<CPlayUI> m_page;
};

void TestCPlayUIMpd::initTestCase()
{
    if (geteuid() != 0 || !boxmpd::isInBox())
        QSKIP("runs inside the box sandbox (tests/sandbox/box-sandbox.sh)");
    registerEngineTypes();
    // QTRY evaluates Start() again and again until it succeeds, so the cases begin only once a
    // UPnP stack can start here. The probe is stopped before any page brings up its own.
    PLT_UPnP probe(1900, true);
    QTRY_VERIFY_WITH_TIMEOUT(!NPT_FAILED(probe.Start()), kInterfaceReadyMs);
    probe.Stop();

    QVERIFY2(boxmpd::startBoxMpd(m_mpd, kStartTimeoutMs, kUpdateTimeoutMs), "the box's MPD did not start");
}

void TestCPlayUIMpd::cleanupTestCase()
{
    boxmpd::stopBoxMpd(m_mpd, kStartTimeoutMs);
}

// The page and the worker wired as the main window wires them.
void TestCPlayUIMpd::init()
{
    // MPD keeps its queue, modes and volume between cases, so each case first puts them back;
    // outsideChangesShow, for one, leaves the volume at 40.
    mpc({QStringLiteral("stop")});
    mpc({QStringLiteral("clear")});
    for (const char* mode : {"repeat", "random", "single", "consume"})
        mpc({QLatin1String(mode), QStringLiteral("off")});
    mpc({QStringLiteral("volume"), QStringLiteral("100")});

    m_page.reset(new CPlayUI(nullptr));
    m_thread = new QThread;
    // A worker for each case: none waits out the program's first-connect
    // delay.
    m_worker = new CMPDCommunication(nullptr, kNoFirstConnectDelayMs);
    // From here on, slots reached through queued or automatic connections run in m_thread. Qt
    // cannot move an object that has a parent.
    m_worker->moveToThread(m_thread);
    // Qt still carries out deferred deletes while a thread finishes, so the worker is destroyed in
    // its own thread before wait() returns in cleanup.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    CPlayUI* page = m_page.get();
    wireNowPlaying(page, m_worker, nullptr);
    // The queue belongs to its receiver; the page's queue table is not part
    // of this test.
    connect(
        m_worker, &CMPDCommunication::updatePlayList, page,
        [](QList<Song*>* songs) {
            // The list holds raw pointers, so the songs go first and then the container. With the
            // page as context, this runs in the page's thread.
            qDeleteAll(*songs);
            delete songs;
        },
        Qt::QueuedConnection);
    // Started only after all connections are made, so no early signal from the worker is missed.
    m_thread->start();
    // The state codes are 1 for stopped, 2 for playing and 3 for paused. MPD was stopped above, so
    // the page should settle on 1 before a case begins.
    QTRY_VERIFY_WITH_TIMEOUT(m_page->m_status.state == 1, kFollowMs);
}

// The order matters: a QThread must not be deleted while it runs, and the page goes last so that
// it outlives the worker that feeds it.
void TestCPlayUIMpd::cleanup()
{
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
    }
    delete m_thread;
    m_thread = nullptr;
    m_worker = nullptr;
    m_page.reset();
}

// Replaces the queue and plays from its first song. mpc is a separate client, so the page learns
// of this only by polling, and callers must wait before they check it.
void TestCPlayUIMpd::playQueue(const QStringList& uris)
{
    mpc({QStringLiteral("clear")});
    for (const QString& uri : uris)
        mpc({QStringLiteral("add"), uri});
    mpc({QStringLiteral("play")});
}

void TestCPlayUIMpd::audioFormatOfRealMusic_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("pattern");
    // The captured group is the bit rate, which varies from poll to poll. The anchors fix the rest
    // of the line, so additional text would fail the match.
    QTest::newRow("flac 44.1 kHz 16 bit") << kFlac44 << "^PCM  \\|  (\\d+) kbps  \\|  44\\.1 KHz$";
    QTest::newRow("flac 96 kHz 24 bit") << kFlac96 << "^PCM  \\|  (\\d+) kbps  \\|  96 KHz$";
    // DSD64 samples at 64 times 44.1 kHz, which gives 2.8224 MHz.
    QTest::newRow("dsf dsd64") << kDsf << "^DSD  \\|  (\\d+) kbps  \\|  2\\.8224 MHz$";
}

// The line shows the rates as MPD reports them on that poll.
void TestCPlayUIMpd::audioFormatOfRealMusic()
{
    QFETCH(QString, uri);
    QFETCH(QString, pattern);
    playQueue({uri});
    const QRegularExpression expected(pattern);
    QLabel* line = m_page->ui->labelAudioFormat;
    // MPD reports no bit rate on its first polls after the start of a song
    // (on a busy machine, for several of them): the line follows on.
    QTRY_VERIFY_WITH_TIMEOUT(expected.match(line->text()).hasMatch() && m_page->m_status.kbit_rate > 0,
                             kFollowMs);
    const QRegularExpressionMatch match = expected.match(line->text());
    QCOMPARE(match.captured(1).toUInt(), m_page->m_status.kbit_rate);
}

void TestCPlayUIMpd::buttonsChangeMpd()
{
    Ui_CPlayUI* ui = m_page->ui;
    playQueue({kFlac44, kFlac44b});
    QTRY_VERIFY_WITH_TIMEOUT(m_page->m_status.state == 2, kFollowMs);

    QTest::mouseClick(ui->btnNext, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(
        mpc({QStringLiteral("current"), QStringLiteral("-f"), QStringLiteral("%file%")}),
        kFlac44b + QLatin1Char('\n'), kFollowMs);
    // Positions count from zero, so the second song is 1.
    QTRY_VERIFY_WITH_TIMEOUT(m_page->m_status.song_pos == 1, kFollowMs);
    QTest::mouseClick(ui->btnPlay, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(mpc({}).contains(QLatin1String("[paused]")), kFollowMs);
    // The same button pauses and resumes, so the page's own state must have caught up before it is
    // pressed again.
    QTRY_VERIFY_WITH_TIMEOUT(m_page->m_status.state == 3, kFollowMs);
    QTest::mouseClick(ui->btnPlay, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(mpc({}).contains(QLatin1String("[playing]")), kFollowMs);
    QTest::mouseClick(ui->btnStop, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!mpc({}).contains(QLatin1String("[playing]")), kFollowMs);

    // The mode key: off, repeat all, repeat one, off; then shuffle on.
    const QStringList cycle = {QStringLiteral("repeat: on    random: off   single: off"),
                               QStringLiteral("repeat: on    random: off   single: on "),
                               QStringLiteral("repeat: off   random: off   single: off")};
    // The modes are bit flags, paired by index with the mpc lines above: repeat one sets both the
    // repeat and the single bit.
    const QList<int> modes = {PLAY_MODE_REPEAT, PLAY_MODE_REPEAT | PLAY_MODE_SINGLE, 0};
    QTRY_VERIFY_WITH_TIMEOUT(m_page->m_playMode == 0, kFollowMs);
    for (int step = 0; step < cycle.size(); ++step) {
        ui->btnplaymode->click();
        QTRY_VERIFY_WITH_TIMEOUT(mpc({}).contains(cycle.at(step)), kFollowMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_page->m_playMode, modes.at(step), kFollowMs);
    }
    ui->btnrandom->click();
    QTRY_VERIFY_WITH_TIMEOUT(mpc({}).contains(QLatin1String("random: on")), kFollowMs);
}

void TestCPlayUIMpd::outsideChangesShow()
{
    playQueue({kFlac44, kFlac44b});
    QTRY_VERIFY_WITH_TIMEOUT(m_page->m_status.state == 2, kFollowMs);
    mpc({QStringLiteral("volume"), QStringLiteral("40")});
    QTRY_COMPARE_WITH_TIMEOUT(m_page->ui->labvol->text(), QStringLiteral("40"), kFollowMs);

    mpc({QStringLiteral("next")});
    QTRY_COMPARE_WITH_TIMEOUT(m_page->m_currentUri, kFlac44b, kFollowMs);
    // Checked without waiting: title and cover must already be in place when m_currentUri changes.
    QVERIFY(m_page->ui->labelUri->text().contains(QLatin1String("title: ")));
    QCOMPARE(m_page->m_coverItem->pictures(),
             QStringList{QStringLiteral("/opt/media/Music/HDD1/Sine Tones 44k/Folder.jpg")});
}

// Puts InstanceID 0 ahead of the given arguments, so Pause with an empty list sends just that one.
// The address, port and control path come from the running UPnP server, which must be up first.
SoapReply TestCPlayUIMpd::transportCall(const char* action, const QList<QPair<QString, QString>>& arguments)
{
    PLT_Service* avt = nullptr;
    m_page->m_renderer->FindServiceByType(kAvt, avt);
    QList<QPair<QString, QString>> all{{QStringLiteral("InstanceID"), QStringLiteral("0")}};
    all += arguments;
    return soapCall(QString::fromLatin1(UpnpGetServerIpAddress()), UpnpGetServerPort(),
                    QString::fromStdString(m_page->m_renderer->GetServicePath(*avt, "control")),
                    QLatin1String(kAvt), QLatin1String(action), all);
}

// Reads the state variable directly from the renderer in this process, not over HTTP.
QString TestCPlayUIMpd::transportState()
{
    PLT_Service* avt = nullptr;
    m_page->m_renderer->FindServiceByType(kAvt, avt);
    NPT_String state;
    avt->GetStateVariableValue("TransportState", state);
    return QString::fromUtf8(state.GetChars());
}

// The page's own renderer, as the main window wires it, driven by control
// requests over HTTP: a push while MPD plays shows TRANSITIONING until MPD
// plays the new stream, then PLAYING; Pause pauses; Seek moves the paused
// song; Play goes on.
void TestCPlayUIMpd::rendererDrivenOverUpnp()
{
    QVERIFY(connect(m_page->m_upnpBridge, SIGNAL(upnpSetUri(QString)), m_worker,
                    SLOT(slotUpnpOnSetUri(QString)), Qt::QueuedConnection));
    QTRY_VERIFY_WITH_TIMEOUT(m_page->m_rendererHost->isRunning(), kInterfaceReadyMs);
    playQueue({kFlac44});
    QTRY_VERIFY_WITH_TIMEOUT(m_page->m_status.state == 2 && transportState() == QLatin1String("PLAYING"),
                             kFollowMs);

    const SoapReply pushed = transportCall("SetAVTransportURI", {{QStringLiteral("CurrentURI"), kFlac44b},
                                                                 {QStringLiteral("CurrentURIMetaData"), {}}});
    QCOMPARE(pushed.httpStatus, 200);
    QCOMPARE(transportState(), QStringLiteral("TRANSITIONING"));
    QTRY_VERIFY_WITH_TIMEOUT(
        mpc({QStringLiteral("playlist"), QStringLiteral("-f"), QStringLiteral("%file%")}).trimmed() ==
            kFlac44b,
        kFollowMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_page->m_currentUri, kFlac44b, kFollowMs);
    QTRY_COMPARE_WITH_TIMEOUT(transportState(), QStringLiteral("PLAYING"), kFollowMs);

    QCOMPARE(transportCall("Pause", {}).httpStatus, 200);
    QTRY_VERIFY_WITH_TIMEOUT(mpc({QStringLiteral("status")}).contains(QLatin1String("[paused]")), kFollowMs);
    QTRY_COMPARE_WITH_TIMEOUT(transportState(), QStringLiteral("PAUSED_PLAYBACK"), kFollowMs);

    QCOMPARE(transportCall("Seek", {{QStringLiteral("Unit"), QStringLiteral("REL_TIME")},
                                    {QStringLiteral("Target"), QStringLiteral("0:00:10")}})
                 .httpStatus,
             200);
    QTRY_COMPARE_WITH_TIMEOUT(m_page->m_status.elapsed_time, unsigned(kSeekSeconds), kFollowMs);

    QCOMPARE(transportCall("Play", {{QStringLiteral("Speed"), QStringLiteral("1")}}).httpStatus, 200);
    QTRY_VERIFY_WITH_TIMEOUT(m_page->m_status.state == 2 && transportState() == QLatin1String("PLAYING"),
                             kFollowMs);
    QVERIFY(m_page->m_status.elapsed_time >= unsigned(kSeekSeconds));
}

QTEST_MAIN(TestCPlayUIMpd)
#include "tst_cplayuimpd.moc"
