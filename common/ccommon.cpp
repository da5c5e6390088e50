#include "common/ccommon.h"

#include "common/childprocess.h"
#include "common/childqprocess.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QScroller>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Appended to every command line so that standard error reaches the pipe.
const char kMergeStderr[] = " 2>&1";
// Longest time the process listing may take.
const int kProcessListTimeoutMs = 5000;
const char kProcessListProgram[] = "ps";
const char kProcessListArgument[] = "x";
// Lines holding this word are the search itself, never the process.
const char kSearchProcessWord[] = "grep";
const mode_t kPrivateFileMode = 0600;
// Reader quality for pictures decoded at their shown size: under 50 the
// JPEG reader may decode at 1/2, 1/4 or 1/8 and then scales fast.
const int kScaledReadQuality = 25;

// Whether a line of the listing holds both filter texts and not the word of
// the search process.
bool listingHolds(const QByteArray& listing, const QByteArray& filter, const QByteArray& name)
{
    for (const QByteArray& line : listing.split('\n')) {
        if (line.contains(filter) && line.contains(name) && !line.contains(kSearchProcessWord))
            return true;
    }
    return false;
}

bool diedBySignal(int status)
{
    return (status & 0x7f) != 0;
}

QImage transparentCanvas(const QSize& size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(QColor(0, 0, 0, 0));
    return canvas;
}

void preparePainter(QPainter& painter, float opacity)
{
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    painter.setOpacity(opacity);
}

void drawStretched(QPainter& painter, const QString& file, const QRect& target)
{
    const QImage image(file);
    painter.drawImage(target, image, QRect(0, 0, image.width(), image.height()));
}

} // namespace

FILE* CCommon::openCommandPipe(const QString& cmd)
{
    const QByteArray line = (cmd + QLatin1String(kMergeStderr)).toUtf8();
    return ChildProcess::openRead(line);
}

int CCommon::closeCommandPipe(FILE* pipe)
{
    return ChildProcess::closeRead(pipe);
}

bool CCommon::readOutputPiece(FILE* pipe, QByteArray& piece)
{
    piece.clear();
    int c = 0;
    while (piece.size() < kOutputPieceSize && (c = getc(pipe)) != EOF) {
        piece.append(char(c));
        if (c == '\n')
            break;
    }
    return !piece.isEmpty();
}

QString CCommon::sysCmdReturnStdOutPut(const QString& cmd, int* status)
{
    FILE* pipe = openCommandPipe(cmd);
    if (!pipe)
        return QString();
    QByteArray output;
    QByteArray piece;
    while (readOutputPiece(pipe, piece))
        output += piece;
    const int result = closeCommandPipe(pipe);
    if (status)
        *status = result;
    // Decoded once, so that a character cut between two pieces survives.
    return QString::fromUtf8(output.constData(), output.size());
}

int CCommon::sysCmd(const QString& cmd)
{
    FILE* pipe = openCommandPipe(cmd);
    if (!pipe)
        return -1;
    QByteArray piece;
    while (readOutputPiece(pipe, piece)) {
    }
    const int status = closeCommandPipe(pipe);
    if (status == -1 || diedBySignal(status))
        return -1;
    return status;
}

int CCommon::checkProceWorking(QString name)
{
    if (name.isEmpty())
        return -1;
    // The listing is read straight from ps, without a shell and without a
    // temporary file.
    ChildQProcess ps;
    ps.setProcessChannelMode(QProcess::SeparateChannels);
    ps.setStandardErrorFile(QProcess::nullDevice());
    ps.start(QLatin1String(kProcessListProgram), QStringList() << QLatin1String(kProcessListArgument),
             QIODevice::ReadOnly);
    if (!ps.waitForFinished(kProcessListTimeoutMs) || ps.exitStatus() != QProcess::NormalExit) {
        ps.kill();
        ps.waitForFinished(kProcessListTimeoutMs);
        return -1;
    }
    const QByteArray listing = ps.readAllStandardOutput();
    return listingHolds(listing, name.trimmed().toUtf8(), name.toUtf8()) ? 1 : 0;
}

QString CCommon::shellQuote(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

bool CCommon::makePrivateFile(const QString& path)
{
    // The settings object would make a missing folder itself, and then the
    // file with the default mode: make both here first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0) // an existing file its owner may not read
        return ::chmod(name.constData(), kPrivateFileMode) == 0;
    const bool ok = ::fchmod(fd, kPrivateFileMode) == 0;
    ::close(fd);
    return ok;
}

QImage CCommon::readScaledImage(const QString& file, const QSize& size)
{
    QImageReader reader(file);
    // Below the JPEG reader's quality threshold it shrinks while decoding
    // and finishes with the fast scaling, as the pictures were drawn before.
    reader.setQuality(kScaledReadQuality);
    if (size.isValid())
        reader.setScaledSize(size);
    return reader.read();
}

QPixmap CCommon::preparePixmap(const QString& file, const QSize& size, float opacity)
{
    const QImage image(file);
    QImage canvas = transparentCanvas(size.width() > 0 && size.height() > 0 ? size : image.size());
    if (canvas.isNull())
        return QPixmap();
    QPainter painter(&canvas);
    preparePainter(painter, opacity);
    painter.drawImage(canvas.rect(), image, QRect(0, 0, image.width(), image.height()));
    painter.end();
    return QPixmap::fromImage(canvas, Qt::NoOpaqueDetection);
}

QPixmap CCommon::preparePixmap(const QStringList& files, const QSize& size, float opacity)
{
    return preparePixmap(files, 0.0f, size, opacity);
}

QPixmap CCommon::preparePixmap(const QStringList& files, float angle, const QSize& size, float opacity)
{
    QImage canvas = transparentCanvas(size);
    if (canvas.isNull())
        return QPixmap();
    QPainter painter(&canvas);
    preparePainter(painter, opacity);
    const QRect area = canvas.rect();
    const QPoint centre((area.width() - 1) / 2, (area.height() - 1) / 2);
    painter.translate(centre);
    painter.rotate(angle);
    painter.translate(-centre);
    for (const QString& file : files)
        drawStretched(painter, file, area);
    painter.end();
    return QPixmap::fromImage(canvas, Qt::NoOpaqueDetection);
}

void CCommon::setupLabelImage(QLabel* label, const QString& file, float opacity)
{
    QImage canvas = transparentCanvas(label->size());
    if (!canvas.isNull()) {
        QPainter painter(&canvas);
        preparePainter(painter, opacity);
        drawStretched(painter, file, canvas.rect());
    }
    label->setScaledContents(true);
    label->setPixmap(QPixmap::fromImage(canvas, Qt::NoOpaqueDetection));
}

void CCommon::setupLabelPixmap(QLabel* label, const QPixmap& pixmap)
{
    label->setScaledContents(true);
    label->setPixmap(pixmap);
}

QScroller* CCommon::installKineticScroller(QWidget* widget, bool touch)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    if (!area)
        return QScroller::scroller(widget);
    QWidget* viewport = area->viewport();
    QScroller::grabGesture(viewport, touch ? QScroller::TouchGesture : QScroller::LeftMouseButtonGesture);
    return QScroller::scroller(viewport);
}
