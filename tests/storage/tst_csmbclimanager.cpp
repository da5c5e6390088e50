/*
 * Drives the real share page against a live server in the sandbox and compares what the page shows
 * with what is on disk: the table rows, the saved mount list, the folders under /mpd/smb and the
 * links under /opt/media/smb. init() wipes that state and makes a new page before a case runs.
 * Most cases get their rows from search() or addOneServerInfo(), press one through the delegate's
 * slot_AutoMount and then poll mountBusy() and mountCount, because the mount goes on after the
 * press returns. The start-up cases save entries first, let startRemount() replay them from a
 * worker thread and wait for the global boot_mpd to become true. Changes to the server's
 * configuration or to smbclient outlive a page, so the cases that make them also undo them.
 */
#include "common/boundedfilecheck.h"
#include "common/globals.h"
#include "common/mountlist.h"
#include "common/newedit.h"
#include "guiguard.h"
#include "modalwait.h"
#include "network/setnetwork.h"
#include "network/sharewatchdog.h"
#include "queuedspy.h"
#include "sandbox.h"
#include "screens/ccategoryviewmodel.h"
#include "storage/csmbclimanager.h"
#include "storage/csmbsearch.h"
#include "storage/csmbservertablemodel.h"
#include "storage/csmbtabdelegate.h"
#include "storage/cusernamepassworddialog.h"
#include "storage/sharemounter.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QThread>

// The share page against a real Samba server on the box's LAN (the sandbox
// option --smbd: smbd and nmbd in "peer" at 192.168.77.1, NetBIOS name
// ZORVIKNAS, shares Music (guest), Private (user zuser) and Hidden$, here
// also the guest shares of box-smbd.sh --names, whose names hold "Disk",
// blanks and a no-break space, and its server string "DiskStation"), the
// CIFS mount helper stand-in that checks credentials with smbclient and
// bind-mounts, and the project's findsmb.
using sandbox::isInBox;
using sandbox::shell;

namespace {
// Rows found by an address search carry this text as their server name, so it is also the first
// part of their row texts and the folder name below /mpd/smb.
const char kServer[] = "192.168.77.1";
const char kUser[] = "zuser";
// As box-smbd.sh sets it: a quote, blanks at both ends, ";", "," and "=".
const char kPassword[] = " it's a;b,c=d ";
// These waits are upper bounds for polling macros that go on as soon as their condition holds, so
// a generous value costs time only when a case fails.
const int kSearchWaitMs = 20000;
const int kMountWaitMs = 30000;
// The watchdog's probe limit in the hung-share case.
const int kHungProbeMs = 500;

// Bound of the start-up remount with n entries: 1 + 6n s, plus each entry's
// listing limit.
int remountBoundMs(int entries)
{
    // The listing limit counts twice because an entry may be listed anonymously first and then
    // again with the saved user. Five entries give 1000 + 5 * 6000 = 31000 ms plus ten listing
    // limits.
    return 1000 + entries * (6000 + CSmbSearch::kStartupListingTimeoutMs * 2);
}

// Latin-1 turns each byte into one character, which suits the ASCII constants here. The share name
// with a no-break space is therefore written as a QStringLiteral.
QString text(const char* s)
{
    return QString::fromLatin1(s);
}

// Every disk share the server lists, as it names them.
const QStringList& diskShares()
{
    // Hidden$ is left out on purpose: the cases compare the row count with this list's size, so a
    // row for it would fail them. The last two names differ only in the kind of blank, which shows
    // whether the two are kept apart in rows, folders and saved entries.
    static const QStringList names = {QStringLiteral("Music"),    QStringLiteral("Private"),
                                      QStringLiteral("USBDisk"),  QStringLiteral("Disk1"),
                                      QStringLiteral("My Music"), QStringLiteral("My\u00a0Music")};
    return names;
}

const char kSmbConf[] = "/run/zorvik-smb/smb.conf";

// Makes the server refuse anonymous listings; the configuration as it was.
QString refuseAnonymousListings()
{
    // Read before anything is written, because the returned text is the only copy of the old
    // configuration. The caller has to write it back, or later cases meet a server that still
    // refuses anonymous listings.
    const QString original = sandbox::readFile(QString::fromLatin1(kSmbConf));
    QString strict = original;
    // The option has to stand inside the [global] section, so it goes directly below that heading.
    // The server is not restarted here, which is why the callers poll until an anonymous listing
    // shows no shares.
    strict.replace(QStringLiteral("[global]\n"), QStringLiteral("[global]\n  restrict anonymous = 2\n"));
    sandbox::writeFile(QString::fromLatin1(kSmbConf), strict);
    return original;
}
} // namespace

// Qt Test runs the private slots as cases in the order declared here. init() and cleanup() also
// run around each data row, so a row never sees the page of the row before it.
class TestCSmbCliManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void searchByAddressListsDiskShares();
    void refreshFindsServerByName();
    void mountWithSpecialPassword();
    void wrongPasswordStoresNothing();
    void emptyAnswerMountsWithPlaceholder();
    void recordReplacedDuringDialog();
    void recordReplacedDuringMount();
    void startClearingSparesMountedShares();
    void unmountDropsEntryAndFolderOnly();
    void unusableNamesNeverMounted_data();
    void unusableNamesNeverMounted();
    void refusedCredentialsNamed_data();
    void refusedCredentialsNamed();
    void sameFolderOfTwoServersRefused();
    void startupRemountFindsTheShare();
    void eachNameMountsUnmountsAndComesBack_data();
    void eachNameMountsUnmountsAndComesBack();
    void startupRemountWithServerDown();
    void startupRemountWhenAnonymousRefused();
    void startupRemountTriesASilentServerOnce();
    void listingSendsTheUserNameWhole_data();
    void listingSendsTheUserNameWhole();
    void hungShareKeepsTheScreenAlive();

