// The now-playing page on its own, fed status and song records directly.
// It publishes a UPnP renderer and reads /opt/media and /opt/zorvik, so it
// runs only inside the box sandbox.

#include "common/globals.h"
#include "common/newpushbutton.h"
#include "common/skin.h"
#include "engine/enginetypes.h"
#include "engine/rendererhost.h"
#include "engine/upnp/plt_service.h"
#include "engine/upnp/plt_upnp.h"
#include "engine/upnpbridge.h"
#include "engine/upnpengine.h"
#include "engine/upnprenderer.h"
#include "guiguard.h"
#include "modalwait.h"
#include "network/network.h"
#include "queuedspy.h"
#include "sandbox.h"
#include "screens/coveritem.h"
#include "screens/cplayui.h"
#include "screens/playlisttablemodel.h"
#include "screens/playlisttableproxymodel.h"
#include "screens/ticker.h"
#include "ui_cplayui.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

// Settings file of the page. init() deletes it before each test and each data row, so a stored
// "upnp" key is there only once the running test, or the page under test, has written it.
const char kConfigFile[] = "/opt/zorvik/config.ini";
const char kAVTransport[] = "urn:schemas-upnp-org:service:AVTransport:1";
// Folder for the pictures of coverPicture(). Its song URIs start with Music/HDD1/cover-test, so
// /opt/media plus a URI's folder is where the page has to look. Each row has a letter folder to
// itself, because pictures stay on disk between rows and could otherwise be found by the wrong
// one.
const char kCoverRoot[] = "/opt/media/Music/HDD1/cover-test";
// Upper limit for the retries in initTestCase(), not a fixed delay: the wait ends with the first
// start that succeeds.
const int kInterfaceReadyMs = 10000;
// A start or a stop of the UPnP engine, on a loaded machine.
const int kEngineWaitMs = 10000;
// Values for MPDStatus::state. The rows named "unknown" use a bare 0, which is none of these
// three.
const int kStop = 1;
const int kPlay = 2;
const int kPause = 3;

// Basis of nearly every record the tests feed. The song id follows from the position, 100 +
// songPos, so position 3 gives id 103, the number songChangeSelectsRowThroughFilter() expects. A
// negative position means that no song is current and gives id -1.
MPDStatus makeStatus(int state, int songPos, unsigned elapsed = 0, unsigned total = 0)
{
    MPDStatus status;
    status.state = state;
    status.song_pos = songPos;
    status.song_id = songPos < 0 ? -1 : 100 + songPos;
    status.elapsed_time = elapsed;
    status.total_time = total;
    return status;
}

// Completes an existing record in place. At most one character less than the buffer holds is
// copied, and strncpy fills the rest of that range with zeros when the text is shorter.
void setAudio(MPDStatus& status, const char* audio, unsigned sampleRate, unsigned kbitRate)
{
    std::strncpy(status.audio_format.buffer, audio, sizeof status.audio_format.buffer - 1);
    status.audio_format.sample_rate = sampleRate;
    status.kbit_rate = kbitRate;
}

// The record is a stopped one on purpose: feed() has to answer the start-up question only for a
// first record that says play, so mode tests run without a dialog.
MPDStatus modeStatus(bool repeat, bool single, bool random, bool consume = false)
{
    MPDStatus status = makeStatus(kStop, 0);
    status.repeat = repeat;
    status.single = single;
    status.random = random;
    status.consume = consume;
    return status;
}

Song makeSong(const QString& uri, const QString& album, const QString& title, const QString& artist)
{
    Song song;
    song.uri = uri;
    song.album = album;
    song.title = title;
    song.artist = artist;
    return song;
}

// Compares identity, not looks. Copies of a QIcon share their cache key, so a button that was
// given *icon matches, while the same picture loaded a second time would not. A null icon pointer
// counts as not shown.
bool showsIcon(const QAbstractButton* button, const QIcon* icon)
{
    return icon && button->icon().cacheKey() == icon->cacheKey();
}

// Reads a state variable straight from the renderer object, without a request over the network. If
// the transport service can't be found, the marker text makes the caller's comparison fail with a
// readable value instead of going through a null pointer. Callers first wait until the renderer
// runs, since its services don't exist before that.
QString rendererValue(UpnpRenderer* renderer, const char* name)
{
    PLT_Service* service = nullptr;
    if (NPT_FAILED(renderer->FindServiceByType(kAVTransport, service)) || !service)
        return QStringLiteral("<no service>");
    NPT_String value;
    service->GetStateVariableValue(name, value);
    return QString::fromUtf8(value.GetChars());
}

// Creates the folder first, because QImage::save() doesn't, and picks the file format from the
// suffix. One flat colour is enough: at whatever size the picture is shown, its centre has that
// colour, and the centre is what coverPicture() samples. False means the file couldn't be written.
bool writePicture(const QString& path, const QColor& colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path);
}

} // namespace

// Qt Test runs initTestCase() once, then init() and cleanup() around each test function and around
// each row of its _data() table, so no test sees a page that an earlier one has used. Tests push
// records in through feed() or the page's slots and read the outcome from signal spies, widgets
// and the page's members.
class TestCPlayUI : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void transportButtonsSendTheirRequests_data();
    void transportButtonsSendTheirRequests();
    void playPauseFollowsState_data();
    void playPauseFollowsState();
    void modeButtonCyclesOffRepeatAllRepeatOne();
    void modeButtonsBeforeFirstStatus();
    void randomButtonInvertsLastSeenRandom();
    void fastSeekBounds_data();
    void fastSeekBounds();
    void fastSeekWhileSliderHeldWaitsForSlider();
    void sliderPressJumpsAndReleaseSeeks();
    void timesAndAudioFormat();
    void volumeDisplay_data();
    void volumeDisplay();
    void languageChangeKeepsSongAndVolume();
    void startUpDecision_data();
    void startUpDecision();
    void startUpQuestion_data();
    void startUpQuestion();
    void linkIndicatorsAndPopup();
    void menuAndDriveButtonsKeepPictureAfterTap_data();
    void menuAndDriveButtonsKeepPictureAfterTap();
    void songLinesArePlainText();
    void songChangeSelectsRowThroughFilter();
    void coverPicture_data();
    void coverPicture();
    void songOnHungShareShowsTheDefaultPicture();
    void rendererFollowsStatus();
    void stuckEngineLeavesTheScreenAlone();
    void controlPointRequests();
    void upnpSetting_data();
    void upnpSetting();
    void destroyWhileSearchingThenCreateAgain();
    void screenshot();

private:
    void feed(const MPDStatus& status);

    // Page under test: built by init(), destroyed by cleanup(), empty in between. screenshot()
    // empties it early because it builds a page of its own inside a window.
    std::unique_ptr<CPlayUI> m_page;
};

