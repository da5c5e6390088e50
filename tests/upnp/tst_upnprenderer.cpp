// The box's renderer: its action handlers, the bridge signals they emit and
// the state writers of the now-playing page.

#include "engine/upnprenderer.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {
using Arguments = std::vector<PLT_Action::Argument>;
const char kAvt[] = "urn:schemas-upnp-org:service:AVTransport:1";
const char kRcs[] = "urn:schemas-upnp-org:service:RenderingControl:1";
// Holds an entity, quotes and Chinese text, so that a store which decodes, escapes again or
// re-encodes the value would show up in a comparison.
const std::string kMetaData =
    "<DIDL-Lite><item><dc:title>Tom &amp; \"Jerry\" 中文</dc:title></item></DIDL-Lite>";
} // namespace

// Every signal of a bridge, recorded.
struct BridgeSpies
{
    // A spy records only what is emitted after its construction, so the tests create this before
    // they invoke an action.
    explicit BridgeSpies(UpnpBridge* bridge)
        : play(bridge, &UpnpBridge::upnpPlay), pause(bridge, &UpnpBridge::upnpPause),
          stop(bridge, &UpnpBridge::upnpStop), uri(bridge, &UpnpBridge::upnpSetUri),
          seek(bridge, &UpnpBridge::upnpSeek), volume(bridge, &UpnpBridge::upnpSetVolume)
    {
    }
    // Compared with 1 or 0, this shows that no signal other than the expected one was emitted.
    int total() const
    {
        return play.count() + pause.count() + stop.count() + uri.count() + seek.count() + volume.count();
    }
    QSignalSpy play, pause, stop, uri, seek, volume;
};

// The tests follow both directions through the renderer. Commands go in through invoke, as a
// control point would send them, and come out as signals of m_bridge, which BridgeSpies records.
// Playback state goes in through updateState, playPlaying, playPaused and playFinished, and is
// read back from the state variables with value. init and cleanup run around each test and each
// data row, so every row starts with a new renderer. No UPnP engine is started.
class TestUpnpRenderer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void transportSignals_data();
    void transportSignals();
    void playAtOtherSpeed_data();
    void playAtOtherSpeed();
    void everyListedActionIsHandled_data();
    void everyListedActionIsHandled();
    void setUriWithControlCharacterChangesNothing_data();
    void setUriWithControlCharacterChangesNothing();
    void seek_data();
    void seek();
    void setUriStoresAndEmits();
    void setUriWithoutMetaDataChangesNothing();
    void setVolumeLeavesVolumeVariable();
    void nextPreviousMuteChangeNothing();
    void updateState();
    void transportStates_data();
    void transportStates();
    void writersWithoutServices();
    void bridgeGoesWithRenderer();

private:
    PLT_ActionReference invoke(const char* type, const char* action, const Arguments& arguments);
    QString value(const char* type, const char* name);
    PLT_Service* service(const char* type);
    UpnpRenderer* m_renderer = nullptr;
};

void TestUpnpRenderer::init()
{
    m_renderer = new UpnpRenderer("Lurano by JKV QEL", false, nullptr, 0);
    // Builds the services by hand, as no engine does it here. Without them the state writers fail,
    // see writersWithoutServices.
    m_renderer->SetupServices(*m_renderer);
}

void TestUpnpRenderer::cleanup()
{
    delete m_renderer;
    m_renderer = nullptr;
}

PLT_Service* TestUpnpRenderer::service(const char* type)
{
    PLT_Service* found = nullptr;
    m_renderer->FindServiceByType(type, found);
    return found;
}

PLT_ActionReference TestUpnpRenderer::invoke(const char* type, const char* action, const Arguments& arguments)
{
    return m_renderer->InvokeAction(service(type), action, arguments);
}

// Reads a state variable straight from the service, without going through an action. The text is
// taken as UTF-8, so Chinese values compare correctly.
QString TestUpnpRenderer::value(const char* type, const char* name)
{
    NPT_String text;
    service(type)->GetStateVariableValue(name, text);
    return QString::fromUtf8(text.GetChars());
}

void TestUpnpRenderer::transportSignals_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Play") << "Play";
    QTest::newRow("Pause") << "Pause";
    QTest::newRow("Stop") << "Stop";
}

