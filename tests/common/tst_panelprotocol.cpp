/*
 * Checks the text protocol spoken with a panel in both directions: received lines are parsed into
 * a kind, a value and a pressed flag, and commands are formatted as strings to send. The limits
 * applied to volume values are tested separately, since parsing itself passes on numbers outside
 * them. Each test function is fed by the table in its _data partner.
 */
#include "common/panelprotocol.h"

#include <QtTest>

using Panel = PanelProtocol;

// Lets QTest carry the enum in a data column; the macro has to stand at global scope.
Q_DECLARE_METATYPE(PanelProtocol::Kind)

class TestPanelProtocol : public QObject
{
    Q_OBJECT
private slots:
    void parsesLines_data();
    void parsesLines();
    void volumeLimits_data();
    void volumeLimits();
    void formatsCommands_data();
    void formatsCommands();
};

void TestPanelProtocol::parsesLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<Panel::Kind>("kind");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("pressed");

    // The defaults, -1 and false, are what parse must leave in value and pressed when a line
    // carries neither.
    auto row = [](const char* name, const QString& line, Panel::Kind kind, int value = -1,
                  bool pressed = false) { QTest::newRow(name) << line << kind << value << pressed; };
    row("empty", "", Panel::Unknown);
    row("power", "pwrDown()", Panel::PowerDown);
    // The power command must match exactly; one trailing blank makes it unknown.
    row("power with blank", "pwrDown() ", Panel::Unknown);
    row("output 0", "output(0)", Panel::Output, 0);
    row("output 3", "output(3)", Panel::Output, 3);
    row("output 4", "output(4)", Panel::Unknown);
    row("volume", "vol(85)", Panel::Volume, 85);
    // Volume lines are read more loosely than the others: a carriage return does no harm here, but
    // makes the play key below unknown.
    row("volume carriage return", "vol(85)\r", Panel::Volume, 85);
    // The number after the last opening parenthesis counts, so 40 and not 1, and the closing one
    // may be absent.
    row("volume last parenthesis", "a(1)vol(40", Panel::Volume, 40);
    row("volume no number", "volume", Panel::Volume, -1);
    row("volume negative", "vol(-3)", Panel::Volume, -3);
    // The number does not fit an int and gives -1, the same as no number at all.
    row("volume overflow", "vol(99999999999)", Panel::Volume, -1);
    row("play pressed", "ir_down(94)", Panel::PlayPause, -1, true);
    row("play released", "ir_up(94)", Panel::PlayPause, -1, false);
    row("play carriage return", "ir_up(94)\r", Panel::Unknown);
    // Menu is uneven: the press has a kind of its own with the flag set, while the release is an
    // ordinary key whose code is in value.
    row("menu pressed", "ir_down(77)", Panel::MenuPressed, -1, true);
    row("menu released", "ir_up(77)", Panel::Key, RemoteMenuReleased);
    // For these keys the code in value alone tells press from release; pressed stays false even
    // for ir_down.
    row("up", "ir_down(10)", Panel::Key, RemoteUpPressed);
    row("up released", "ir_up(10)", Panel::Key, RemoteUpReleased);
    row("down", "ir_down(12)", Panel::Key, RemoteDownPressed);
    row("down released", "ir_up(12)", Panel::Key, RemoteDownReleased);
    row("left", "ir_down(9)", Panel::Key, RemoteLeftPressed);
    row("left released", "ir_up(9)", Panel::Key, RemoteLeftReleased);
    row("right", "ir_down(6)", Panel::Key, RemoteRightPressed);
    row("right released", "ir_up(6)", Panel::Key, RemoteRightReleased);
    row("ok", "ir_down(92)", Panel::Key, RemoteOkPressed);
    row("ok released", "ir_up(92)", Panel::Key, RemoteOkReleased);
    row("unknown key number", "ir_down(11)", Panel::Unknown);
    row("upper case", "IR_DOWN(9)", Panel::Unknown);
    row("trailing blank", "ir_down(9) ", Panel::Unknown);
    // Unicode-aware trimming would remove this space and wrongly accept the line.
    row("non-ASCII space", QStringLiteral("ir_down(9)\u00a0"), Panel::Unknown);
}

void TestPanelProtocol::parsesLines()
{
    QFETCH(QString, line);
    QFETCH(Panel::Kind, kind);
    QFETCH(int, value);
    QFETCH(bool, pressed);

    const Panel::Line parsed = Panel::parse(line);
    QCOMPARE(parsed.kind, kind);
    QCOMPARE(parsed.value, value);
    QCOMPARE(parsed.pressed, pressed);
}

void TestPanelProtocol::volumeLimits_data()
{
    QTest::addColumn<bool>("mainOutput");
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("bounded");

    // The main output accepts 0 to 255 but is bounded to 192, so 193 to 255 fit and are still
    // lowered: 255 gives 192. For other outputs both limits are 100.
    QTest::newRow("main below") << true << -1 << false << 0;
    QTest::newRow("main zero") << true << 0 << true << 0;
    QTest::newRow("main step top") << true << 192 << true << 192;
    QTest::newRow("main above step top") << true << 193 << true << 192;
    QTest::newRow("main panel top") << true << 255 << true << 192;
    QTest::newRow("main above panel top") << true << 256 << false << 192;
    QTest::newRow("other below") << false << -1 << false << 0;
    QTest::newRow("other top") << false << 100 << true << 100;
    QTest::newRow("other above") << false << 101 << false << 100;
}

void TestPanelProtocol::volumeLimits()
{
    QFETCH(bool, mainOutput);
    QFETCH(int, volume);
    QFETCH(bool, fits);
    QFETCH(int, bounded);

    // The two answers are independent: a volume that fits may still be changed by bounding, as 193
    // is on the main output.
    QCOMPARE(Panel::volumeFits(volume, mainOutput), fits);
    QCOMPARE(Panel::boundedVolume(volume, mainOutput), bounded);
}

void TestPanelProtocol::formatsCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");

    // The formatters run while the table is built; the test function only compares the finished
    // strings.
    QTest::newRow("volume") << Panel::setVolume(104) << "setVol(104)";
    QTest::newRow("output") << Panel::setOutput(1) << "setOut(1)";
    // The dots of the address become commas, making four arguments.
    QTest::newRow("address") << Panel::address(QStringLiteral("192.168.77.101")) << "ip(192,168,77,101)";
    QTest::newRow("no address") << Panel::noAddress() << "ip_null()";
    QTest::newRow("one dot") << Panel::busyDots(1) << "ostr(\"        Wait.\")";
    QTest::newRow("two dots") << Panel::busyDots(2) << "ostr(\"        Wait..\")";
    QTest::newRow("three dots") << Panel::busyDots(3) << "ostr(\"        Wait...\")";
    // Framing puts two newlines before and after the command.
    QTest::newRow("framed") << QString::fromLatin1(Panel::framed(Panel::noAddress())) << "\n\nip_null()\n\n";
}

void TestPanelProtocol::formatsCommands()
{
    QFETCH(QString, command);
    QFETCH(QString, expected);
    QCOMPARE(command, expected);
}

QTEST_MAIN(TestPanelProtocol)
#include "tst_panelprotocol.moc"