// A skip or a failure in here keeps Qt Test from running any of the test functions, so the sandbox
// check has to come before everything that touches the network or the box's paths.
void TestCPlayUI::initTestCase()
{
    if (!sandbox::isInBox())
        QSKIP("publishes a UPnP renderer and uses the box's paths: runs in the box sandbox only");
    registerEngineTypes();
    // Registers the compiled-in resources by hand, which Qt requires when they are linked in from
    // a static library. The macro must not be used inside a namespace, which is one reason to keep
    // it out of the helpers above.
    Q_INIT_RESOURCE(resources);
    // The UPnP library takes an interface only once its IPv6 link-local
    // address is no longer tentative, shortly after the sandbox came up.
    PLT_UPnP probe(1900, true);
    // The macro evaluates its condition again and again, so each round is a new attempt to start.
    // Without this wait the first page could try to publish its renderer while the interface is
    // still refused.
    QTRY_VERIFY_WITH_TIMEOUT(!NPT_FAILED(probe.Start()), kInterfaceReadyMs);
    // The probe has served its purpose once it started; it is stopped so that it isn't up beside
    // the renderers of the pages.
    probe.Stop();
}

void TestCPlayUI::init()
{
    QFile::remove(QString::fromLatin1(kConfigFile));
    // These globals outlive a page. They are reset before the constructor runs, so that neither a
    // volume nor an output name left by the preceding test reaches the new page.
    gsoft_vol = 0;
    ghw_vol = 0;
    setCurAudio(QString());
    m_page.reset(new CPlayUI(nullptr));
}

// Runs after a failed test too, so a page and its renderer never stay alive into the next init().
void TestCPlayUI::cleanup()
{
    m_page.reset();
}

// One poll, with the page's own queued follow-ups. A first record that says
// play brings the start-up question, answered No here.
void TestCPlayUI::feed(const MPDStatus& status)
{
    // Has to be armed before the record goes in. The question is opened by queued work that
    // processEvents() runs below, and a modal dialog would hold that call until somebody closes
    // it, so no later line here could answer. Once the page has decided, nothing is armed, as no
    // further question is expected.
    if (!m_page->startUpDecided() && status.state == kPlay)
        whenModalUp([](QWidget* question) { static_cast<QDialog*>(question)->reject(); });
    m_page->slotMPDStatus(status);
    // Delivers what the page queued for itself, so callers can check most results right after
    // feed(). Work behind a timer, such as the click on the disk button, still needs a QTRY macro
    // or a wait.
    QCoreApplication::processEvents();
}

void TestCPlayUI::transportButtonsSendTheirRequests_data()
{
    // The signal is a table value and so can't be a member pointer of one fixed type for all rows;
    // the SIGNAL() text fits the string-based constructor of QSignalSpy. The button is an object
    // name, looked up at run time.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("signal");
    QTest::newRow("next") << "btnNext" << QByteArray(SIGNAL(sigPlayNext()));
    QTest::newRow("previous") << "btnPrev" << QByteArray(SIGNAL(sigPlayPrevious()));
    QTest::newRow("stop") << "btnStop" << QByteArray(SIGNAL(sigPlayStop()));
}

// No status is fed, so these rows also show that the three buttons send their request before the
// page has heard anything from MPD.
void TestCPlayUI::transportButtonsSendTheirRequests()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, signal);
    QSignalSpy spy(m_page.get(), signal.constData());
    auto* target = m_page->findChild<NewPushButton*>(button);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
}

// An empty request means that neither signal may come. The buttons toggle: while playing they ask
// for a pause, otherwise for play, except that an unknown state gives nothing. The UPnP commands
// are explicit instead: play is passed on even while playing, and pause only while playing, so a
// repeated pause can't turn into a resume.
void TestCPlayUI::playPauseFollowsState_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("request");

    QTest::newRow("play button, unknown") << "btnPlay" << 0 << "";
    QTest::newRow("play button, stopped") << "btnPlay" << kStop << "play";
    QTest::newRow("play button, playing") << "btnPlay" << kPlay << "pause";
    QTest::newRow("play button, paused") << "btnPlay" << kPause << "play";
    QTest::newRow("round button, playing") << "btnplayPause" << kPlay << "pause";
    QTest::newRow("round button, paused") << "btnplayPause" << kPause << "play";
    QTest::newRow("upnp play, playing") << "upnpPlay" << kPlay << "play";
    QTest::newRow("upnp play, unknown") << "upnpPlay" << 0 << "play";
    QTest::newRow("upnp pause, playing") << "upnpPause" << kPlay << "pause";
    QTest::newRow("upnp pause, paused") << "upnpPause" << kPause << "";
    QTest::newRow("upnp pause, stopped") << "upnpPause" << kStop << "";
}

