// The update archive's member check on real archives that GNU tar makes
// from hostile owners, groups and names, read by libarchive; the room they
// need, their marker and their command lines.

#include "sandbox.h"
#include "settings/updatearchive.h"
#include "settings/updatearchivereader.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using Type = UpdateArchive::MemberType;
// Lets the enum travel through QVariant, which the test table and QFETCH need. It has to stand
// outside the namespaces and before the first use of the type as a column.
Q_DECLARE_METATYPE(UpdateArchive::MemberType)

namespace {
// 64 bits wide, so that products such as 203 * kMiB are computed in 64 bits too.
const qint64 kMiB = 1024 * 1024;

// Shell: in the current folder, a good tree: the folder with the inner
// archive (holding the folder with update.sh) and the marker file. `outer
// [TAR OPTIONS] [MEMBERS]` makes a.tar.gz of the folder and the members.
const char* const kTrees = R"(set -e
mkdir -p Lurano_by_JKV Lurano_by_JKV_QEL
printf '#!/bin/sh\n' > Lurano_by_JKV/update.sh
inner() { tar -czf Lurano_by_JKV_QEL/Lurano_by_JKV.tar.gz "$@" Lurano_by_JKV; }
outer() { tar -czf a.tar.gz "$@" Lurano_by_JKV_QEL; }
touch Lurano_by_JKV_QEL/3.line
)";
} // namespace

// The tests go from the member check on bare names, through archives made by tar and read by
// UpdateArchiveReader, to the arithmetic on sizes, the marker and the command lines. The command
// lines are compared as text and not run. The shell text in the archive tests runs in a temporary
// folder of its own.
class TestUpdateArchive : public QObject
{
    Q_OBJECT
private slots:
    void checkMember_data();
    void checkMember();
    void realArchives_data();
    void realArchives();
    void refusalsTranslated_data();
    void refusalsTranslated();
    void unpackedSize();
    void fits_data();
    void fits();
    void markerLines_data();
    void markerLines();
    void archivePathIsOneQuotedWord();
    void stepsStopAtTheFirstFailure();
};

void TestUpdateArchive::checkMember_data()
{
    QTest::addColumn<Type>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("folder") << Type::Folder << QStringLiteral("Lurano_by_JKV_QEL/") << true;
    QTest::newRow("file") << Type::File << QStringLiteral("Lurano_by_JKV_QEL/480.line") << true;
    QTest::newRow("name with blanks") << Type::File << QStringLiteral("Lurano_by_JKV_QEL/a b  c.txt") << true;
    // Blanks and line feeds are legal in a file name and do not matter as long as the path stays
    // in the folder.
    QTest::newRow("name with a line feed") << Type::File << QStringLiteral("Lurano_by_JKV_QEL/a\nb") << true;
    // Folders usually come with a slash at the end, but the bare folder name has to pass too.
    QTest::newRow("folder without slash") << Type::Folder << QStringLiteral("Lurano_by_JKV_QEL") << true;
    QTest::newRow("empty name") << Type::File << QString() << false;
    QTest::newRow("absolute") << Type::File << QStringLiteral("/etc/passwd") << false;
    // Starts with the right folder and still climbs out of it, so comparing the beginning of the
    // name is not enough.
    QTest::newRow("dot dot") << Type::File << QStringLiteral("Lurano_by_JKV_QEL/../../etc/x") << false;
    QTest::newRow("dot dot at end") << Type::Folder << QStringLiteral("Lurano_by_JKV_QEL/..") << false;
    QTest::newRow("other folder") << Type::File << QStringLiteral("other/file") << false;
    // The folder name must be followed by a slash or by the end of the name; otherwise this
    // neighbour would count as inside.
    QTest::newRow("folder name prefix") << Type::File << QStringLiteral("Lurano_by_JKV_QELx/file") << false;
    // This name and the next one lie inside the folder, so the type alone is the reason for the
    // refusal.
    QTest::newRow("link") << Type::Link << QStringLiteral("Lurano_by_JKV_QEL/x") << false;
    QTest::newRow("device") << Type::Other << QStringLiteral("Lurano_by_JKV_QEL/null") << false;
}

