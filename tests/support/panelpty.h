#pragma once

// The front panel on a real pty pair: the reader reads the raw slave end,
// the test plays the micro-controller on the master end, one key line at a
// time ("ir_down(12)", "ir_up(77)", ...).

#include <QByteArray>
#include <QEventLoop>
#include <QList>
#include <QTimer>
#include <cerrno>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

class PanelPty
{
public:
    PanelPty()
    {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            return;
        termios raw = {};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
    }
    ~PanelPty()
    {
        closeMaster();
        if (slave >= 0)
            ::close(slave);
    }
    PanelPty(const PanelPty&) = delete;
    PanelPty& operator=(const PanelPty&) = delete;

    bool line(const QByteArray& text) const { return write(text + '\n'); }
    bool lines(const QList<QByteArray>& texts) const
    {
        for (const QByteArray& text : texts) {
            if (!line(text))
                return false;
        }
        return true;
    }
    bool write(const QByteArray& bytes) const
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    // A reader drops what came before it started: writes the line `text`
    // every stepMs until read() says a line arrived, for at most totalMs.
    template <typename Read>
    bool probeUntilRead(const QByteArray& text, Read read, int totalMs, int stepMs) const
    {
        for (int waited = 0; waited < totalMs && !read(); waited += stepMs) {
            line(text);
            QEventLoop pause;
            QTimer::singleShot(stepMs, &pause, &QEventLoop::quit);
            pause.exec();
        }
        return read();
    }

    // The micro-controller goes away: the reader sees the line end.
    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }

    int master = -1;
    int slave = -1;
};

// The remote's key lines, by key.
namespace panelkey {
const QByteArray kUp = "ir_down(10)";
const QByteArray kDown = "ir_down(12)";
const QByteArray kLeft = "ir_down(9)";
const QByteArray kRight = "ir_down(6)";
const QByteArray kOk = "ir_down(92)";
const QByteArray kOkUp = "ir_up(92)";
const QByteArray kMenu = "ir_up(77)";
const QByteArray kPlayDown = "ir_down(94)";
const QByteArray kPlayUp = "ir_up(94)";
} // namespace panelkey
