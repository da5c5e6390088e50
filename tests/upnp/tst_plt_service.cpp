// The state-variable store of a service and the events it builds:
// LastChange documents that parse, carry values unchanged and leave out
// the position and counter variables.

#include "engine/upnp/plt_service.h"

#include <QMap>
#include <QTest>
#include <QXmlStreamReader>

namespace {
// The variables of a LastChange document (name to val), or an empty map
// with ok false when it does not parse.
QMap<QString, QString> lastChangeValues(const std::string& xml, bool& ok, QString* instance = nullptr)
{
    QMap<QString, QString> values;
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    // atEnd also turns true after a parse error, so a malformed document ends the loop too.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // This is the local name without a namespace prefix, so the checks below hold whatever
        // prefix the document uses.
        const QString name = reader.name().toString();
        if (name == QLatin1String("InstanceID") && instance)
            *instance = reader.attributes().value(QStringLiteral("val")).toString();
        else if (name != QLatin1String("Event") && name != QLatin1String("InstanceID"))
            values[name] = reader.attributes().value(QStringLiteral("val")).toString();
    }
    // An error can come after some values have been read, so callers test ok before they rely on
    // the map.
    ok = !reader.hasError();
    return values;
}
} // namespace

// Each test builds its own PLT_Service straight from a description, without a renderer or an event
// moderator. SetStateVariable stores a value and notes the change, TakePendingEvent hands out the
// noted changes once, and GetInitialEvent gives the whole evented state at any time. Both events
// are lists of name and value pairs; for AVTransport and RenderingControl the single pair is
// LastChange, whose value is an XML document.
class TestPltService : public QObject
{
    Q_OBJECT
private slots:
    void storeAndLookup();
    void initialEventHoldsWholeState();
    void pendingEventHoldsOnlyChanges();
    void positionsAreNotEvented();
    void valuesSurviveTheEventUnchanged();
    void channelVariablesCarryChannel();
    void connectionManagerEventsItsVariables();
    void listenerHearsOnlyEventedChanges();
};

void TestPltService::storeAndLookup()
{
    PLT_Service service(PLT_AVTransportDesc());
    NPT_String value;
    // A new service already holds start values, before anything has been written.
    QCOMPARE(service.GetStateVariableValue("TransportState", value), NPT_SUCCESS);
    QCOMPARE(QString(value.GetChars()), QStringLiteral("NO_MEDIA_PRESENT"));
    // An unknown name is refused; writing never creates a variable.
    QCOMPARE(service.SetStateVariable("NoSuchVariable", "x"), NPT_ERROR_NO_SUCH_ITEM);
    // Names are exact first, then without case: the renderer writes
    // "CurrentTrackMetadata" for CurrentTrackMetaData.
    QCOMPARE(service.SetStateVariable("CurrentTrackMetadata", "m"), NPT_SUCCESS);
    // Reading under the declared spelling proves that the write above reached the declared
    // variable.
    QCOMPARE(service.GetStateVariableValue("CurrentTrackMetaData", value), NPT_SUCCESS);
    QCOMPARE(QString(value.GetChars()), QStringLiteral("m"));
}

void TestPltService::initialEventHoldsWholeState()
{
    PLT_Service service(PLT_AVTransportDesc());
    const auto event = service.GetInitialEvent();
    QCOMPARE(event.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(event[0].first), QStringLiteral("LastChange"));
    bool ok = false;
    QString instance;
    const auto values = lastChangeValues(event[0].second, ok, &instance);
    QVERIFY(ok);
    QCOMPARE(instance, QStringLiteral("0"));
    for (const char* name : {"TransportState", "TransportStatus", "AVTransportURI", "CurrentTrackDuration",
                             "CurrentPlayMode", "NumberOfTracks", "CurrentTransportActions"})
        QVERIFY2(values.contains(QLatin1String(name)), name);
    QCOMPARE(values.value(QStringLiteral("TransportState")), QStringLiteral("NO_MEDIA_PRESENT"));
    // The A_ARG_TYPE_ variables exist only to give action arguments a type, and LastChange cannot
    // contain itself; neither belongs in the document.
    QVERIFY(!values.contains(QStringLiteral("A_ARG_TYPE_SeekMode")));
    QVERIFY(!values.contains(QStringLiteral("LastChange")));
}

