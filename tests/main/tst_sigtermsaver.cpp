#include "common/globals.h"
#include "main/sigtermsaver.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>

namespace {
// Enough signals to fill the socket that carries them to the GUI thread, so
// that the handler's own writes fail.
const int kSignalsToFillTheSocket = 20000;
} // namespace

class TestSigtermSaver : public QObject
{
    Q_OBJECT
private slots:
    void signalSavesAudioKeys();
    void handlerLeavesErrnoAlone();
};

void TestSigtermSaver::signalSavesAudioKeys()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    setCurAudio(QStringLiteral("hdmi"));
    ghw_vol = 120;
    gsoft_vol = 33;
    SigtermSaver saver(path);
    QVERIFY(saver.isInstalled());
    raise(SIGTERM);
    QTRY_VERIFY(QFile::exists(path));
    QSettings settings(path, QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("audio")).toString(), QStringLiteral("hdmi"));
    QCOMPARE(settings.value(QStringLiteral("hwvol")).toInt(), 120);
    QCOMPARE(settings.value(QStringLiteral("sotfvol")).toInt(), 33);
}

// The signal interrupts code that is about to read errno; the handler's
// write (which fails once nobody has read the earlier signals) must not
// change what that code sees.
void TestSigtermSaver::handlerLeavesErrnoAlone()
{
    QTemporaryDir dir;
    SigtermSaver saver(dir.filePath(QStringLiteral("config.ini")));
    QVERIFY(saver.isInstalled());
    int changed = 0;
    for (int i = 0; i < kSignalsToFillTheSocket; ++i) {
        errno = ENOENT;
        raise(SIGTERM);
        if (errno != ENOENT)
            ++changed;
    }
    QCOMPARE(changed, 0);
}

QTEST_GUILESS_MAIN(TestSigtermSaver)
#include "tst_sigtermsaver.moc"
