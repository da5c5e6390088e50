#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

// File-system questions about paths that may lie on a network share or a
// disk that stops answering (everything under /opt/media). Each question
// runs in a thread of its own; the caller waits for it at most a bound, and
// a path that does not answer in time counts as missing (a picture as
// unreadable). The thread of a question that did not come back is left to
// end when its file system answers. Until then its root (a share, a USB
// disk, an internal disk: see rootOf) counts as hung, and every further
// question under it is answered at once, without a thread: a hung share
// holds one thread and one bound's wait, not one per question.
//
// Safe from any thread; meant for the GUI thread.
class BoundedFileCheck
{
public:
    static const int kBoundMs;

    BoundedFileCheck() = delete;

    static bool exists(const QString& path, int boundMs = kBoundMs);
    // The first of candidates that exists; empty when none does or when
    // they did not answer in time. The candidates share one root.
    static QString firstExisting(const QStringList& candidates, int boundMs = kBoundMs);
    // The picture read and scaled to size; null when it cannot be read or
    // did not answer in time.
    static QImage readScaledImage(const QString& file, const QSize& size, int boundMs = kBoundMs);

    // The part of path that one file system answers for: below /opt/media,
    // "smb/SERVER/SHARE" for a share and the first two folders otherwise
    // ("usb/sda1", "Music/HDD1"); the first two folders of other paths.
    static QString rootOf(const QString& path);
    // Whether a question under root is waiting for its file system.
    static bool isHung(const QString& root);

private:
    // Runs job in a thread of its own and waits at most boundMs for it.
    // False when it did not end in time or its root hangs already (the job
    // then never ran). What job writes must outlive the caller: it captures
    // shared state.
    static bool run(const QString& root, const std::function<void()>& job, int boundMs);
};
