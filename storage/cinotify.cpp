#include "storage/cinotify.h"

#include <QFile>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
const int kReadIntervalMs = 3000;
const size_t kEventBufferSize = 16384;
} // namespace

CInotify::CInotify(QObject* parent, const QString& root) : QThread(parent), m_root(root)
{
    readTimer = new QTimer(this);
    m_wakeFd = eventfd(0, EFD_CLOEXEC);
    initInotify();
    readTimer->setInterval(kReadIntervalMs);
    connect(readTimer, &QTimer::timeout, this, &CInotify::readEvent, Qt::UniqueConnection);
    moveToThread(this);
    start(QThread::InheritPriority);
}

CInotify::~CInotify()
{
    m_stopping = true;
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        ssize_t written = write(m_wakeFd, &one, sizeof one);
        (void)written;
    }
    // The timer belongs to the watcher's thread: stop it there.
    QMetaObject::invokeMethod(
        this,
        [this] {
            readTimer->stop();
            quit();
        },
        Qt::QueuedConnection);
    wait();
    if (inotifyFd >= 0) {
        if (watchFd >= 0)
            inotify_rm_watch(inotifyFd, watchFd);
        close(inotifyFd);
    }
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

int CInotify::initInotify()
{
    // Close-on-exec: MPD and every other program started from here must
    // not inherit the descriptor.
    inotifyFd = inotify_init1(IN_CLOEXEC);
    if (inotifyFd < 0) {
        perror("inotify_init1");
        return -1;
    }
    watchFd = inotify_add_watch(inotifyFd, QFile::encodeName(m_root).constData(), IN_CREATE | IN_DELETE);
    if (watchFd < 0) {
        perror("add watch");
        return -2;
    }
    return 0;
}

void CInotify::slotStartMonitor()
{
    readTimer->start();
}

// Blocks until an event is pending. False when the watcher is being ended.
bool CInotify::waitForEvents()
{
    if (inotifyFd < 0)
        return true; // the read fails at once and says why
    struct pollfd fds[2] = {{inotifyFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    for (;;) {
        const int n = poll(fds, m_wakeFd >= 0 ? 2 : 1, -1);
        if (m_stopping)
            return false;
        if (n > 0 || errno != EINTR)
            return true;
    }
}

void CInotify::readEvent()
{
    if (m_stopping || !waitForEvents())
        return;
    char buffer[kEventBufferSize];
    memset(buffer, 0, sizeof buffer);
    const ssize_t n = read(inotifyFd, buffer, sizeof buffer);
    if (n < 0) {
        perror("read ifd:");
        return;
    }
    emit sigMediaDirChanges();
}
