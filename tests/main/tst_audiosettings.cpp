/*
 * Checks that audio settings survive a save and a load, and that the saved file is open to its
 * owner alone. Each test passes its own config path in a fresh temporary folder to the static
 * calls, so no test sees another's file.
 */
#include "main/audiosettings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

class TestAudioSettings : public QObject
{
    Q_OBJECT
private slots:
    void defaultsWhenKeysMissing();
    void saveKeepsFilePrivate();
    void emptyOutputKeepsStoredChoice();
};

// Masking with 07777 drops the file-type bits: a regular file's 0100600 becomes 0600.
static mode_t fileMode(const QString& path)
{
    struct stat st = {};
    stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

void TestAudioSettings::defaultsWhenKeysMissing()
{
    QTemporaryDir dir;
    const auto values = AudioSettings::load(dir.filePath("config.ini"));
    QCOMPARE(values.audio, QString("mp"));
    QCOMPARE(values.hwvol, 90);
    QCOMPARE(values.sotfvol, 50);
}

void TestAudioSettings::saveKeepsFilePrivate()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    {
        // The inner scope closes the file, so its contents are flushed before save opens the same
        // path.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[General]\nlanguage=2\nwireless_appwd=secret\n");
        // Starts at 0604, so the later 0600 shows that save removes access that was already
        // granted.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    }
    AudioSettings::save(path, "spdif", 120, 33);
    QCOMPARE(fileMode(path), mode_t(0600));

    const auto values = AudioSettings::load(path);
    QCOMPARE(values.audio, QString("spdif"));
    QCOMPARE(values.hwvol, 120);
    QCOMPARE(values.sotfvol, 33);
    // QSettings maps the [General] section to keys without a prefix; both foreign keys must
    // outlive the save.
    QSettings settings(path, QSettings::IniFormat);
    QCOMPARE(settings.value("language").toInt(), 2);
    QCOMPARE(settings.value("wireless_appwd").toString(), QString("secret"));

    // A path with no file yet: the mode must be right on creation too.
    const QString fresh = dir.filePath("fresh.ini");
    AudioSettings::save(fresh, "mp", 90, 50);
    QCOMPARE(fileMode(fresh), mode_t(0600));
}

void TestAudioSettings::emptyOutputKeepsStoredChoice()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    AudioSettings::save(path, "hdmi", 90, 50);
    // The null output name leaves "hdmi" stored, while both volumes are still written.
    AudioSettings::save(path, QString(), 100, 60);
    const auto values = AudioSettings::load(path);
    QCOMPARE(values.audio, QString("hdmi"));
    QCOMPARE(values.hwvol, 100);
    QCOMPARE(values.sotfvol, 60);
}

QTEST_GUILESS_MAIN(TestAudioSettings)
#include "tst_audiosettings.moc"