private:
    QModelIndex rowOf(const QString& path) const;
    void search(const QString& address);
    SetNetwork* startRemount(QThread& thread);

    // Owned by the test: made in init() and deleted in cleanup(). One case deletes it halfway and
    // makes another to play a new start, so the pointer is set to null after a delete; cleanup()
    // may then delete it again without harm.
    CSmbCliManager* page = nullptr;
};

void TestCSmbCliManager::initTestCase()
{
    // A skip in initTestCase() skips the whole class, so the cases themselves need no check. The
    // configuration file is there only when the sandbox was started with its server.
    if (!isInBox() || !QFile::exists(QStringLiteral("/run/zorvik-smb/smb.conf")))
        QSKIP("needs the box sandbox with --smbd");
    // Adds the guest shares with "Disk" and blanks in their names. Without them the row counts
    // could not match diskShares().
    QCOMPARE(shell(ZORVIK_SOURCE_DIR + QStringLiteral("/tests/sandbox/box-smbd.sh --names")), 0);
}

void TestCSmbCliManager::init()
{
    // The unmounting has to come before the rm: the mount helper bind-mounts the shared folders,
    // so a delete that went through a share still mounted would remove the server's own files. The
    // lazy unmount also detaches a folder that is busy or does not answer. The log is emptied so
    // that a case finds only its own helper calls in it.
    shell(
        QStringLiteral("for m in $(awk '$5 ~ \"^/mpd/smb/\" {print $5}' /proc/self/mountinfo); do "
                       "umount -l \"$m\"; done; rm -rf /mpd/smb /opt/media/smb; rm -f /opt/zorvik/mount.ini; "
                       ": >/run/standins.log"));
    // The start-up cases set this to false and wait for it to turn true. Setting it here keeps a
    // remount that ran out of time from leaving false behind for the next case.
    boot_mpd = true;
    page = new CSmbCliManager;
    page->resize(800, 480);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
}

void TestCSmbCliManager::cleanup()
{
    delete page;
    page = nullptr;
}

QModelIndex TestCSmbCliManager::rowOf(const QString& path) const
{
    // Compares the text of column 0, "server/share", and gives an invalid index when no row
    // matches. The cases call this again after a search or a mount instead of keeping an index,
    // since rows may be added or replaced in between.
    for (int row = 0; row < page->model->rowCount(); ++row) {
        const QModelIndex index = page->model->index(row, 0);
        if (index.data().toString() == path)
            return index;
    }
    return QModelIndex();
}

// Typed as the box's field shows it, with leading zeros.
void TestCSmbCliManager::search(const QString& address)
{
    // The spy is set up before the click, so a search that ends quickly is still counted.
    QueuedSpy hidden(page->smbSearch, &CSmbSearch::sigHideWaiting);
    page->ipedit->setText(address);
    page->ui->btnSerach->click();
    QTRY_COMPARE_WITH_TIMEOUT(hidden.count(), 1, kSearchWaitMs);
    // Delivers calls still queued for objects of this thread, so that rows already sent by the
    // search are in the table when the caller looks for them.
    QCoreApplication::sendPostedEvents();
}

void TestCSmbCliManager::searchByAddressListsDiskShares()
{
    QSignalSpy waiting(page, &CSmbCliManager::sigShowWaiting);
    // The address is typed with leading zeros, but the rows are looked up without them, so the
    // page has to bring it to its plain form. The second search below uses the plain form and must
    // hit the same rows.
    search(QStringLiteral("192.168.077.001"));
    QCOMPARE(waiting.count(), 1);
    // Polled, while the count after the second search is compared at once: there the rows exist
    // already, and the check is that none is added.
    QTRY_COMPARE(page->model->rowCount(), diskShares().size());
    for (const QString& share : diskShares())
        QVERIFY2(rowOf(QStringLiteral("192.168.77.1/") + share).isValid(), qPrintable(share));
    search(QStringLiteral("192.168.77.1")); // found again: no new rows
    QCOMPARE(page->model->rowCount(), diskShares().size());
    QDir().mkpath(QStringLiteral("screenshots"));
    QVERIFY(page->grab().save(QStringLiteral("screenshots/share-page.png")));
}

void TestCSmbCliManager::refreshFindsServerByName()
{
    // Refresh finds the server on the network instead of by a typed address, so the rows begin
    // with its NetBIOS name.
    QueuedSpy hidden(page->smbSearch, &CSmbSearch::sigHideWaiting);
    page->ui->btnRefresh->click();
    QTRY_COMPARE_WITH_TIMEOUT(hidden.count(), 1, kSearchWaitMs);
    QTRY_COMPARE(page->model->rowCount(), diskShares().size());
    for (const QString& share : diskShares())
        QVERIFY2(rowOf(QStringLiteral("ZORVIKNAS/") + share).isValid(), qPrintable(share));
    // The record behind a named row must still hold the address, since the row's text no longer
    // shows it.
    const SmbServerInfo* info = page->model->getServerInfoByIndex(rowOf(QStringLiteral("ZORVIKNAS/Music")));
    QCOMPARE(info->ip, text(kServer));
    QCOMPARE(info->workgroup, QStringLiteral("WORKGROUP"));
}

