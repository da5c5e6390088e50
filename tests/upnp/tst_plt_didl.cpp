// The UPnP AV time stamps in both directions.

#include "engine/upnp/plt_didl.h"

#include <QTest>

// Two table-driven tests check PLT_Didl: one turns a count of seconds into text, the other turns
// text back into seconds and covers the forms that must be refused. Qt Test runs a _data slot
// first to fill a table, then calls the slot of the same name once per row, where QFETCH reads the
// columns by name and type. The rows share no state.
class TestPltDidl : public QObject
{
    Q_OBJECT
private slots:
    void format_data();
    void format();
    void parse_data();
    void parse();
};

void TestPltDidl::format_data()
{
    QTest::addColumn<uint>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0u << "0:00:00.000";
    QTest::newRow("90 s") << 90u << "0:01:30.000";
    QTest::newRow("245 s") << 245u << "0:04:05.000";
    QTest::newRow("hour") << 3600u << "1:00:00.000";
    // 36061 = 10 * 3600 + 1 * 60 + 1: minutes and seconds are padded to two digits, hours are not.
    QTest::newRow("hours unpadded") << 36061u << "10:01:01.000";
    // The largest 32-bit count: 1193046 * 3600 + 28 * 60 + 15 = 4294967295.
    QTest::newRow("largest") << 4294967295u << "1193046:28:15.000";
}

void TestPltDidl::format()
{
    QFETCH(uint, seconds);
    QFETCH(QString, text);
    NPT_String out;
    QCOMPARE(PLT_Didl::FormatTimeStamp(out, seconds), NPT_SUCCESS);
    QCOMPARE(QString::fromUtf8(out.GetChars()), text);
}

void TestPltDidl::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<uint>("seconds");
    QTest::newRow("part example") << "0:01:30" << true << 90u;
    QTest::newRow("padded hours") << "00:01:30" << true << 90u;
    // The fraction is cut off, not rounded: 4 * 60 + 5 = 245, in spite of .999.
    QTest::newRow("fraction dropped") << "0:04:05.999" << true << 245u;
    QTest::newRow("fraction ratio") << "1:00:00.1/3" << true << 3600u;
    QTest::newRow("own format") << "10:01:01.000" << true << 36061u;
    QTest::newRow("largest") << "1193046:28:15" << true << 4294967295u;
    // One second past the largest count; it must fail instead of wrapping round to 0.
    QTest::newRow("overflow") << "1193046:28:16" << false << 0u;
    QTest::newRow("empty") << "" << false << 0u;
    QTest::newRow("no colon") << "90" << false << 0u;
    QTest::newRow("one colon") << "01:30" << false << 0u;
    QTest::newRow("minutes 60") << "0:60:00" << false << 0u;
    QTest::newRow("seconds 60") << "0:00:60" << false << 0u;
    QTest::newRow("three digit minutes") << "0:001:00" << false << 0u;
    QTest::newRow("letters") << "a:bc:de" << false << 0u;
    QTest::newRow("negative") << "-0:01:00" << false << 0u;
    QTest::newRow("dot without fraction") << "0:01:00." << false << 0u;
    // A ratio must stay below one second: 1/3 passes above, 3/2 does not.
    QTest::newRow("bad ratio") << "0:01:00.3/2" << false << 0u;
    QTest::newRow("NOT_IMPLEMENTED") << "NOT_IMPLEMENTED" << false << 0u;
    QTest::newRow("trailing colon part") << "0:01:00:00" << false << 0u;
}

void TestPltDidl::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(uint, seconds);
    // No row expects 12345, so the last check shows that a failed parse leaves the output
    // untouched.
    unsigned int value = 12345;
    const NPT_Result result = PLT_Didl::ParseTimeStamp(NPT_String(text.toStdString()), value);
    QCOMPARE(result == NPT_SUCCESS, ok);
    QCOMPARE(value, ok ? seconds : 12345u);
}

QTEST_GUILESS_MAIN(TestPltDidl)
#include "tst_plt_didl.moc"