void TestUpdateArchive::checkMember()
{
    QFETCH(Type, type);
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    // checkMember() returns the reason for a refusal, and an empty text when the member is
    // accepted.
    const QString why = UpdateArchive::checkMember(type, name, QStringLiteral("Lurano_by_JKV_QEL"));
    QVERIFY2(why.isEmpty() == accepted, qPrintable(why));
}

// Each row: shell text run in a fresh folder after kTrees, making a.tar.gz.
void TestUpdateArchive::realArchives_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("refusal");
    // Makes a file outside the folder and the inner archive. It ends in "&&", so each row adds the
    // outer call that packs that file under a misleading header.
    const QString smuggle = QStringLiteral("mkdir -p other_dir && touch other_dir/SMUGGLED_REL && inner && ");
    QTest::newRow("good") << QStringLiteral("inner && outer") << QString();
    QTest::newRow("good, no compression")
        << QStringLiteral("inner && tar -cf a.tar.gz Lurano_by_JKV_QEL") << QString();
    // In a printed listing split at blanks, this owner would push the folder's path into the
    // column of the name. The refusal shows that the member name itself is judged, not its
    // listing.
    QTest::newRow("owner with blanks and the folder's name")
        << smuggle +
               QStringLiteral("outer --owner='u1 u2 u3 u4 Lurano_by_JKV_QEL/x:0' other_dir/SMUGGLED_REL")
        << QStringLiteral("member outside");
    QTest::newRow("group with blanks and the folder's name")
        << smuggle + QStringLiteral("outer --group='g 1 2 3 Lurano_by_JKV_QEL/x:0' other_dir/SMUGGLED_REL")
        << QStringLiteral("member outside");
    // The plain header keeps only 32 bytes for the owner, so this long one needs the pax format.
    // Its line feed would make a listing show a second, harmless-looking line.
    QTest::newRow("pax owner with a line feed")
        << smuggle +
               QStringLiteral("outer --format=pax --owner=\"$(printf 'a\\n-rw-r--r-- r/r 1 2026-01-01 0 "
                              "Lurano_by_JKV_QEL/x'):0\" other_dir/SMUGGLED_REL")
        << QStringLiteral("member outside");
    QTest::newRow("name with a line feed inside the folder")
        << QStringLiteral("touch \"Lurano_by_JKV_QEL/$(printf 'a\\nb')\" && inner && outer") << QString();
    // The member is called "x", a line feed, then the folder's path. Read line by line, its second
    // half would look like a member inside; as one name it begins with "x" and lies outside.
    QTest::newRow("name with a line feed and a second line outside")
        << QStringLiteral("mkdir -p \"$(printf 'x\\nLurano_by_JKV_QEL')\" && "
                          "touch \"$(printf 'x\\nLurano_by_JKV_QEL')/f\" && inner && "
                          "outer \"$(printf 'x\\nLurano_by_JKV_QEL')\"")
        << QStringLiteral("member outside");
    // The three parts of 200 digits make a path of over 600 bytes. The plain name field holds 100,
    // so tar stores the name in an extension and the reader has to give it back whole.
    QTest::newRow("very long name inside the folder")
        << QStringLiteral("d=Lurano_by_JKV_QEL/$(printf '%0200d' 0)/$(printf '%0200d' 1) && mkdir -p $d && "
                          "touch $d/$(printf '%0200d' 2) && inner && outer")
        << QString();
    // The folder with its slash takes 18 bytes and the zeros 200, so the first ".." comes only
    // after byte 218. A check on a name cut at 100 bytes would not see it. Without -P tar would
    // strip the part up to the last ".." itself.
    QTest::newRow("very long name with .. after 100 bytes")
        << QStringLiteral(
               "d=Lurano_by_JKV_QEL/$(printf '%0200d' 0) && mkdir -p $d other_dir && "
               "touch other_dir/f && inner && tar -czf a.tar.gz -P Lurano_by_JKV_QEL $d/../../other_dir/f")
        << QStringLiteral("member with ..");
    QTest::newRow("../ member")
        << QStringLiteral("mkdir -p other_dir && touch other_dir/f && inner && "
                          "tar -czf a.tar.gz -P Lurano_by_JKV_QEL Lurano_by_JKV_QEL/../other_dir/f")
        << QStringLiteral("member with ..");
    // -P again: by default tar drops the leading slash, and the member would no longer be
    // absolute.
    QTest::newRow("absolute member")
        << QStringLiteral("inner && tar -czf a.tar.gz -P Lurano_by_JKV_QEL \"$PWD/Lurano_by_JKV\"")
        << QStringLiteral("absolute member");
    QTest::newRow("symbolic link") << QStringLiteral("ln -s /etc Lurano_by_JKV_QEL/etc && inner && outer")
                                   << QStringLiteral("link member");
    // Both names belong to one file, so tar stores whichever it meets second as a link. It is
    // refused even though both lie inside the folder.
    QTest::newRow("hard link")
        << QStringLiteral("inner && ln Lurano_by_JKV_QEL/3.line Lurano_by_JKV_QEL/4.line && outer")
        << QStringLiteral("link member");
    QTest::newRow("fifo") << QStringLiteral("mkfifo Lurano_by_JKV_QEL/p && inner && outer")
                          << QStringLiteral("device or other member");
    // The outer archive is in order here. The prefix of the refusal tells that the reader opened
    // the archive within it and applied the same check there.
    QTest::newRow("link in the inner archive")
        << QStringLiteral("ln -s /etc Lurano_by_JKV/etc && inner && outer")
        << QStringLiteral("inner archive: link");
    QTest::newRow("inner archive with a member outside its folder")
        << QStringLiteral("mkdir -p x && touch x/f && inner x/f && outer")
        << QStringLiteral("inner archive: member outside");
    QTest::newRow("inner archive with an owner with blanks")
        << QStringLiteral("mkdir -p x && touch x/f && inner --owner='a b c d Lurano_by_JKV/y:0' x/f && outer")
        << QStringLiteral("inner archive: member outside");
    // The "./" in the path makes the name differ from the usual one, yet it unpacks to the same
    // file. The link can be reported only if the reader still recognises this member as the inner
    // archive and looks into it.
    QTest::newRow("inner archive named through ./")
        << QStringLiteral(
               "ln -s /etc Lurano_by_JKV/etc && inner && mkdir -p Lurano_by_JKV_QEL/. && "
               "tar -czf a.tar.gz Lurano_by_JKV_QEL/3.line Lurano_by_JKV_QEL/./Lurano_by_JKV.tar.gz")
        << QStringLiteral("inner archive: link");
    QTest::newRow("no inner archive") << QStringLiteral("outer") << QStringLiteral("no inner archive");
    // Only the beginning is compared, so the reason that follows is left open; "no inner archive"
    // would not match.
    QTest::newRow("inner archive no archive")
        << QStringLiteral("echo junk > Lurano_by_JKV_QEL/Lurano_by_JKV.tar.gz && outer")
        << QStringLiteral("inner archive");
    // The gzip layer is valid and only its content is not an archive, so the failure has to come
    // from the tar layer.
    QTest::newRow("not an archive") << QStringLiteral("echo junk | gzip > a.tar.gz")
                                    << QStringLiteral("cannot be read");
    // Random bytes hardly compress, so the archive is well over 20000 bytes and the cut falls
    // inside its data. With text or zeros the archive could be smaller than the cut and stay
    // intact.
    QTest::newRow("cut short") << QStringLiteral(
                                      "head -c 40000 /dev/urandom > Lurano_by_JKV_QEL/r && inner && outer && "
                                      "head -c 20000 a.tar.gz > b && mv b a.tar.gz")
                               << QStringLiteral("cannot be read");
    // tar refuses to create an archive when it is given no members; an empty list read through -T
    // gets round that.
    QTest::newRow("empty") << QStringLiteral("tar -czf a.tar.gz -T /dev/null")
                           << QStringLiteral("empty archive");
}

