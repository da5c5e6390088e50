#include "sandbox.h"
#include "storage/satadisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTest>

// Runs inside the box sandbox: a real disk image on a loop device with four
// partitions under the box's names: sdy1 (ext4 whose label holds the text
// UUID="..."), sdx1 (no file system, so its mount fails), sdw1 (ext4) and
// sdv1 (NTFS, mounted through ntfs-3g and FUSE).
// The dos partition table gives each a PARTUUID, which blkid prints after
// the file system's UUID.

using sandbox::isInBox;
using sandbox::readBytes;
using sandbox::shellOutput;
using sandbox::writeFile;

namespace {
const char* const kLoopdisk = ZORVIK_SOURCE_DIR "/tests/fixtures/loopdisk.sh";
const char* const kImage = "/tmp/satadisk.img";
const int kImageMb = 64;
const int kPartitions = 4;
const char* const kMusic = "/opt/media/Music";
const char* const kAtaList = "/tmp/ata.fmt";
const char* const kFstab = "/etc/fstab";
const char* const kTemplate = "/home/root/fstab";
const char* const kSataConfig = "/run/sata_config.ini";
const char* const kStandinsLog = "/run/standins.log";
const char* const kStandin = ZORVIK_SOURCE_DIR "/tests/standins/standin.sh";
// What the board's template and an earlier run left in the file-system table.
const char* const kTemplateText = "proc /proc proc defaults 0 0\n";
const char* const kOldFstabText = "# left by an earlier run\n/dev/root / auto defaults 1 1\n";
// A label that holds a field of its own: the UUID must come from the field.
const char* const kSpoofingLabel = "x UUID=\"bad";

// The file-system type the kernel shows for a mount point; "" when none.
QString mountType(const QString& target)
{
    const QList<QByteArray> lines = readBytes(QStringLiteral("/proc/self/mounts")).split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (QString::fromUtf8(fields.value(1)) == target)
            return QString::fromUtf8(fields.value(2));
    }
    return QString();
}

// The mounts below the music folder, as "HDD1=sdy1".
QStringList musicMounts()
{
    QStringList mounts;
    const QList<QByteArray> lines = readBytes(QStringLiteral("/proc/self/mounts")).split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        const QString target = QString::fromUtf8(fields.value(1));
        if (target.startsWith(QLatin1String(kMusic) + QLatin1Char('/')))
            mounts << QFileInfo(target).fileName() + QLatin1Char('=') +
                          QFileInfo(QString::fromUtf8(fields.value(0))).fileName();
    }
    mounts.sort();
    return mounts;
}

// The folders in the music folder.
QStringList musicFolders()
{
    return QDir(QString::fromLatin1(kMusic)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

void unmountMusic()
{
    for (const QString& mount : musicMounts())
        shellOutput(QStringLiteral("umount '%1/%2'")
                        .arg(QLatin1String(kMusic), mount.section(QLatin1Char('='), 0, 0)));
}

QVariant storedAtaDisk()
{
    return QSettings(QString::fromLatin1(kSataConfig), QSettings::IniFormat).value(QStringLiteral("atadisk"));
}

int standinCallsOf(const QString& name)
{
    const QList<QByteArray> lines = readBytes(QString::fromLatin1(kStandinsLog)).split('\n');
    int calls = 0;
    for (const QByteArray& line : lines)
        calls += line.startsWith(name.toUtf8() + ' ') || line == name.toUtf8();
    return calls;
}
} // namespace

class TestSataDisk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void blkidField_data();
    void blkidField();
    void firstStartMountsAndRecordsThenNextStartAddsNothing();
    void numbering_data();
    void numbering();
    void unreadableListKeepsAtaDisk();
    void appendedLineStartsALineOfItsOwn();
    void ntfsPartitionMountedWithNtfs3g();

private:
    QByteArray fstabLine(const QString& partition, int number) const;

    QString m_loop;
    QHash<QString, QString> m_uuids; // partition name -> file-system UUID
};

