// Argument checking of incoming actions against the service descriptions.

#include "engine/upnp/plt_action.h"
#include "engine/upnp/plt_service.h"

#include <QTest>

namespace {
using Arguments = QList<QPair<QString, QString>>;

// The services are built on the first call and live until the program ends, so the returned
// reference stays valid and all rows share the same instances and their state. A name other than
// AVT or RCS gives the connection manager.
PLT_Service& serviceNamed(const QString& name)
{
    static PLT_Service avt(PLT_AVTransportDesc());
    static PLT_Service rcs(PLT_RenderingControlDesc());
    static PLT_Service cm(PLT_ConnectionManagerDesc());
    return name == QLatin1String("AVT") ? avt : name == QLatin1String("RCS") ? rcs : cm;
}
} // namespace

class TestPltAction : public QObject
{
    Q_OBJECT
private slots:
    void verify_data();
    void verify();
    void argumentValues();
};

// A row holds the service, the action, its input arguments and the UPnP error code expected from
// the check, where 0 means accepted. Accepted says nothing about what a handler would later do
// with the values.
void TestPltAction::verify_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("action");
    QTest::addColumn<Arguments>("arguments");
    QTest::addColumn<uint>("error");
    // Base of the rows whose InstanceID is right; + makes a new list and leaves this one as it is.
    const Arguments zero{{"InstanceID", "0"}};
    QTest::newRow("play") << "AVT"
                          << "Play" << (zero + Arguments{{"Speed", "1"}}) << 0u;
    QTest::newRow("play at another speed reaches the handler")
        << "AVT"
        << "Play" << (zero + Arguments{{"Speed", "2"}}) << 0u;
    // 402 is UPnP's "Invalid Args": the argument is absent or its value does not fit the declared
    // type. InstanceID is unsigned, so -1 falls under it as well.
    QTest::newRow("missing InstanceID") << "AVT"
                                        << "Stop" << Arguments{} << 402u;
    QTest::newRow("InstanceID not a number") << "AVT"
                                             << "Stop" << Arguments{{"InstanceID", "x"}} << 402u;
    QTest::newRow("InstanceID negative") << "AVT"
                                         << "Stop" << Arguments{{"InstanceID", "-1"}} << 402u;
    // A well-formed number that names no instance gets the service's own code instead of 402: 718
    // for AVTransport, 702 for RenderingControl.
    QTest::newRow("AVTransport InstanceID 1") << "AVT"
                                              << "Stop" << Arguments{{"InstanceID", "1"}} << 718u;
    QTest::newRow("RenderingControl InstanceID 1")
        << "RCS"
        << "GetVolume" << Arguments{{"InstanceID", "1"}, {"Channel", "Master"}} << 702u;
    // Blanks around a number are tolerated, while "0\n" further down is refused. Trimming all
    // white space before looking for control characters would break that second row.
    QTest::newRow("InstanceID with blanks") << "AVT"
                                            << "Stop" << Arguments{{"InstanceID", " 0 "}} << 0u;
    QTest::newRow("seek REL_TIME") << "AVT"
                                   << "Seek"
                                   << (zero + Arguments{{"Unit", "REL_TIME"}, {"Target", "0:01:30"}}) << 0u;
    // The unit is matched against its allowed values without regard to case, so rel_time passes
    // and SECONDS in the next row does not.
    QTest::newRow("seek rel_time reaches the handler")
        << "AVT"
        << "Seek" << (zero + Arguments{{"Unit", "rel_time"}, {"Target", "0:01:30"}}) << 0u;
    QTest::newRow("seek unknown unit")
        << "AVT"
        << "Seek" << (zero + Arguments{{"Unit", "SECONDS"}, {"Target", "1"}}) << 402u;
    QTest::newRow("seek without target") << "AVT"
                                         << "Seek" << (zero + Arguments{{"Unit", "REL_TIME"}}) << 402u;
    // This row and the next separate absent from empty: leaving the metadata out is an error,
    // sending it with an empty value is not.
    QTest::newRow("uri without metadata")
        << "AVT"
        << "SetAVTransportURI" << (zero + Arguments{{"CurrentURI", "http://a"}}) << 402u;
    QTest::newRow("uri with empty metadata")
        << "AVT"
        << "SetAVTransportURI" << (zero + Arguments{{"CurrentURI", "http://a"}, {"CurrentURIMetaData", ""}})
        << 0u;
    QTest::newRow("extra argument ignored") << "AVT"
                                            << "Stop" << (zero + Arguments{{"Extra", "1"}}) << 0u;
    // A control character in anything but free text: refused before any
    // handler sees it (a line break would reach MPD as a command of its own).
    const QList<QPair<QString, QString>> controls{
        {"line feed", "\n"}, {"carriage return", "\r"}, {"tab", "\t"}, {"SOH", "\x01"}, {"DEL", "\x7f"}};
    for (const auto& control : controls) {
        const QString uri = "http://a/x" + control.second + "rm fav" + control.second;
        // newRow() copies the name, so the temporary string behind qPrintable() may go away after
        // this statement.
        QTest::newRow(qPrintable("uri with " + control.first))
            << "AVT"
            << "SetAVTransportURI" << (zero + Arguments{{"CurrentURI", uri}, {"CurrentURIMetaData", ""}})
            << 402u;
    }
    // Metadata is an XML document that may well be indented, so tabs and line breaks have to pass
    // here though they are refused in the URI beside it.
    QTest::newRow("metadata with line feeds is free text")
        << "AVT"
        << "SetAVTransportURI"
        << (zero + Arguments{{"CurrentURI", "http://a"},
                             {"CurrentURIMetaData", "<DIDL-Lite>\n\t<item/>\r\n</DIDL-Lite>"}})
        << 0u;
    QTest::newRow("unit with line feed")
        << "AVT"
        << "Seek" << (zero + Arguments{{"Unit", "REL_TIME\n"}, {"Target", "0:01:30"}}) << 402u;
    // The part before the line feed is a valid target by itself, so a check that stopped at the
    // first line would let this through.
    QTest::newRow("target with line feed")
        << "AVT"
        << "Seek" << (zero + Arguments{{"Unit", "REL_TIME"}, {"Target", "0:01:30\nclear"}}) << 402u;
    QTest::newRow("InstanceID with line feed") << "AVT"
                                               << "Stop" << Arguments{{"InstanceID", "0\n"}} << 402u;
    QTest::newRow("play mode with line feed")
        << "AVT"
        << "SetPlayMode" << (zero + Arguments{{"NewPlayMode", "NORMAL\n"}}) << 402u;
    // LF is the name of the left front channel here, not a line feed. It is refused as a value
    // outside the allowed list.
    QTest::newRow("channel LF") << "RCS"
                                << "GetVolume" << (zero + Arguments{{"Channel", "LF"}}) << 402u;
    QTest::newRow("channel Master with line feed")
        << "RCS"
        << "SetVolume" << (zero + Arguments{{"Channel", "Master\n"}, {"DesiredVolume", "3"}}) << 402u;
    // Base of the volume and mute rows, so that the desired value is the one thing left to judge.
    const Arguments master = zero + Arguments{{"Channel", "Master"}};
    QTest::newRow("volume 35") << "RCS"
                               << "SetVolume" << (master + Arguments{{"DesiredVolume", "35"}}) << 0u;
    QTest::newRow("volume 0") << "RCS"
                              << "SetVolume" << (master + Arguments{{"DesiredVolume", "0"}}) << 0u;
    // Both ends of the range 0 to 100 are accepted; 101 and -1 in the next rows lie just outside
    // it.
    QTest::newRow("volume 100") << "RCS"
                                << "SetVolume" << (master + Arguments{{"DesiredVolume", "100"}}) << 0u;
    QTest::newRow("volume 101") << "RCS"
                                << "SetVolume" << (master + Arguments{{"DesiredVolume", "101"}}) << 402u;
    QTest::newRow("volume -1") << "RCS"
                               << "SetVolume" << (master + Arguments{{"DesiredVolume", "-1"}}) << 402u;
    QTest::newRow("volume text") << "RCS"
                                 << "SetVolume" << (master + Arguments{{"DesiredVolume", "loud"}}) << 402u;
    // Too many digits for a 64-bit integer: the overflow has to count as a bad value, not wrap
    // round or be cut to something within 0 to 100.
    QTest::newRow("volume huge") << "RCS"
                                 << "SetVolume"
                                 << (master + Arguments{{"DesiredVolume", "99999999999999999999999"}})
                                 << 402u;
    QTest::newRow("mute true") << "RCS"
                               << "SetMute" << (master + Arguments{{"DesiredMute", "true"}}) << 0u;
    QTest::newRow("mute maybe") << "RCS"
                                << "SetMute" << (master + Arguments{{"DesiredMute", "maybe"}}) << 402u;
    QTest::newRow("connection id text")
        << "CM"
        << "GetCurrentConnectionInfo" << Arguments{{"ConnectionID", "zero"}} << 402u;
    // Unlike InstanceID 1, an unknown connection number passes the check, since just its form as a
    // number is judged here.
    QTest::newRow("connection id 3 reaches the handler")
        << "CM"
        << "GetCurrentConnectionInfo" << Arguments{{"ConnectionID", "3"}} << 0u;
}

