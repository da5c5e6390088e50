// The main window's USB-disk flows inside the box sandbox, with the box's MPD
// started by the program's own supervisor and a real ext4 partition on a
// loop device under the box's name /dev/sdz1, mounted by the test where the
// board mounts it. A disk reported before the board has mounted it is linked
// by a later search, the USB button shows and the browser opens the disk
// once MPD has taken it in; an eject from the browser unmounts it, and the
// last disk gone takes the browser back to the internal disks; a held disk
// asks the forced-eject question; the USB button's hold opens the eject menu
// with the linked disks.

#include "boxmpd.h"
#include "common/globals.h"
#include "common/newpushbutton.h"
#include "engine/enginetypes.h"
#include "main/mainwindow.h"
#include "modalwait.h"
#include "screens/ccategoryview.h"
#include "screens/ccategoryviewmodel.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>

using boxmpd::shell;
using sandbox::shellOutput;

namespace {
const int kMpdStartMs = 30000;
const int kLinkMs = 25000;
const int kOpenMs = 30000;
const int kEjectMs = 10000;
// The board mounts the disk this long after the kernel reported it.
const int kLateMountMs = 4000;
const QString kImage = QStringLiteral("/tmp/usb-test.img");
const QString kLink = QStringLiteral("/opt/media/usb/sdz1");

QString fixture()
{
    return QString::fromLatin1(ZORVIK_SOURCE_DIR) + QStringLiteral("/tests/fixtures/loopdisk.sh");
}

// The USB worker serves its requests in order and logs each name it turns
// down: once it has logged the last of a row, it has served them all. Other
// messages go on to Qt's handler; the uevents of other loop disks on the
// machine bring warnings of their own.
const char* const kLastRefusedName = "sdz1;touch /tmp/pwned";
std::atomic<bool> lastNameRefused{false};
QtMessageHandler passOn = nullptr;

void noteRefusedSearches(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text.contains(QLatin1String("search ignored for the device name")) &&
        text.contains(QLatin1String(kLastRefusedName)))
        lastNameRefused = true;
    passOn(type, context, text);
}

bool mounted()
{
    return boxmpd::readFile(QStringLiteral("/proc/mounts")).contains(QStringLiteral(" /media/sdz1 "));
}
} // namespace

class TestMainWindowUsb : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void namesOutsideTheBoxNamingAreIgnored();
    void lateMountedDiskOpensInBrowser();
    void holdOpensEjectMenuWithTheDisks();
    void heldDiskAsksForcedEject();
    void ejectUnmountsAndBrowserReturnsToMusic();

private:
    CCategoryView* browser() const { return m_window->findChild<CCategoryView*>(); }
    NewPushButton* usbButton() const { return m_window->findChild<NewPushButton*>("btnusb_disk"); }

    MainWindow* m_window = nullptr;
    QString m_loop;
};

void TestMainWindowUsb::initTestCase()
{
    if (!boxmpd::isInBox())
        QSKIP("runs inside the box sandbox");
    registerEngineTypes();
    m_loop = shellOutput(QStringLiteral("%1 create %2 64 1").arg(fixture(), kImage));
    QVERIFY2(m_loop.startsWith(QStringLiteral("/dev/loop")), qPrintable(m_loop));
    QCOMPARE(shell(QStringLiteral("%1 node %2 1 sdz1 && mkfs.ext4 -q -F /dev/sdz1").arg(fixture(), m_loop)),
             0);
    QCOMPARE(shell(QStringLiteral("mkdir -p /mnt/fill && mount /dev/sdz1 /mnt/fill && "
                                  "cp -a '/opt/media/Music/HDD1/Sine Tones 44k' '/mnt/fill/USB Album' && "
                                  "umount /mnt/fill")),
             0);
    QDir().mkpath(QStringLiteral("/media/sdz1"));
    QVERIFY(boxmpd::writeFile(QStringLiteral("/opt/zorvik/config.ini"), "[General]\nupnp=false\nlanguage=0\n",
                              0600));

    boxmpd::openMpdStartGates();
    m_window = new MainWindow;
    m_window->show();
    QTRY_VERIFY_WITH_TIMEOUT(boxmpd::mpdAnswers(), kMpdStartMs);
}

void TestMainWindowUsb::cleanupTestCase()
{
    delete m_window;
    m_window = nullptr;
    shell(QStringLiteral("pkill -x mpd; umount /media/sdz1 /mnt/fill 2>/dev/null"));
    if (!m_loop.isEmpty())
        shell(QStringLiteral("%1 remove %2").arg(fixture(), m_loop));
}