void TestUpnpRenderer::transportSignals()
{
    QFETCH(QString, action);
    BridgeSpies spies(m_renderer->m_bridge);
    // Speed belongs to Play alone; Pause and Stop get it as well and must not mind.
    const auto answer = invoke(kAvt, action.toUtf8().constData(), {{"InstanceID", "0"}, {"Speed", "1"}});
    QCOMPARE(answer->GetErrorCode(), 0u);
    // One signal in total, and below one on the expected spy: together they rule out a wrong or an
    // additional signal.
    QCOMPARE(spies.total(), 1);
    QSignalSpy& spy = action == QLatin1String("Play")    ? spies.play
                      : action == QLatin1String("Pause") ? spies.pause
                                                         : spies.stop;
    QCOMPARE(spy.count(), 1);
}

// Valid speeds in AVTransport notation, but the renderer plays at speed 1 only.
void TestUpnpRenderer::playAtOtherSpeed_data()
{
    QTest::addColumn<QString>("speed");
    QTest::newRow("2") << "2";
    QTest::newRow("1/2") << "1/2";
    QTest::newRow("-1") << "-1";
}

void TestUpnpRenderer::playAtOtherSpeed()
{
    QFETCH(QString, speed);
    BridgeSpies spies(m_renderer->m_bridge);
    const auto answer = invoke(kAvt, "Play", {{"InstanceID", "0"}, {"Speed", speed.toStdString()}});
    // The action is refused with 717 before anything reaches the bridge, so playback is left
    // alone.
    QCOMPARE(answer->GetErrorCode(), 717u);
    QCOMPARE(spies.total(), 0);
}

// Each action of the published descriptions, with valid arguments, is
// answered by a handler or from the state: never "not implemented".
void TestUpnpRenderer::everyListedActionIsHandled_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("action");
    const std::vector<const PLT_ServiceDesc*> services{&PLT_AVTransportDesc(), &PLT_RenderingControlDesc(),
                                                       &PLT_ConnectionManagerDesc()};
    // The rows come from the descriptions themselves, so an action that is added there without a
    // handler fails here at once.
    for (const PLT_ServiceDesc* desc : services) {
        for (const PLT_ActionDesc& action : desc->actions)
            QTest::newRow(action.name) << desc->serviceType << action.name;
    }
}

void TestUpnpRenderer::everyListedActionIsHandled()
{
    QFETCH(QString, type);
    QFETCH(QString, action);
    // Holds an acceptable value for every argument the listed actions need; an action with a new
    // argument needs an entry here. Each row has a new renderer, so Play, Pause and Seek must
    // succeed even though no URI has been set.
    const Arguments valid{{"InstanceID", "0"},
                          {"Channel", "Master"},
                          {"Speed", "1"},
                          {"Unit", "REL_TIME"},
                          {"Target", "0:00:01"},
                          {"CurrentURI", "http://192.168.77.2:8000/a.flac"},
                          {"CurrentURIMetaData", ""},
                          {"NewPlayMode", "NORMAL"},
                          {"DesiredVolume", "30"},
                          {"DesiredMute", "0"},
                          {"PresetName", "FactoryDefaults"},
                          {"ConnectionID", "0"}};
    const QByteArray serviceType = type.toUtf8();
    const auto answer = invoke(serviceType.constData(), action.toUtf8().constData(), valid);
    QVERIFY2(answer->GetErrorCode() == 0, qPrintable(QString::number(answer->GetErrorCode())));
}

// Control characters below 0x20 and DEL (0x7f) make a URI invalid, wherever they stand. In the
// last two rows the letter x ends the hex escape, so \x01 and \x7f remain single characters.
void TestUpnpRenderer::setUriWithControlCharacterChangesNothing_data()
{
    QTest::addColumn<QString>("uri");
    QTest::newRow("line feed and commands") << "http://a/x.flac\nrm fav\nclear\n";
    QTest::newRow("carriage return") << "http://a/x.flac\rclear";
    QTest::newRow("NUL-free SOH") << "http://a/\x01x.flac";
    QTest::newRow("DEL") << "http://a/\x7fx.flac";
}

