// The software update inside the box sandbox, from a real ext4 USB disk on a
// loop device (linked where the USB worker links it) carrying update
// archives that the test makes with tar, through the real update script,
// with `shutdown` a recording stand-in. Covers the search (exact name, the
// disk's own file system only), the archive checks before anything is
// unpacked (read by libarchive: hostile owner and group names, links, "..",
// the inner archive's members), an archive too large for /tmp (the
// sandbox's /tmp gets a size), a failing script, a path that would run a
// command if it were not quoted, a stick that stops answering in the middle
// (a FUSE folder), the work folder gone after any failure, and the
// shutdown after success only.

#include "common/messagebox.h"
#include "sandbox.h"
#include "settings/cupdate.h"
#include "settings/updatedialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <limits>
#include <sys/stat.h>

using sandbox::shell;
using sandbox::shellOutput;

namespace {
const int kPollMs = 20;
const int kDialogBoundMs = 60000;
const QString kImage = QStringLiteral("/tmp/update-test.img");
const QString kStick = QStringLiteral("/media/sdz1");
const QString kStandins = QStringLiteral("/run/standins.log");
const QString kWork = QStringLiteral("/tmp/Lurano_by_JKV_QEL");
// A failed update gives /tmp's room back within this bound.
const int kRoomBackMs = 10000;

// /tmp's free room, the stick's image counted as free: the stick's file
// system lives in a sparse image in /tmp, which grows when the stick is
// written (ext4 initialises its tables in the background).
qint64 tmpRoomBesideTheStick()
{
    struct stat image = {};
    const qint64 imageBytes = ::stat(qPrintable(kImage), &image) == 0 ? qint64(image.st_blocks) * 512 : 0;
    return QStorageInfo(QStringLiteral("/tmp")).bytesAvailable() + imageBytes;
}
// The sandbox's /tmp, made small enough for the size bomb to be refused.
const char* const kTmpSize = "192m";
const QString kStall = QStringLiteral("/media/stall");
const QString kStallPid = QStringLiteral("/run/stallfs.pid");
// The steps' bound while the stick stops answering.
const int kStallBoundMs = 3000;

QString fixture()
{
    return QString::fromLatin1(ZORVIK_SOURCE_DIR) + QStringLiteral("/tests/fixtures/loopdisk.sh");
}

// Shell: makes an update archive in the folder $1 on the stick whose script
// runs the shell text $2; $3 "bad-inner" gives the inner archive a link.
const char* const kMakeArchive = R"(make_archive() {
  src=$(mktemp -d /tmp/src.XXXXXX)
  mkdir -p "$src/Lurano_by_JKV" "$src/Lurano_by_JKV_QEL"
  printf '#!/bin/sh\n%s\n' "$2" > "$src/Lurano_by_JKV/update.sh"
  chmod 755 "$src/Lurano_by_JKV/update.sh"
  [ "${3:-}" = bad-inner ] && ln -s /etc "$src/Lurano_by_JKV/etc"
  tar -czf "$src/Lurano_by_JKV_QEL/Lurano_by_JKV.tar.gz" -C "$src" Lurano_by_JKV
  touch "$src/Lurano_by_JKV_QEL/3.line"
  mkdir -p "$1"
  tar -czf "$1/Lurano_by_JKV_QEL.tar.gz" -C "$src" Lurano_by_JKV_QEL
  rm -rf "$src"
}
)";

// Runs the step whose condition holds next, one at a time, while the
// dialog's modal loops run. Only from inside those loops: showing a
// splash-screen window (the dialog is one) processes events when the
// application's own loop does not run, as in a test, and a BACK clicked
// there hides the dialog before its loop starts, which then never ends.
class Driver : public QObject
{
public:
    struct Step
    {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    explicit Driver(QList<Step> steps) : steps(std::move(steps)), level(QThread::currentThread()->loopLevel())
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            if (QThread::currentThread()->loopLevel() <= level)
                return;
            if (!this->steps.isEmpty() && this->steps.first().ready()) {
                const Step step = this->steps.takeFirst();
                step.act();
            }
        });
        timer.start(kPollMs);
    }
    bool done() const { return steps.isEmpty(); }