void TestMainWindowUsb::namesOutsideTheBoxNamingAreIgnored()
{
    QFile::remove(QStringLiteral("/tmp/pwned"));
    lastNameRefused = false;
    passOn = qInstallMessageHandler(noteRefusedSearches);
    for (const char* name : {"../x", "`touch /tmp/pwned`", "loop0p1", kLastRefusedName})
        m_window->slotDiskAdd(QString::fromLatin1(name));
    QTRY_VERIFY(lastNameRefused);
    qInstallMessageHandler(passOn);
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/pwned")));
    QVERIFY(QDir(QStringLiteral("/opt/media/usb"))
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                .isEmpty());
    QVERIFY(usbButton()->isHidden());
}

// The kernel reports the partition; the board mounts it some seconds later.
void TestMainWindowUsb::lateMountedDiskOpensInBrowser()
{
    m_window->slotShowHWdisk();
    QCOMPARE(browser()->getmodel()->getcurDir(), QString("Music"));
    m_window->slotDiskAdd(QStringLiteral("sdz1"));
    QTimer::singleShot(kLateMountMs, [] { shell(QStringLiteral("mount /dev/sdz1 /media/sdz1")); });

    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(kLink).symLinkTarget(), QString("/media/sdz1"), kLinkMs);
    QTRY_VERIFY(!usbButton()->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(browser()->getmodel()->getcurDir(), QString("usb/sdz1"), kOpenMs);
    QTRY_VERIFY_WITH_TIMEOUT(boxmpd::mpc({QStringLiteral("listall"), QStringLiteral("usb/sdz1")})
                                 .contains(QStringLiteral("USB Album")),
                             kOpenMs);
}

void TestMainWindowUsb::holdOpensEjectMenuWithTheDisks()
{
    QStringList entries;
    QPoint menuAt;
    int rightmostX = 0;
    whenModalUp([&](QWidget* modal) {
        auto* menu = qobject_cast<QMenu*>(modal);
        if (menu) {
            for (QAction* action : menu->actions())
                entries << action->data().toString();
            menuAt = menu->pos();
            rightmostX = menu->screen()->geometry().right() + 1 - menu->width();
        }
        modal->close();
    });
    QTest::mousePress(usbButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!entries.isEmpty(), 3000);
    QTest::mouseRelease(usbButton(), Qt::LeftButton);
    QCOMPARE(entries, QStringList{"sdz"});
    const QPoint button = usbButton()->mapToGlobal(usbButton()->pos());
    // The menu opens 550 pixels left of that point, pushed back onto the
    // screen when it would reach past its right edge.
    QCOMPARE(menuAt.x(), qMin(button.x() - 550, rightmostX));
}

// A process with its working folder on the disk keeps the plain unmount
// from working: the browser asks whether to force it; No leaves it linked.
void TestMainWindowUsb::heldDiskAsksForcedEject()
{
    QProcess holder;
    holder.setWorkingDirectory(QStringLiteral("/media/sdz1"));
    holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(holder.waitForStarted());

    QString question;
    whenModalUp([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box) {
            question = box->text();
            box->button(QMessageBox::No)->click();
        } else {
            modal->close();
        }
    });
    emit browser()->sig_umount(QStringLiteral("sdz"));
    QTRY_VERIFY_WITH_TIMEOUT(!question.isEmpty(), kEjectMs);
    QVERIFY2(question.contains(QStringLiteral("sdz")), qPrintable(question));
    QVERIFY(mounted());
    QVERIFY(QFileInfo(kLink).isSymLink());
    holder.kill();
    holder.waitForFinished();
}

void TestMainWindowUsb::ejectUnmountsAndBrowserReturnsToMusic()
{
    QVERIFY(!browser()->isHidden());
    QVERIFY(!usbButton()->isHidden());
    // MPD may still read the disk's folder for the browser: a moment of rest.
    boxmpd::mpc({QStringLiteral("stop")});
    emit browser()->sig_umount(QStringLiteral("sdz"));
    QTRY_VERIFY_WITH_TIMEOUT(!mounted(), kEjectMs);
    QTRY_VERIFY(!QFileInfo(kLink).isSymLink());
    QTRY_VERIFY(usbButton()->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(browser()->getmodel()->getcurDir(), QString("Music"), kOpenMs);
}

QTEST_MAIN(TestMainWindowUsb)
#include "tst_mainwindowusb.moc"
