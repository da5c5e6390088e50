// The media-renderer base: the answers of a fresh renderer to every query,
// and the replies to actions no handler takes.

#include "engine/upnp/plt_mediarenderer.h"

#include <QMap>
#include <QTest>

namespace {
using Arguments = std::vector<PLT_Action::Argument>;
using Values = QMap<QString, QString>;

// The tests pass these full type strings to invoke, which looks the service up by them.
const char kAvt[] = "urn:schemas-upnp-org:service:AVTransport:1";
const char kCm[] = "urn:schemas-upnp-org:service:ConnectionManager:1";
const char kRcs[] = "urn:schemas-upnp-org:service:RenderingControl:1";

// Turns the output arguments of an answer into a map. Comparing maps ignores the order of the
// arguments, but a missing, extra or different one still makes the comparison fail.
Values outputs(const PLT_ActionReference& action)
{
    Values values;
    for (const auto& output : action->GetOutputArguments())
        values[QString::fromStdString(output.first)] = QString::fromStdString(output.second);
    return values;
}
} // namespace

// The tests call the renderer's actions in-process, without starting a PLT_UPnP engine. Qt Test
// runs init before and cleanup after each test function and each data row, so every row meets a
// renderer in its first state and no row can depend on an earlier one. The table rows name a
// service type and an action; invoke runs the action and outputs makes the answer comparable.
class TestPltMediaRenderer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void freshAnswers_data();
    void freshAnswers();
    void unhandledActions_data();
    void unhandledActions();
    void setPlayMode();

private:
    PLT_ActionReference invoke(const char* type, const char* action, const Arguments& arguments);
    PLT_MediaRenderer* m_renderer = nullptr;
};

void TestPltMediaRenderer::init()
{
    m_renderer = new PLT_MediaRenderer("Lurano by JKV QEL");
    // The renderer is its own device data, so it is passed to itself. This call builds the
    // services that invoke looks up, so it has to come before any action.
    m_renderer->SetupServices(*m_renderer);
}

void TestPltMediaRenderer::cleanup()
{
    delete m_renderer;
    // Cleared so that no stale pointer is left between two rows; init sets it again.
    m_renderer = nullptr;
}

// Finds the service by type and runs the action on it. The returned action carries both the error
// code and the output arguments. Callers must name a type that the renderer has.
PLT_ActionReference TestPltMediaRenderer::invoke(const char* type, const char* action,
                                                 const Arguments& arguments)
{
    PLT_Service* service = nullptr;
    m_renderer->FindServiceByType(type, service);
    return m_renderer->InvokeAction(service, action, arguments);
}

