/*
 * Starts the player: it clears leftovers, restores volumes, output and language from the settings
 * file, and shows a splash picture until the main window is up. The globals are filled before the
 * window is built, because its constructor reads them.
 */
#include "common/childprocess.h"
#include "common/globals.h"
#include "engine/audiooutput.h"
#include "engine/enginetypes.h"
#include "main/audiosettings.h"
#include "main/languageloader.h"
#include "main/mainwindow.h"
#include "main/sigtermsaver.h"
#include "storage/satadisk.h"

#include <QApplication>
#include <QFont>
#include <QSettings>
#include <QSplashScreen>
#include <QTextCodec>
#include <csignal>
#include <cstdlib>
#include <memory>

namespace {
const char* const kSataConfig = "/run/sata_config.ini";
const char* const kSplashPicture = "./images/playerbg.png";
const char* const kFontFamily = "PingFang SC";

// Leftovers of an interrupted settings write and the USB links of the last
// run, which the USB-disk worker makes again.
void removeLeftovers()
{
    ChildProcess::runShell("rm -rf /opt/zorvik/config.ini.*");
    ChildProcess::runShell("rm -rf /opt/media/usb/*");
}

void startSambaWhenDiskMounted(QSettings& sataConfig)
{
    // A missing file or key counts as no disk, and Samba is not started.
    if (sataConfig.value(QStringLiteral("atadisk"), false).toBool())
        ChildProcess::runShell("/etc/init.d/samba start");
}
} // namespace

int main(int argc, char* argv[])
{
    // Writing to a closed pipe or socket then fails with an error instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
    SigtermSaver::installHandler();
    removeLeftovers();
    registerEngineTypes();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    QApplication app(argc, argv);
    SigtermSaver sigtermSaver(QString::fromLatin1(kConfigIni));
    QApplication::setFont(QFont(QString::fromLatin1(kFontFamily), -1, QFont::Normal, false));

    QSettings settings(QString::fromLatin1(kConfigIni), QSettings::IniFormat);
    const AudioSettings::Values audio = AudioSettings::load(QString::fromLatin1(kConfigIni));
    ghw_vol = audio.hwvol;
    gsoft_vol = audio.sotfvol;
    // The current output is what setAudio returns, which need not be the stored name.
    setCurAudio(setAudio(audio.audio));
    // Without a stored language, 1 (Simplified Chinese) is used.
    LanguageLoader::install(settings.value(QStringLiteral("language"), 1).toInt());

    QSplashScreen splash(QPixmap(QString::fromLatin1(kSplashPicture)));
    // The internal-disk probe does all its work in the constructor.
    delete new SataDisk(nullptr);
    splash.show();
    QSettings sataConfig(QString::fromLatin1(kSataConfig), QSettings::IniFormat);
    startSambaWhenDiskMounted(sataConfig);
    splash.showMessage(QObject::tr("please wait..."), Qt::AlignCenter, Qt::white);
    splash.repaint();
    // The event loop starts only at exec(), so pending events are handled here to get the splash
    // drawn.
    QApplication::processEvents();

    // Declared after app, so the window is destroyed before the QApplication.
    auto window = std::make_unique<MainWindow>();
    window->show();
    splash.finish(window.get());
    return QApplication::exec();
}