void TestUpnpRenderer::setUriWithControlCharacterChangesNothing()
{
    QFETCH(QString, uri);
    BridgeSpies spies(m_renderer->m_bridge);
    // The initial event serves as a snapshot of the evented state. Position variables are not part
    // of it.
    const auto before = service(kAvt)->GetInitialEvent();
    const auto answer =
        invoke(kAvt, "SetAVTransportURI",
               {{"InstanceID", "0"}, {"CurrentURI", uri.toStdString()}, {"CurrentURIMetaData", ""}});
    // The whole action is refused with 402; the URI is not cut or cleaned and then used.
    QCOMPARE(answer->GetErrorCode(), 402u);
    QCOMPARE(spies.total(), 0);
    QCOMPARE(service(kAvt)->GetInitialEvent(), before);
}

// Only the unit REL_TIME with a readable time stamp leads to a signal. Other units are answered
// with success and ignored.
void TestUpnpRenderer::seek_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("target");
    QTest::addColumn<uint>("error");
    QTest::addColumn<int>("seconds"); // -1: no signal
    QTest::newRow("REL_TIME 0:01:30") << "REL_TIME"
                                      << "0:01:30" << 0u << 90;
    // The bridge gets whole seconds: 1:00:00.500 becomes 3600.
    QTest::newRow("REL_TIME with fraction") << "REL_TIME"
                                            << "1:00:00.500" << 0u << 3600;
    // The unit is compared with case, so this is not REL_TIME.
    QTest::newRow("rel_time does nothing") << "rel_time"
                                           << "0:01:30" << 0u << -1;
    QTest::newRow("ABS_TIME does nothing") << "ABS_TIME"
                                           << "0:01:30" << 0u << -1;
    // The target 1 is no time stamp, yet the answer is 0 and not 711: the target is parsed only
    // once the unit is known to be REL_TIME.
    QTest::newRow("TRACK_NR does nothing") << "TRACK_NR"
                                           << "1" << 0u << -1;
    // A bare number of seconds has no colons, so it does not parse as a time stamp.
    QTest::newRow("target no time stamp: 711") << "REL_TIME"
                                               << "90" << 711u << -1;
    QTest::newRow("target words: 711") << "REL_TIME"
                                       << "soon" << 711u << -1;
}

void TestUpnpRenderer::seek()
{
    QFETCH(QString, unit);
    QFETCH(QString, target);
    QFETCH(uint, error);
    QFETCH(int, seconds);
    BridgeSpies spies(m_renderer->m_bridge);
    const auto answer = invoke(
        kAvt, "Seek", {{"InstanceID", "0"}, {"Unit", unit.toStdString()}, {"Target", target.toStdString()}});
    QCOMPARE(answer->GetErrorCode(), error);
    QCOMPARE(spies.total(), seconds < 0 ? 0 : 1);
    // Rows with -1 expect no signal, and first() must not be called on an empty spy.
    if (seconds >= 0)
        QCOMPARE(spies.seek.first().first().value<long>(), long(seconds));
}

void TestUpnpRenderer::setUriStoresAndEmits()
{
    BridgeSpies spies(m_renderer->m_bridge);
    // Contains raw Chinese characters, percent escapes and an ampersand. The signal and the
    // variables must carry it unchanged, neither decoded nor encoded once more.
    const std::string uri = "http://192.168.77.2:8000/中文专辑/01%20-%20x.flac?a=1&b=2";
    const auto answer = invoke(kAvt, "SetAVTransportURI",
                               {{"InstanceID", "0"}, {"CurrentURI", uri}, {"CurrentURIMetaData", kMetaData}});
    QCOMPARE(answer->GetErrorCode(), 0u);
    QCOMPARE(spies.uri.count(), 1);
    QCOMPARE(spies.uri.first().first().toString(), QString::fromStdString(uri));
    QCOMPARE(spies.total(), 1);
    QCOMPARE(value(kAvt, "AVTransportURI"), QString::fromStdString(uri));
    // The URI and its metadata are each stored twice, for the transport and for the current track,
    // as there is just one track.
    QCOMPARE(value(kAvt, "CurrentTrackURI"), QString::fromStdString(uri));
    QCOMPARE(value(kAvt, "AVTransportURIMetaData"), QString::fromStdString(kMetaData));
    QCOMPARE(value(kAvt, "CurrentTrackMetaData"), QString::fromStdString(kMetaData));
    // The new track is not playing yet. playPlaying, playPaused and playFinished replace this
    // state, see transportStates.
    QCOMPARE(value(kAvt, "TransportState"), QStringLiteral("TRANSITIONING"));
    QCOMPARE(value(kAvt, "TransportStatus"), QStringLiteral("OK"));
    QCOMPARE(value(kAvt, "PlaybackStorageMedium"), QStringLiteral("NETWORK"));
}