void TestCPlayUI::playPauseFollowsState()
{
    QFETCH(QString, source);
    QFETCH(int, state);
    QFETCH(QString, request);
    feed(makeStatus(state, 0, 10, 100));
    // The spies are created after the record was fed, so they count only what the click or the
    // command causes.
    QSignalSpy play(m_page.get(), &CPlayUI::sigPlay);
    QSignalSpy pause(m_page.get(), &CPlayUI::sigPlayPause);
    if (source == QLatin1String("upnpPlay")) {
        // Emitting the bridge's own signal takes the place of a control point on the network and
        // tests just the page's side of the connection.
        emit m_page->m_upnpBridge->upnpPlay();
    } else if (source == QLatin1String("upnpPause")) {
        emit m_page->m_upnpBridge->upnpPause();
    } else {
        auto* button = m_page->findChild<NewPushButton*>(source);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QCoreApplication::processEvents();
    // Both counts are compared in every row, so a request of the wrong kind fails as well as a
    // missing one. For "upnp pause, paused" both have to be 0.
    QCOMPARE(play.count(), request == QLatin1String("play") ? 1 : 0);
    QCOMPARE(pause.count(), request == QLatin1String("pause") ? 1 : 0);
}

// Walks the cycle off, repeat all, repeat one, off. A click only sends requests; the page learns
// of the new mode from the next record, which is why each step feeds one before it checks the
// picture. The requests are compared as one ordered list, so an additional, missing or swapped
// request fails too.
void TestCPlayUI::modeButtonCyclesOffRepeatAllRepeatOne()
{
    QStringList requests;
    // Returns a slot that notes the signal's name and its flag in one shared list, for example
    // "repeat 1". Four separate spies would show the counts but not the order across signals.
    auto record = [&requests](const char* name) {
        return [&requests, name](bool on) { requests << QStringLiteral("%1 %2").arg(name).arg(on); };
    };
    connect(m_page.get(), &CPlayUI::sigSingleMode, record("single"));
    connect(m_page.get(), &CPlayUI::sigRepeatMode, record("repeat"));
    connect(m_page.get(), &CPlayUI::sigRandomMode, record("random"));
    connect(m_page.get(), &CPlayUI::sigConsumeMode, record("consume"));
    Ui_CPlayUI* ui = m_page->ui;

    feed(modeStatus(false, false, false));
    QVERIFY(showsIcon(ui->btnplaymode, repeatmode_off));
    ui->btnplaymode->click();
    QTRY_COMPARE(requests, QStringList({"single 0", "repeat 1", "consume 0"}));

    requests.clear();
    feed(modeStatus(true, false, false));
    QVERIFY(showsIcon(ui->btnplaymode, allrepeatmode_on));
    ui->btnplaymode->click();
    // Only the step to repeat one also switches random off; the other two steps leave random out.
    QTRY_COMPARE(requests, QStringList({"single 1", "repeat 1", "random 0", "consume 0"}));

    requests.clear();
    feed(modeStatus(true, true, false));
    QVERIFY(showsIcon(ui->btnplaymode, singlmode_on));
    ui->btnplaymode->click();
    QTRY_COMPARE(requests, QStringList({"single 0", "repeat 0", "consume 0"}));

    // isHidden() is used because this page is never shown: isVisible() would be false for all
    // labels, whereas isHidden() tells which ones were hidden explicitly.
    QVERIFY(!ui->labelRepeat->isHidden());
    QVERIFY(!ui->labelRepeat_Single->isHidden());
    QVERIFY(!ui->labelSingle->isHidden());
    QVERIFY(ui->labelRandom->isHidden());

    // Single without repeat, and consume, are no step of the cycle and keep
    // the button's picture.
    feed(modeStatus(false, false, false));
    requests.clear();
    feed(modeStatus(false, true, false));
    QVERIFY(showsIcon(ui->btnplaymode, repeatmode_off));
    ui->btnplaymode->click();
    feed(modeStatus(true, false, false, true));
    QVERIFY(showsIcon(ui->btnplaymode, repeatmode_off));
    ui->btnplaymode->click();
    // Gives queued requests the chance to arrive; without it the empty list could merely mean that
    // they hadn't been delivered yet.
    QCoreApplication::processEvents();
    QVERIFY(requests.isEmpty());
}

// Before the first status the page knows no mode: the mode button does
// nothing and the random button asks for random off, once.
void TestCPlayUI::modeButtonsBeforeFirstStatus()
{
    Ui_CPlayUI* ui = m_page->ui;
    // The random button starts with its "on" picture, and a click asks for the opposite of what is
    // assumed, hence the request for off.
    QVERIFY(showsIcon(ui->btnrandom, ui->btnrandom->onIcon));
    QVERIFY(showsIcon(ui->btnplaymode, singlmode_on));
    QSignalSpy random(m_page.get(), &CPlayUI::sigRandomMode);
    QSignalSpy repeat(m_page.get(), &CPlayUI::sigRepeatMode);
    ui->btnplaymode->click();
    ui->btnrandom->click();
    QTRY_COMPARE(random.count(), 1);
    // QTRY_COMPARE returns as soon as the count is 1. Another round of events and a second
    // comparison show that no second request follows.
    QCoreApplication::processEvents();
    QCOMPARE(random.count(), 1);
    QCOMPARE(random.at(0).at(0).toBool(), false);
    QCOMPARE(repeat.count(), 0);
}

void TestCPlayUI::randomButtonInvertsLastSeenRandom()
{
    Ui_CPlayUI* ui = m_page->ui;
    QSignalSpy modes(m_page.get(), &CPlayUI::sigPlayMode);
    feed(modeStatus(true, false, true));
    QVERIFY(showsIcon(ui->btnrandom, ui->btnrandom->onIcon));
    // The mode is a combination of bits, so repeat and random together are compared as the two
    // constants joined by OR.
    QCOMPARE(m_page->m_playMode, PLAY_MODE_REPEAT | PLAY_MODE_RANDOM);
    feed(modeStatus(true, false, false));
    QVERIFY(showsIcon(ui->btnrandom, ui->btnrandom->offIcon));
    QCOMPARE(modes.count(), 2);
    QCOMPARE(modes.at(1), QVariantList({PLAY_MODE_REPEAT, false}));

    QSignalSpy random(m_page.get(), &CPlayUI::sigRandomMode);
    // The last record said random off, so this click has to ask for on.
    ui->btnrandom->click();
    QTRY_COMPARE(random.count(), 1);
    QCOMPARE(random.at(0).at(0).toBool(), true);

    // Under the remote focus the buttons show their focus pictures.
    ui->btnrandom->setflag(true);
    feed(modeStatus(true, false, true));
    QVERIFY(showsIcon(ui->btnrandom, ui->btnrandom->focusIcon));
}

// The step is 5 seconds, with limits at both ends. Back from 3 would be -2 and becomes 0. Forward
// from 195 reaches exactly 200 and is allowed, while 198 + 5 = 203 lies past the end and becomes
// 197, three seconds before it. With a total of 0 the forward step ends at 0, not at a negative
// position. Position -1 has no song to seek in, so no request is made.
void TestCPlayUI::fastSeekBounds_data()
{
    QTest::addColumn<int>("songPos");
    QTest::addColumn<uint>("elapsed");
    QTest::addColumn<uint>("total");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("seek"); // -1: no request

    QTest::newRow("back from 3 stops at 0") << 4 << 3u << 200u << false << 0;
    QTest::newRow("back 5 s") << 4 << 100u << 200u << false << 95;
    QTest::newRow("forward 5 s") << 4 << 100u << 200u << true << 105;
    QTest::newRow("forward to the end") << 4 << 195u << 200u << true << 200;
    QTest::newRow("forward past the end") << 4 << 198u << 200u << true << 197;
    QTest::newRow("stream without length") << 2 << 30u << 0u << true << 0;
    QTest::newRow("no current song") << -1 << 0u << 0u << true << -1;
    QTest::newRow("no current song, back") << -1 << 0u << 0u << false << -1;
}

void TestCPlayUI::fastSeekBounds()
{
    QFETCH(int, songPos);
    QFETCH(uint, elapsed);
    QFETCH(uint, total);
    QFETCH(bool, forward);
    QFETCH(int, seek);
    feed(makeStatus(kPlay, songPos, elapsed, total));
    QSignalSpy seeks(m_page.get(), &CPlayUI::sigSongSeekByPos);
    NewPushButton* button = forward ? m_page->ui->btnfastforward : m_page->ui->btnfastbackward;
    QTest::mouseClick(button, Qt::LeftButton);
    // The sign is checked before the casts below, since -1 stands for "no request" and would
    // become a huge number as uint.
    if (seek < 0) {
        QCOMPARE(seeks.count(), 0);
    } else {
        QCOMPARE(seeks.count(), 1);
        QCOMPARE(seeks.at(0), QVariantList({uint(songPos), uint(seek)}));
        // The slider shows the target at once, without waiting for the next record.
        QCOMPARE(m_page->ui->slider->value(), seek);
    }
    // Holds for the rows without a request too: the button has to leave its pressed look even when
    // there was nothing to seek.
    QVERIFY(showsIcon(button, button->focusOffIcon));
    // The seek lock is free again: the next poll moves the slider.
    feed(makeStatus(kPlay, songPos, 7, 200));
    QCOMPARE(m_page->ui->slider->value(), 7);
}

// A fast-seek release while a finger holds the slider neither blocks nor
// seeks; the slider's own release then seeks once.
void TestCPlayUI::fastSeekWhileSliderHeldWaitsForSlider()
{
    feed(makeStatus(kPlay, 1, 50, 200));
    QSignalSpy seeks(m_page.get(), &CPlayUI::sigSongSeekByPos);
    // Emitted by hand, not through a mouse press, so the slider counts as held while its value
    // stays at 50.
    emit m_page->ui->slider->sliderPressed();
    QTest::mouseClick(m_page->ui->btnfastforward, Qt::LeftButton);
    QCOMPARE(seeks.count(), 0);
    feed(makeStatus(kPlay, 1, 60, 200));
    // The record says 60, but a held slider must not be moved under the finger.
    QCOMPARE(m_page->ui->slider->value(), 50);
    emit m_page->ui->slider->sliderReleased();
    QCOMPARE(seeks.count(), 1);
    // The request carries the slider's own value, 50. A 55 would mean that the fast-seek step got
    // through, a 60 that the record did.
    QCOMPARE(seeks.at(0), QVariantList({1u, 50u}));
    feed(makeStatus(kPlay, 1, 61, 200));
    QCOMPARE(m_page->ui->slider->value(), 61);
}

void TestCPlayUI::sliderPressJumpsAndReleaseSeeks()
{
    // The page has to be on screen here, because the press position is worked out from the
    // slider's real width and height, which the layout sets only then.
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    feed(makeStatus(kPlay, 3, 10, 200));
    QSlider* slider = m_page->ui->slider;
    QSignalSpy seeks(m_page.get(), &CPlayUI::sigSongSeekByPos);
    const QPoint threeQuarters(slider->width() * 3 / 4, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, threeQuarters);
    // The range is 0 to 200, so three quarters of the width is about 150. The margin of 4 allows
    // for the handle's width and for rounding from pixels to seconds.
    QVERIFY(qAbs(slider->value() - 150) <= 4);
    // The exact value is kept for the checks below, since the press may land a few seconds beside
    // 150.
    const int held = slider->value();
    feed(makeStatus(kPlay, 3, 11, 200));
    QCOMPARE(slider->value(), held);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, threeQuarters);
    QCOMPARE(seeks.count(), 1);
    QCOMPARE(seeks.at(0), QVariantList({3u, uint(held)}));
}

