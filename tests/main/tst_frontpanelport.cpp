/*
 * Opens a pseudo-terminal by name as if it were the panel's serial device, then checks the line
 * settings and the handling of old input. Opening and line setup are separate calls, which lets a
 * test queue bytes between them.
 */
#include "common/frontpanelport.h"

#include <QTest>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

// The front-panel line on a real pty pair: the program's end is the pty's
// slave, the "panel" writes on the master.
class TestFrontPanelPort : public QObject
{
    Q_OBJECT
private slots:
    void missingDeviceGivesMinusOne();
    void setsUpRawLine();
    void discardsBytesQueuedBeforeStart();
};

void TestFrontPanelPort::missingDeviceGivesMinusOne()
{
    QCOMPARE(openFrontPanelPort("/nonexistent/ttymxc1"), -1);
}

void TestFrontPanelPort::setsUpRawLine()
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    QVERIFY(openpty(&master, &slave, name, nullptr, nullptr) == 0);
    // Opens the slave a second time through its path, so fd and slave are separate descriptors and
    // both need closing.
    const int fd = openFrontPanelPort(name);
    QVERIFY(fd >= 0);
    QVERIFY(setupFrontPanelLine(fd));

    // A new pty starts in cooked mode with echo, so these flags are clear only if the setup
    // cleared them.
    termios t = {};
    QCOMPARE(tcgetattr(fd, &t), 0);
    QCOMPARE(cfgetispeed(&t), speed_t(B115200));
    QCOMPARE(cfgetospeed(&t), speed_t(B115200));
    QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(t.c_cflag & (CSTOPB | PARENB), tcflag_t(0));
    QCOMPARE(t.c_iflag & INPCK, tcflag_t(0));
    QCOMPARE(t.c_lflag & (ICANON | ECHO | ECHOE | ISIG), tcflag_t(0));
    QVERIFY(fcntl(fd, F_GETFD) & FD_CLOEXEC);

    close(fd);
    close(slave);
    close(master);
}

void TestFrontPanelPort::discardsBytesQueuedBeforeStart()
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    QVERIFY(openpty(&master, &slave, name, nullptr, nullptr) == 0);
    // Raw mode beforehand keeps the pty from echoing the stale bytes or holding them for line
    // editing; they are queued as plain input.
    termios raw = {};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    const int fd = openFrontPanelPort(name);
    QVERIFY(fd >= 0);

    QCOMPARE(write(master, "stale\n", 6), ssize_t(6));
    QTest::qWait(50); // let the pty deliver the stale bytes first
    QVERIFY(setupFrontPanelLine(fd));
    QCOMPARE(write(master, "ir_down(94)\n", 12), ssize_t(12));

    // The five-second bound turns a lost line into a failure, where read alone could block for
    // good.
    pollfd pfd = {fd, POLLIN, 0};
    QCOMPARE(poll(&pfd, 1, 5000), 1);
    char buffer[64] = {};
    // One byte is kept back so that the zeroed buffer stays terminated for QByteArray.
    QVERIFY(read(fd, buffer, sizeof buffer - 1) > 0);
    QCOMPARE(QByteArray(buffer), QByteArray("ir_down(94)\n"));

    close(fd);
    close(slave);
    close(master);
}

QTEST_GUILESS_MAIN(TestFrontPanelPort)
#include "tst_frontpanelport.moc"