void TestUpnpRenderer::setUriWithoutMetaDataChangesNothing()
{
    BridgeSpies spies(m_renderer->m_bridge);
    const auto before = service(kAvt)->GetInitialEvent();
    // Through the library's path the argument check answers 402 ...
    const auto answer =
        invoke(kAvt, "SetAVTransportURI", {{"InstanceID", "0"}, {"CurrentURI", "http://a/b"}});
    // Missing metadata is an error, but empty metadata is fine: everyListedActionIsHandled passes
    // an empty string and gets 0.
    QCOMPARE(answer->GetErrorCode(), 402u);
    // ... and the handler itself fails without the argument.
    PLT_ActionReference direct(
        new PLT_Action(*service(kAvt)->FindActionDesc("SetAVTransportURI"), service(kAvt)));
    // The action is filled by hand without CurrentURIMetaData and goes straight to the handler, so
    // the check in InvokeAction cannot step in.
    direct->AddInputArgument("InstanceID", "0");
    direct->AddInputArgument("CurrentURI", "http://a/b");
    QVERIFY(NPT_FAILED(m_renderer->OnSetAVTransportURI(direct)));
    QCOMPARE(spies.total(), 0);
    // Neither of the two failed calls may leave a half-written state, such as a new URI with the
    // old metadata.
    QCOMPARE(service(kAvt)->GetInitialEvent(), before);
}

void TestUpnpRenderer::setVolumeLeavesVolumeVariable()
{
    // 70 differs both from the start value 100 and from the 35 requested below, so the last check
    // can tell the three apart.
    m_renderer->updateState(0, 0, 70);
    BridgeSpies spies(m_renderer->m_bridge);
    const auto answer =
        invoke(kRcs, "SetVolume", {{"InstanceID", "0"}, {"Channel", "Master"}, {"DesiredVolume", "35"}});
    QCOMPARE(answer->GetErrorCode(), 0u);
    QCOMPARE(spies.volume.count(), 1);
    QCOMPARE(spies.volume.first().first().toInt(), 35);
    // The action only passes the request on through the bridge. The variable keeps the old volume
    // until updateState writes the one actually reported.
    QCOMPARE(value(kRcs, "Volume"), QStringLiteral("70"));
}

void TestUpnpRenderer::nextPreviousMuteChangeNothing()
{
    BridgeSpies spies(m_renderer->m_bridge);
    // Both services are captured, since Next and Previous belong to the transport and SetMute to
    // the rendering side.
    const auto transport = service(kAvt)->GetInitialEvent();
    const auto rendering = service(kRcs)->GetInitialEvent();
    QCOMPARE(invoke(kAvt, "Next", {{"InstanceID", "0"}})->GetErrorCode(), 0u);
    QCOMPARE(invoke(kAvt, "Previous", {{"InstanceID", "0"}})->GetErrorCode(), 0u);
    QCOMPARE(invoke(kRcs, "SetMute", {{"InstanceID", "0"}, {"Channel", "Master"}, {"DesiredMute", "1"}})
                 ->GetErrorCode(),
             0u);
    // These actions report success without doing anything: no signal, and below no changed
    // variable.
    QCOMPARE(spies.total(), 0);
    QCOMPARE(service(kAvt)->GetInitialEvent(), transport);
    QCOMPARE(service(kRcs)->GetInitialEvent(), rendering);
}

