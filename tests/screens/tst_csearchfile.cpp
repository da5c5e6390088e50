/*
 * Runs a threaded file search over small directory trees made in a temporary directory and
 * compares the paths it reports. Each test starts with a new directory and a new search object. A
 * search is started by posting one of the object's slots by name, and the answer comes back as the
 * first argument of its result signal, which a spy collects. Tests that end the search themselves
 * first take the object out of its smart pointer, so that cleanup does not delete it again.
 */
#include "queuedspy.h"
#include "storage/csearchfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
const int kResultWithinMs = 10000;
// Once the first result is in, a second one within this time counts as a failure.
const int kSecondResultMs = 50;

// The parent folders are made first because QFile::open() creates no directories. An existing file
// is emptied, and the file is closed when the function returns.
bool touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// Works on a copy, so a const list can be passed. Sorting both sides of a comparison makes the
// order of the walk irrelevant.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}
} // namespace

class TestCSearchFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void patternSearchWalksTreeLinksAndCase();
    void nameSearch_data();
    void nameSearch();
    void emptyArguments_data();
    void emptyArguments();
    void stopFlagClearedByNextSearch();
    void deletingDuringSearchEndsIt();
    void diskSearchTakesExactNamesAndNoLinks();
    void endSearchReturnsWithinItsBound();

private:
    QStringList runPatterns(const QString& path, const QStringList& patterns);
    QStringList runName(const QString& path, const QString& name);

    // Declared before m_search, so it is destroyed after it, the same order that cleanup() uses.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSearchFile> m_search;
};

void TestCSearchFile::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_search.reset(new CSearchFile(nullptr));
}

void TestCSearchFile::cleanup()
{
    // The search goes first, so that its directory is not removed under a walk still running.
    // After a release() this pointer is null and the reset does nothing.
    m_search.reset();
    m_dir.reset();
}

QStringList TestCSearchFile::runPatterns(const QString& path, const QStringList& patterns)
{
    // The spy is connected before the call is posted, so a quick result cannot be missed.
    QueuedSpy spy(m_search.get(), &CSearchFile::sigSearchResults);
    // The slot is looked up by name at run time: a changed slot name or argument type still
    // compiles, but the call then fails and the wait below runs out.
    QMetaObject::invokeMethod(m_search.get(), "slotSearchs", Qt::QueuedConnection, Q_ARG(QString, path),
                              Q_ARG(QStringList, patterns));
    // A timeout and a second result both return the marker text. It differs from an empty list, so
    // a search that never answered is not mistaken for one that found nothing.
    if (!spy.waitForCount(1, kResultWithinMs) || !spy.staysQuiet(kSecondResultMs))
        return QStringList() << QStringLiteral("<no single result>");
    return spy.calls().at(0).at(0).toStringList();
}

QStringList TestCSearchFile::runName(const QString& path, const QString& name)
{
    QueuedSpy spy(m_search.get(), &CSearchFile::sigSearchResults);
    // Unlike the pattern search, this slot takes a single name; the wait and the marker for a
    // wrong number of results are the same.
    QMetaObject::invokeMethod(m_search.get(), "slotSearch", Qt::QueuedConnection, Q_ARG(QString, path),
                              Q_ARG(QString, name));
    if (!spy.waitForCount(1, kResultWithinMs) || !spy.staysQuiet(kSecondResultMs))
        return QStringList() << QStringLiteral("<no single result>");
    return spy.calls().at(0).at(0).toStringList();
}