// Records are fed one after another into the same page, because the later checks depend on what an
// earlier record left in the labels. 65 seconds read as 1:05 and 252 as 4:12.
void TestCPlayUI::timesAndAudioFormat()
{
    Ui_CPlayUI* ui = m_page->ui;
    QSignalSpy times(m_page.get(), &CPlayUI::sigSongTime);
    MPDStatus cd = makeStatus(kPlay, 0, 65, 252);
    setAudio(cd, "44100:16:2", 44100, 1411);
    feed(cd);
    QCOMPARE(ui->lableElaspedTime->text(), QStringLiteral("1:05"));
    QCOMPARE(ui->labelTotalTime->text(), QStringLiteral("4:12"));
    QCOMPARE(ui->labelAudioFormat->text(), QStringLiteral("PCM  |  1411 kbps  |  44.1 KHz"));
    QCOMPARE(times.last().at(0).toString(), QStringLiteral("1:05/4:12"));

    MPDStatus dsd = makeStatus(kPlay, 1, 2, 30);
    // For DSD the sample rate counts bytes, not bits: 352800 x 8 = 2822400, shown as 2.8224 MHz.
    // Two channels of that make the 5645 kbps.
    setAudio(dsd, "dsd64:2", 352800, 5645);
    feed(dsd);
    QCOMPARE(ui->labelAudioFormat->text(), QStringLiteral("DSD  |  5645 kbps  |  2.8224 MHz"));

    // A stream: the elapsed time runs past the total of 0 and keeps its text.
    MPDStatus stream = makeStatus(kPlay, 2, 40, 0);
    feed(stream);
    QCOMPARE(ui->lableElaspedTime->text(), QStringLiteral("0:02"));
    QCOMPARE(ui->labelTotalTime->text(), QStringLiteral("0:00"));
    // This record has no audio format, so the text of the DSD song before it must be gone.
    QCOMPARE(ui->labelAudioFormat->text(), QString());
    QCOMPARE(times.last().at(0).toString(), QStringLiteral("0:02/0:00"));
}

// The label and the panel follow different rules: the label is written for every valid volume,
// while the panel gets a message only when the volume differs from the last known one. A volume of
// -1 touches neither, so the label keeps its placeholder "earlier".
void TestCPlayUI::volumeDisplay_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("volume");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("panel"); // empty: nothing sent

    QTest::newRow("new volume") << 0 << 37 << "37"
                                << "setVol(37)\n";
    QTest::newRow("same volume") << 37 << 37 << "37"
                                 << "";
    QTest::newRow("down to 0") << 37 << 0 << "0"
                               << "setVol(0)\n";
    QTest::newRow("no volume") << 37 << -1 << "earlier"
                               << "";
}

void TestCPlayUI::volumeDisplay()
{
    QFETCH(int, before);
    QFETCH(int, volume);
    QFETCH(QString, label);
    QFETCH(QString, panel);
    // Set before the first record, because the page compares the incoming volume with this global.
    gsoft_vol = before;
    m_page->ui->labvol->setText(QStringLiteral("earlier"));
    QSignalSpy sent(m_page.get(), &CPlayUI::sigSetMCUVol);
    MPDStatus status = makeStatus(kPlay, 0, 1, 10);
    status.volume = volume;
    feed(status);
    // The same record a second time must not send anything more; the count below stays at 1 for a
    // changed volume.
    feed(status);
    QCOMPARE(m_page->ui->labvol->text(), label);
    QCOMPARE(sent.count(), panel.isEmpty() ? 0 : 1);
    if (!panel.isEmpty())
        QCOMPARE(sent.at(0).at(0).toString(), panel);
    // With -1 the last known volume has to survive; any other value is taken over.
    QCOMPARE(int(gsoft_vol), volume < 0 ? before : volume);
}

void TestCPlayUI::startUpDecision_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("stopped") << kStop;
    QTest::newRow("paused") << kPause;
    QTest::newRow("unknown") << 0;
    QTest::newRow("playing") << kPlay;
}

// The first status record decides once: playing asks the question, any other
// state opens the internal disks (a click on the disk button) shortly after.
// Later records never decide again.
void TestCPlayUI::startUpDecision()
{
    QFETCH(int, state);
    // Both spies have to exist before the first record, since that record triggers the decision.
    QSignalSpy disks(m_page->ui->btnDisk, &QAbstractButton::clicked);
    QSignalSpy question(m_page.get(), &CPlayUI::sigshowmes);
    feed(makeStatus(state, 0, 1, 10));
    QCOMPARE(question.count(), state == kPlay ? 1 : 0);
    // The click on the disk button comes from a delayed step, so it is waited for; the question,
    // in contrast, has already come and gone inside feed().
    if (state != kPlay)
        QTRY_COMPARE(disks.count(), 1);
    feed(makeStatus(kStop, 0, 2, 10));
    feed(makeStatus(kPlay, 0, 3, 10));
    QTest::qWait(1000); // nothing may follow: longer than the start-up delay
    QCOMPARE(disks.count(), state == kPlay ? 0 : 1);
    QCOMPARE(question.count(), state == kPlay ? 1 : 0);
}