private:
    QList<Step> steps;
    const int level;
    QTimer timer;
};

QString boxText(UpdateDialog* dialog)
{
    return dialog && dialog->activeBox ? dialog->activeBox->text() : QString();
}

MessageBox* shutdownNotice()
{
    return qobject_cast<MessageBox*>(QApplication::activeModalWidget());
}
} // namespace

class TestUpdateDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void update_data();
    void update();
    void notFound_data();
    void notFound();
    void noLeavesTheDialogOpen();
    void stalledStick_data();
    void stalledStick();

private:
    struct Outcome
    {
        QString label;
        QString log;
        QString result;
        QString notice;
        QString standinsAtResult;
        int progress = -1;
        int maximum = -1;
        bool finished = false;
    };
    // answer: 1 Ok, 0 No, -1 no question expected.
    Outcome runUpdate(int answer);

    QString m_loop;
};

void TestUpdateDialog::initTestCase()
{
    if (!sandbox::isInBox())
        QSKIP("makes loop disks: only inside the box sandbox");
    QCOMPARE(shell(QStringLiteral("mount -o remount,size=%1 /tmp").arg(QLatin1String(kTmpSize))), 0);
    bool ok = false;
    m_loop = shellOutput(QStringLiteral("%1 create %2 64 1").arg(fixture(), kImage), &ok);
    QVERIFY(ok);
    QCOMPARE(shell(QStringLiteral("%1 node %2 1 sdz1 && %1 mkfs %2 1 STICK").arg(fixture(), m_loop)), 0);
    QCOMPARE(shell(QStringLiteral("mkdir -p %1 /opt/media/usb && mount /dev/sdz1 %1 && "
                                  "ln -sfn %1 /opt/media/usb/sdz1")
                       .arg(kStick)),
             0);
}

void TestUpdateDialog::cleanupTestCase()
{
    shell(QStringLiteral("umount %1/share 2>/dev/null; umount %1 2>/dev/null").arg(kStick));
    if (!m_loop.isEmpty())
        shell(QStringLiteral("%1 remove %2").arg(fixture(), m_loop));
}

void TestUpdateDialog::init()
{
    shell(QStringLiteral(
              "umount %1/share 2>/dev/null; rm -rf %1/* %2 /tmp/PWNED /tmp/escaped /tmp/ran /opt/elsewhere "
              "/tmp/other_dir /run/s;"
              " : > %3")
              .arg(kStick, kWork, kStandins));
}

// Opens the dialog from the update page and answers its boxes: Ok (or No)
// to the question, Ok to the result, the shutdown notice closed, then BACK.
TestUpdateDialog::Outcome TestUpdateDialog::runUpdate(int answer)
{
    CUpdate page;
    page.show();
    Outcome out;
    auto dialog = [&page] { return page.updateDialog; };
    auto idle = [&] {
        UpdateDialog* d = dialog();
        return d && !d->activeBox && d->backButton()->isEnabled() && !d->labelText().isEmpty();
    };
    QList<Driver::Step> steps;
    if (answer >= 0)
        steps << Driver::Step{[&] { return boxText(dialog()).startsWith(QLatin1String("Are you sure")); },
                              [&] { dialog()->boxButtons.at(answer == 1 ? 0 : 1)->click(); }};
    if (answer == 1) {
        steps << Driver::Step{[&] {
                                  return dialog()->activeBox &&
                                         boxText(dialog()) != QLatin1String("Are you sure to update?");
                              },
                              [&] {
                                  out.result = boxText(dialog());
                                  out.log = dialog()->logText();
                                  out.progress = dialog()->progressValue();
                                  out.maximum = dialog()->progressMaximum();
                                  out.standinsAtResult = sandbox::readFile(kStandins);
                                  dialog()->boxButtons.at(0)->click();
                              }};
        steps << Driver::Step{[&] {
                                  return shutdownNotice() ||
                                         (!dialog()->activeBox &&
                                          !out.result.startsWith(QLatin1String("Update success")));
                              },
                              [&] {
                                  if (MessageBox* notice = shutdownNotice()) {
                                      out.notice = notice->label->text();
                                      notice->accept();
                                  }
                              }};
    }
    steps << Driver::Step{[&] { return idle() && !shutdownNotice(); },
                          [&] {
                              out.label = dialog()->labelText();
                              dialog()->backButton()->click();
                          }};
    Driver driver(steps);
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        if (dialog())
            dialog()->accept();
    });
    bound.start(kDialogBoundMs);
    page.execUpdate();
    out.finished = driver.done() && bound.isActive();
    return out;
}

