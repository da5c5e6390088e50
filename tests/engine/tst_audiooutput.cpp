/*
 * Checks two functions that work on the text of a sound card list: findAudioCard() picks the
 * number of the card for an output name, and audioCardNumber() reads the number from one line.
 * Both return strings, and an empty string means that nothing was found. The tables hold the
 * selection rules, so a change of a rule shows up as a row of its own.
 */
#include "engine/audiooutput.h"

#include <QTest>

// The card list as `aplay -l|grep "card"|cut -d '[' -f 1 ` gives it.
class TestAudioOutput : public QObject
{
    Q_OBJECT
private slots:
    void findAudioCard_data();
    void findAudioCard();
    void audioCardNumber_data();
    void audioCardNumber();
};

namespace {
// Card 0 is there twice, as aplay prints a line for each device of a card. The line feed at the
// end leaves an empty last piece when the text is split.
const char* const kBoard = "card 0: mp \ncard 0: mp \ncard 1: imxspdif \ncard 2: imxhdmisoc \n";
} // namespace

void TestAudioOutput::findAudioCard_data()
{
    QTest::addColumn<QString>("cards");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("card");

    QTest::newRow("main output") << kBoard << "mp"
                                 << "0";
    // The name may be any part of the card's name: "spdif" finds "imxspdif".
    QTest::newRow("spdif") << kBoard << "spdif"
                           << "1";
    QTest::newRow("hdmi") << kBoard << "hdmi"
                          << "2";
    QTest::newRow("no hdmi card") << "card 0: mp \ncard 1: imxspdif \n"
                                  << "hdmi"
                                  << "";
    QTest::newRow("names are case-sensitive") << "card 0: MP \n"
                                              << "mp"
                                              << "";
    // The order of the lines counts, not the number or an exact name: "mpcodec" contains "mp" and
    // comes first, so the answer is 3.
    QTest::newRow("first fitting card wins") << "card 3: mpcodec \ncard 0: mp \n"
                                             << "mp"
                                             << "3";
    // "usbxxx" is not searched for as text. It asks for the first card whose name contains none of
    // mp, spdif and hdmi, here "Device".
    QTest::newRow("usb card") << QString(kBoard) + "card 3: Device \n"
                              << "usbxxx"
                              << "3";
    QTest::newRow("usb card before the others") << "card 0: DAC \ncard 1: mp \n"
                                                << "usbxxx"
                                                << "0";
    // The empty piece after the last line feed contains none of the known names either, so it must
    // not count as a USB card.
    QTest::newRow("no usb card: the empty last line is no card") << kBoard << "usbxxx"
                                                                 << "";
    // "USBmpDAC" contains "mp" and "xhdmi" contains "hdmi", so both count as built-in outputs and
    // no card is left.
    QTest::newRow("usb card named like an output") << "card 0: mp \ncard 1: USBmpDAC \ncard 2: xhdmi \n"
                                                   << "usbxxx"
                                                   << "";
    // Reading a single digit would give card 1.
    QTest::newRow("card 10 is read whole") << "card 0: mp \ncard 10: Device \n"
                                           << "usbxxx"
                                           << "10";
    QTest::newRow("card 12 hdmi") << "card 0: mp \ncard 12: hdmi \n"
                                  << "hdmi"
                                  << "12";
    QTest::newRow("empty list") << ""
                                << "mp"
                                << "";
    QTest::newRow("empty list, usb") << ""
                                     << "usbxxx"
                                     << "";
    QTest::newRow("no trailing line feed") << "card 0: mp "
                                           << "mp"
                                           << "0";
}

void TestAudioOutput::findAudioCard()
{
    QFETCH(QString, cards);
    QFETCH(QString, name);
    QFETCH(QString, card);
    // The leading colons are needed: inside the class, the test method of the same name hides the
    // global function.
    QCOMPARE(::findAudioCard(cards, name), card);
}

void TestAudioOutput::audioCardNumber_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("number");

    QTest::newRow("one digit") << "card 0: mp "
                               << "0";
    QTest::newRow("two digits") << "card 10: Device "
                                << "10";
    QTest::newRow("three digits") << "card 123: Device "
                                  << "123";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("not a card line") << "**** List of PLAYBACK Hardware Devices ****"
                                     << "";
    QTest::newRow("no number") << "card x: mp "
                               << "";
    // Everything between "card " and the colon must be digits; the leading 1 is not taken on its
    // own.
    QTest::newRow("shell text instead of a number") << "card 1;reboot: mp "
                                                    << "";
}

void TestAudioOutput::audioCardNumber()
{
    QFETCH(QString, line);
    QFETCH(QString, number);
    QCOMPARE(::audioCardNumber(line), number);
}

// Only strings are handled, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestAudioOutput)
#include "tst_audiooutput.moc"
