/*
 * Checks that a mount command line built by MountList::entry can be taken apart again into user,
 * password, address, server and mount point, and that the settings file holding such lines stays
 * consistent when entries are added or removed. Tests share one temporary folder and one file
 * path; init deletes the file before each test function and data row, so no entry leaks from one
 * case to the next. Some cases go through MountList alone, others write or read the keys
 * mount_count and mount_cmd1, mount_cmd2 and so on directly with QSettings, which pins down the
 * file format itself.
 */
#include "common/mountlist.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// The mount list's entry format, its reading rules and the file's upkeep.
class TestMountList : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void readingRules_data();
    void readingRules();
    void entryEscapesShareAndMountPoint();
    void earlierFilesStayReadable();
    void addKeepsEntriesUniqueAndFilePrivate();
    void removeRenumbersWithoutGaps();
    void removeOfAnUnlistedMountPointWritesNothing();
    void missingKeysReadEmpty();

private:
    // Nothing here creates the zorvik folder, so the first write to the path has to make it.
    QString path() const { return dir.filePath(QStringLiteral("zorvik/mount.ini")); }
    QString entry(int i) const;

    // Lives as long as the test object and is removed with it, the mount file included.
    QTemporaryDir dir;
};

void TestMountList::init()
{
    QFile::remove(path());
}

QString TestMountList::entry(int i) const
{
    return MountList::entry(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("10.0.0.%1").arg(i),
                            QStringLiteral("S%1").arg(i), QStringLiteral("/mpd/smb/N/S%1").arg(i));
}

void TestMountList::readingRules_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("share");

    QTest::newRow("plain") << "zuser"
                           << "secret"
                           << "192.168.77.1"
                           << "ZORVIKNAS"
                           << "Music";
    // The blanks at both ends belong to the password and must come back untrimmed. Comma and
    // equals sign also separate the mount options, and comma and semicolon have a meaning of their
    // own in an ini file.
    QTest::newRow("password with / , = ' ; and blanks") << "zuser"
                                                        << " it's a/b;c,d=e "
                                                        << "192.168.77.1"
                                                        << "ZORVIKNAS"
                                                        << "Private";
    QTest::newRow("password with the options' own text") << "u"
                                                         << "x,nounix,noserverino,iocharset=utf8 //1.2.3.4/y"
                                                         << "10.0.0.1"
                                                         << "S"
                                                         << "Sh";
    // Here the first /mpd/smb in the entry lies inside the password, so searching from the front
    // would give "evil" as the server name.
    QTest::newRow("password holding /mpd/smb") << "u"
                                               << "/mpd/smb/evil"
                                               << "10.0.0.1"
                                               << "S"
                                               << "Sh";
    QTest::newRow("blank and quote in names") << "u"
                                              << "p"
                                              << "10.0.0.1"
                                              << "My Server"
                                              << "Bob's Music";
    // A no-break space counts as white space for QChar::isSpace but is written without a
    // backslash, so only the plain blank may separate the fields of an entry.
    QTest::newRow("no-break space in the share") << "u"
                                                 << "p"
                                                 << "10.0.0.1"
                                                 << "S" << QStringLiteral("My\u00a0Music");
    QTest::newRow("ideographic space in the share") << "u"
                                                    << "p"
                                                    << "10.0.0.1"
                                                    << "S" << QStringLiteral("My\u3000Music");
    QTest::newRow("backslash in names") << "u"
                                        << "p"
                                        << "10.0.0.1"
                                        << "A\\B"
                                        << "C\\ D\\";
    QTest::newRow("tab and line separator") << "u"
                                            << "p"
                                            << "10.0.0.1"
                                            << "S" << QStringLiteral("a\tb\u2028c");
    // The entry then holds "password=," and must give an empty string, not the options after it.
    QTest::newRow("empty password") << "u"
                                    << ""
                                    << "10.0.0.1"
                                    << "S"
                                    << "Sh";
}

void TestMountList::readingRules()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, address);
    QFETCH(QString, server);
    QFETCH(QString, share);
    const QString mountPoint = QStringLiteral("/mpd/smb/%1/%2").arg(server, share);
    // The server name is not passed on its own: serverName can find it only in the mount point, as
    // the folder below /mpd/smb.
    const QString e = MountList::entry(user, password, address, share, mountPoint);
    QCOMPARE(MountList::userName(e), user);
    QCOMPARE(MountList::password(e), password);
    QCOMPARE(MountList::serverAddress(e), address);
    QCOMPARE(MountList::mountPoint(e), mountPoint);
    QCOMPARE(MountList::serverName(e), server);
    // The same after the file's round trip.
    QVERIFY(MountList::add(e, path()));
    const QStringList back = MountList::read(path());
    QCOMPARE(back.size(), 1);
    QCOMPARE(MountList::mountPoint(back.first()), mountPoint);
    // Removal takes the plain mount point, without the backslashes the stored entry has.
    QVERIFY(MountList::removeMountPoint(mountPoint, path()));
    QVERIFY(MountList::read(path()).isEmpty());
}

