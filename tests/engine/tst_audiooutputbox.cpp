/*
 * Drives setAudio() against a running MPD and checks what a selection leaves behind. A test writes
 * the listing that `aplay -l` gives, calls setAudio(), then compares the logged tool calls,
 * mpd.conf, the settings file and MPD's process id with what it expects. One Cmpdstart supervisor,
 * started before the first test, keeps MPD running for all of them, so init() puts the files back
 * and waits for an answering MPD each time. Process ids are read before a selection, because the
 * restart is recognised by the old id being gone.
 */
#include "boxmpd.h"
#include "common/globals.h"
#include "engine/audiooutput.h"
#include "engine/cmpdstart.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QTest>
#include <memory>
#include <thread>

using namespace boxmpd;

namespace {
const char* const kAplayOutput = "/run/standins/aplay.out";
const char* const kMpdConf = "/var/lib/mpd/mpd.conf";
// MPD is stopped during the selection and started again a second later.
const int kRestartWithinMs = 2500;
// A goal, printed as a figure: the wait fails only past this many times it.
const int kGoalSlack = 4;

// `aplay -l` of a board with the three built-in outputs.
const char* const kBoardCards = "**** List of PLAYBACK Hardware Devices ****\n"
                                "card 0: mp [mp-codec], device 0: HiFi wm8524-hifi-0 [HiFi wm8524-hifi-0]\n"
                                "  Subdevices: 1/1\n"
                                "  Subdevice #0: subdevice #0\n"
                                "card 1: imxspdif [imx-spdif], device 0: S/PDIF PCM snd-soc-dummy-dai-0 []\n"
                                "  Subdevices: 1/1\n"
                                "  Subdevice #0: subdevice #0\n";
// The same with a USB DAC as the tenth card.
const char* const kUsbCard = "card 10: DAC [USB Audio DAC], device 0: USB Audio [USB Audio]\n"
                             "  Subdevices: 1/1\n"
                             "  Subdevice #0: subdevice #0\n";

// The configuration a selection of this output is expected to install. Tests compare it with the
// whole of mpd.conf, so a partly written file fails too.
QString outputConf(const QString& name)
{
    return readFile(QStringLiteral("/mpd/mpd_%1.conf").arg(name));
}

// One entry per logged call, oldest first. Empty parts are skipped, so the newline after the last
// call adds no entry; init() empties the log, so a test sees its own calls alone.
QStringList standinCalls()
{
    return readFile(QString::fromLatin1(kStandinsLog)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A key without a group is looked up in the INI file's [General] section, where init() writes
// audio=hdmi.
QString storedOutput()
{
    return QSettings(QString::fromLatin1(kConfigIni), QSettings::IniFormat).value("audio").toString();
}
} // namespace

class TestAudioOutputBox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void selectsTheOutputsCard_data();
    void selectsTheOutputsCard();
    void outputWithoutCardChangesNothing();
    void concurrentSelectionsDoNotInterleave();

private:
    void waitForNewMpd(int previousPid);

    std::unique_ptr<Cmpdstart> m_supervisor;
};

void TestAudioOutputBox::initTestCase()
{
    // Comes before anything is written: the next lines replace the start script and start MPD,
    // which may happen in the sandbox alone.
    if (!isInBox())
        QSKIP("needs the box sandbox");
    QVERIFY(writeFile(QString::fromLatin1(kStartScript), QString::fromLatin1(kBoxStartScript), 0755));
    isMpdstart = true;
    boot_mpd = true;
    m_supervisor = std::make_unique<Cmpdstart>();
    m_supervisor->start();
    QTRY_VERIFY(mpdAnswers());
}

void TestAudioOutputBox::cleanupTestCase()
{
    // Ending the supervisor also ends the MPD it runs.
    m_supervisor.reset();
}

// A settings file readable by others, with a key of its own, and MPD on
// the configuration of an output that no test selects.
void TestAudioOutputBox::init()
{
    // Both details are checked after a selection: the mode must have become 0600 and language must
    // still be 2, so a rewrite that kept just the audio key would fail.
    QVERIFY(writeFile(QString::fromLatin1(kConfigIni), QStringLiteral("[General]\naudio=hdmi\nlanguage=2\n"),
                      0644));
    QVERIFY(writeFile(QString::fromLatin1(kMpdConf), outputConf(QStringLiteral("hdmi"))));
    QVERIFY(writeFile(QString::fromLatin1(kStandinsLog), QString()));
    QTRY_VERIFY(mpdAnswers());
}

// Waits until the old process is gone and MPD answers. An answer alone proves nothing, since the
// old MPD may still be giving it. The wait fails after 4 * 2500 = 10000 ms, while the printed goal
// stays 2500 ms.
void TestAudioOutputBox::waitForNewMpd(int previousPid)
{
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(!mpdPids().contains(previousPid) && mpdAnswers(), kGoalSlack * kRestartWithinMs);
    qInfo("a new MPD answers after %lld ms (goal %d ms)", static_cast<long long>(clock.elapsed()),
          kRestartWithinMs);
}

void TestAudioOutputBox::selectsTheOutputsCard_data()
{
    QTest::addColumn<QString>("cards");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("card");

    const QString board = QString::fromLatin1(kBoardCards);
    const QString withUsb = board + QString::fromLatin1(kUsbCard);
    QTest::newRow("main output") << board << "mp"
                                 << "mp"
                                 << "0";
    QTest::newRow("empty name is the main output") << board << ""
                                                   << "mp"
                                                   << "0";
    QTest::newRow("spdif") << withUsb << "spdif"
                           << "spdif"
                           << "1";
    // In this listing card 1 is the S/PDIF one, so reading one digit of "card 10" would set up the
    // wrong card.
    QTest::newRow("usb DAC as card 10") << withUsb << "usbxxx"
                                        << "usbxxx"
                                        << "10";
    QTest::newRow("usb without a USB card falls back to mp") << board << "usbxxx"
                                                             << "mp"
                                                             << "0";
}

void TestAudioOutputBox::selectsTheOutputsCard()
{
    QFETCH(QString, cards);
    QFETCH(QString, name);
    QFETCH(QString, selected);
    QFETCH(QString, card);
    QVERIFY(writeFile(QString::fromLatin1(kAplayOutput), cards));
    const int previousPid = mpdPid();

    QCOMPARE(setAudio(name), selected);

    // A fallback lists the cards twice: usbxxx on a board without USB finds nothing, then mp is
    // looked up, giving aplay, aplay, setasound.sh '0'. An empty name means mp from the start and
    // needs one listing.
    QStringList expected{QStringLiteral("aplay '-l'")};
    if (selected != name && !name.isEmpty())
        expected << QStringLiteral("aplay '-l'");
    expected << QStringLiteral("setasound.sh '%1'").arg(card);
    QCOMPARE(standinCalls(), expected);
    QCOMPARE(readFile(QString::fromLatin1(kMpdConf)), outputConf(selected));
    QCOMPARE(storedOutput(), selected);
    QCOMPARE(fileMode(QString::fromLatin1(kConfigIni)), mode_t(0600));
    QCOMPARE(QSettings(QString::fromLatin1(kConfigIni), QSettings::IniFormat).value("language").toInt(), 2);
    waitForNewMpd(previousPid);
}

void TestAudioOutputBox::outputWithoutCardChangesNothing()
{
    QVERIFY(writeFile(QString::fromLatin1(kAplayOutput), QString::fromLatin1(kBoardCards)));
    // init() leaves hdmi's configuration, the very output asked for below; with mp's in place an
    // unwanted write shows.
    QVERIFY(writeFile(QString::fromLatin1(kMpdConf), outputConf(QStringLiteral("mp"))));
    const int pid = mpdPid();

    QCOMPARE(setAudio(QStringLiteral("hdmi")), QString());

    QCOMPARE(standinCalls(), QStringList{QStringLiteral("aplay '-l'")});
    QCOMPARE(readFile(QString::fromLatin1(kMpdConf)), outputConf(QStringLiteral("mp")));
    QCOMPARE(storedOutput(), QStringLiteral("hdmi"));
    QCOMPARE(mpdPid(), pid);
    QVERIFY(mpdAnswers());
}

// A USB event and a remote choice at the same moment: each selection's card
// set-up follows its own card listing, and the last one's configuration and
// name stay.
void TestAudioOutputBox::concurrentSelectionsDoNotInterleave()
{
    QVERIFY(writeFile(QString::fromLatin1(kAplayOutput), QString::fromLatin1(kBoardCards) + kUsbCard));
    const int previousPid = mpdPid();

    QString first;
    QString second;
    std::thread usbEvent([&first] { first = setAudio(QStringLiteral("usbxxx")); });
    std::thread remoteChoice([&second] { second = setAudio(QStringLiteral("spdif")); });
    usbEvent.join();
    remoteChoice.join();
    QCOMPARE(first, QStringLiteral("usbxxx"));
    QCOMPARE(second, QStringLiteral("spdif"));

    const QStringList calls = standinCalls();
    // Two calls per selection. With listings at 0 and 2, each set-up directly follows a listing;
    // interleaved threads could log aplay, aplay, setasound.sh, setasound.sh and fail at index 2.
    QCOMPARE(calls.size(), 4);
    QCOMPARE(calls[0], QStringLiteral("aplay '-l'"));
    QCOMPARE(calls[2], QStringLiteral("aplay '-l'"));
    const QStringList cardSetups{calls[1], calls[3]};
    QVERIFY2(cardSetups.contains("setasound.sh '10'") && cardSetups.contains("setasound.sh '1'"),
             qPrintable(calls.join('\n')));
    // Either thread may come first, so the log decides which configuration and name must have
    // stayed.
    const QString last = calls[3] == QLatin1String("setasound.sh '10'") ? "usbxxx" : "spdif";
    QCOMPARE(readFile(QString::fromLatin1(kMpdConf)), outputConf(last));
    QCOMPARE(storedOutput(), last);
    QCOMPARE(fileMode(QString::fromLatin1(kConfigIni)), mode_t(0600));
    waitForNewMpd(previousPid);
}

QTEST_GUILESS_MAIN(TestAudioOutputBox)
#include "tst_audiooutputbox.moc"