void TestCSmbCliManager::mountWithSpecialPassword()
{
    search(text(kServer));
    const QModelIndex index = rowOf(QStringLiteral("192.168.77.1/Private"));
    SmbServerInfo* info = page->model->getServerInfoByIndex(index);
    // With both fields filled in the record, the press goes to the mount without opening the
    // password dialog.
    info->user = text(kUser);
    info->password = text(kPassword);
    QSignalSpy shown(page, &CSmbCliManager::sigShowNas);
    // Command lines are sampled while the mount runs.
    shell(QStringLiteral("(for i in $(seq 400); do cat /proc/[0-9]*/cmdline 2>/dev/null | tr '\\0' ' '; "
                         "echo; sleep 0.01; done) >/run/cmdlines &"));
    // The sampler above is already running in the background, so it sees the helper's command line
    // from the start. Its 400 rounds with 0.01 s of sleep last at least 4 s.
    page->delegate->slot_AutoMount(index);
    // Both conditions are needed: not being busy also holds after a failed mount, and the signal
    // alone could come while the page is still finishing.
    QTRY_VERIFY_WITH_TIMEOUT(!page->mountBusy() && shown.count() == 1, kMountWaitMs);
    QVERIFY(page->model->getServerInfoByIndex(rowOf(QStringLiteral("192.168.77.1/Private")))->mounted);
    page->delegate->Release_OK();
    QDir().mkpath(QStringLiteral("screenshots"));
    QVERIFY(page->grab().save(QStringLiteral("screenshots/share-page-mounted.png")));
    QVERIFY(QFile::exists(QStringLiteral("/mpd/smb/192.168.77.1/Private/Album 09")));
    QCOMPARE(QFileInfo(QStringLiteral("/opt/media/smb/192.168.77.1")).symLinkTarget(),
             QStringLiteral("/mpd/smb/192.168.77.1"));
    const QStringList entries = MountList::read();
    QCOMPARE(entries.size(), 1);
    // The password must come back from the file exactly as it went in, with the blanks at both
    // ends, the quote and the separators, because the next start mounts with what is read here.
    QCOMPARE(MountList::password(entries.first()), text(kPassword));
    QCOMPARE(MountList::userName(entries.first()), text(kUser));
    QCOMPARE(MountList::serverAddress(entries.first()), text(kServer));
    // The list holds passwords, so only its owner may read or write it.
    QCOMPARE(sandbox::fileMode(text(MountList::kDefaultPath)), mode_t(0600));
    // The helper got a credentials file, which is gone again; no command
    // line and no log holds the password.
    const QString log = sandbox::readFile(QStringLiteral("/run/standins.log"));
    QVERIFY(log.contains(QStringLiteral("credentials=/run/zorvik-share-")));
    // Looks for the middle part of the password, which has neither the quote nor the outer blanks.
    // It is found even if the log writes those in another way.
    QVERIFY(!log.contains(QStringLiteral("a;b,c=d")));
    // grep -c prints 0 but exits with 1 when nothing matches; "|| true" keeps that expected result
    // from counting as a failed command.
    QCOMPARE(sandbox::shellOutput(QStringLiteral("ls /run | grep -c zorvik-share- || true")),
             QStringLiteral("0"));
    shell(QStringLiteral("wait; sleep 0"));
    QVERIFY(!sandbox::readFile(QStringLiteral("/run/cmdlines")).contains(QStringLiteral("a;b,c=d")));
}

void TestCSmbCliManager::wrongPasswordStoresNothing()
{
    search(text(kServer));
    const QModelIndex index = rowOf(QStringLiteral("192.168.77.1/Private"));
    SmbServerInfo* info = page->model->getServerInfoByIndex(index);
    info->user = text(kUser);
    info->password = QStringLiteral("wrong");
    QSignalSpy message(page, &CSmbCliManager::sigShowMessage);
    page->delegate->slot_AutoMount(index);
    QTRY_VERIFY_WITH_TIMEOUT(!page->mountBusy() && message.count() == 1, kMountWaitMs);
    // The record is fetched again after the mount has ended, because the earlier pointer may
    // belong to a record replaced meanwhile.
    info = page->model->getServerInfoByIndex(rowOf(QStringLiteral("192.168.77.1/Private")));
    QVERIFY(!info->mounted);
    QVERIFY(info->password.isEmpty()); // the next press asks again
    // A refused mount may leave nothing that acts later: no entry that the next start would replay
    // and no link that puts an empty server folder into the media tree.
    QVERIFY(MountList::read().isEmpty());
    QVERIFY(!QFileInfo(QStringLiteral("/opt/media/smb/192.168.77.1")).isSymLink());
}

// Accepted with the user name alone: both become the placeholder, which the
// server takes as a guest for the guest share.
void TestCSmbCliManager::emptyAnswerMountsWithPlaceholder()
{
    search(text(kServer));
    bool dialogSeen = false;
    // Armed before the press, because the press opens the dialog and nothing else would answer it.
    whenModalUp([&](QWidget* modal) {
        auto* dialog = qobject_cast<CUsernamePasswordDialog*>(modal);
        // While the dialog is open the page must point to it; after the answer the pointer must be
        // null again, which is checked below.
        dialogSeen = dialog && page->passwordDialog == dialog;
        if (dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("lineEditUserName"))
                ->setText(QStringLiteral(" guest "));
            dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        }
    });
    page->delegate->slot_AutoMount(rowOf(QStringLiteral("192.168.77.1/Music")));
    QTRY_VERIFY_WITH_TIMEOUT(!page->mountBusy() && page->mountCount == 1, kMountWaitMs);
    QVERIFY(dialogSeen);
    QVERIFY(!page->passwordDialog);
    const QStringList entries = MountList::read();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(MountList::userName(entries.first()), text(CSmbCliManager::kPlaceholder));
}

