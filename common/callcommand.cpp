#include "common/callcommand.h"

#include "common/ccommon.h"

#include <QTextCodec>
#include <QTextDecoder>

#include <memory>

namespace {

const int kNotStarted = -1;
const int kStatusLost = -2;
const int kKilledBySignal = -3;

int finishCode(int status)
{
    if (status == -1)
        return kStatusLost;
    if ((status & 0x7f) != 0)
        return kKilledBySignal;
    return (status >> 8) & 0xff;
}

} // namespace

CallCommand::CallCommand(const QString& cmd) : QThread(nullptr), command(cmd)
{
    moveToThread(this);
}

void CallCommand::run()
{
    if (command.isEmpty()) {
        emit sigFinished(0);
        return;
    }
    FILE* pipe = CCommon::openCommandPipe(command);
    if (!pipe) {
        emit sigFinished(kNotStarted);
        return;
    }
    reportOutput(pipe);
    emit sigFinished(finishCode(CCommon::closeCommandPipe(pipe)));
}

void CallCommand::reportOutput(FILE* pipe)
{
    // One decoder for the whole run: a character cut between two pieces is
    // held back and completed by the next piece.
    std::unique_ptr<QTextDecoder> decoder(
        QTextCodec::codecForName("UTF-8")->makeDecoder(QTextCodec::IgnoreHeader));
    QByteArray piece;
    while (CCommon::readOutputPiece(pipe, piece)) {
        const QString text = decoder->toUnicode(piece);
        if (!text.isEmpty())
            emit sigStdoutPut(text);
        msleep(ulong(qMax(0, lineDelay)));
    }
    if (decoder->needsMoreData()) {
        // The output ended inside a character.
        emit sigStdoutPut(QString(QChar::ReplacementCharacter));
    }
}