// Each row lists the complete set of outputs, since the maps are compared as a whole. An output
// added to an action needs its entry here too.
void TestPltMediaRenderer::freshAnswers_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("action");
    QTest::addColumn<Values>("expected");
    QTest::newRow("GetTransportInfo") << kAvt << "GetTransportInfo"
                                      << Values{{"CurrentTransportState", "NO_MEDIA_PRESENT"},
                                                {"CurrentTransportStatus", "OK"},
                                                {"CurrentSpeed", "1"}};
    // No media is loaded, so the track is 0 and the times are zero. The counters answer
    // 2147483647, the largest signed 32-bit integer, which AVTransport uses for a counter that is
    // not supported.
    QTest::newRow("GetPositionInfo") << kAvt << "GetPositionInfo"
                                     << Values{{"Track", "0"},
                                               {"TrackDuration", "00:00:00"},
                                               {"TrackMetaData", ""},
                                               {"TrackURI", ""},
                                               {"RelTime", "00:00:00"},
                                               {"AbsTime", "00:00:00"},
                                               {"RelCount", "2147483647"},
                                               {"AbsCount", "2147483647"}};
    // NOT_IMPLEMENTED is an ordinary output value here: the action itself still succeeds with
    // error code 0.
    QTest::newRow("GetMediaInfo") << kAvt << "GetMediaInfo" << Values{{"NrTracks", "0"},
                                                                      {"MediaDuration", "00:00:00"},
                                                                      {"CurrentURI", ""},
                                                                      {"CurrentURIMetaData", ""},
                                                                      {"NextURI", "NOT_IMPLEMENTED"},
                                                                      {"NextURIMetaData", "NOT_IMPLEMENTED"},
                                                                      {"PlayMedium", "NONE"},
                                                                      {"RecordMedium", "NOT_IMPLEMENTED"},
                                                                      {"WriteStatus", "NOT_IMPLEMENTED"}};
    QTest::newRow("GetTransportSettings")
        << kAvt << "GetTransportSettings"
        << Values{{"PlayMode", "NORMAL"}, {"RecQualityMode", "NOT_IMPLEMENTED"}};
    QTest::newRow("GetDeviceCapabilities") << kAvt << "GetDeviceCapabilities"
                                           << Values{{"PlayMedia", "NONE,NETWORK"},
                                                     {"RecMedia", "NOT_IMPLEMENTED"},
                                                     {"RecQualityModes", "NOT_IMPLEMENTED"}};
    QTest::newRow("GetCurrentTransportActions")
        << kAvt << "GetCurrentTransportActions" << Values{{"Actions", "Play,Pause,Stop,Seek,Next,Previous"}};
    QTest::newRow("GetVolume") << kRcs << "GetVolume" << Values{{"CurrentVolume", "100"}};
    QTest::newRow("GetMute") << kRcs << "GetMute" << Values{{"CurrentMute", "0"}};
    QTest::newRow("ListPresets") << kRcs << "ListPresets"
                                 << Values{{"CurrentPresetNameList", "FactoryDefaults"}};
    // The expected sink list comes from the renderer class itself, so a change of formats needs no
    // edit here. The row checks that the action hands out that list, not what is in it.
    QTest::newRow("GetProtocolInfo") << kCm << "GetProtocolInfo"
                                     << Values{{"Source", ""},
                                               {"Sink", PLT_MediaRenderer::SinkProtocolInfo()}};
    QTest::newRow("GetCurrentConnectionIDs")
        << kCm << "GetCurrentConnectionIDs" << Values{{"ConnectionIDs", "0"}};
    // Connection 0 is the one that GetCurrentConnectionIDs lists. The peer ID -1 stands for a
    // connection that is not known.
    QTest::newRow("GetCurrentConnectionInfo") << kCm << "GetCurrentConnectionInfo"
                                              << Values{{"RcsID", "0"},
                                                        {"AVTransportID", "0"},
                                                        {"ProtocolInfo", ""},
                                                        {"PeerConnectionManager", ""},
                                                        {"PeerConnectionID", "-1"},
                                                        {"Direction", "Input"},
                                                        {"Status", "OK"}};
}

void TestPltMediaRenderer::freshAnswers()
{
    QFETCH(QString, type);
    QFETCH(QString, action);
    QFETCH(Values, expected);
    // One list serves all rows, so an action also receives arguments it does not declare, such as
    // Channel for GetTransportInfo. These must not lead to an error.
    const Arguments arguments{{"InstanceID", "0"}, {"Channel", "Master"}, {"ConnectionID", "0"}};
    // The UTF-8 buffers are temporaries that live until the end of this statement, which is long
    // enough for the call. Pointers to them must not be kept for later.
    const PLT_ActionReference answer =
        invoke(type.toUtf8().constData(), action.toUtf8().constData(), arguments);
    QCOMPARE(answer->GetErrorCode(), 0u);
    QCOMPARE(outputs(answer), expected);
}

