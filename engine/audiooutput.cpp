/*
 * Switches the audio output by matching a name against the listed sound cards and then running the
 * shell steps for the card found. setAudio takes the lock and selectOutput decides; nothing is
 * changed until a card number is known. The parsing functions work on plain strings and share no
 * state.
 */
#include "engine/audiooutput.h"

#include "common/audiooutputs.h"
#include "common/ccommon.h"
#include "common/childprocess.h"
#include "common/globals.h"
#include "engine/cmpdcommunication.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QThread>
#include <cstdlib>
#include <unistd.h>

namespace {
const char* const kCardListCommand = "aplay -l|grep \"card\"|cut -d '[' -f 1 ";
const char* const kAudioKey = "audio";
const unsigned long kSettleDelayMs = 1000;

// Output names become part of a file name: letters, digits, '_' and '-'.
bool isOutputName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return pattern.match(name).hasMatch();
}

// Without a blank lastIndexOf() gives -1, so mid(0) returns the whole text.
QString lastWord(const QString& text)
{
    return text.mid(text.lastIndexOf(QLatin1Char(' ')) + 1);
}

void storeOutput(const QString& name)
{
    CCommon::makePrivateFile(QString::fromLatin1(kConfigIni));
    QSettings settings(QString::fromLatin1(kConfigIni), QSettings::IniFormat);
    settings.setValue(QString::fromLatin1(kAudioKey), name);
    // Writes the settings to the file; the system call after it flushes the file to disk.
    settings.sync();
    ::sync();
}

// Switches to the output whose card is `card`; MPD restarts with its
// configuration.
void applyOutput(const QString& name, const QString& card)
{
    const QString copy =
        QStringLiteral("cp -rf /mpd/mpd_%1.conf /var/lib/mpd/mpd.conf").arg(CCommon::shellQuote(name));
    // The configuration has to be in place before MPDStop, so that the restarted MPD reads the new
    // one.
    ChildProcess::runShell(copy.toLocal8Bit());
    const QString setCard = QStringLiteral("/mpd/setasound.sh %1").arg(CCommon::shellQuote(card));
    ChildProcess::runShell(setCard.toLocal8Bit());
    CMPDCommunication::MPDStop();
    storeOutput(name);
    QThread::msleep(kSettleDelayMs);
}

// One selection; the caller holds the selection lock.
QString selectOutput(const QString& name)
{
    if (!isOutputName(name))
        return QString();
    const QString cards = CCommon::sysCmdReturnStdOutPut(QString::fromLatin1(kCardListCommand));
    const QString card = findAudioCard(cards, name);
    if (card.isEmpty()) {
        // The fallback goes one level deep, as the main output's name does not come back here. It
        // calls selectOutput, not setAudio, because the lock is already held and is not recursive.
        if (name == QLatin1String(kOutputUsb))
            return selectOutput(QString::fromLatin1(kOutputMain));
        return QString();
    }
    applyOutput(name, card);
    return name;
}

QMutex& selectionLock()
{
    static QMutex lock;
    return lock;
}
} // namespace

bool audioCardLineFits(const QString& line, const QString& name)
{
    // Drops the trailing blank first: "card 1: USB " gives the word "USB", where the blank would
    // leave an empty word.
    const QString word = lastWord(line.left(line.size() - 1));
    if (word.contains(name))
        return true;
    if (name != QLatin1String(kOutputUsb))
        return false;
    // A USB card has a name of its own, so it is known by not being one of the built-in outputs.
    // An empty line passes too, but holds no number, so findAudioCard still returns "".
    return !word.contains(QLatin1String(kOutputSpdif)) && !word.contains(QLatin1String(kOutputMain)) &&
           !word.contains(QLatin1String(kOutputHdmi));
}

QString audioCardNumber(const QString& line)
{
    static const QRegularExpression pattern(QStringLiteral("^card ([0-9]+):"));
    const QRegularExpressionMatch match = pattern.match(line);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString findAudioCard(const QString& cardList, const QString& name)
{
    const QStringList lines = cardList.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (audioCardLineFits(line, name))
            return audioCardNumber(line);
    }
    return QString();
}

QString setAudio(QString name)
{
    if (name.isEmpty())
        name = QString::fromLatin1(kOutputMain);
    QMutexLocker lock(&selectionLock());
    return selectOutput(name);
}