// The question opens once the first record has been handled, so that the
// page shows that record behind it; Yes stops MPD and a second later opens
// the internal disks; No leaves both. The focus globals come back.
void TestCPlayUI::startUpQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestCPlayUI::startUpQuestion()
{
    QFETCH(bool, yes);
    QSignalSpy disks(m_page->ui->btnDisk, &QAbstractButton::clicked);
    QSignalSpy stop(m_page.get(), &CPlayUI::sigPlayStop);
    // Known start values for the focus globals. The question switches current_menu to 10 while it
    // is open, so finding 4 and 0 afterwards shows that they were restored.
    current_menu = 4;
    current_page = 0;
    QString timeShown;
    int menuWhileAsked = -1;
    QString text;
    // Runs while the question is open and only notes what it sees; the comparisons follow once it
    // is closed. The lambda writes into locals of this function, which are still alive because the
    // wait for the text below happens in the same function. A QVERIFY in here leaves the lambda
    // only, not the test.
    whenModalUp([&](QWidget* modal) {
        auto* question = qobject_cast<QMessageBox*>(modal);
        QVERIFY(question);
        text = question->text();
        timeShown = m_page->ui->lableElaspedTime->text();
        menuWhileAsked = current_menu;
        question->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    // Calls the slot directly instead of feed(), which would reject the question itself and
    // process events, so that it couldn't be seen whether the dialog opens inside the slot.
    m_page->slotMPDStatus(makeStatus(kPlay, 0, 7, 10));
    QCOMPARE(timeShown, QString()); // not asked inside the record's handling
    // This wait runs the event loop in which the queued question opens and gets its answer.
    QTRY_COMPARE(text, QStringLiteral("Whether to enter the home page?"));
    // Noted while the question was open: the record's 7 seconds were already on the page behind
    // it.
    QCOMPARE(timeShown, QStringLiteral("0:07"));
    QCOMPARE(menuWhileAsked, 10);
    QCOMPARE(int(current_menu), 4);
    QCOMPARE(int(current_page), 0);
    QCOMPARE(stop.count(), yes ? 1 : 0);
    if (yes)
        QTRY_COMPARE(disks.count(), 1);
    else
        QCOMPARE(disks.count(), 0);
}

// The indicators follow the link reports; a click shows a section of the
// network page in the pop-up, a second click closes it, the other
// indicator swaps the section in place.
void TestCPlayUI::linkIndicatorsAndPopup()
{
    m_page->show();
    // The first pictures are kept as images, as QPixmap has no comparison of its own. They stand
    // for "link down", the state before any report.
    const QImage wiredDown = m_page->ui->labelWireLine->pixmap(Qt::ReturnByValue).toImage();
    const QImage wirelessDown = m_page->ui->labelWireLess->pixmap(Qt::ReturnByValue).toImage();
    m_page->slotIndicateWireline(true);
    m_page->slotIndicateWireless(true);
    QVERIFY(m_page->ui->labelWireLine->pixmap(Qt::ReturnByValue).toImage() != wiredDown);
    QVERIFY(m_page->ui->labelWireLess->pixmap(Qt::ReturnByValue).toImage() != wirelessDown);
    m_page->slotIndicateWireless(false);
    QCOMPARE(m_page->ui->labelWireLess->pixmap(Qt::ReturnByValue).toImage(), wirelessDown);

    QWidget wireless;
    QWidget wired;
    // Two plain widgets take the place of the network page's sections, which the pop-up reaches
    // through these static pointers. When one is shown, the pop-up becomes its parent.
    NetWork::widgetWireless = &wireless;
    NetWork::widgetWireline = &wired;
    m_page->slotWirelessLabelClicked();
    auto* popup = m_page->findChild<QWidget*>(QStringLiteral("networkWidget"));
    QVERIFY(popup && popup->isVisible());
    QCOMPARE(wireless.parentWidget(), popup);
    QVERIFY(wireless.isVisible());
    // current_menu tells the remote control's focus where it is: 5 with the wireless section open,
    // 6 with the wired one, 4 again after the pop-up has closed.
    QCOMPARE(int(current_menu), 5);
    m_page->slotWirelineLabelClicked();
    QVERIFY(wired.isVisible() && !wireless.isVisible());
    QCOMPARE(int(current_menu), 6);
    m_page->slotWirelineLabelClicked();
    QVERIFY(!popup->isVisible());
    QCOMPARE(int(current_menu), 4);
    // Both widgets live on this function's stack and are taken back from the pop-up, as a Qt
    // parent deletes its children. The static pointers are cleared as well, since they would
    // otherwise point at dead widgets in later tests.
    wired.setParent(nullptr);
    wireless.setParent(nullptr);
    NetWork::widgetWireless = nullptr;
    NetWork::widgetWireline = nullptr;
}

void TestCPlayUI::menuAndDriveButtonsKeepPictureAfterTap_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("settings") << "btnSetting";
    QTest::newRow("internal disks") << "btnDisk";
    QTest::newRow("shares") << "btnNas";
    QTest::newRow("usb disk") << "btnusb_disk";
}

// These buttons have no picture of their own for the released state: a tap
// leaves the normal picture on them.
void TestCPlayUI::menuAndDriveButtonsKeepPictureAfterTap()
{
    QFETCH(QString, button);
    auto* target = m_page->findChild<NewPushButton*>(button);
    QVERIFY(target);
    target->show();
    QVERIFY(target->onIcon && !target->onIcon->isNull());
    QVERIFY(showsIcon(target, target->onIcon));
    QTest::mouseClick(target, Qt::LeftButton);
    QVERIFY(!target->icon().isNull());
    QVERIFY(showsIcon(target, target->onIcon));
    // The cache key proves that it is the same icon; the rendered pixels prove that it still draws
    // the same picture.
    QCOMPARE(target->icon().pixmap(32, 32).toImage(), target->onIcon->pixmap(32, 32).toImage());
}

void TestCPlayUI::languageChangeKeepsSongAndVolume()
{
    // The title contains a colon and a digit on purpose: a page that rebuilt its lines by
    // splitting the label's text at ": " would lose part of it.
    const QString title = QStringLiteral("Act 2: Finale");
    m_page->slotCurrentSong(makeSong(QStringLiteral("Music/HDD1/A/01.flac"), QStringLiteral("Opera"), title,
                                     QStringLiteral("Choir")));
    setCurAudio(QStringLiteral("mp"));
    ghw_vol = 191;
    // Several changes in a row, because a fault such as a prefix added each time may only show
    // after the first. sendEvent() delivers at once, so no wait is needed.
    for (int i = 0; i < 3; ++i) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(m_page.get(), &change);
    }
    QCOMPARE(m_page->ui->labelUri->text(),
             QStringLiteral("album: Opera\ntitle: Act 2: Finale\nartist: Choir"));
    // The output name decides which volume is shown: with "mp" it is the hardware value, where 191
    // reads as -0.5dB, and with "spdif" further down it is the software value, as a plain number.
    QCOMPARE(m_page->ui->labvol->text(), QStringLiteral("-0.5dB"));
    setCurAudio(QStringLiteral("spdif"));
    gsoft_vol = 42;
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(m_page.get(), &change);
    QCOMPARE(m_page->ui->labvol->text(), QStringLiteral("42"));
}

