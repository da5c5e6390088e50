/*
 * Checks that Skin::loadStyleSheet() replaces a widget's style sheet with the text of a file, and
 * that a file it cannot open raises CException and leaves the old style in place. Each test gives
 * the widget a green style first, so a replaced style can be told from an untouched one.
 */
#include "common/cexception.h"
#include "common/skin.h"

#include <QTemporaryDir>
#include <QTest>

class TestSkin : public QObject
{
    Q_OBJECT
private slots:
    void appliesText_data();
    void appliesText();
    void missingFileThrowsAndKeepsStyle();
};

void TestSkin::appliesText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("styleSheet");

    QTest::newRow("plain") << QByteArray("QLabel{color:red;}\n") << "QLabel{color:red;}\n";
    // The length is given because QByteArray would otherwise stop at the zero byte itself: 18
    // characters, the zero and 19 more make 38.
    QTest::newRow("cut at zero byte")
        << QByteArray("QLabel{color:red;}\0QLabel{color:blue;}", 38) << "QLabel{color:red;}";
    QTest::newRow("read as Latin-1") << QByteArray("QLabel{font-family:\"Caf\xe9\";}")
                                     << QString::fromLatin1("QLabel{font-family:\"Caf\xe9\";}");
    // The two bytes become two characters instead of one decoded letter.
    QTest::newRow("UTF-8 bytes stay bytes")
        << QByteArray("/* \xc3\xa9 */") << QString::fromLatin1("/* \xc3\xa9 */");
    // An empty file is no error: it clears the style.
    QTest::newRow("empty") << QByteArray() << "";
}

void TestSkin::appliesText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, styleSheet);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("style.qss");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the bytes to disk before the file is read.
    file.close();

    QWidget widget;
    widget.setStyleSheet("QWidget{color:green;}");
    Skin::loadStyleSheet(&widget, path);
    QCOMPARE(widget.styleSheet(), styleSheet);
}

void TestSkin::missingFileThrowsAndKeepsStyle()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QWidget widget;
    widget.setStyleSheet("QWidget{color:green;}");
    try {
        Skin::loadStyleSheet(&widget, dir.filePath("missing.qss"));
        // Reached only if nothing was thrown; QFAIL records the failure and returns.
        QFAIL("no exception");
    } catch (const CException& e) {
        QCOMPARE(QString(e.what()), QString("open stylesheet file failed"));
    }
    QCOMPARE(widget.styleSheet(), QString("QWidget{color:green;}"));
}

QTEST_MAIN(TestSkin)
#include "tst_skin.moc"