void TestUpnpRenderer::updateState()
{
    // The arguments are position, duration and volume, the times in seconds: 90 becomes
    // 0:01:30.000 and 245 becomes 0:04:05.000. The result 0 means that the values were written.
    QCOMPARE(m_renderer->updateState(90, 245, 100), 0);
    QCOMPARE(value(kAvt, "RelativeTimePosition"), QStringLiteral("0:01:30.000"));
    QCOMPARE(value(kAvt, "AbsoluteTimePosition"), QStringLiteral("0:01:30.000"));
    QCOMPARE(value(kAvt, "CurrentTrackDuration"), QStringLiteral("0:04:05.000"));
    QCOMPARE(value(kAvt, "CurrentMediaDuration"), QStringLiteral("0:04:05.000"));
    QCOMPARE(value(kAvt, "TransportPlaySpeed"), QStringLiteral("1"));
    QCOMPARE(value(kAvt, "NumberOfTracks"), QStringLiteral("1"));
    QCOMPARE(value(kAvt, "CurrentTrack"), QStringLiteral("1"));
    QCOMPARE(value(kRcs, "Volume"), QStringLiteral("100"));
    // A negative count (never from MPD) is written as zero.
    QCOMPARE(m_renderer->updateState(-5, 245, 100), 0);
    QCOMPARE(value(kAvt, "RelativeTimePosition"), QStringLiteral("0:00:00.000"));
}

// The number selects the writer that transportStates calls: 0, 1 or 2 in the order of the rows.
void TestUpnpRenderer::transportStates_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<QString>("state");
    QTest::newRow("playPlaying") << 0 << "PLAYING";
    QTest::newRow("playPaused") << 1 << "PAUSED_PLAYBACK";
    QTest::newRow("playFinished") << 2 << "STOPPED";
}

void TestUpnpRenderer::transportStates()
{
    QFETCH(int, writer);
    QFETCH(QString, state);
    // Gives the positions and durations a value first, so that the checks below can tell whether a
    // writer keeps or clears them.
    m_renderer->updateState(90, 245, 100);
    // Puts an error in place, so that the later OK must come from the writer and is not just the
    // start value.
    service(kAvt)->SetStateVariable("TransportStatus", "ERROR_OCCURRED");
    const int result = writer == 0   ? m_renderer->playPlaying()
                       : writer == 1 ? m_renderer->playPaused()
                                     : m_renderer->playFinished();
    QCOMPARE(result, 0);
    QCOMPARE(value(kAvt, "TransportState"), state);
    QCOMPARE(value(kAvt, "TransportStatus"), QStringLiteral("OK"));
    // Playing and paused keep the times that updateState wrote; finished resets position and
    // duration. The reset writes 00:00:00, the text a fresh renderer answers, and not the
    // 0:00:00.000 that formatting zero seconds would give. An exact comparison depends on this
    // difference.
    const QString position = writer == 2 ? QStringLiteral("00:00:00") : QStringLiteral("0:01:30.000");
    const QString duration = writer == 2 ? QStringLiteral("00:00:00") : QStringLiteral("0:04:05.000");
    QCOMPARE(value(kAvt, "RelativeTimePosition"), position);
    QCOMPARE(value(kAvt, "AbsoluteTimePosition"), position);
    QCOMPARE(value(kAvt, "CurrentTrackDuration"), duration);
    QCOMPARE(value(kAvt, "CurrentMediaDuration"), duration);
}

void TestUpnpRenderer::writersWithoutServices()
{
    // SetupServices is not called here, so there are no variables to write to. The writers must
    // report this through their result: updateState with exactly -1, the others with any value but
    // 0.
    UpnpRenderer bare("bare");
    QCOMPARE(bare.updateState(1, 2, 3), -1);
    QVERIFY(bare.playPlaying() != 0);
    QVERIFY(bare.playPaused() != 0);
    QVERIFY(bare.playFinished() != 0);
}

void TestUpnpRenderer::bridgeGoesWithRenderer()
{
    auto* renderer = new UpnpRenderer("r");
    // A QPointer becomes null when its object is destroyed, so it can show the deletion without
    // touching freed memory.
    QPointer<UpnpBridge> bridge(renderer->m_bridge);
    // Without a QObject parent nothing else deletes the bridge; the renderer has to do it in its
    // destructor.
    QVERIFY(bridge && !bridge->parent());
    delete renderer;
    QVERIFY(!bridge);
}

QTEST_GUILESS_MAIN(TestUpnpRenderer)
#include "tst_upnprenderer.moc"