// Tags come from the files: a title that looks like markup is shown as it
// is, not rendered.
void TestCPlayUI::songLinesArePlainText()
{
    QSignalSpy taken(m_page.get(), &CPlayUI::sigRecievedCurrentSong);
    const QString title = QStringLiteral("<b>Loud</b> &amp; <i>clear</i> <img src=x>");
    m_page->slotCurrentSong(makeSong(QStringLiteral("x.flac"), QString(), title, QString()));
    QLabel* lines = m_page->ui->labelUri;
    // A QLabel guesses the format by default and would render such a title as rich text, so the
    // format itself is checked as well as the text.
    QCOMPARE(lines->textFormat(), Qt::PlainText);
    QCOMPARE(lines->text(), QStringLiteral("album: \ntitle: ") + title + QStringLiteral("\nartist: "));
    QCOMPARE(taken.count(), 1);
    QCOMPARE(m_page->m_currentUri, QStringLiteral("x.flac"));
}

// MPD's song position is a row of the queue model; under a search filter the
// table shows only some rows, and the current row must still be the song's.
void TestCPlayUI::songChangeSelectsRowThroughFilter()
{
    // Six songs, with the number row + 1 in column 1 and the title in column 2. The filter [135]
    // keeps Song 1, 3 and 5, which become the proxy's rows 0, 1 and 2. Queue position 3 therefore
    // has to select proxy row 1, showing title "Song 3" and number "4".
    QStandardItemModel queue(6, 3);
    for (int row = 0; row < 6; ++row) {
        queue.setItem(row, 1, new QStandardItem(QString::number(row + 1)));
        queue.setItem(row, 2, new QStandardItem(QStringLiteral("Song %1").arg(row)));
    }
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&queue);
    proxy.setFilterKeyColumn(2);
    proxy.setFilterRegExp(QStringLiteral("[135]"));
    QTableView* table = m_page->ui->tableView;
    table->setModel(&proxy);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Connected only after setModel(), because that call gives the table a new selection model.
    connect(table->selectionModel(), &QItemSelectionModel::currentChanged, m_page.get(),
            &CPlayUI::slot_setticker);
    m_page->show();

    QSignalSpy songIds(m_page.get(), &CPlayUI::sigCurrentSongIdChange);
    feed(makeStatus(kPlay, 3, 0, 100));
    QCOMPARE(table->currentIndex().row(), 1);
    QCOMPARE(table->currentIndex().data().toString(), QStringLiteral("Song 3"));
    QCOMPARE(m_page->m_selectedRow, 1);
    auto* title = qobject_cast<Ticker*>(table->indexWidget(proxy.index(1, 2)));
    auto* number = qobject_cast<Ticker*>(table->indexWidget(proxy.index(1, 1)));
    QVERIFY(title && number);
    QCOMPARE(title->tickerText(), QStringLiteral("Song 3"));
    QCOMPARE(number->tickerText(), QStringLiteral("4"));
    QVERIFY(number->m_alignCenter);
    QCOMPARE(songIds.count(), 1);
    QCOMPARE(songIds.at(0).at(0).toInt(), 103);

    feed(makeStatus(kPlay, 3, 1, 100));
    // Same song, one second later: the id signal marks a change of song and isn't repeated with
    // each poll.
    QCOMPARE(songIds.count(), 1);

    // A tap on the number cell keeps the title label on the title cell.
    table->setCurrentIndex(proxy.index(2, 1));
    QVERIFY(qobject_cast<Ticker*>(table->indexWidget(proxy.index(2, 2))));
    QVERIFY(qobject_cast<Ticker*>(table->indexWidget(proxy.index(2, 1))));
    QVERIFY(!table->indexWidget(proxy.index(1, 2)));

    // The filter hides song 2: no row is current, the labels go.
    feed(makeStatus(kPlay, 2, 0, 100));
    QVERIFY(!table->currentIndex().isValid());
    QVERIFY(!table->indexWidget(proxy.index(2, 2)));
    QCOMPARE(m_page->m_selectedRow, 2);
    QCOMPARE(songIds.count(), 2);
}

// File names are matched by exact case, and Folder.jpg wins over Cover.jpg. For a song inside a
// disc image the URI's folder is the image file itself, so the picture is looked for beside the
// image; its .iso suffix counts in either case.
void TestCPlayUI::coverPicture_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("shown"); // empty: the default picture

    const QString root = QString::fromLatin1(kCoverRoot);
    QTest::newRow("Folder.jpg") << QStringList{root + "/A/Folder.jpg"} << "Music/HDD1/cover-test/A/01.flac"
                                << root + "/A/Folder.jpg";
    QTest::newRow("Cover.jpg") << QStringList{root + "/B/Cover.jpg"} << "Music/HDD1/cover-test/B/01.flac"
                               << root + "/B/Cover.jpg";
    QTest::newRow("Folder.jpg first") << QStringList{root + "/C/Cover.jpg", root + "/C/Folder.jpg"}
                                      << "Music/HDD1/cover-test/C/01.flac" << root + "/C/Folder.jpg";
    QTest::newRow("lower-case name") << QStringList{root + "/D/cover.jpg"}
                                     << "Music/HDD1/cover-test/D/01.flac"
                                     << "";
    QTest::newRow("none") << QStringList() << "Music/HDD1/cover-test/E/01.flac"
                          << "";
    QTest::newRow("inside an image") << QStringList{root + "/F/Folder.jpg"}
                                     << "Music/HDD1/cover-test/F/Album.iso/01.dsf" << root + "/F/Folder.jpg";
    QTest::newRow("image, upper case") << QStringList{root + "/G/Cover.jpg"}
                                       << "Music/HDD1/cover-test/G/Album.ISO/01.dsf" << root + "/G/Cover.jpg";
}