void TestSataDisk::initTestCase()
{
    if (!isInBox())
        QSKIP("needs the box sandbox");
    // The sandbox brings its music in HDD1; the probe starts from an empty
    // music folder here.
    unmountMusic();
    bool ok = false;
    m_loop = shellOutput(
        QStringLiteral("'%1' create %2 %3 %4").arg(kLoopdisk, kImage).arg(kImageMb).arg(kPartitions), &ok);
    QVERIFY2(ok && m_loop.startsWith(QLatin1String("/dev/loop")), qPrintable(m_loop));
    const QString fixture =
        QStringLiteral("set -e; d='%1'; l=%2; "
                       "\"$d\" mkfs $l 1 '%3'; \"$d\" node $l 1 sdy1; "
                       "\"$d\" node $l 2 sdx1; "
                       "\"$d\" mkfs $l 3 wdisk; \"$d\" node $l 3 sdw1; "
                       "\"$d\" mkntfs $l 4 'win disk'; \"$d\" node $l 4 sdv1")
            .arg(kLoopdisk, m_loop, QString::fromLatin1(kSpoofingLabel).replace("\"", "\\\""));
    shellOutput(fixture, &ok);
    QVERIFY(ok);
    for (const QString& name : {QStringLiteral("sdy1"), QStringLiteral("sdw1"), QStringLiteral("sdv1")}) {
        m_uuids[name] = shellOutput(QStringLiteral("blkid -s UUID -o value /dev/%1").arg(name));
        QVERIFY(!m_uuids[name].isEmpty());
    }
    // The fixture holds what makes a loose reading of blkid go wrong.
    const QString sdy1 = shellOutput(QStringLiteral("blkid /dev/sdy1"));
    QVERIFY2(sdy1.contains(QLatin1String("PARTUUID=")) && sdy1.contains(QLatin1String("LABEL=\"x UUID=")),
             qPrintable(sdy1));
    QVERIFY(shellOutput(QStringLiteral("blkid /dev/sdx1")).indexOf(QLatin1String(" UUID=")) < 0);
    QVERIFY(writeFile(QString::fromLatin1(kTemplate), kTemplateText));
    // A stand-in that records every call: a list line that reached a shell
    // unquoted would call it.
    shellOutput(QStringLiteral("install -m 755 '%1' /usr/local/sbin/r").arg(kStandin), &ok);
    QVERIFY(ok);
}

void TestSataDisk::cleanupTestCase()
{
    unmountMusic();
    if (!m_loop.isEmpty())
        shellOutput(QStringLiteral("'%1' remove %2").arg(kLoopdisk, m_loop));
    QFile::remove(QString::fromLatin1(kImage));
}

void TestSataDisk::init()
{
    unmountMusic();
    QDir(QString::fromLatin1(kMusic)).removeRecursively();
    QDir().mkpath(QString::fromLatin1(kMusic));
    QVERIFY(writeFile(QString::fromLatin1(kFstab), kOldFstabText));
    QFile::remove(QString::fromLatin1(kAtaList));
    QFile::remove(QString::fromLatin1(kSataConfig));
    QVERIFY(writeFile(QString::fromLatin1(kStandinsLog), QByteArray()));
}

void TestSataDisk::cleanup()
{
    unmountMusic();
}

QByteArray TestSataDisk::fstabLine(const QString& partition, int number) const
{
    return QStringLiteral("UUID=%1 /opt/media/Music/HDD%2 auto defaults 0 0\n")
        .arg(m_uuids.value(partition))
        .arg(number)
        .toUtf8();
}

void TestSataDisk::blkidField_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    const QString debian = QStringLiteral("/dev/sda1: UUID=\"0b5e-fs\" BLOCK_SIZE=\"4096\" TYPE=\"ext4\" "
                                          "PARTUUID=\"9f3c-01\"\n");
    QTest::newRow("uuid before partuuid") << debian << "UUID"
                                          << "0b5e-fs";
    QTest::newRow("type") << debian << "TYPE"
                          << "ext4";
    QTest::newRow("label holding fields")
        << QStringLiteral("/dev/sda1: LABEL=\"a UUID=\\\"x\\\" TYPE=\\\"ntfs\" "
                          "UUID=\"1234-ABCD\" TYPE=\"vfat\"\n")
        << "TYPE"
        << "vfat";
    QTest::newRow("label value unescaped")
        << QStringLiteral("/dev/sda1: LABEL=\"a \\\"b\\\\\" TYPE=\"ntfs\"\n") << "LABEL"
        << "a \"b\\";
    QTest::newRow("ntfs") << QStringLiteral(
                                 "/dev/sda2: LABEL=\"Music\" UUID=\"4A1C2B3D1C2B2A5F\" TYPE=\"ntfs\" "
                                 "PTTYPE=\"dos\" PARTUUID=\"9f3c-02\"\n")
                          << "TYPE"
                          << "ntfs";
    QTest::newRow("sec_type before type")
        << QStringLiteral("/dev/sda1: SEC_TYPE=\"ext2\" UUID=\"u\" TYPE=\"ext3\"\n") << "TYPE"
        << "ext3";
    QTest::newRow("sub uuid") << QStringLiteral("/dev/sda1: UUID_SUB=\"s\" UUID=\"u\" TYPE=\"btrfs\"\n")
                              << "UUID"
                              << "u";
    QTest::newRow("no file system") << QStringLiteral("/dev/sda1: PARTUUID=\"9f3c-01\"\n") << "UUID"
                                    << QString();
    QTest::newRow("no output") << QString() << "UUID" << QString();
}