// A search that replaces the row's record while the dialog is open: the
// answer goes to the new record.
void TestCSmbCliManager::recordReplacedDuringDialog()
{
    search(text(kServer));
    whenModalUp([&](QWidget* modal) {
        // Same server and share as the row being mounted, so the model puts it in that row's
        // place. The workgroup "NEW" marks which record is in the model at the end. Code that kept
        // the old record's pointer across the dialog would lose the answer.
        auto* replacement = new SmbServerInfo;
        replacement->ip = text(kServer);
        replacement->netbiosName = text(kServer);
        replacement->share = QStringLiteral("Private");
        replacement->workgroup = QStringLiteral("NEW");
        page->model->addOneServerInfo(replacement);
        modal->findChild<QLineEdit*>(QStringLiteral("lineEditUserName"))->setText(text(kUser));
        modal->findChild<QLineEdit*>(QStringLiteral("lineEditPWD"))->setText(text(kPassword));
        modal->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    page->delegate->slot_AutoMount(rowOf(QStringLiteral("192.168.77.1/Private")));
    QTRY_VERIFY_WITH_TIMEOUT(!page->mountBusy() && page->mountCount == 1, kMountWaitMs);
    const SmbServerInfo* info =
        page->model->getServerInfoByIndex(rowOf(QStringLiteral("192.168.77.1/Private")));
    QCOMPARE(info->workgroup, QStringLiteral("NEW"));
    QVERIFY(info->mounted);
    QCOMPARE(info->password, text(kPassword));
}

// A search names the server while the share of a row found by address is
// being mounted: the mounted row keeps the share, which is mounted once and
// unmounted by the next press.
void TestCSmbCliManager::recordReplacedDuringMount()
{
    search(text(kServer));
    SmbServerInfo* info = page->model->getServerInfoByIndex(rowOf(QStringLiteral("192.168.77.1/Music")));
    info->user = info->password = QStringLiteral("g");
    page->delegate->slot_AutoMount(rowOf(QStringLiteral("192.168.77.1/Music")));
    // Proves that the mount is still running, so the search result sent next really arrives in the
    // middle of it.
    QVERIFY(page->mountBusy());
    auto* named = new SmbServerInfo;
    named->ip = text(kServer);
    named->netbiosName = QStringLiteral("ZORVIKNAS");
    named->share = QStringLiteral("Music");
    // Sent from the search's own signal, so the record takes the way of a real search result. It
    // names the same address and share under another server name, and must not become a second
    // row.
    emit page->smbSearch->sigSmbServerInfo(named);
    QTRY_VERIFY_WITH_TIMEOUT(!page->mountBusy() && page->mountCount == 1, kMountWaitMs);
    const QModelIndex row = rowOf(QStringLiteral("192.168.77.1/Music"));
    QVERIFY(row.isValid());
    QVERIFY(page->model->getServerInfoByIndex(row)->mounted);
    QVERIFY(!rowOf(QStringLiteral("ZORVIKNAS/Music")).isValid());
    QCOMPARE(MountList::read().size(), 1);

    // Pressing a mounted row unmounts it. That works only if the row kept the folder it was
    // mounted on, and the empty mount list shows that the saved entry was matched too.
    page->delegate->slot_AutoMount(row);
    QTRY_VERIFY_WITH_TIMEOUT(!page->mountBusy() && page->mountCount == 0, kMountWaitMs);
    QVERIFY(!ShareMounter::isMountPoint(QStringLiteral("/mpd/smb/192.168.77.1/Music")));
    QVERIFY(MountList::read().isEmpty());
}

// At start the share folders of the last run go; a share still mounted
// there, and what it holds, stay.
void TestCSmbCliManager::startClearingSparesMountedShares()
{
    search(text(kServer));
    SmbServerInfo* info = page->model->getServerInfoByIndex(rowOf(QStringLiteral("192.168.77.1/Private")));
    info->user = text(kUser);
    info->password = text(kPassword);
    page->delegate->slot_AutoMount(rowOf(QStringLiteral("192.168.77.1/Private")));
    QTRY_VERIFY_WITH_TIMEOUT(!page->mountBusy() && page->mountCount == 1, kMountWaitMs);
    // Stands for what an earlier run left behind: a plain folder with nothing mounted in it, and
    // the link to its server.
    QVERIFY(QDir().mkpath(QStringLiteral("/mpd/smb/OLD/Gone")));
    QVERIFY(QFile::link(QStringLiteral("/mpd/smb/OLD"), QStringLiteral("/opt/media/smb/OLD")));
    ShareMounter::clearShareFolders(QStringLiteral("/mpd/smb"), QStringLiteral("/opt/media/smb"));
    QVERIFY(!QFile::exists(QStringLiteral("/mpd/smb/OLD")));
    QVERIFY(!QFileInfo(QStringLiteral("/opt/media/smb/OLD")).isSymLink());
    // The link of the server that is still mounted goes as well; only the mount and its folder are
    // spared.
    QVERIFY(!QFileInfo(QStringLiteral("/opt/media/smb/192.168.77.1")).isSymLink());
    QVERIFY(ShareMounter::isMountPoint(QStringLiteral("/mpd/smb/192.168.77.1/Private")));
    // Looks at the server's side of the bind mount. A clearing that went down into the mounted
    // share would have deleted this folder.
    QVERIFY(QFile::exists(QStringLiteral("/srv/zorvik-smb/Private/Album 09")));
}

void TestCSmbCliManager::unmountDropsEntryAndFolderOnly()
{
    search(text(kServer));
    SmbServerInfo* info = page->model->getServerInfoByIndex(rowOf(QStringLiteral("192.168.77.1/Private")));
    info->user = text(kUser);
    info->password = text(kPassword);
    page->delegate->slot_AutoMount(rowOf(QStringLiteral("192.168.77.1/Private")));
    QTRY_VERIFY_WITH_TIMEOUT(!page->mountBusy() && page->mountCount == 1, kMountWaitMs);
    // Both spies are made after the mount has ended, so they count what the unmount sends and
    // nothing from the mount.
    QSignalSpy hidden(page, &CSmbCliManager::sigHideNas);
    QSignalSpy stop(page, &CSmbCliManager::sigPlayStop);
    page->delegate->slot_AutoMount(rowOf(QStringLiteral("192.168.77.1/Private")));
    QTRY_VERIFY_WITH_TIMEOUT(!page->mountBusy() && hidden.count() == 1, kMountWaitMs);
    QCOMPARE(stop.count(), 1);
    QVERIFY(!ShareMounter::isMountPoint(QStringLiteral("/mpd/smb/192.168.77.1/Private")));
    // The share's own folder goes too, not just the mount on it, so no empty folder stays behind
    // under the server's name.
    QVERIFY(!QFile::exists(QStringLiteral("/mpd/smb/192.168.77.1/Private")));
    QVERIFY(MountList::read().isEmpty());
    // What was shared is untouched.
    QVERIFY(QFile::exists(QStringLiteral("/srv/zorvik-smb/Private/Album 09")));
    QDir().mkpath(QStringLiteral("screenshots"));
    page->delegate->Release_OK();
    QVERIFY(page->grab().save(QStringLiteral("screenshots/share-page-unmounted.png")));
}

void TestCSmbCliManager::unusableNamesNeverMounted_data()
{
    // Server and share become two path parts below /mpd/smb. Share ".." of SRV would be /mpd/smb
    // itself, "a/../../x" would end at /mpd/smb/x, and server "." would put Music directly into
    // /mpd/smb, where a server's folder belongs.
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("share");
    QTest::newRow("share ..") << QStringLiteral("SRV") << QStringLiteral("..");
    QTest::newRow("share with /") << QStringLiteral("SRV") << QStringLiteral("a/../../x");
    QTest::newRow("server .") << QStringLiteral(".") << QStringLiteral("Music");
    QTest::newRow("control character") << QStringLiteral("SRV") << QStringLiteral("a\nb");
}

void TestCSmbCliManager::unusableNamesNeverMounted()
{
    QFETCH(QString, server);
    QFETCH(QString, share);
    auto* info = new SmbServerInfo;
    info->ip = text(kServer);
    info->netbiosName = server;
    info->share = share;
    info->user = text(kUser);
    info->password = text(kPassword);
    page->model->addOneServerInfo(info);
    QSignalSpy message(page, &CSmbCliManager::sigShowMessage);
    // The page is new and holds one record, so row 0 is the one just added. The checks follow
    // without any wait: the refusal has to happen within the press, before work is started
    // elsewhere.
    page->delegate->slot_AutoMount(page->model->index(0, 0));
    QCOMPARE(message.count(), 1);
    QVERIFY(!page->mountBusy());
    QVERIFY(auto_mount_flag);
    // init() removed this folder, so if it existed now the press would have begun preparing a
    // mount for a name it refuses.
    QVERIFY(!QFile::exists(QStringLiteral("/mpd/smb")));
    QVERIFY(!sandbox::readFile(QStringLiteral("/run/standins.log")).contains(QStringLiteral("mount.cifs")));
}

void TestCSmbCliManager::refusedCredentialsNamed_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    const QString userMessage = QStringLiteral("The user name may not hold \",\" or \"=\".");
    const QString passwordMessage = QStringLiteral("The password may not hold a control character.");
    // Each row has one bad field and one good one, so the message can only come from the field
    // meant. The good password itself holds "," and "=", which are refused in the user name alone.
    // Qt Test stores the plain literals as QString, which matches the columns.
    QTest::newRow("comma in user") << "a,b" << text(kPassword) << userMessage;
    QTest::newRow("line feed in password") << text(kUser) << "a\nb" << passwordMessage;
    QTest::newRow("escape in password") << text(kUser) << "a\x1b" << passwordMessage;
}

// Credentials that cannot travel are refused before any mount, with the
// message that names the field at fault.
void TestCSmbCliManager::refusedCredentialsNamed()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);
    auto* info = new SmbServerInfo;
    info->ip = text(kServer);
    info->netbiosName = QStringLiteral("ZORVIKNAS");
    info->share = QStringLiteral("Private");
    info->user = user;
    info->password = password;
    page->model->addOneServerInfo(info);
    QSignalSpy shown(page, &CSmbCliManager::sigShowMessage);
    page->delegate->slot_AutoMount(page->model->index(0, 0));
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toString(), message);
    QVERIFY(!sandbox::readFile(QStringLiteral("/run/standins.log")).contains(QStringLiteral("mount.cifs")));
}