void TestCPlayUI::coverPicture()
{
    QFETCH(QStringList, files);
    QFETCH(QString, uri);
    QFETCH(QString, shown);
    for (const QString& file : files)
        QVERIFY(writePicture(file, Qt::red));
    // The page only announces the cover by a signal. Here its own cover item is connected to it,
    // as screenshot() does too.
    connect(m_page.get(), &CPlayUI::sigShowFrontcover, m_page->m_coverItem, &CoverItem::slotShowFrontcover);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));

    m_page->slotCurrentSong(makeSong(uri, QString(), QString(), QString()));
    // The choice of file is made within the slot and can be checked at once; only the decoding
    // takes place later.
    QCOMPARE(m_page->m_coverItem->pictures(), shown.isEmpty() ? QStringList() : QStringList{shown});
    // The picture is decoded in the background, at the size it is shown.
    QTRY_VERIFY(!m_page->m_coverItem->isDecoding());
    QCoreApplication::processEvents();
    QGraphicsView* view = m_page->ui->graphicsView;
    const QImage picture = view->grab().toImage();
    const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    // Limits instead of pure red, because JPEG compression and scaling shift the colour slightly.
    const bool red = centre.red() > 200 && centre.green() < 60 && centre.blue() < 60;
    QCOMPARE(red, !shown.isEmpty());
    // Also checked when the default picture is expected: something has to be painted there, not an
    // empty view.
    QVERIFY(centre.alpha() > 0);
}

// The current song lies on a share that stopped answering: its picture
// counts as missing, and the page answers.
void TestCPlayUI::songOnHungShareShowsTheDefaultPicture()
{
    const QString mountPoint = QStringLiteral("/mpd/smb/HUNG/Music");
    QVERIFY(sandbox::mountHungFolder(mountPoint));
    QVERIFY(QDir().mkpath(QStringLiteral("/opt/media/smb")));
    // Song URIs are resolved below /opt/media, so this link leads smb/HUNG to the mount that
    // doesn't answer.
    QFile::link(QStringLiteral("/mpd/smb/HUNG"), QStringLiteral("/opt/media/smb/HUNG"));
    connect(m_page.get(), &CPlayUI::sigShowFrontcover, m_page->m_coverItem, &CoverItem::slotShowFrontcover);
    QSignalSpy received(m_page.get(), &CPlayUI::sigRecievedCurrentSong);
    // Three songs, each with a guard of its own, so that the page has to stay responsive for every
    // one of them and not just for the first.
    for (int song = 1; song <= 3; ++song) {
        GuiGuard guard("the current song's picture on a hung share");
        m_page->slotCurrentSong(
            makeSong(QStringLiteral("smb/HUNG/Music/A/0%1.flac").arg(song), QString(), QString(), QString()));
    }
    QCOMPARE(received.count(), 3);
    // An empty list is how the cover item says that it shows the default picture.
    QCOMPARE(m_page->m_coverItem->pictures(), QStringList());
    sandbox::releaseHungFolder(mountPoint);
}

// The engine's thread held (as by a library stop that never returns): the
// renderer is switched off and on and follows an address change without the
// GUI thread waiting for it; the engine catches up once it is free.
void TestCPlayUI::stuckEngineLeavesTheScreenAlone()
{
    RendererHost* host = m_page->m_rendererHost;
    QTRY_VERIFY(host->isRunning());
    QueuedSpy answers(host->m_engine, &UpnpEngine::answered);
    QSemaphore entered;
    QSemaphore release;
    // A queued call with the engine as its context runs in the engine's thread. It reports through
    // one semaphore that it has arrived, then blocks on the other until the test lets go.
    QMetaObject::invokeMethod(
        host->m_engine,
        [&] {
            entered.release();
            release.acquire();
        },
        Qt::QueuedConnection);
    // From here on the engine is surely blocked, so whatever the page asks of it stays queued.
    QVERIFY(entered.tryAcquire(1, kEngineWaitMs));
    {
        GuiGuard guard("the renderer switched and moved while its engine is held");
        m_page->slotStopUpnp();
        m_page->slotStartUpnp();
        host->noteAddressChange();
        // The address change is looked at once it settled.
        QTest::qWait(1000);
        // isOn() is what the page wants and changes at once; the engine's answers show what was
        // really done, and there can't be any yet.
        QVERIFY(host->isOn());
        QCOMPARE(answers.count(), 0);
    }
    // Has to come before the function ends, since the blocked call uses semaphores on this stack.
    release.release();
    // Withdrawn, started, and found serving the address.
    QVERIFY(answers.waitForCount(3, kEngineWaitMs));
    // The first answer belongs to the stop and says false: the requests are worked off in the
    // order they were made.
    QCOMPARE(answers.calls().at(0).at(0).toBool(), false);
    QTRY_VERIFY(host->isRunning());
}

void TestCPlayUI::rendererFollowsStatus()
{
    // Its services are set up at its first start, in the engine's thread.
    QTRY_VERIFY(m_page->m_rendererHost->isRunning());
    UpnpRenderer* renderer = m_page->m_renderer;
    feed(makeStatus(kPlay, 0, 65, 252));
    // The renderer gets its times as hours, minutes, seconds and milliseconds: 65 seconds become
    // 0:01:05.000 and 252 become 0:04:12.000.
    QCOMPARE(rendererValue(renderer, "RelativeTimePosition"), QStringLiteral("0:01:05.000"));
    QCOMPARE(rendererValue(renderer, "CurrentTrackDuration"), QStringLiteral("0:04:12.000"));
    QCOMPARE(rendererValue(renderer, "TransportState"), QStringLiteral("PLAYING"));
    QVERIFY(showsIcon(m_page->ui->btnplayPause, m_page->ui->btnplayPause->onIcon));

    feed(makeStatus(kPause, 0, 66, 252));
    QCOMPARE(rendererValue(renderer, "TransportState"), QStringLiteral("PAUSED_PLAYBACK"));
    QVERIFY(showsIcon(m_page->ui->btnplayPause, m_page->ui->btnplayPause->offIcon));
    feed(makeStatus(kStop, 0, 0, 252));
    QCOMPARE(rendererValue(renderer, "TransportState"), QStringLiteral("STOPPED"));

    // Switched off, the renderer is left alone.
    m_page->slotStopUpnp();
    // Differs from the record before in state and total, so an update that slipped through would
    // show as PLAYING and 0:01:40.000.
    feed(makeStatus(kPlay, 1, 70, 100));
    QCOMPARE(rendererValue(renderer, "TransportState"), QStringLiteral("STOPPED"));
    QCOMPARE(rendererValue(renderer, "CurrentTrackDuration"), QStringLiteral("00:00:00"));
}

void TestCPlayUI::controlPointRequests()
{
    QSignalSpy seeks(m_page.get(), &CPlayUI::sigSongSeekByPos);
    QSignalSpy stops(m_page.get(), &CPlayUI::sigPlayStop);
    feed(makeStatus(kPlay, 5, 10, 300));
    emit m_page->m_upnpBridge->upnpSeek(90);
    emit m_page->m_upnpBridge->upnpStop();
    QCOMPARE(seeks.count(), 1);
    // The control point names only a time; the song position, 5, comes from the last record.
    QCOMPARE(seeks.at(0), QVariantList({5u, 90u}));
    QCOMPARE(stops.count(), 1);

    // With position -1 there is no song to seek in, so the same request must leave the count at 1.
    feed(makeStatus(kStop, -1));
    emit m_page->m_upnpBridge->upnpSeek(90);
    QCOMPARE(seeks.count(), 1);
}