void TestPltService::pendingEventHoldsOnlyChanges()
{
    PLT_Service service(PLT_AVTransportDesc());
    // The start values do not count as changes, so a new service has nothing pending.
    QVERIFY(service.TakePendingEvent().empty());
    service.SetStateVariable("TransportState", "PLAYING");
    service.SetStateVariable("TransportState", "PLAYING"); // same value: no change
    service.SetStateVariable("TransportStatus", "OK");     // unchanged value
    service.SetStateVariable("AVTransportURI", "http://a/b");
    const auto event = service.TakePendingEvent();
    QCOMPARE(event.size(), std::size_t(1));
    bool ok = false;
    const auto values = lastChangeValues(event[0].second, ok);
    QVERIFY(ok);
    // QMap returns its keys sorted, so the expected names are in alphabetical order, not in the
    // order of writing.
    QCOMPARE(values.keys(),
             (QStringList{QStringLiteral("AVTransportURI"), QStringLiteral("TransportState")}));
    // Taking the event clears it, so the same changes are not sent twice.
    QVERIFY(service.TakePendingEvent().empty());
    NPT_String stored;
    // The variable LastChange keeps the text of the event taken last.
    service.GetStateVariableValue("LastChange", stored);
    QCOMPARE(stored.str(), event[0].second);
}

void TestPltService::positionsAreNotEvented()
{
    PLT_Service service(PLT_AVTransportDesc());
    // Positions change all the time during playback. AVTransport leaves them out of events, and
    // control points ask for them with GetPositionInfo.
    for (const char* name : {"RelativeTimePosition", "AbsoluteTimePosition", "RelativeCounterPosition",
                             "AbsoluteCounterPosition"})
        service.SetStateVariable(name, "0:00:01.000");
    QVERIFY(service.TakePendingEvent().empty());
    bool ok = false;
    const auto values = lastChangeValues(service.GetInitialEvent()[0].second, ok);
    // The initial event leaves them out as well, although they now hold a value.
    QVERIFY(!values.contains(QStringLiteral("RelativeTimePosition")));
    QVERIFY(!values.contains(QStringLiteral("AbsoluteCounterPosition")));
}

void TestPltService::valuesSurviveTheEventUnchanged()
{
    // Mixes what escaping could damage: an entity that must come back as the five characters &amp;
    // and not as a bare &, both kinds of quotes, markup, Chinese text, and line breaks with a tab,
    // which a parser would turn into spaces if they stood raw in an attribute.
    const QString metadata = QString::fromUtf8(
        "<DIDL-Lite><item><dc:title>Tom &amp; \"Jerry\" 's <b> 高山流水\r\n\t</dc:title></item></DIDL-Lite>");
    PLT_Service service(PLT_AVTransportDesc());
    service.SetStateVariable("AVTransportURIMetaData", metadata.toUtf8().constData());
    bool ok = false;
    const auto values = lastChangeValues(service.TakePendingEvent()[0].second, ok);
    QVERIFY(ok);
    QCOMPARE(values.value(QStringLiteral("AVTransportURIMetaData")), metadata);
}

void TestPltService::channelVariablesCarryChannel()
{
    PLT_Service service(PLT_RenderingControlDesc());
    service.SetStateVariable("Volume", "35");
    const std::string event = service.TakePendingEvent()[0].second;
    // Searches the raw text because lastChangeValues ignores the channel attribute. The match is
    // exact, so the order of the attributes counts too.
    QVERIFY2(event.find("<Volume channel=\"Master\" val=\"35\"/>") != std::string::npos, event.c_str());
    QVERIFY(event.find("urn:schemas-upnp-org:metadata-1-0/RCS/") != std::string::npos);
}

void TestPltService::connectionManagerEventsItsVariables()
{
    // ConnectionManager has no LastChange: each evented variable is a property of its own, and its
    // value is sent without an XML document around it.
    PLT_Service service(PLT_ConnectionManagerDesc());
    QStringList names;
    for (const auto& property : service.GetInitialEvent())
        names << QString::fromStdString(property.first);
    // A list comparison, so the order of the properties is checked as well.
    QCOMPARE(names, (QStringList{QStringLiteral("SourceProtocolInfo"), QStringLiteral("SinkProtocolInfo"),
                                 QStringLiteral("CurrentConnectionIDs")}));
    service.SetStateVariable("SinkProtocolInfo", "http-get:*:audio/flac:*");
    const auto event = service.TakePendingEvent();
    // Only the changed variable is sent, not all three.
    QCOMPARE(event.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(event[0].second), QStringLiteral("http-get:*:audio/flac:*"));
}

void TestPltService::listenerHearsOnlyEventedChanges()
{
    PLT_Service service(PLT_AVTransportDesc());
    int heard = 0;
    // The count is read without waiting, so the listener has to be called before SetStateVariable
    // returns.
    service.SetChangeListener([&heard](PLT_Service*) { ++heard; });
    service.SetStateVariable("RelativeTimePosition", "0:00:05.000");
    service.SetStateVariable("A_ARG_TYPE_SeekTarget", "x");
    QCOMPARE(heard, 0);
    service.SetStateVariable("TransportState", "STOPPED");
    // The same value again is no change, so the listener is called once for the two writes.
    service.SetStateVariable("TransportState", "STOPPED");
    QCOMPARE(heard, 1);
}

QTEST_GUILESS_MAIN(TestPltService)
#include "tst_plt_service.moc"