namespace {
// The archive that MAKE leaves, read; a refusal "not made" when MAKE failed.
UpdateArchiveReader::Result readMade(const QString& make)
{
    QTemporaryDir dir;
    // One arg() call with three texts replaces them in a single pass, so percent signs in the
    // shell text, such as in printf '%0200d', are not taken for place markers. "not made" begins
    // like none of the expected refusals, so a row whose archive could not be made fails instead
    // of passing by accident.
    if (!dir.isValid() ||
        sandbox::shell(QStringLiteral("cd %1 && %2 %3").arg(dir.path(), QString::fromLatin1(kTrees), make)) !=
            0)
        return {QStringLiteral("not made"), 0};
    return UpdateArchiveReader::read(dir.path() + QStringLiteral("/a.tar.gz"));
}
} // namespace

void TestUpdateArchive::realArchives()
{
    QFETCH(QString, make);
    QFETCH(QString, refusal);
    const UpdateArchiveReader::Result result = readMade(make);
    if (refusal.isEmpty())
        QVERIFY2(result.refusal.isEmpty(), qPrintable(result.refusal));
    else
        QVERIFY2(result.refusal.startsWith(refusal), qPrintable(result.refusal));
}

// The refusal shown on the update page is in the language's catalogue.
void TestUpdateArchive::refusalsTranslated_data()
{
    QTest::addColumn<QString>("qm");
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("refusal");
    const QString link = QStringLiteral("ln -s /tmp Lurano_by_JKV_QEL/out && inner && outer");
    const QString empty = QStringLiteral("tar -czf a.tar.gz -T /dev/null");
    const QString inner = QStringLiteral("ln -s /tmp Lurano_by_JKV/out && inner && outer");
    QTest::newRow("Simplified, link") << QStringLiteral("zh") << link << QStringLiteral("链接成员 ");
    QTest::newRow("Traditional, link") << QStringLiteral("zh_hg") << link << QStringLiteral("連結成員 ");
    QTest::newRow("Simplified, empty") << QStringLiteral("zh") << empty << QStringLiteral("空压缩包");
    QTest::newRow("Traditional, empty") << QStringLiteral("zh_hg") << empty << QStringLiteral("空壓縮檔");
    // Two texts are translated here, the prefix for the inner archive and the reason after it, and
    // both have to be in the same language.
    QTest::newRow("Simplified, inner link")
        << QStringLiteral("zh") << inner << QStringLiteral("内层压缩包：链接成员 ");
    QTest::newRow("Traditional, inner link")
        << QStringLiteral("zh_hg") << inner << QStringLiteral("內層壓縮檔：連結成員 ");
}