void TestCPlayUI::upnpSetting_data()
{
    QTest::addColumn<QString>("stored"); // empty: no key
    QTest::addColumn<bool>("on");
    QTest::newRow("no key") << "" << true;
    QTest::newRow("true") << "true" << true;
    QTest::newRow("false") << "false" << false;
}

void TestCPlayUI::upnpSetting()
{
    QFETCH(QString, stored);
    QFETCH(bool, on);
    // Waits for the start made by the new page itself, so that the row "false" sees a running
    // renderer being switched off.
    QTRY_VERIFY(m_page->m_rendererHost->isRunning());
    // The braces matter: the settings object writes its file at the latest when it is destroyed,
    // which has to happen before the page reads it.
    if (!stored.isEmpty()) {
        QSettings settings(QString::fromLatin1(kConfigFile), QSettings::IniFormat);
        settings.setValue(QStringLiteral("upnp"), stored);
    }
    QSignalSpy switched(m_page.get(), &CPlayUI::sigUpnpStateChange);
    m_page->slotStartUpRunUpnp();
    QCOMPARE(m_page->m_rendererHost->isOn(), on);
    // The engine answers from its own thread.
    QTRY_COMPARE(m_page->m_rendererHost->isRunning(), on);
    QCOMPARE(switched.count(), 1);
    QCOMPARE(switched.at(0).at(0).toBool(), on);
    // A fresh object reads what the page stored. Without a key the page has to write its default,
    // so "true" is expected there as well.
    QSettings settings(QString::fromLatin1(kConfigFile), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("upnp")).toString(),
             on ? QStringLiteral("true") : QStringLiteral("false"));
    struct stat info = {};
    QCOMPARE(stat(kConfigFile, &info), 0);
    // The mask drops the file type bits. The page has to leave the file readable and writable for
    // its owner alone.
    QCOMPARE(int(info.st_mode & 0777), 0600);
}

// The page stops its picture search and its renderer when it goes, so that
// another can start at once; the style of the seek slider leaves the
// application style alone.
void TestCPlayUI::destroyWhileSearchingThenCreateAgain()
{
    // Two requests in a row, so that the page goes while a search is under way and another has
    // been asked for.
    m_page->m_coverItem->searchPicture();
    m_page->m_coverItem->searchPicture();
    m_page.reset();
    m_page.reset(new CPlayUI(nullptr));
    QTRY_VERIFY(m_page->m_rendererHost->isRunning());
    QVERIFY(QApplication::style() && !QApplication::style()->objectName().isEmpty());
    // A plain slider draws with the application style. Had the page's slider style taken that
    // style along when it was destroyed, painting here would fail.
    QSlider slider(Qt::Horizontal);
    slider.resize(200, 30);
    QVERIFY(!slider.grab().isNull());
    m_page->m_coverItem->searchPicture();
    // Shows that the new page's search can also run to its end, with a generous limit for a loaded
    // machine.
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->m_coverItem->isSearching(), 30000);
}

// Saves the page, fed a realistic status, to $ZORVIK_SCREENSHOT_DIR.
void TestCPlayUI::screenshot()
{
    const QString dir = qEnvironmentVariable("ZORVIK_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("ZORVIK_SCREENSHOT_DIR not set");
    // The page from init() goes first, so that there aren't two pages, each with a renderer, at
    // the same time.
    m_page.reset();
    QMainWindow window;
    Skin::loadStyleSheet(&window, QStringLiteral(":/window_style.qss"));
    window.setWindowFlags(Qt::FramelessWindowHint);
    // Owned by the window once it is the central widget, so it isn't kept in m_page or deleted
    // here.
    auto* page = new CPlayUI(&window);
    window.setCentralWidget(page);
    window.resize(1920, 1080);

    // The queue as the main window sets it up.
    PlaylistTableModel queue;
    PlaylistTableProxyModel proxy;
    proxy.setSourceModel(&queue);
    QFont font = window.font();
    font.setPointSize(30);
    queue.setFont(font);
    const QStringList titles = {"So What",
                                "Freddie Freeloader",
                                "Blue in Green",
                                "All Blues",
                                "Flamenco Sketches",
                                "Round Midnight (Take 2, alternate)",
                                "My Funny Valentine",
                                "Autumn Leaves",
                                "Naima",
                                "Giant Steps"};
    auto* songs = new QList<Song*>;
    for (int i = 0; i < titles.size(); ++i) {
        Song* song = new Song;
        // The ids follow the same rule as in makeStatus(), so the record for position 2 marks the
        // row "Blue in Green".
        song->id = 100 + i;
        song->pos = unsigned(i);
        song->title = titles.at(i);
        song->artist = QStringLiteral("Miles Davis");
        song->duration = 300 + 17 * unsigned(i);
        songs->append(song);
    }
    queue.updatePlaylist(songs);
    QTableView* table = page->ui->tableView;
    table->setModel(&proxy);
    for (int column : {0, 3, 4, 5, 6})
        table->setColumnHidden(column, true);
    table->setColumnWidth(1, 150);
    const QMargins margins = page->ui->horizontalLayout_3->contentsMargins();
    // The title column takes what remains of the 1920 pixels after the number column, the scroll
    // bar, the layout's margins, the widget beside the table and a further 28.
    table->setColumnWidth(2, 1920 - 150 - table->verticalScrollBar()->width() - margins.left() -
                                 margins.right() - page->ui->widget->width() - 28);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(115);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(table->selectionModel(), &QItemSelectionModel::currentChanged, page, &CPlayUI::slot_setticker);
    // Lets the queue model know the id of the playing song, so that the connection has to exist
    // before the first record is fed.
    connect(page, &CPlayUI::sigCurrentSongIdChange, &queue, &PlaylistTableModel::updateCurrentSong);
    connect(page, &CPlayUI::sigShowFrontcover, page->m_coverItem, &CoverItem::slotShowFrontcover);
    page->ui->playControlWidget->show();

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    page->slotCurrentSong(makeSong(QStringLiteral("Music/HDD1/Kind of Blue/03.flac"),
                                   QStringLiteral("Kind of Blue"), QStringLiteral("Blue in Green"),
                                   QStringLiteral("Miles Davis")));
    MPDStatus status = makeStatus(kPlay, 2, 125, 337);
    status.volume = 62;
    status.repeat = true;
    setAudio(status, "44100:16:2", 44100, 1411);
    // Called directly because feed() works on m_page, which is empty in this test.
    page->slotMPDStatus(status);
    // Time for queued work, the cover's decoding and the repaint, before the window is grabbed.
    QTest::qWait(300);
    QDir().mkpath(dir);
    QVERIFY(window.grab().save(dir + QStringLiteral("/nowplaying.png")));
}

QTEST_MAIN(TestCPlayUI)
#include "tst_cplayui.moc"