void TestUpdateDialog::update_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("logHas");
    const QString stick = kStick;
    QTest::newRow("script runs in its folder")
        << QStringLiteral("make_archive %1/update 'echo line-one; echo line-two; pwd > /tmp/ran'").arg(stick)
        << true << QStringLiteral("line-two");
    QTest::newRow("folder with a command in its name")
        << QStringLiteral("make_archive \"%1/d'\\$(touch /tmp/PWNED)'\" 'echo quoted-ok; pwd > /tmp/ran'")
               .arg(stick)
        << true << QStringLiteral("quoted-ok");
    QTest::newRow("work folder of an earlier update removed first")
        << QStringLiteral("mkdir -p %2 && touch %2/stale && "
                          "make_archive %1 'test ! -e %2/stale && echo clean-start; pwd > /tmp/ran'")
               .arg(stick, kWork)
        << true << QStringLiteral("clean-start");
    QTest::newRow("failing script")
        << QStringLiteral("make_archive %1 'echo going-wrong; exit 3; echo never'").arg(stick) << false
        << QStringLiteral("going-wrong");
    QTest::newRow("member with ..")
        << QStringLiteral("mkdir -p /tmp/m/Lurano_by_JKV_QEL /tmp/m/escaped && echo x > /tmp/m/escaped/f && "
                          "tar -czf %1/Lurano_by_JKV_QEL.tar.gz -C /tmp/m Lurano_by_JKV_QEL "
                          "Lurano_by_JKV_QEL/../escaped/f && "
                          "rm -rf /tmp/m")
               .arg(stick)
        << false << QStringLiteral("refused");
    QTest::newRow("absolute member")
        << QStringLiteral(
               "mkdir -p /tmp/m/Lurano_by_JKV_QEL /tmp/escaped && echo x > /tmp/escaped/f && "
               "tar -czPf %1/Lurano_by_JKV_QEL.tar.gz -C /tmp/m Lurano_by_JKV_QEL /tmp/escaped/f && "
               "rm -rf /tmp/m /tmp/escaped")
               .arg(stick)
        << false << QStringLiteral("refused");
    QTest::newRow("link member")
        << QStringLiteral(
               "mkdir -p /tmp/m/Lurano_by_JKV_QEL && ln -s /tmp /tmp/m/Lurano_by_JKV_QEL/escaped && "
               "tar -czf %1/Lurano_by_JKV_QEL.tar.gz -C /tmp/m Lurano_by_JKV_QEL && rm -rf /tmp/m")
               .arg(stick)
        << false << QStringLiteral("refused");
    QTest::newRow("link in the inner archive")
        << QStringLiteral("make_archive %1 'touch /tmp/ran' bad-inner").arg(stick) << false
        << QStringLiteral("refused");
    // `tar -tv` prints owner and group names raw: blanks in them moved the
    // name's column onto the folder's name.
    const QString smuggle = QStringLiteral(
        "make_archive %1 'touch /tmp/ran' && cd /run && mkdir -p s/Lurano_by_JKV_QEL s/other_dir && "
        "cd s && tar -xzf %1/Lurano_by_JKV_QEL.tar.gz && touch other_dir/SMUGGLED_REL && "
        "tar -czf %1/Lurano_by_JKV_QEL.tar.gz Lurano_by_JKV_QEL %2 other_dir/SMUGGLED_REL && "
        "cd /run && rm -rf s");
    QTest::newRow("owner name with blanks")
        << smuggle.arg(stick, QStringLiteral("--owner='u1 u2 u3 u4 Lurano_by_JKV_QEL/x:0'")) << false
        << QStringLiteral("refused");
    QTest::newRow("group name with blanks")
        << smuggle.arg(stick, QStringLiteral("--group='g1 g2 g3 Lurano_by_JKV_QEL/x:0'")) << false
        << QStringLiteral("refused");
    // 200 MB of zeros in the inner archive of an archive of a few hundred KB.
    QTest::newRow("size bomb")
        << QStringLiteral(
               "make_archive %1 'touch /tmp/ran' && cd /run && mkdir -p s && cd s && "
               "tar -xzf %1/Lurano_by_JKV_QEL.tar.gz && tar -xzf Lurano_by_JKV_QEL/Lurano_by_JKV.tar.gz && "
               "head -c 200M /dev/zero > Lurano_by_JKV/zero && "
               "tar -czf Lurano_by_JKV_QEL/Lurano_by_JKV.tar.gz Lurano_by_JKV && rm Lurano_by_JKV/zero && "
               "tar -czf %1/Lurano_by_JKV_QEL.tar.gz Lurano_by_JKV_QEL && cd /run && rm -rf s")
               .arg(stick)
        << false << QStringLiteral("do not fit");
}