// The codes show how far a call got. 401 means that the addressed service does not describe the
// action, 501 that it is described but nobody handles it, and 701 or 706 that the action looked at
// an argument and refused its value.
void TestPltMediaRenderer::unhandledActions_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("action");
    QTest::addColumn<uint>("error");
    QTest::newRow("unknown action") << kAvt << "Rewind" << 401u;
    // GetVolume works on the RenderingControl service, as freshAnswers shows; the name is looked
    // up only in the service addressed.
    QTest::newRow("action of another service") << kAvt << "GetVolume" << 401u;
    // The base class describes Play but leaves the handling to a derived renderer, hence 501 and
    // not 401.
    QTest::newRow("play without a renderer") << kAvt << "Play" << 501u;
    // Not offered: a control point would switch to them and then fail.
    QTest::newRow("record not offered") << kAvt << "Record" << 401u;
    QTest::newRow("record quality not offered") << kAvt << "SetRecordQualityMode" << 401u;
    QTest::newRow("next uri not offered") << kAvt << "SetNextAVTransportURI" << 401u;
    QTest::newRow("volume dB not offered") << kRcs << "SetVolumeDB" << 401u;
    QTest::newRow("volume dB range not offered") << kRcs << "GetVolumeDBRange" << 401u;
    QTest::newRow("loudness not offered") << kRcs << "SetLoudness" << 401u;
    QTest::newRow("brightness not offered") << kRcs << "SetBrightness" << 401u;
    QTest::newRow("keystone not offered") << kRcs << "SetVerticalKeystone" << 401u;
    QTest::newRow("prepare connection not offered") << kCm << "PrepareForConnection" << 401u;
    QTest::newRow("connection complete not offered") << kCm << "ConnectionComplete" << 401u;
    // The arguments below ask for the preset Loud, while ListPresets offers only FactoryDefaults.
    QTest::newRow("other preset") << kRcs << "SelectPreset" << 701u;
    // The arguments below ask for connection 1, while only connection 0 exists.
    QTest::newRow("other connection") << kCm << "GetCurrentConnectionInfo" << 706u;
}

void TestPltMediaRenderer::unhandledActions()
{
    QFETCH(QString, type);
    QFETCH(QString, action);
    QFETCH(uint, error);
    // Holds the arguments of all the rows together, so that a call fails for the reason its row
    // names and not because an argument is missing.
    const Arguments arguments{{"InstanceID", "0"},
                              {"Channel", "Master"},
                              {"ConnectionID", "1"},
                              {"Speed", "1"},
                              {"NextURI", "u"},
                              {"NextURIMetaData", ""},
                              {"DesiredVolume", "0"},
                              {"DesiredBrightness", "5"},
                              {"PresetName", "Loud"},
                              {"RemoteProtocolInfo", ""},
                              {"PeerConnectionManager", ""},
                              {"PeerConnectionID", "0"},
                              {"Direction", "Input"}};
    const PLT_ActionReference answer =
        invoke(type.toUtf8().constData(), action.toUtf8().constData(), arguments);
    QCOMPARE(answer->GetErrorCode(), error);
    // A refused action may still list its outputs, but their values must all be empty; joining
    // them checks that in one go.
    QVERIFY(outputs(answer).values().join(QString()).isEmpty());
}

void TestPltMediaRenderer::setPlayMode()
{
    const PLT_ActionReference normal =
        invoke(kAvt, "SetPlayMode", {{"InstanceID", "0"}, {"NewPlayMode", "NORMAL"}});
    QCOMPARE(normal->GetErrorCode(), 0u);
    // Any mode other than the supported one must be refused with 712; SHUFFLE stands in for them.
    const PLT_ActionReference shuffle =
        invoke(kAvt, "SetPlayMode", {{"InstanceID", "0"}, {"NewPlayMode", "SHUFFLE"}});
    QCOMPARE(shuffle->GetErrorCode(), 712u);
    // Read back after the refusal: the rejected SHUFFLE must not have been stored.
    const PLT_ActionReference settings = invoke(kAvt, "GetTransportSettings", {{"InstanceID", "0"}});
    QCOMPARE(outputs(settings).value(QStringLiteral("PlayMode")), QStringLiteral("NORMAL"));
}

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPltMediaRenderer)
#include "tst_plt_mediarenderer.moc"