void TestCSmbCliManager::sameFolderOfTwoServersRefused()
{
    // Two addresses under one server name give two rows that would both mount on
    // /mpd/smb/DOMAIN/Music.
    for (const char* address : {"192.168.77.1", "192.168.77.9"}) {
        auto* info = new SmbServerInfo;
        info->ip = text(address);
        info->netbiosName = QStringLiteral("DOMAIN");
        info->share = QStringLiteral("Music");
        info->user = QStringLiteral("guest");
        info->password = QStringLiteral("x");
        page->model->addOneServerInfo(info);
    }
    page->delegate->slot_AutoMount(page->model->index(0, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!page->mountBusy() && page->mountCount == 1, kMountWaitMs);
    QSignalSpy message(page, &CSmbCliManager::sigShowMessage);
    // The second mount would cover the first in the same folder. It is refused within the press,
    // without asking the second server, and the first mount must still be there afterwards.
    page->delegate->slot_AutoMount(page->model->index(1, 0));
    QCOMPARE(message.count(), 1);
    QVERIFY(!page->model->getServerInfoByIndex(page->model->index(1, 0))->mounted);
    QVERIFY(ShareMounter::isMountPoint(QStringLiteral("/mpd/smb/DOMAIN/Music")));
}

SetNetwork* TestCSmbCliManager::startRemount(QThread& thread)
{
    auto* worker = new SetNetwork(nullptr);
    worker->moveToThread(&thread);
    // The worker is deleted when its thread finishes, so callers may not use the returned pointer
    // after that. They have to call quit() and wait() before their QThread goes out of scope,
    // because destroying a running QThread aborts the program.
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    // With direct connections both slots run in the worker's thread and its emit returns after
    // them. The remount therefore goes step by step, while the test's own event loop stays free.
    connect(worker, SIGNAL(sigAndAutoMount(QString)), page->smbSearch, SLOT(findSmbShare(QString)),
            Qt::DirectConnection);
    connect(worker, SIGNAL(sigMountAutoMount(QString)), page, SLOT(slot_MountAutoMount(QString)),
            Qt::DirectConnection);
    thread.start();
    // Set before the slot is queued. Otherwise a caller could see the true left by init() and take
    // the remount for finished before it began.
    boot_mpd = false;
    QMetaObject::invokeMethod(worker, "slot_auto_mount", Qt::QueuedConnection);
    return worker;
}

// Saved after a Refresh (named ZORVIKNAS), replayed by address: the server
// keeps the saved name, the listing the saved credentials.
void TestCSmbCliManager::startupRemountFindsTheShare()
{
    MountList::add(MountList::entry(text(kUser), text(kPassword), text(kServer), QStringLiteral("Private"),
                                    QStringLiteral("/mpd/smb/ZORVIKNAS/Private")));
    QThread thread;
    QElapsedTimer clock;
    clock.start();
    // From here boot_mpd is the gate the program's start waits for. The case checks that it opens
    // within the bound for one entry; the clock serves the printed time only.
    startRemount(thread);
    QTRY_VERIFY_WITH_TIMEOUT(boot_mpd, remountBoundMs(1));
    qInfo("remount of one share: %lld ms", clock.elapsed());
    thread.quit();
    thread.wait();
    // The gate waits a bounded time for each step: on a busy machine the
    // mount itself may end after it.
    const auto mounted = [this] {
        // The row may not exist yet while this is polled, so the record is checked for null before
        // its flag is read.
        const SmbServerInfo* info =
            page->model->getServerInfoByIndex(rowOf(QStringLiteral("ZORVIKNAS/Private")));
        return info && info->mounted;
    };
    QTRY_VERIFY_WITH_TIMEOUT(mounted(), ShareMounter::kMountTimeoutMs);
    QVERIFY(QFile::exists(QStringLiteral("/mpd/smb/ZORVIKNAS/Private/Album 09")));
    // Mounting from a saved entry must not save it a second time.
    QCOMPARE(MountList::read().size(), 1);
}

void TestCSmbCliManager::eachNameMountsUnmountsAndComesBack_data()
{
    QTest::addColumn<QString>("share");
    for (const QString& share : diskShares()) {
        // Private is left out because this case logs in with a made-up name and password, which
        // works for the guest shares only.
        if (share != QLatin1String("Private"))
            QTest::newRow(qPrintable(share)) << share;
    }
}

// Mounted by hand, saved, mounted again at the next start from the saved
// entry, unmounted: the mount list is empty again.
void TestCSmbCliManager::eachNameMountsUnmountsAndComesBack()
{
    QFETCH(QString, share);
    const QString row = QStringLiteral("192.168.77.1/") + share;
    // A row's text is also its folder below /mpd/smb, so "My Music" and its twin with the no-break
    // space need two different mount points.
    const QString mountPoint = QStringLiteral("/mpd/smb/") + row;
    search(text(kServer));
    SmbServerInfo* info = page->model->getServerInfoByIndex(rowOf(row));
    QVERIFY(info);
    info->user = info->password = QStringLiteral("g");
    page->delegate->slot_AutoMount(rowOf(row));
    QTRY_VERIFY_WITH_TIMEOUT(!page->mountBusy() && page->mountCount == 1, kMountWaitMs);
    QVERIFY(ShareMounter::isMountPoint(mountPoint));
    QVERIFY(QFile::exists(mountPoint + QStringLiteral("/Album 07")));
    QStringList entries = MountList::read();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(MountList::mountPoint(entries.first()), mountPoint);

    // The next start: nothing mounted, a new page, the saved entry replayed.
    delete page;
    page = nullptr;
    // Unmounted from outside the program, so the saved entry stays in the list as it would over a
    // restart. The quotes keep a name with blanks in one piece.
    QCOMPARE(shell(QStringLiteral("umount '%1'").arg(mountPoint)), 0);
    ShareMounter::clearShareFolders(QStringLiteral("/mpd/smb"), QStringLiteral("/opt/media/smb"));
    page = new CSmbCliManager;
    QThread thread;
    startRemount(thread);
    QTRY_VERIFY_WITH_TIMEOUT(boot_mpd, remountBoundMs(1));
    thread.quit();
    thread.wait();
    QTRY_VERIFY_WITH_TIMEOUT(!page->mountBusy() && page->mountCount == 1, kMountWaitMs);
    QVERIFY(ShareMounter::isMountPoint(mountPoint));
    QVERIFY(page->model->getServerInfoByIndex(rowOf(row))->mounted);

    // The unmount must find the saved entry by what the replay put into the row. If the name had
    // changed on the way through the file, the list would not end up empty.
    page->delegate->slot_AutoMount(rowOf(row));
    QTRY_VERIFY_WITH_TIMEOUT(!page->mountBusy() && page->mountCount == 0, kMountWaitMs);
    QVERIFY(!ShareMounter::isMountPoint(mountPoint));
    QVERIFY(MountList::read().isEmpty());
}

void TestCSmbCliManager::startupRemountWithServerDown()
{
    MountList::add(MountList::entry(text(kUser), text(kPassword), text(kServer), QStringLiteral("Private"),
                                    QStringLiteral("/mpd/smb/ZORVIKNAS/Private")));
    MountList::add(MountList::entry(QStringLiteral("g"), QStringLiteral("g"), text(kServer),
                                    QStringLiteral("Music"), QStringLiteral("/mpd/smb/ZORVIKNAS/Music")));
    QCOMPARE(shell(ZORVIK_SOURCE_DIR + QStringLiteral("/tests/sandbox/box-smbd.sh --stop")), 0);
    QThread thread;
    QElapsedTimer clock;
    clock.start();
    startRemount(thread);
    QTRY_VERIFY_WITH_TIMEOUT(boot_mpd, remountBoundMs(2));
    qInfo("remount of two shares, server down: %lld ms", clock.elapsed());
    thread.quit();
    thread.wait();
    // Started again before the checks below, because a failing check leaves the case at once and
    // later cases need the server.
    QCOMPARE(shell(ZORVIK_SOURCE_DIR + QStringLiteral("/tests/sandbox/box-smbd.sh --restart")), 0);
    QCOMPARE(page->model->rowCount(), 0);
    QCOMPARE(MountList::read().size(), 2); // a failed listing deletes nothing
}

// A server that refuses anonymous listings is listed with the saved user.
void TestCSmbCliManager::startupRemountWhenAnonymousRefused()
{
    const QString original = refuseAnonymousListings();
    // The server takes up the changed file in its own time. Without this wait the remount might
    // still get an anonymous answer, and the saved user would not be tested.
    QTRY_VERIFY_WITH_TIMEOUT(!CSmbSearch::holdsShares(sandbox::shellOutput(
                                 QStringLiteral("smbclient -g -L 192.168.77.1 -N 2>&1"))),
                             kSearchWaitMs);
    MountList::add(MountList::entry(text(kUser), text(kPassword), text(kServer), QStringLiteral("Private"),
                                    QStringLiteral("/mpd/smb/ZORVIKNAS/Private")));
    QThread thread;
    startRemount(thread);
    QTRY_VERIFY_WITH_TIMEOUT(boot_mpd, remountBoundMs(1));
    thread.quit();
    thread.wait();
    QVERIFY(sandbox::writeFile(QString::fromLatin1(kSmbConf), original));
    const SmbServerInfo* info = page->model->getServerInfoByIndex(rowOf(QStringLiteral("ZORVIKNAS/Private")));
    QVERIFY(info);
    QVERIFY(info->mounted);
}

// Five saved shares of a server that is not there: it is listed once.
void TestCSmbCliManager::startupRemountTriesASilentServerOnce()
{
    // Puts a logging wrapper in front of the real smbclient, so the listings can be counted in the
    // log afterwards.
    QCOMPARE(shell(QStringLiteral("install -m 755 %1/tests/standins/passthrough.sh /usr/local/bin/smbclient")
                       .arg(ZORVIK_SOURCE_DIR)),
             0);
    for (int i = 1; i <= 5; ++i)
        MountList::add(MountList::entry(QStringLiteral("g"), QStringLiteral("g"),
                                        QStringLiteral("192.168.77.9"), QStringLiteral("Share%1").arg(i),
                                        QStringLiteral("/mpd/smb/192.168.77.9/Share%1").arg(i)));
    QThread thread;
    QElapsedTimer clock;
    clock.start();
    startRemount(thread);
    QTRY_VERIFY_WITH_TIMEOUT(boot_mpd, remountBoundMs(5));
    qInfo("remount of five shares of a missing server: %lld ms", clock.elapsed());
    thread.quit();
    thread.wait();
    shell(QStringLiteral("rm -f /usr/local/bin/smbclient"));
    const QString log = sandbox::readFile(QStringLiteral("/run/standins.log"));
    // Each listing of the server would put its quoted address into the log once. Five entries for
    // the same silent server must give one match, so the first failure has to be remembered for
    // the other four.
    QCOMPARE(log.count(QStringLiteral("'192.168.77.9'")), 1);
    QCOMPARE(MountList::read().size(), 5);
}

void TestCSmbCliManager::listingSendsTheUserNameWhole_data()
{
    // "%", "\" and "@" have a meaning in smbclient's own user syntax: they split off a password, a
    // domain and a realm. The last row tries outer blanks and a quote, which careless quoting
    // would lose.
    QTest::addColumn<QString>("user");
    QTest::newRow("percent") << QStringLiteral("zu%ser");
    QTest::newRow("backslash") << QStringLiteral("WORKGROUP\\zuser");
    QTest::newRow("at") << QStringLiteral("zuser@ZORVIKNAS");
    QTest::newRow("blanks and quote") << QStringLiteral(" it's zuser ");
}

// The start-up listing with the saved user name (anonymous listings
// refused): the real smbclient, run with its debug output, sends the name
// as saved, not split into user, password, domain or realm.
void TestCSmbCliManager::listingSendsTheUserNameWhole()
{
    QFETCH(QString, user);
    // The wrapper hands its arguments on unchanged and adds a debug level at which the user name
    // is printed. It appends, because one look-up may run smbclient more than once.
    QVERIFY(sandbox::writeFile(
        QStringLiteral("/usr/local/bin/smbclient"),
        "#!/bin/sh\nexec /usr/bin/smbclient -d 10 \"$@\" 2>>/run/smbclient-debug.log\n", 0755));
    shell(QStringLiteral("rm -f /run/smbclient-debug.log"));
    const QString original = refuseAnonymousListings();
    QTRY_VERIFY_WITH_TIMEOUT(!CSmbSearch::holdsShares(sandbox::shellOutput(
                                 QStringLiteral("/usr/bin/smbclient -g -L 192.168.77.1 -N 2>&1"))),
                             kSearchWaitMs);
    page->smbSearch->findSmbShare(MountList::entry(user, text(kPassword), text(kServer),
                                                   QStringLiteral("Private"),
                                                   QStringLiteral("/mpd/smb/ZORVIKNAS/Private")));
    QVERIFY(sandbox::writeFile(QString::fromLatin1(kSmbConf), original));
    shell(QStringLiteral("rm -f /usr/local/bin/smbclient"));
    const QString debug = sandbox::readFile(QStringLiteral("/run/smbclient-debug.log"));
    // The match is greedy up to the last quote on the line, so a name that holds a quote itself is
    // caught whole: for ' it's zuser ' it gives " it's zuser " and does not stop after "it".
    const QRegularExpression sent(QStringLiteral("UserName\\s+: '(.*)'"));
    QStringList names;
    for (auto it = sent.globalMatch(debug); it.hasNext();)
        names += it.next().captured(1);
    QVERIFY2(!names.isEmpty(), qPrintable(debug.right(2000)));
    QCOMPARE(names.last(), user); // the anonymous listing's guess comes first
}

// A FUSE folder that stops answering stands where a share is mounted and
// linked into the media tree. What the program touches there from the GUI
// thread, the browser's cover look-ups (folder rows and song rows), the
// played folder's picture and the current song's file check, answers
// "missing" within its bound; the watchdog's probe runs out and drops the
// link; the unmount runs off the GUI thread.
void TestCSmbCliManager::hungShareKeepsTheScreenAlive()
{
    const QString mountPoint = QStringLiteral("/mpd/smb/HUNG/Music");
    QVERIFY(sandbox::mountHungFolder(mountPoint));
    QVERIFY(QDir().mkpath(QStringLiteral("/opt/media/smb")));
    QVERIFY(QFile::link(QStringLiteral("/mpd/smb/HUNG"), QStringLiteral("/opt/media/smb/HUNG")));

    CCategoryViewModel browser;
    auto* list = new CCategoryViewModel::DataList;
    // Rows 0 to 7 are folders and 8 to 11 songs, so both kinds of cover look-up meet the folder
    // that does not answer.
    for (int i = 0; i < 12; ++i) {
        auto* entry = new CCategoryViewModel::CCategoryViewModelData;
        entry->type = i < 8 ? CATEGORY_DIRECTORY : CATEGORY_SONG;
        entry->name = QStringLiteral("Album %1").arg(i);
        entry->path = QStringLiteral("smb/HUNG/Music/Album %1").arg(i);
        *list << entry;
    }
    {
        // Each guarded step stands in its own braces, so the guard covers that step alone and a
        // failure names it.
        GuiGuard guard("cover look-ups on a hung share");
        browser.slotRecDirList(list, QStringLiteral("smb/HUNG/Music"));
        for (int row = 0; row < browser.rowCount(); ++row)
            browser.data(browser.index(row), Qt::DecorationRole);
    }
    // Equal cache keys mean the same pixmap: a row whose cover cannot be read shows the plain
    // folder icon.
    QCOMPARE(browser.data(browser.index(0), Qt::DecorationRole).value<QPixmap>().cacheKey(),
             browser.folderIcon.value<QPixmap>().cacheKey());
    QSignalSpy played(&browser, &CCategoryViewModel::sigCurDirSongImage);
    // The queue's list goes to the MPD worker in the program; here it ends.
    connect(&browser, &CCategoryViewModel::sigSendListAndUri,
            [](QStringList* uris, const QString&) { delete uris; });
    {
        GuiGuard guard("the played folder's picture on a hung share");
        browser.slotPlayDirList(new CCategoryViewModel::DataList, QStringLiteral("smb/HUNG/Music/A/01.flac"));
    }
    // The signal has to come even though no picture can be read, or the listener would go on
    // showing the one before.
    QCOMPARE(played.count(), 1);
    {
        GuiGuard guard("the current song's file check on a hung share");
        QVERIFY(!BoundedFileCheck::exists(QStringLiteral("/opt/media/smb/HUNG/Music/A/01.flac")));
        QVERIFY(BoundedFileCheck::firstExisting({QStringLiteral("/opt/media/smb/HUNG/Music/A/Folder.jpg")})
                    .isEmpty());
    }
    // Other roots answer meanwhile.
    QVERIFY(BoundedFileCheck::exists(QStringLiteral("/opt/media/smb")));

    // The watchdog's probe (the real listing of the folder) runs out and
    // counts as failed: the server's link goes.
    MountList::add(MountList::entry(QStringLiteral("g"), QStringLiteral("g"), text(kServer),
                                    QStringLiteral("Music"), mountPoint));
    // The short probe limit lets round(), which is called here directly, come back after about
    // half a second instead of waiting on the hung folder.
    ShareWatchdog watchdog(QString::fromLatin1(MountList::kDefaultPath), kHungProbeMs);
    watchdog.round();
    QVERIFY(!QFileInfo(QStringLiteral("/opt/media/smb/HUNG")).isSymLink());
    QCOMPARE(watchdog.restCount(mountPoint), 1);

    auto* info = new SmbServerInfo;
    info->ip = text(kServer);
    info->netbiosName = QStringLiteral("HUNG");
    info->share = QStringLiteral("Music");
    // Set by hand, since the FUSE folder was not mounted through the page. The press below then
    // takes the way of an unmount.
    info->mounted = true;
    page->model->addOneServerInfo(info);
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(50);
    page->delegate->slot_AutoMount(page->model->index(0, 0));
    QVERIFY(page->mountBusy());
    // Ten ticks of 50 ms need at least half a second of running event loop. If the unmount held
    // the GUI thread, the timer could not fire and the count would stay behind.
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 10, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!page->mountBusy(), ShareMounter::kUnmountTimeoutMs + 5000);
    // Still mounted: the row stays ticked and its entry stays listed.
    if (ShareMounter::isMountPoint(mountPoint)) {
        // An unmount that failed must leave the record as it was: the next press then tries to
        // unmount again, and the saved entry still matches what is mounted.
        QVERIFY(page->model->getServerInfoByIndex(page->model->index(0, 0))->mounted);
        QCOMPARE(MountList::read().size(), 1);
    }
    sandbox::releaseHungFolder(mountPoint);
    // Once the folder is gone the look-ups that waited end, and the root
    // is asked again.
    QTRY_VERIFY(!BoundedFileCheck::isHung(QStringLiteral("/opt/media/smb/HUNG/Music")));
}

QTEST_MAIN(TestCSmbCliManager)
#include "tst_csmbclimanager.moc"