void TestSataDisk::blkidField()
{
    QFETCH(QString, output);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QCOMPARE(SataDisk::blkidField(output, key), value);
}

void TestSataDisk::firstStartMountsAndRecordsThenNextStartAddsNothing()
{
    QVERIFY(writeFile(QString::fromLatin1(kAtaList), "sdy1\nsdx1\n"));
    delete new SataDisk(nullptr);

    const QByteArray expectedFstab = kTemplateText + fstabLine(QStringLiteral("sdy1"), 1);
    QCOMPARE(musicMounts(), QStringList{QStringLiteral("HDD1=sdy1")});
    QCOMPARE(musicFolders(), QStringList{QStringLiteral("HDD1")});
    QCOMPARE(readBytes(QString::fromLatin1(kFstab)), expectedFstab);
    QCOMPARE(storedAtaDisk(), QVariant(true));
    QVERIFY(QFile::exists(QStringLiteral("/opt/media/Music/HDD1/lost+found")));

    QFile::remove(QString::fromLatin1(kSataConfig));
    delete new SataDisk(nullptr);
    QCOMPARE(musicMounts(), QStringList{QStringLiteral("HDD1=sdy1")});
    QCOMPARE(musicFolders(), QStringList{QStringLiteral("HDD1")});
    QCOMPARE(readBytes(QString::fromLatin1(kFstab)), expectedFstab);
    QCOMPARE(storedAtaDisk(), QVariant(true));
}

// Each row: the list (null: no list), the folders present (not empty)
// before the probe, then the mounts, the folders and the fstab lines
// ("partition@number") expected after it, whether the template replaced the
// old table, and atadisk.
void TestSataDisk::numbering_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("mounts");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("fromTemplate");
    QTest::addColumn<bool>("atadisk");

    QTest::newRow("first present, second missing: no template copy")
        << QByteArray("sdw1\nsdy1\n") << QStringList{"HDD1"} << QStringList{"HDD2=sdy1"}
        << QStringList{"HDD1", "HDD2"} << QStringList{"sdy1@2"} << false << true;
    QTest::newRow("first missing, second present: its line comes back")
        << QByteArray("sdy1\nsdw1\n") << QStringList{"HDD2"} << QStringList{"HDD1=sdy1"}
        << QStringList{"HDD1", "HDD2"} << QStringList{"sdy1@1", "sdw1@2"} << true << true;
    QTest::newRow("failed mount gives its number to the next line")
        << QByteArray("sdx1\nsdy1\n") << QStringList() << QStringList{"HDD1=sdy1"} << QStringList{"HDD1"}
        << QStringList{"sdy1@1"} << true << true;
    QTest::newRow("only a failing partition") << QByteArray("sdx1\n") << QStringList() << QStringList()
                                              << QStringList() << QStringList() << true << false;
    QTest::newRow("no list") << QByteArray() << QStringList() << QStringList() << QStringList()
                             << QStringList() << false << false;
    QTest::newRow("empty list") << QByteArray("") << QStringList() << QStringList() << QStringList()
                                << QStringList() << false << false;
    QTest::newRow("short lines skipped, carriage return trimmed")
        << QByteArray("\n\nsdy\nsdy1\r\n") << QStringList() << QStringList{"HDD1=sdy1"} << QStringList{"HDD1"}
        << QStringList{"sdy1@1"} << true << true;
    QTest::newRow("junk names never reach a command and take no number")
        << QByteArray("`r`;\n$(r)\n../x\n'r'x\nsdy1\n") << QStringList() << QStringList{"HDD1=sdy1"}
        << QStringList{"HDD1"} << QStringList{"sdy1@1"} << true << true;
}