void TestUpdateArchive::refusalsTranslated()
{
    QFETCH(QString, qm);
    QFETCH(QString, make);
    QFETCH(QString, refusal);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("translate/%1.qm").arg(qm)));
    // The refusal is put into words while the archive is read, so the translator has to be
    // installed during readMade(). It is removed before the check, so a failure does not leave it
    // installed for later tests.
    QCoreApplication::installTranslator(&translator);
    const UpdateArchiveReader::Result result = readMade(make);
    QCoreApplication::removeTranslator(&translator);
    QVERIFY2(result.refusal.startsWith(refusal), qPrintable(result.refusal));
}

// What both archives unpack is counted, from the headers, without reading
// the data: a 200 MB file of zeros in the inner archive of a small archive.
void TestUpdateArchive::unpackedSize()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The 200 MB file is packed into the inner archive and then removed, which leaves it counted
    // only through that archive. The 3 MB file lies directly in the outer one.
    QCOMPARE(sandbox::shell(QStringLiteral("cd %1 && %2 head -c 200M /dev/zero > Lurano_by_JKV/zero && "
                                           "head -c 3M /dev/zero > Lurano_by_JKV_QEL/zero && inner && "
                                           "rm Lurano_by_JKV/zero && outer")
                                .arg(dir.path(), QString::fromLatin1(kTrees))),
             0);
    // Zeros compress to almost nothing, so the size of the archive on disk says nothing about the
    // room it needs.
    QVERIFY(QFileInfo(dir.path() + QStringLiteral("/a.tar.gz")).size() < kMiB);
    const UpdateArchiveReader::Result result =
        UpdateArchiveReader::read(dir.path() + QStringLiteral("/a.tar.gz"));
    QVERIFY2(result.refusal.isEmpty(), qPrintable(result.refusal));
    // 200 and 3 make 203 MiB, and the small inner archive and the other files add less than one
    // more. Counting the outer archive alone would give little more than 3.
    QVERIFY2(result.unpackedBytes > 203 * kMiB && result.unpackedBytes < 204 * kMiB,
             qPrintable(QString::number(result.unpackedBytes)));
}