// A file written by earlier versions (blanks and quotes as "\ " and
// "\'") reads as before.
void TestMountList::earlierFilesStayReadable()
{
    QSettings settings(path(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("mount_count"), 1);
    settings.setValue(
        QStringLiteral("mount_cmd1"),
        QStringLiteral("mount -t cifs -o username=u,password=p,nounix,noserverino,iocharset=utf8 "
                       "//1.2.3.4/Bob\\'s\\ Music /mpd/smb/N/Bob\\'s\\ Music"));
    // Puts the keys on disk before MountList looks at the path, as the settings object is still
    // open.
    settings.sync();
    const QStringList entries = MountList::read(path());
    // value(0) gives an empty string for an empty list, so a failed read shows up as a failed
    // comparison instead of an abort.
    QCOMPARE(MountList::mountPoint(entries.value(0)), QStringLiteral("/mpd/smb/N/Bob's Music"));
    QVERIFY(MountList::removeMountPoint(QStringLiteral("/mpd/smb/N/Bob's Music"), path()));
}

void TestMountList::entryEscapesShareAndMountPoint()
{
    // The blank in the password "p w" stays bare, while those in share and mount point are
    // escaped.
    QCOMPARE(MountList::entry(QStringLiteral("u"), QStringLiteral("p w"), QStringLiteral("1.2.3.4"),
                              QStringLiteral("My Music"), QStringLiteral("/mpd/smb/N/My Music")),
             QStringLiteral("mount -t cifs -o username=u,password=p w,nounix,noserverino,iocharset=utf8 "
                            "//1.2.3.4/My\\ Music /mpd/smb/N/My\\ Music"));
    // Quote, blank and backslash get a backslash in front; tab and no-break space pass through
    // unchanged.
    QCOMPARE(MountList::escape(QStringLiteral("a'b c\\d\te\u00a0f")),
             QStringLiteral("a\\'b\\ c\\\\d\te\u00a0f"));
}

void TestMountList::addKeepsEntriesUniqueAndFilePrivate()
{
    QVERIFY(MountList::add(entry(1), path()));
    // A duplicate is refused with false, and the read below shows that it left no second copy.
    QVERIFY(!MountList::add(entry(1), path()));
    QVERIFY(MountList::add(entry(2), path()));
    QCOMPARE(MountList::read(path()), QStringList({entry(1), entry(2)}));
    struct stat st = {};
    QCOMPARE(::stat(QFile::encodeName(path()).constData(), &st), 0);
    // Entries hold the password in plain text, so only the owner may read the file. The mask drops
    // the file type bits.
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
}

void TestMountList::removeRenumbersWithoutGaps()
{
    for (int i = 1; i <= 3; ++i)
        MountList::add(entry(i), path());
    QVERIFY(MountList::removeMountPoint(QStringLiteral("/mpd/smb/N/S2"), path()));
    // Opened only after the removal, so that it sees the resulting keys. Entry 3 moves up to
    // mount_cmd2, and the old mount_cmd3 must go as well.
    QSettings settings(path(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("mount_count")).toInt(), 2);
    QCOMPARE(settings.value(QStringLiteral("mount_cmd1")).toString(), entry(1));
    QCOMPARE(settings.value(QStringLiteral("mount_cmd2")).toString(), entry(3));
    QVERIFY(!settings.contains(QStringLiteral("mount_cmd3")));
}

void TestMountList::removeOfAnUnlistedMountPointWritesNothing()
{
    MountList::add(entry(1), path());
    // False tells the caller that nothing matched; the one listed entry stays.
    QVERIFY(!MountList::removeMountPoint(QStringLiteral("/mpd/smb/N/other"), path()));
    QCOMPARE(MountList::read(path()).size(), 1);
}

void TestMountList::missingKeysReadEmpty()
{
    QSettings settings(path(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("mount_count"), 2);
    settings.setValue(QStringLiteral("mount_cmd1"), entry(1));
    settings.sync();
    // The list is as long as mount_count says, with an empty string for the absent mount_cmd2, so
    // callers must expect empty entries.
    QCOMPARE(MountList::read(path()), QStringList({entry(1), QString()}));
}

QTEST_GUILESS_MAIN(TestMountList)
#include "tst_mountlist.moc"