void TestPltAction::verify()
{
    QFETCH(QString, service);
    QFETCH(QString, action);
    QFETCH(Arguments, arguments);
    QFETCH(uint, error);
    PLT_Service& target = serviceNamed(service);
    const PLT_ActionDesc* desc = target.FindActionDesc(action.toUtf8().constData());
    // Stops the row when the service does not know the action name, before the pointer is
    // dereferenced below.
    QVERIFY(desc);
    PLT_Action checked(*desc, &target);
    // Arguments are added in the row's order, and absent ones are simply not added, which is how
    // the "missing" rows come about.
    for (const auto& argument : arguments)
        checked.AddInputArgument(argument.first.toStdString(), argument.second.toStdString());
    // The result and the error code have to agree: an accepted action returns true and leaves the
    // code at 0, a refused one returns false with the code of the row.
    QCOMPARE(checked.VerifyArguments(), error == 0);
    QCOMPARE(checked.GetErrorCode(), error);
}

// Follows one action as a handler would see it: read the inputs, set an output, then let the state
// variables fill in the rest. VerifyArguments() is not called, so the duplicate InstanceID reaches
// the lookup directly.
void TestPltAction::argumentValues()
{
    PLT_Service& avt = serviceNamed(QStringLiteral("AVT"));
    PLT_Action action(*avt.FindActionDesc("GetTransportInfo"), &avt);
    action.AddInputArgument("InstanceID", "0");
    action.AddInputArgument("InstanceID", "5"); // the first of a name counts
    NPT_String value;
    QCOMPARE(action.GetArgumentValue("InstanceID", value), NPT_SUCCESS);
    QCOMPARE(QString(value.GetChars()), QStringLiteral("0"));
    QCOMPARE(action.GetArgumentValue("Speed", value), NPT_ERROR_NO_SUCH_ITEM);
    // An output name that the action's description does not declare is refused rather than added.
    QCOMPARE(action.SetArgumentValue("NoSuchOutput", "x"), NPT_ERROR_NO_SUCH_ITEM);
    QCOMPARE(action.SetArgumentValue("CurrentSpeed", "2"), NPT_SUCCESS);
    // Comes after the handler's value is set, to show that filling in leaves outputs alone that
    // already have one.
    action.SetArgumentsOutFromStateVariables();
    const auto outputs = action.GetOutputArguments();
    // The size is compared first because a failed QCOMPARE leaves the function, so the indexes 0
    // and 2 below are within range.
    QCOMPARE(outputs.size(), std::size_t(3));
    QCOMPARE(QString::fromStdString(outputs[0].first), QStringLiteral("CurrentTransportState"));
    // Not set above, so it comes from the state variable. The service is shared with verify(), so
    // a row that changed the transport state there would show up here.
    QCOMPARE(QString::fromStdString(outputs[0].second), QStringLiteral("NO_MEDIA_PRESENT"));
    QCOMPARE(QString::fromStdString(outputs[2].second), QStringLiteral("2")); // set by the handler stays
}

QTEST_GUILESS_MAIN(TestPltAction)
#include "tst_plt_action.moc"