// The media root holds links to the USB disks and shares; a link back up
// the tree must not make the walk endless.
void TestCSearchFile::patternSearchWalksTreeLinksAndCase()
{
    const QString root = m_dir->path() + QStringLiteral("/media");
    // The disk lies beside the root, not in it, so e.jpg can be reached only through the link
    // "usb".
    const QString other = m_dir->path() + QStringLiteral("/usbdisk");
    for (const char* name :
         {"a.jpg", "B.PNG", "sub/c.bmp", "sub/deeper/d.svg", "sub/notes.txt", ".hidden.jpg"})
        QVERIFY(touch(root + QLatin1Char('/') + QLatin1String(name)));
    // A folder whose name fits a pattern must not be reported as a file.
    QVERIFY(QDir().mkpath(root + QStringLiteral("/folder.jpg")));
    QVERIFY(touch(other + QStringLiteral("/e.jpg")));
    QVERIFY(QFile::link(other, root + QStringLiteral("/usb")));
    QVERIFY(QFile::link(root, root + QStringLiteral("/sub/loop")));
    // The name fits *.jpg, but the link's target does not exist, so it must be missing from the
    // result.
    QVERIFY(QFile::link(root + QStringLiteral("/missing.jpg"), root + QStringLiteral("/dangling.jpg")));

    const QStringList found = runPatterns(root, {QStringLiteral("*.jpg"), QStringLiteral("*.png"),
                                                 QStringLiteral("*.bmp"), QStringLiteral("*.svg")});
    // B.PNG is expected for *.png, so case does not count here, while the hidden file is left out.
    // The linked file is reported by its path through the link, and nothing may appear a second
    // time below sub/loop.
    const QStringList expected = {
        root + QStringLiteral("/a.jpg"), root + QStringLiteral("/B.PNG"), root + QStringLiteral("/sub/c.bmp"),
        root + QStringLiteral("/sub/deeper/d.svg"), root + QStringLiteral("/usb/e.jpg")};
    QCOMPARE(sorted(found), sorted(expected));
}

void TestCSearchFile::nameSearch_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("found");

    // The rows pin the rule that the filter is cut at its dots and only the first and last parts
    // must occur in the file name. "base.tar.gz" asks for "base" and "gz": "base-gz" has both,
    // "base.tar.zip" lacks "gz".
    QTest::newRow("exact archive") << "base.tar.gz"
                                   << "base.tar.gz" << true;
    QTest::newRow("first and last part only") << "base.tar.gz"
                                              << "base-gz" << true;
    QTest::newRow("parts in any order") << "base.tar.gz"
                                        << "gz_base" << true;
    QTest::newRow("last part missing") << "base.tar.gz"
                                       << "base.tar.zip" << false;
    QTest::newRow("first part missing") << "base.tar.gz"
                                        << "update.tar.gz" << false;
    QTest::newRow("no dot: whole text") << "readme"
                                        << "my_readme.txt" << true;
    QTest::newRow("case counts") << "readme"
                                 << "README" << false;
}

void TestCSearchFile::nameSearch()
{
    QFETCH(QString, filter);
    QFETCH(QString, file);
    QFETCH(bool, found);
    const QString root = m_dir->path() + QStringLiteral("/usb");
    // The file lies one folder below the search path, so a hit also proves that the search goes
    // down the tree.
    QVERIFY(touch(root + QStringLiteral("/disk/") + file));
    const QStringList result = runName(root, filter);
    QCOMPARE(result, found ? QStringList{root + QStringLiteral("/disk/") + file} : QStringList());
}

void TestCSearchFile::emptyArguments_data()
{
    QTest::addColumn<bool>("emptyPath");
    QTest::addColumn<bool>("patterns");

    QTest::newRow("patterns, empty path") << true << true;
    QTest::newRow("patterns, no pattern") << false << true;
    QTest::newRow("name, empty path") << true << false;
    QTest::newRow("name, empty name") << false << false;
}

void TestCSearchFile::emptyArguments()
{
    QFETCH(bool, emptyPath);
    QFETCH(bool, patterns);
    QVERIFY(touch(m_dir->path() + QStringLiteral("/x.jpg")));
    // Each row empties just one argument and keeps the other one able to match x.jpg, so an empty
    // result can only come from the empty argument. One result signal is still required.
    const QString path = emptyPath ? QString() : m_dir->path();
    if (patterns)
        QCOMPARE(runPatterns(path, emptyPath ? QStringList{QStringLiteral("*.jpg")} : QStringList()),
                 QStringList());
    else
        QCOMPARE(runName(path, emptyPath ? QStringLiteral("x.jpg") : QString()), QStringList());
}

// A stop that came before a search does not stop it: each search clears
// the flag when it starts.
void TestCSearchFile::stopFlagClearedByNextSearch()
{
    QVERIFY(touch(m_dir->path() + QStringLiteral("/x.jpg")));
    m_search->setstop_flag();
    QCOMPARE(runPatterns(m_dir->path(), {QStringLiteral("*.jpg")}), QStringList{m_dir->path() + "/x.jpg"});
}

