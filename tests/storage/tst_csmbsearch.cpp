/*
 * Runs CSmbSearch's text readers, CSmbServerTableModel's rules for adding records and
 * CSmbCliManager's credential checks against fixed input held in the code. Three checks are
 * table-driven: Qt Test calls the slot ending in _data first, then the slot of the same name once
 * for each row, where QFETCH reads the columns by name. The other slots carry their own input. No
 * slot leaves state behind for another, so their order doesn't matter, though the steps inside
 * modelKeepsOrReplaces build on each other.
 */
#include "storage/csmbclimanager.h"
#include "storage/csmbsearch.h"
#include "storage/csmbservertablemodel.h"

#include <QTest>

// What the share search reads from the Samba tools' output, and which
// records the share table keeps.
class TestCSmbSearch : public QObject
{
    Q_OBJECT
private slots:
    void diskShare_data();
    void diskShare();
    void normalizeAddress_data();
    void normalizeAddress();
    void domainText();
    void parseFindsmbTwoServers();
    void modelKeepsOrReplaces();
    void credentialsAllowed_data();
    void credentialsAllowed();
};

// Lines of smbclient's machine listing (-g), as a real smbd prints them for
// the names that a reader of the text for people gets wrong.
void TestCSmbSearch::diskShare_data()
{
    // Column names and types must match the QFETCH calls in diskShare(). An empty share means that
    // the line names no disk share to offer.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("share");
    // 205 characters ending in " Disk": cutting at a fixed column or at the word Disk would
    // shorten it.
    const QString longName = QString(200, QLatin1Char('x')) + QStringLiteral(" Disk");
    QTest::newRow("disk") << "Disk|Music|"
                          << "Music";
    QTest::newRow("Disk inside the name") << "Disk|USBDisk|"
                                          << "USBDisk";
    QTest::newRow("name begins with Disk") << "Disk|Disk1|"
                                           << "Disk1";
    QTest::newRow("blank in the name") << "Disk|My Music|"
                                       << "My Music";
    // Qt counts U+00A0 and U+3000 as spaces, so simplified() would turn the first into a plain
    // blank and trimmed() would drop the second from the end. Both belong to the share name and
    // must come back unchanged.
    QTest::newRow("no-break space in the name")
        << QStringLiteral("Disk|My\u00a0Music|") << QStringLiteral("My\u00a0Music");
    QTest::newRow("ideographic space at the end")
        << QStringLiteral("Disk|Music\u3000|") << QStringLiteral("Music\u3000");
    // The name ends at the second bar. This line splits into four parts, not three, so an exact
    // count of parts would lose the share.
    QTest::newRow("comment with | and Disk") << "Disk|Music|Disk | of music"
                                             << "Music";
    QTest::newRow("long name") << QStringLiteral("Disk|%1|").arg(longName) << longName;
    QTest::newRow("hidden") << "Disk|print$|Printer Drivers"
                            << "";
    // Only a $ at the end hides a share, as in print$ above.
    QTest::newRow("$ inside the name") << "Disk|A$B|"
                                       << "A$B";
    QTest::newRow("ipc with server string DiskStation") << "IPC|IPC$|IPC Service (DiskStation)"
                                                        << "";
    QTest::newRow("printer") << "Printer|Disk|Disk printer"
                             << "";
    QTest::newRow("type only a prefix") << "Disks|Music|"
                                        << "";
    // The bar after the name is required, so a line cut off early gives nothing instead of a
    // possibly shortened name.
    QTest::newRow("no name end") << "Disk|Music"
                                 << "";
    QTest::newRow("empty name") << "Disk||"
                                << "";
    QTest::newRow("smbclient's note") << "SMB1 disabled -- no workgroup available"
                                      << "";
    QTest::newRow("text for people") << "\tMusic           Disk      "
                                     << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCSmbSearch::diskShare()
{
    QFETCH(QString, line);
    QFETCH(QString, share);
    // QString() and "" compare equal here, so a null result also passes for the rows that expect
    // no share.
    QCOMPARE(CSmbSearch::diskShare(line), share);
}

void TestCSmbSearch::normalizeAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::newRow("plain") << "192.168.77.1"
                           << "192.168.77.1";
    // 010 must become 10; read as octal it would be 8.
    QTest::newRow("leading zeros are decimal") << "192.168.001.010"
                                               << "192.168.1.10";
    // 008 and 009 aren't valid octal, so a conversion that guesses the base from the leading zero
    // would fail on them.
    QTest::newRow("leading 08") << "010.008.009.099"
                                << "10.8.9.99";
    // Splits into four parts, all empty: the right number of dots isn't enough.
    QTest::newRow("empty mask") << "..."
                                << "";
    QTest::newRow("too big") << "256.1.1.1"
                             << "";
    QTest::newRow("three parts") << "1.2.3"
                                 << "";
    QTest::newRow("not a number") << "1.2.3.x"
                                  << "";
    QTest::newRow("shell text") << "1.2.3.4;reboot"
                                << "";
}

void TestCSmbSearch::normalizeAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QCOMPARE(CSmbSearch::normalizeAddress(text), address);
}