void TestUpdateDialog::update()
{
    QFETCH(QString, setup);
    QFETCH(bool, succeeds);
    QFETCH(QString, logHas);
    QCOMPARE(shell(QString::fromLatin1(kMakeArchive) + setup), 0);
    const qint64 tmpFree = tmpRoomBesideTheStick();
    const Outcome out = runUpdate(1);
    QVERIFY(out.finished);
    QCOMPARE(out.label, QStringLiteral("Lurano_by_JKV_QEL.tar.gz"));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/other_dir")));
    QVERIFY2(out.log.contains(logHas), qPrintable(out.log));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/PWNED")));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/escaped")));
    // Nothing asks for the shutdown before the result box is answered.
    QVERIFY(!out.standinsAtResult.contains(QLatin1String("shutdown")));
    if (succeeds) {
        QVERIFY(out.result.startsWith(QLatin1String("Update success")));
        QCOMPARE(out.progress, out.maximum);
        QCOMPARE(out.maximum, 3 + 20);
        QCOMPARE(sandbox::readFile(QStringLiteral("/tmp/ran")).trimmed(),
                 QStringLiteral("/tmp/Lurano_by_JKV_QEL/Lurano_by_JKV"));
        QCOMPARE(sandbox::readFile(kStandins), QStringLiteral("shutdown '-h' 'now'\n"));
        QCOMPARE(out.notice, QStringLiteral("The system is shutting down"));
    } else {
        QCOMPARE(out.result, QStringLiteral("update failed"));
        QVERIFY(!out.log.contains(QLatin1String("never")));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/ran")));
        QCOMPARE(sandbox::readFile(kStandins), QString());
        QVERIFY(!QFile::exists(kWork));
        // A step's process killed at the failure may hold a removed file a
        // moment longer: its room comes back once it has ended.
        QTRY_VERIFY2_WITH_TIMEOUT(
            qAbs(tmpRoomBesideTheStick() - tmpFree) < 1024 * 1024,
            qPrintable(QStringLiteral("%1 -> %2").arg(tmpFree).arg(tmpRoomBesideTheStick())), kRoomBackMs);
    }
}

