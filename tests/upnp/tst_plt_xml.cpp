// XML escaping of values from control points: what a parser reads back
// must be exactly the (valid) text that went in.

#include "engine/upnp/plt_xml.h"

#include <QTest>
#include <QXmlStreamReader>

// The tests check PLT_XmlEscape and PLT_XmlSanitize in two ways: against fixed expected bytes, and
// by letting QXmlStreamReader read escaped text back. The tables work on QByteArray where single
// bytes matter, since a QString could not hold malformed UTF-8. Each _data slot fills the table
// for the test of the same name.
class TestPltXml : public QObject
{
    Q_OBJECT
private slots:
    void escape_data();
    void escape();
    void roundTripThroughParser_data();
    void roundTripThroughParser();
    void sanitize_data();
    void sanitize();
};

void TestPltXml::escape_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("plain") << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("five specials") << QByteArray("&<>\"'") << QByteArray("&amp;&lt;&gt;&quot;&apos;");
    // Input is taken as plain text, never as finished XML. Only then does a parser return the same
    // five characters.
    QTest::newRow("entity text is escaped again") << QByteArray("&amp;") << QByteArray("&amp;amp;");
    // In an attribute, a parser turns raw tabs and line breaks into spaces; character references
    // keep them.
    QTest::newRow("white space as references")
        << QByteArray("a\tb\nc\rd") << QByteArray("a&#9;b&#10;c&#13;d");
    QTest::newRow("chinese kept") << QByteArray("中文") << QByteArray("中文");
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one.
    QTest::newRow("control dropped") << QByteArray("a\x01"
                                                   "b\x1f")
                                     << QByteArray("ab");
}

void TestPltXml::escape()
{
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    QCOMPARE(QByteArray::fromStdString(PLT_XmlEscape(in.toStdString())), out);
}

void TestPltXml::roundTripThroughParser_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("didl") << QString::fromUtf8(
        "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\"><item><dc:title>Tom &amp; "
        "\"Jerry\" 'x' <b> 中文</dc:title></item></DIDL-Lite>");
    QTest::newRow("line breaks") << QStringLiteral("one\r\ntwo\rthree\n\tfour");
    QTest::newRow("url") << QStringLiteral("http://h/a b?x=1&y=<2>");
}

// Escaped text must read back the same, in an attribute and in an element.
void TestPltXml::roundTripThroughParser()
{
    QFETCH(QString, text);
    const std::string escaped = PLT_XmlEscape(text.toStdString());
    const QByteArray doc =
        "<e a=\"" + QByteArray::fromStdString(escaped) + "\">" + QByteArray::fromStdString(escaped) + "</e>";
    QXmlStreamReader reader(doc);
    QVERIFY(reader.readNextStartElement());
    // The attribute must be read first: readElementText moves the reader on to the end tag.
    QCOMPARE(reader.attributes().value(QStringLiteral("a")).toString(), text);
    QCOMPARE(reader.readElementText(), text);
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
}

void TestPltXml::sanitize_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    // U+FFFD, the replacement character, in UTF-8.
    const QByteArray fffd("\xEF\xBF\xBD");
    QTest::newRow("valid unchanged") << QByteArray("a\tb 中 \xF0\x9F\x8E\xB5")
                                     << QByteArray("a\tb 中 \xF0\x9F\x8E\xB5");
    QTest::newRow("lone continuation") << QByteArray("a\x80z") << QByteArray("a" + fffd + "z");
    // The first two bytes of a three-byte character. Each stray byte gets its own replacement, so
    // two come out.
    QTest::newRow("truncated sequence") << QByteArray("a\xE4\xB8") << QByteArray("a" + fffd + fffd);
    // A slash (0x2F) spread over two bytes; UTF-8 permits only the shortest form.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << QByteArray(fffd + fffd);
    // These bytes would encode U+D800, a surrogate half, which is not a character.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << QByteArray(fffd + fffd + fffd);
    // The length is given because the constructor would otherwise stop at the NUL. Control
    // characters vanish, while malformed bytes are replaced.
    QTest::newRow("nul dropped") << QByteArray("a\0b", 3) << QByteArray("ab");
    // Well-formed UTF-8, but XML excludes this code point, so its three bytes are replaced one by
    // one.
    QTest::newRow("U+FFFF not allowed") << QByteArray("\xEF\xBF\xBF") << QByteArray(fffd + fffd + fffd);
}

void TestPltXml::sanitize()
{
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    QCOMPARE(QByteArray::fromStdString(PLT_XmlSanitize(in.toStdString())), out);
}

QTEST_GUILESS_MAIN(TestPltXml)
#include "tst_plt_xml.moc"