// Debian's smbclient prints no "Domain=[": no cut of other output names the
// server then.
void TestCSmbSearch::domainText()
{
    // The marker stands on the second line, and the name stops at the first closing bracket,
    // before the OS and Server fields.
    QCOMPARE(CSmbSearch::domainText(QStringLiteral("x\nDomain=[HOME] OS=[Unix] Server=[Samba]\n")),
             QStringLiteral("HOME"));
    QCOMPARE(CSmbSearch::domainText(QStringLiteral("\n\tSharename Type\n\tMusic Disk\n")), QString());
}

void TestCSmbSearch::parseFindsmbTwoServers()
{
    // The legend, the column heads and the dashes must not become servers. The + before the first
    // bracket is a mark, not part of the workgroup, and the second address has leading zeros to be
    // removed.
    const QString text =
        QStringLiteral("\n*=DMB\n+=LMB\nIP ADDR         NETBIOS NAME     WORKGROUP/OS/VERSION\n"
                       "---------------------------------------------------------------------\n"
                       "192.168.77.1    ZORVIKNAS       +[WORKGROUP] [Unix] [Samba 4.17]\n"
                       "192.168.077.020 OTHER-NAS        [HOME] [Windows 10] [Windows 10]\n");
    const QList<SmbServerInfo> servers = CSmbSearch::parseFindsmb(text);
    // QCOMPARE leaves the function on failure, so at(0) and at(1) are reached only with two
    // entries present.
    QCOMPARE(servers.size(), 2);
    QCOMPARE(servers.at(0).ip, QStringLiteral("192.168.77.1"));
    QCOMPARE(servers.at(0).netbiosName, QStringLiteral("ZORVIKNAS"));
    QCOMPARE(servers.at(0).workgroup, QStringLiteral("WORKGROUP"));
    QCOMPARE(servers.at(0).os, QStringLiteral("Unix"));
    QCOMPARE(servers.at(0).serverVersion, QStringLiteral("Samba 4.17"));
    QCOMPARE(servers.at(1).ip, QStringLiteral("192.168.77.20"));
    QCOMPARE(servers.at(1).netbiosName, QStringLiteral("OTHER-NAS"));
    QCOMPARE(servers.at(1).workgroup, QStringLiteral("HOME"));
}

void TestCSmbSearch::modelKeepsOrReplaces()
{
    CSmbServerTableModel model;
    // Name and share are the same in each record, so only address and user decide what the model
    // does. The test keeps no pointer of its own and reads records back through the model.
    auto make = [](const char* ip, const char* user) {
        auto* info = new SmbServerInfo;
        info->ip = QString::fromLatin1(ip);
        info->netbiosName = QStringLiteral("NAS");
        info->share = QStringLiteral("Music");
        info->user = QString::fromLatin1(user);
        return info;
    };
    model.addOneServerInfo(make("1.1.1.1", ""));
    model.addOneServerInfo(make("1.1.1.1", "")); // equal: dropped
    QCOMPARE(model.rowCount(), 1);
    model.addOneServerInfo(make("2.2.2.2", "")); // same name, other address
    QCOMPARE(model.rowCount(), 2);
    // The text joins name and share without the address, so both rows read the same.
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("NAS/Music"));
    model.addOneServerInfo(make("1.1.1.1", "saved")); // replaces, to the end
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.getServerInfoByIndex(model.index(1, 0))->user, QStringLiteral("saved"));
    // The lookup gives the stored record itself, so this write marks the row as mounted for the
    // next step.
    model.getServerInfoByIndex(model.index(1, 0))->mounted = true;
    model.addOneServerInfo(make("1.1.1.1", "other")); // a mounted row stays
    QCOMPARE(model.getServerInfoByIndex(model.index(1, 0))->user, QStringLiteral("saved"));
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Share path"));
    // Row 5 lies past the two rows, and the lookup has to answer with null.
    QVERIFY(!model.getServerInfoByIndex(model.index(5, 0)));
}

// The user name goes into the credentials file and the mount list.
void TestCSmbSearch::credentialsAllowed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("user");
    QTest::addColumn<bool>("password");
    QTest::newRow("plain") << "zuser" << true << true;
    // Comma and equals sign are refused in the user name only; a line feed is refused in both,
    // since it would end the line in the credentials file.
    QTest::newRow("comma") << "a,b" << false << true;
    QTest::newRow("equals") << "a=b" << false << true;
    QTest::newRow("line feed") << "a\nb" << false << false;
    // Blanks at either end are accepted too, for both values.
    QTest::newRow("quote, blanks, semicolon") << " it's a;b " << true << true;
}

void TestCSmbSearch::credentialsAllowed()
{
    QFETCH(QString, text);
    QFETCH(bool, user);
    QFETCH(bool, password);
    QCOMPARE(CSmbCliManager::usableUserName(text), user);
    QCOMPARE(CSmbCliManager::usablePassword(text), password);
}

// Starts the tests with a QCoreApplication, without the GUI. The moc file has to be included here
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCSmbSearch)
#include "tst_csmbsearch.moc"