void TestUpdateDialog::notFound_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("no archive") << QString();
    QTest::newRow("near name") << QStringLiteral("make_archive %1/x && mv %1/x/Lurano_by_JKV_QEL.tar.gz "
                                                 "%1/x/Lurano_by_JKV_QEL-old.tar.gz")
                                      .arg(kStick);
    QTest::newRow("link on the stick to /")
        << QStringLiteral("make_archive /opt/elsewhere && ln -s / %1/root").arg(kStick);
    QTest::newRow("other file system on the stick")
        << QStringLiteral("mkdir -p %1/share && mount -t tmpfs none %1/share && make_archive %1/share")
               .arg(kStick);
}

void TestUpdateDialog::notFound()
{
    QFETCH(QString, setup);
    QCOMPARE(shell(QString::fromLatin1(kMakeArchive) + setup), 0);
    const Outcome out = runUpdate(-1);
    QVERIFY(out.finished);
    QCOMPARE(out.label, QStringLiteral("update file not found"));
    QCOMPARE(sandbox::readFile(kStandins), QString());
}

void TestUpdateDialog::noLeavesTheDialogOpen()
{
    QCOMPARE(shell(QString::fromLatin1(kMakeArchive) +
                   QStringLiteral("make_archive %1 'touch /tmp/ran'").arg(kStick)),
             0);
    const Outcome out = runUpdate(0);
    QVERIFY(out.finished);
    QCOMPARE(out.label, QStringLiteral("Lurano_by_JKV_QEL.tar.gz"));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/ran")));
    QVERIFY(!QFile::exists(kWork));
}

// The archive on a stick that stops answering reads: while its headers are
// checked (first opening) or while tar unpacks it (second). The step ends
// past its bound, the update fails, the work folder goes; the stuck reader
// ends once the stick is gone.
void TestUpdateDialog::stalledStick_data()
{
    QTest::addColumn<int>("stallFrom");
    QTest::addColumn<QString>("logHas");
    QTest::newRow("while checked") << 1 << QStringLiteral("cannot be read in time");
    // tar killed at the bound, or, when it cannot be killed, left behind.
    QTest::newRow("while unpacked") << 2 << QStringLiteral("Killed|The update step does not end");
}

void TestUpdateDialog::stalledStick()
{
    QFETCH(int, stallFrom);
    QFETCH(QString, logHas);
    QCOMPARE(shell(QString::fromLatin1(kMakeArchive) +
                   QStringLiteral("make_archive /tmp/stall-src 'touch /tmp/ran' && "
                                  "head -c 2M /dev/urandom > /tmp/stall-src/r && "
                                  "mkdir -p %1 && python3 %2/tests/fixtures/stallfs.py %1 "
                                  "/tmp/stall-src/Lurano_by_JKV_QEL.tar.gz %3 & echo $! > %4; "
                                  "for i in $(seq 100); do mountpoint -q %1 && break; sleep 0.05; done; "
                                  "mountpoint -q %1 && ln -sfn %1 /opt/media/usb/stall")
                       .arg(kStall, QString::fromLatin1(ZORVIK_SOURCE_DIR))
                       .arg(stallFrom)
                       .arg(kStallPid)),
             0);
    UpdateDialog::stepBoundMs = kStallBoundMs;
    const Outcome out = runUpdate(1);
    UpdateDialog::stepBoundMs = std::numeric_limits<int>::max();
    shell(QStringLiteral("kill -KILL $(cat %1); umount -l %2; rm -rf /opt/media/usb/stall /tmp/stall-src %1")
              .arg(kStallPid, kStall));
    QVERIFY(out.finished);
    QCOMPARE(out.result, QStringLiteral("update failed"));
    QVERIFY2(out.log.contains(QRegularExpression(logHas)), qPrintable(out.log));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/ran")));
    QVERIFY(!QFile::exists(kWork));
}

QTEST_MAIN(TestUpdateDialog)
#include "tst_updatedialog.moc"
