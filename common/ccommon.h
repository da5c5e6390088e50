#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdio>

class QLabel;
class QScroller;
class QWidget;

// Static helpers shared by every page and worker: shell commands, process
// test, pictures and kinetic scrolling. No instance is made.
class CCommon
{
public:
    CCommon() = delete;

    // Runs cmd under the shell with standard error merged into standard
    // output and returns all it wrote. When status is given it receives the
    // raw wait status (-1 when it cannot be collected); it is left untouched
    // when the command cannot be started.
    static QString sysCmdReturnStdOutPut(const QString& cmd, int* status = nullptr);
    // Runs cmd, drops its output and returns the raw wait status (exit code
    // times 256), or -1 when it cannot be run, its status cannot be
    // collected or it died by a signal.
    static int sysCmd(const QString& cmd);
    // 1 when a process whose listing line holds name (and not "grep") runs,
    // 0 when none, -1 for an empty name or when the listing cannot be made.
    static int checkProceWorking(QString name);

    // Makes text one shell word: wrapped in single quotes, each single
    // quote inside written as '\''.
    static QString shellQuote(const QString& text);
    // Creates path with mode 0600 when missing and forces 0600 on an
    // existing file, without touching its contents. A missing folder is made.
    static bool makePrivateFile(const QString& path);

    // Starts cmd under the shell with " 2>&1" appended; null on failure.
    // The shell gets only the standard descriptors of the program. Close it
    // with closeCommandPipe().
    static FILE* openCommandPipe(const QString& cmd);
    // Closes the pipe and waits for the shell: its raw wait status, -1 when
    // that fails.
    static int closeCommandPipe(FILE* pipe);
    // Reads the next output piece of at most kOutputPieceSize bytes: a line
    // with its line feed, or part of a longer line. False at end of output.
    static bool readOutputPiece(FILE* pipe, QByteArray& piece);
    static const int kOutputPieceSize = 510;

    // Decodes the picture file directly at size (aspect ratio not kept), so
    // that a large picture never stands in memory at its full size; a JPEG
    // is scaled down while it is decoded. Null when the file cannot be read.
    static QImage readScaledImage(const QString& file, const QSize& size);
    static QPixmap preparePixmap(const QString& file, const QSize& size, float opacity);
    static QPixmap preparePixmap(const QStringList& files, const QSize& size, float opacity);
    static QPixmap preparePixmap(const QStringList& files, float angle, const QSize& size, float opacity);
    static void setupLabelImage(QLabel* label, const QString& file, float opacity);
    static void setupLabelPixmap(QLabel* label, const QPixmap& pixmap);
    static QScroller* installKineticScroller(QWidget* widget, bool touch);
};