void TestSataDisk::numbering()
{
    QFETCH(QByteArray, list);
    QFETCH(QStringList, present);
    QFETCH(QStringList, mounts);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, lines);
    QFETCH(bool, fromTemplate);
    QFETCH(bool, atadisk);

    if (!list.isNull())
        QVERIFY(writeFile(QString::fromLatin1(kAtaList), list));
    for (const QString& folder : present)
        QVERIFY(writeFile(QStringLiteral("%1/%2/song.flac").arg(kMusic, folder), "music"));
    // A stale value from an earlier run must not survive.
    QSettings(QString::fromLatin1(kSataConfig), QSettings::IniFormat).setValue("atadisk", !atadisk);

    delete new SataDisk(nullptr);

    QByteArray expectedFstab = fromTemplate ? kTemplateText : kOldFstabText;
    for (const QString& line : lines)
        expectedFstab += fstabLine(line.section('@', 0, 0), line.section('@', 1).toInt());
    QCOMPARE(musicMounts(), mounts);
    QCOMPARE(musicFolders(), folders);
    QCOMPARE(readBytes(QString::fromLatin1(kFstab)), expectedFstab);
    QCOMPARE(storedAtaDisk(), QVariant(atadisk));
    QCOMPARE(standinCallsOf(QStringLiteral("r")), 0);
}

// A list that exists but cannot be read: nothing is mounted and atadisk
// keeps its value. (A folder in its place: root reads every file.)
void TestSataDisk::unreadableListKeepsAtaDisk()
{
    QVERIFY(QDir().mkpath(QString::fromLatin1(kAtaList)));
    QSettings(QString::fromLatin1(kSataConfig), QSettings::IniFormat).setValue("atadisk", true);

    delete new SataDisk(nullptr);
    QDir(QString::fromLatin1(kAtaList)).removeRecursively();

    QCOMPARE(musicMounts(), QStringList());
    QCOMPARE(readBytes(QString::fromLatin1(kFstab)), QByteArray(kOldFstabText));
    QCOMPARE(storedAtaDisk(), QVariant(true));
}

// A template whose last line has no line feed: the entry is not glued to it.
void TestSataDisk::appendedLineStartsALineOfItsOwn()
{
    const QByteArray unterminated = QByteArray(kTemplateText).trimmed();
    QVERIFY(writeFile(QString::fromLatin1(kTemplate), unterminated));
    QVERIFY(writeFile(QString::fromLatin1(kAtaList), "sdy1\n"));

    delete new SataDisk(nullptr);
    QVERIFY(writeFile(QString::fromLatin1(kTemplate), kTemplateText));

    QCOMPARE(readBytes(QString::fromLatin1(kFstab)),
             unterminated + '\n' + fstabLine(QStringLiteral("sdy1"), 1));
}

// An NTFS partition is mounted through ntfs-3g for real (FUSE shows it as
// fuseblk), takes its number like any other and gets the ntfs-3g line.
void TestSataDisk::ntfsPartitionMountedWithNtfs3g()
{
    QVERIFY(writeFile(QString::fromLatin1(kAtaList), "sdv1\nsdy1\n"));

    delete new SataDisk(nullptr);

    QCOMPARE(musicMounts(), QStringList({"HDD1=sdv1", "HDD2=sdy1"}));
    QCOMPARE(mountType(QStringLiteral("/opt/media/Music/HDD1")), QStringLiteral("fuseblk"));
    const QByteArray ntfsLine = QStringLiteral("UUID=%1 /opt/media/Music/HDD1 ntfs-3g defaults 0 0\n")
                                    .arg(m_uuids.value(QStringLiteral("sdv1")))
                                    .toUtf8();
    QCOMPARE(readBytes(QString::fromLatin1(kFstab)),
             kTemplateText + ntfsLine + fstabLine(QStringLiteral("sdy1"), 2));
    QCOMPARE(storedAtaDisk(), QVariant(true));
    // The disk is usable: a file written there is read back.
    QVERIFY(writeFile(QStringLiteral("/opt/media/Music/HDD1/Album/song.flac"), "music"));
    QCOMPARE(readBytes(QStringLiteral("/opt/media/Music/HDD1/Album/song.flac")), QByteArray("music"));
    QFile::remove(QStringLiteral("/opt/media/Music/HDD1/Album/song.flac"));
    QDir(QStringLiteral("/opt/media/Music/HDD1/Album")).removeRecursively();
}

QTEST_GUILESS_MAIN(TestSataDisk)
#include "tst_satadisk.moc"
