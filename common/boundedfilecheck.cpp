#include "common/boundedfilecheck.h"

#include "common/ccommon.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

// A share or disk that answers does so in a few milliseconds; a picture of
// a few megabytes is read well within this.
const int BoundedFileCheck::kBoundMs = 300;

namespace {
const char kMediaRoot[] = "/opt/media/";
const char kShareFolder[] = "smb";
const int kShareRootParts = 3; // smb/SERVER/SHARE
const int kDiskRootParts = 2;  // usb/NAME, Music/HDDn

// The job's end, awaited with a bound.
struct Completion
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool timedOut = false; // the waiter gave up: the root counts as hung
};

QMutex hungMutex;
QSet<QString>& hungRoots()
{
    static QSet<QString> roots;
    return roots;
}

bool pathExists(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), F_OK) == 0;
}
} // namespace

QString BoundedFileCheck::rootOf(const QString& path)
{
    const QString media = QString::fromLatin1(kMediaRoot);
    const bool inMedia = path.startsWith(media);
    const QStringList parts =
        (inMedia ? path.mid(media.size()) : path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const int count =
        inMedia && parts.value(0) == QLatin1String(kShareFolder) ? kShareRootParts : kDiskRootParts;
    return (inMedia ? media : QStringLiteral("/")) + parts.mid(0, count).join(QLatin1Char('/'));
}

bool BoundedFileCheck::isHung(const QString& root)
{
    QMutexLocker lock(&hungMutex);
    return hungRoots().contains(root);
}

// The job's end and the waiter's giving up are both decided under the
// completion's lock, so a root is marked hung only while its job runs.
bool BoundedFileCheck::run(const QString& root, const std::function<void()>& job, int boundMs)
{
    if (isHung(root))
        return false;
    auto completion = std::make_shared<Completion>();
    std::thread([job, completion, root] {
        job();
        std::lock_guard<std::mutex> lock(completion->mutex);
        completion->done = true;
        completion->ended.notify_all();
        if (completion->timedOut) {
            QMutexLocker hungLock(&hungMutex);
            hungRoots().remove(root);
        }
    }).detach();
    std::unique_lock<std::mutex> lock(completion->mutex);
    if (completion->ended.wait_for(lock, std::chrono::milliseconds(boundMs),
                                   [&completion] { return completion->done; }))
        return true;
    completion->timedOut = true;
    QMutexLocker hungLock(&hungMutex);
    hungRoots().insert(root);
    return false;
}

bool BoundedFileCheck::exists(const QString& path, int boundMs)
{
    return !firstExisting({path}, boundMs).isEmpty();
}

QString BoundedFileCheck::firstExisting(const QStringList& candidates, int boundMs)
{
    if (candidates.isEmpty())
        return QString();
    auto found = std::make_shared<QString>();
    const bool answered = run(
        rootOf(candidates.first()),
        [candidates, found] {
            for (const QString& candidate : candidates) {
                if (pathExists(candidate)) {
                    *found = candidate;
                    return;
                }
            }
        },
        boundMs);
    return answered ? *found : QString();
}

QImage BoundedFileCheck::readScaledImage(const QString& file, const QSize& size, int boundMs)
{
    auto image = std::make_shared<QImage>();
    const bool answered = run(
        rootOf(file), [file, size, image] { *image = CCommon::readScaledImage(file, size); }, boundMs);
    return answered ? *image : QImage();
}
