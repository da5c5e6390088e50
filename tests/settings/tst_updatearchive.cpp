// The update archive's listing check, its marker and its command lines.

#include "settings/updatearchive.h"

#include <QTest>

namespace {
// One `tar -tv` line (C locale) for a member of the given type and name.
QByteArray member(char type, const QByteArray& name)
{
    return QByteArray(1, type) + "rw-r--r-- root/root      1024 2026-12-17 14:00 " + name + "\n";
}
} // namespace

class TestUpdateArchive : public QObject
{
    Q_OBJECT
private slots:
    void checkListing_data();
    void checkListing();
    void markerLines_data();
    void markerLines();
    void archivePathIsOneQuotedWord();
    void stepsStopAtTheFirstFailure();
};

void TestUpdateArchive::checkListing_data()
{
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<bool>("accepted");
    const QByteArray folder = member('d', "Lurano_by_JKV_QEL/");
    QTest::newRow("folder and files") << folder + member('-', "Lurano_by_JKV_QEL/Lurano_by_JKV.tar.gz") +
                                             member('-', "Lurano_by_JKV_QEL/480.line")
                                      << true;
    QTest::newRow("name with blanks") << folder + member('-', "Lurano_by_JKV_QEL/a b  c.txt") << true;
    QTest::newRow("folder without slash") << member('d', "Lurano_by_JKV_QEL") << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("absolute") << folder + member('-', "/etc/passwd") << false;
    QTest::newRow("dot dot") << folder + member('-', "Lurano_by_JKV_QEL/../../etc/x") << false;
    QTest::newRow("dot dot at end") << folder + member('d', "Lurano_by_JKV_QEL/..") << false;
    QTest::newRow("other folder") << folder + member('-', "other/file") << false;
    QTest::newRow("folder name prefix") << member('-', "Lurano_by_JKV_QELx/file") << false;
    QTest::newRow("symbolic link") << folder + member('l', "Lurano_by_JKV_QEL/x -> /etc") << false;
    QTest::newRow("hard link") << folder + member('h', "Lurano_by_JKV_QEL/x link to /etc/shadow") << false;
    QTest::newRow("character device") << folder + member('c', "Lurano_by_JKV_QEL/null") << false;
    QTest::newRow("block device") << folder + member('b', "Lurano_by_JKV_QEL/sda") << false;
    QTest::newRow("fifo") << folder + member('p', "Lurano_by_JKV_QEL/fifo") << false;
    QTest::newRow("short line") << QByteArray("-rw-r--r-- root/root\n") << false;
}

void TestUpdateArchive::checkListing()
{
    QFETCH(QByteArray, listing);
    QFETCH(bool, accepted);
    const QString why = UpdateArchive::checkListing(listing, QStringLiteral("Lurano_by_JKV_QEL"));
    QVERIFY2(why.isEmpty() == accepted, qPrintable(why));
}

void TestUpdateArchive::markerLines_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("lines");
    QTest::newRow("marker") << QStringLiteral("Lurano_by_JKV_QEL/\nLurano_by_JKV_QEL/480.line\n") << 480;
    QTest::newRow("first marker") << QStringLiteral("Lurano_by_JKV_QEL/7.line\nLurano_by_JKV_QEL/9.line\n")
                                  << 7;
    QTest::newRow("none") << QStringLiteral("Lurano_by_JKV_QEL/\n") << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("no number") << QStringLiteral("Lurano_by_JKV_QEL/abc.line\n") << 0;
    QTest::newRow("no folder") << QStringLiteral("12.line") << 12;
    QTest::newRow("bound") << QStringLiteral("Lurano_by_JKV_QEL/5000000.line")
                           << UpdateArchive::kMaxMarkerLines;
    QTest::newRow("beyond any number")
        << QStringLiteral("Lurano_by_JKV_QEL/99999999999999999999999.line") << UpdateArchive::kMaxMarkerLines;
    QTest::newRow("negative") << QStringLiteral("Lurano_by_JKV_QEL/-5.line") << 0;
}

void TestUpdateArchive::markerLines()
{
    QFETCH(QString, log);
    QFETCH(int, lines);
    QCOMPARE(UpdateArchive::markerLines(log), lines);
}

void TestUpdateArchive::archivePathIsOneQuotedWord()
{
    QCOMPARE(
        UpdateArchive::unpackCommand(QStringLiteral("/opt/media/usb/sdz1/d'$(touch /tmp/PWNED)'/x.tar.gz")),
        QStringLiteral("tar -xvf '/opt/media/usb/sdz1/d'\\''$(touch /tmp/PWNED)'\\''/x.tar.gz' -C /tmp/"));
}

void TestUpdateArchive::stepsStopAtTheFirstFailure()
{
    QCOMPARE(UpdateArchive::innerUnpackCommand(),
             QStringLiteral("cd /tmp/Lurano_by_JKV_QEL && tar -xvf Lurano_by_JKV.tar.gz"));
    QCOMPARE(UpdateArchive::scriptCommand(),
             QStringLiteral("cd /tmp/Lurano_by_JKV_QEL/Lurano_by_JKV && "
                            "/tmp/Lurano_by_JKV_QEL/Lurano_by_JKV/update.sh"));
}

QTEST_GUILESS_MAIN(TestUpdateArchive)
#include "tst_updatearchive.moc"