// The user may give up a search at any time: deleting the object stops the
// walk and ends the thread (a fault hangs here).
void TestCSearchFile::deletingDuringSearchEndsIt()
{
    const QString root = m_dir->path();
    // Spreads the files over 20 folders of ten each; i = 37 gives d17/p37.jpg.
    for (int i = 0; i < 200; ++i)
        QVERIFY(touch(root + QStringLiteral("/d%1/p%2.jpg").arg(i % 20).arg(i)));
    CSearchFile* search = m_search.release();
    // The spy keeps its own list, so it can still be read after the search is deleted. A count of
    // one shows that the thread had finished by the time the destructor returned.
    QSignalSpy finished(search, &QThread::finished);
    QMetaObject::invokeMethod(search, "slotSearchs", Qt::QueuedConnection, Q_ARG(QString, root),
                              Q_ARG(QStringList, QStringList{QStringLiteral("*.jpg")}));
    delete search;
    QCOMPARE(finished.count(), 1);
}

QTEST_GUILESS_MAIN(TestCSearchFile)
#include "tst_csearchfile.moc"

// Below the disks' folder each entry is followed to its disk; on the disk
// only regular files of exactly the name count, and no link is followed.
void TestCSearchFile::diskSearchTakesExactNamesAndNoLinks()
{
    const QString disks = m_dir->filePath(QStringLiteral("usb"));
    const QString disk = m_dir->filePath(QStringLiteral("media/sdz1"));
    const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere"));
    QVERIFY(touch(disk + QStringLiteral("/a/Update.tar.gz")));
    // This name and the next contain the wanted one with something before or after it, so a match
    // on part of the name would show up here.
    QVERIFY(touch(disk + QStringLiteral("/a/xUpdate.tar.gz")));
    QVERIFY(touch(disk + QStringLiteral("/Update.tar.gz.old")));
    QVERIFY(touch(elsewhere + QStringLiteral("/Update.tar.gz")));
    QVERIFY(QDir().mkpath(disks));
    QVERIFY(QFile::link(disk, disks + QStringLiteral("/sdz1")));
    // Two kinds of link are tried: this one to a folder holding a matching file, and below it one
    // to the file itself, under exactly the wanted name.
    QVERIFY(QFile::link(elsewhere, disk + QStringLiteral("/link")));
    QVERIFY(QDir().mkpath(disk + QStringLiteral("/b")));
    QVERIFY(
        QFile::link(elsewhere + QStringLiteral("/Update.tar.gz"), disk + QStringLiteral("/b/Update.tar.gz")));
    QueuedSpy spy(m_search.get(), &CSearchFile::sigSearchResults);
    QMetaObject::invokeMethod(m_search.get(), "slotSearchOnDisks", Qt::QueuedConnection,
                              Q_ARG(QString, disks), Q_ARG(QString, QStringLiteral("Update.tar.gz")));
    QVERIFY(spy.waitForCount(1, kResultWithinMs));
    // The path expected is the disk's real one, not the one through usb/sdz1. The canonical form
    // also resolves links in the temporary directory's own path.
    QCOMPARE(spy.calls().at(0).at(0).toStringList(),
             QStringList{QFileInfo(disk).canonicalFilePath() + QStringLiteral("/a/Update.tar.gz")});
}

// BACK during a long search: the search is told to stop and its thread is
// ended within the bound given.
void TestCSearchFile::endSearchReturnsWithinItsBound()
{
    const QString disks = m_dir->filePath(QStringLiteral("usb"));
    const QString disk = m_dir->filePath(QStringLiteral("disk"));
    // Makes 6000 nested folders and no matching file, so the walk cannot end early on a hit.
    for (int i = 0; i < 2000; ++i)
        QVERIFY(QDir().mkpath(QStringLiteral("%1/d%2/e/f").arg(disk).arg(i)));
    QVERIFY(QDir().mkpath(disks));
    QVERIFY(QFile::link(disk, disks + QStringLiteral("/sdz1")));
    CSearchFile* search = m_search.release();
    QMetaObject::invokeMethod(search, "slotSearchOnDisks", Qt::QueuedConnection, Q_ARG(QString, disks),
                              Q_ARG(QString, QStringLiteral("Update.tar.gz")));
    QElapsedTimer clock;
    clock.start();
    const unsigned long boundMs = 2000;
    // Becomes null when the object is destroyed, so the deletion can be watched without touching
    // the raw pointer.
    const QPointer<CSearchFile> alive(search);
    CSearchFile::endSearch(search, boundMs);
    // Allows one second over the bound for scheduling: with 2000 ms the call must return in under
    // 3000 ms.
    QVERIFY(clock.elapsed() < qint64(boundMs) + 1000);
    // A search still running is deleted once it has ended, by the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 60000);
}