void TestUpdateArchive::fits_data()
{
    QTest::addColumn<qint64>("unpacked");
    QTest::addColumn<qint64>("available");
    QTest::addColumn<bool>("fits");
    const qint64 spare = UpdateArchive::kSpareBytes;
    // The exact limit: 10 MiB need 10 MiB plus the spare bytes. The next row has one byte less and
    // must not fit.
    QTest::newRow("room to spare") << 10 * kMiB << 10 * kMiB + spare << true;
    QTest::newRow("no room to spare") << 10 * kMiB << 10 * kMiB + spare - 1 << false;
    QTest::newRow("more than there is") << 200 * kMiB << 100 * kMiB << false;
    // Even nothing to unpack needs the spare bytes, so a full disk is refused.
    QTest::newRow("nothing free") << qint64(0) << qint64(0) << false;
    // 2^60 and 2^62 bytes together must still be more than the 2^60 available. Adding the spare
    // bytes to such a sum must not wrap round to a negative number, which would seem to fit.
    QTest::newRow("saturated sum") << UpdateArchive::addMember(qint64(1) << 60, qint64(1) << 62)
                                   << (qint64(1) << 60) << false;
}

void TestUpdateArchive::fits()
{
    QFETCH(qint64, unpacked);
    QFETCH(qint64, available);
    QFETCH(bool, fits);
    QCOMPARE(UpdateArchive::fits(unpacked, available), fits);
}

void TestUpdateArchive::markerLines_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("lines");
    QTest::newRow("marker") << QStringLiteral("Lurano_by_JKV_QEL/\nLurano_by_JKV_QEL/480.line\n") << 480;
    // The first marker wins: 7, not 9 and not their sum.
    QTest::newRow("first marker") << QStringLiteral("Lurano_by_JKV_QEL/7.line\nLurano_by_JKV_QEL/9.line\n")
                                  << 7;
    QTest::newRow("none") << QStringLiteral("Lurano_by_JKV_QEL/\n") << 0;
    QTest::newRow("empty") << QString() << 0;
    // 0 stands for "no usable marker", whether the log is empty, has no marker line or has one
    // without a proper number.
    QTest::newRow("no number") << QStringLiteral("Lurano_by_JKV_QEL/abc.line\n") << 0;
    QTest::newRow("no folder") << QStringLiteral("12.line") << 12;
    // A number above the limit is cut down to it, so the name of a file in the archive cannot set
    // an arbitrarily large count.
    QTest::newRow("bound") << QStringLiteral("Lurano_by_JKV_QEL/5000000.line")
                           << UpdateArchive::kMaxMarkerLines;
    // Too large for an integer type, so the conversion itself fails. This must end at the limit as
    // well and not at the 0 of a marker without a number.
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
    // Within single quotes the shell expands nothing, so "$(...)" stays plain text. A quote in the
    // path is the one character that would end the word; it is written as '\'' (close, an escaped
    // quote, open again), so the shell passes the path to tar as one unchanged argument.
    QCOMPARE(
        UpdateArchive::unpackCommand(QStringLiteral("/opt/media/usb/sdz1/d'$(touch /tmp/PWNED)'/x.tar.gz")),
        QStringLiteral("tar -xvf '/opt/media/usb/sdz1/d'\\''$(touch /tmp/PWNED)'\\''/x.tar.gz' -C /tmp/"));
}

void TestUpdateArchive::stepsStopAtTheFirstFailure()
{
    // With "&&" the second step runs only if cd succeeded; otherwise tar or the script would work
    // in whatever folder the shell happened to be in.
    QCOMPARE(UpdateArchive::innerUnpackCommand(),
             QStringLiteral("cd /tmp/Lurano_by_JKV_QEL && tar -xvf Lurano_by_JKV.tar.gz"));
    QCOMPARE(UpdateArchive::scriptCommand(),
             QStringLiteral("cd /tmp/Lurano_by_JKV_QEL/Lurano_by_JKV && "
                            "/tmp/Lurano_by_JKV_QEL/Lurano_by_JKV/update.sh"));
}

QTEST_GUILESS_MAIN(TestUpdateArchive)
#include "tst_updatearchive.moc"
