/*
 * Checks where PasswordDialog takes its pass phrase from and where it puts it. The dialog is
 * prefilled from the settings file if the BSSID matches, a lookup by network name in the
 * wpa_supplicant configuration can replace that, and confirming writes the typed text back. Both
 * files are deleted before each test and row, so a test writes what it needs before it constructs
 * the dialog. Further tests cover the echo mode, the on-screen keyboard with its key table and
 * global state, and the translated texts.
 */
#include "network/passworddialog.h"

#include "common/globals.h"
#include "common/widgetkeyboard.h"
#include "modalwait.h"
#include "network/wirelesssettings.h"
#include "sandbox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

namespace {
const char* const kIni = "/opt/zorvik/wireless.ini";
const char* const kConfig = "/opt/zorvik/wps.conf";

// Finds the edit by its object name, so the tests depend on the name given in the dialog's form.
QLineEdit* passEdit(PasswordDialog& dialog)
{
    return dialog.findChild<QLineEdit*>("edtPassword");
}
} // namespace

class TestPasswordDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void prefillFromSettings_data();
    void prefillFromSettings();
    void prefillFromConfig_data();
    void prefillFromConfig();
    void confirmStoresAsTyped_data();
    void confirmStoresAsTyped();
    void macAddressStored();
    void showPassPhrase();
    void keyGrid();
    void keyboardMarksTheDialog();
    void screenshots();
};

void TestPasswordDialog::initTestCase()
{
    // Skips all tests of the class, since init() deletes files under /opt.
    if (!sandbox::isInBox())
        QSKIP("needs the box sandbox");
    QDir().mkpath(QStringLiteral("screenshots"));
}

void TestPasswordDialog::init()
{
    QFile::remove(kIni);
    QFile::remove(kConfig);
}

void TestPasswordDialog::prefillFromSettings_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("bssid");
    QTest::addColumn<QString>("text");
    QTest::newRow("same bssid") << "[General]\nmacaddr=02:00:00:00:00:01\npassword=stored-pass\n"
                                << "02:00:00:00:00:01"
                                << "stored-pass";
    QTest::newRow("other bssid") << "[General]\nmacaddr=02:00:00:00:00:01\npassword=stored-pass\n"
                                 << "02:00:00:00:00:02"
                                 << "";
    // An empty ini means that no file is written. Address and pass phrase then both fall back to
    // built-in values, and this BSSID equals the built-in address, so the built-in pass phrase
    // appears.
    QTest::newRow("no file, default mac") << ""
                                          << "00:11:22:33:44:55"
                                          << "5917350826";
}

void TestPasswordDialog::prefillFromSettings()
{
    QFETCH(QString, ini);
    QFETCH(QString, bssid);
    QFETCH(QString, text);
    if (!ini.isEmpty())
        QVERIFY(sandbox::writeFile(kIni, ini, 0600));
    PasswordDialog dialog(nullptr, bssid);
    QCOMPARE(passEdit(dialog)->text(), text);
    QCOMPARE(dialog.getPassword(), text);
}

void TestPasswordDialog::prefillFromConfig_data()
{
    QTest::addColumn<QByteArray>("ssid");
    QTest::addColumn<QString>("text");
    // The value itself contains an equals sign, so only the first one on the line may separate:
    // psk="pass=word" must give pass=word, not pass.
    QTest::newRow("pass phrase with =, replaces the settings") << QByteArray("Home") << "pass=word";
    // The block has no psk line, so there is nothing to replace the prefilled text with, and the
    // pass phrase of the next block must not be taken.
    QTest::newRow("open network keeps the settings") << QByteArray("Open") << "stored-pass";
    // pass=word occurs in the file only as a psk value; a search that does not tie names to ssid
    // lines would match it.
    QTest::newRow("name equal to a pass phrase") << QByteArray("pass=word") << "stored-pass";
    // wpa_supplicant writes such names as unquoted hex: the bytes e4 b8 ad appear as ssid=e4b8ad.
    QTest::newRow("chinese name in hex") << QByteArray("\xe4\xb8\xad") << "zh secret";
    // The byte e9 alone is not valid UTF-8, and a QString would not preserve it; hence the column
    // type QByteArray. In the file the name is 636166e9.
    QTest::newRow("name not UTF-8") << QByteArray("caf\xe9") << "latin secret";
}

void TestPasswordDialog::prefillFromConfig()
{
    QFETCH(QByteArray, ssid);
    QFETCH(QString, text);
    // The stored address equals the BSSID given to the dialog, so stored-pass is prefilled and a
    // row without a match can be recognised by it.
    QVERIFY(sandbox::writeFile(kIni, "[General]\nmacaddr=aa\npassword=stored-pass\n", 0600));
    QVERIFY(sandbox::writeFile(kConfig,
                               "ctrl_interface=/var/run/wpa_supplicant\nupdate_config=1\n\n"
                               "network={\n\tssid=\"Home\"\n\tpsk=\"pass=word\"\n\tkey_mgmt=WPA-PSK\n}\n"
                               "network={\n\tssid=\"Open\"\n\tkey_mgmt=NONE\n}\n"
                               "network={\n\tssid=e4b8ad\n\tpsk=\"zh secret\"\n}\n"
                               "network={\n\tssid=636166e9\n\tpsk=\"latin secret\"\n}\n",
                               0600));
    PasswordDialog dialog(nullptr, "aa");
    // Called for its effect: with a name, getPassword looks into the configuration and may replace
    // the text. The call without a name then only reads it.
    dialog.getPassword(ssid);
    QCOMPARE(dialog.getPassword(), text);
}

void TestPasswordDialog::confirmStoresAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("stored");
    QTest::newRow("blanks kept") << "  abc defg  " << true;
    QTest::newRow("64 hex") << QString(64, QLatin1Char('f')) << true;
    QTest::newRow("too short") << "short" << false;
    // Eight characters, 24 bytes in UTF-8: the length lies within 8 to 63 either way, so the
    // refusal comes from the characters.
    QTest::newRow("not ascii") << QString::fromUtf8("密码密码密码密码") << false;
}

void TestPasswordDialog::confirmStoresAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(bool, stored);
    PasswordDialog dialog(nullptr, "aa");
    dialog.show();
    passEdit(dialog)->setText(typed);
    dialog.findChild<QPushButton*>("btnConfirm")->click();
    // Confirming closes the dialog as accepted even when the pass phrase is not stored, so a
    // caller cannot tell from the result whether it was.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    // init() removed the file, so its existence alone shows whether anything was written.
    QCOMPARE(QFile::exists(kIni), stored);
    if (stored) {
        QCOMPARE(WirelessSettings::password(), typed);
        QCOMPARE(sandbox::fileMode(kIni), mode_t(0600));
    }
}

void TestPasswordDialog::macAddressStored()
{
    PasswordDialog dialog(nullptr, "aa");
    dialog.setMacAddress("02:00:00:00:00:09");
    QCOMPARE(WirelessSettings::macAddress(), QString("02:00:00:00:00:09"));
    QCOMPARE(sandbox::fileMode(kIni), mode_t(0600));
    PasswordDialog again(nullptr, "02:00:00:00:00:09");
    // Only the address has been stored. The new dialog matches it, finds no pass phrase beside it
    // and shows the default one.
    QCOMPARE(again.getPassword(), WirelessSettings::defaultApPassPhrase());
}

void TestPasswordDialog::showPassPhrase()
{
    PasswordDialog dialog(nullptr, "aa");
    auto* box = dialog.findChild<QCheckBox*>("CB_paw");
    QCOMPARE(passEdit(dialog)->echoMode(), QLineEdit::Password);
    box->setChecked(true);
    QCOMPARE(passEdit(dialog)->echoMode(), QLineEdit::Normal);
    // The keyboard has an input line of its own, which must follow the check box too, or it would
    // show the pass phrase while the dialog hides it.
    QCOMPARE(dialog.keyboard->findChild<QLineEdit*>("edtInput")->echoMode(), QLineEdit::Normal);
    box->setChecked(false);
    QCOMPARE(passEdit(dialog)->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.keyboard->findChild<QLineEdit*>("edtInput")->echoMode(), QLineEdit::Password);
}

void TestPasswordDialog::keyGrid()
{
    PasswordDialog dialog(nullptr, "aa");
    const int counts[kKeyRows] = {13, 14, 14, 12, 12, 7};
    const char* first[kKeyRows] = {"btnEsc", "btnTilt", "btnTab", "btnCaps", "btnShiftLeft", "btnCtrlLeft"};
    for (int row = 0; row < kKeyRows; ++row) {
        // Counts up to the first null entry; the loop after it requires null for the rest.
        // Together they show that a row is filled from the left without gaps, 72 keys in all.
        int keys = 0;
        while (keys < kKeyColumns && dialog.keyButtons[row][keys])
            ++keys;
        QCOMPARE(keys, counts[row]);
        for (int column = keys; column < kKeyColumns; ++column)
            QVERIFY(!dialog.keyButtons[row][column]);
        QCOMPARE(dialog.keyButtons[row][0]->objectName(), QString(first[row]));
    }
    // Last keys of two rows: a row of 7 ends at index 6, one of 14 at index 13.
    QCOMPARE(dialog.keyButtons[5][6]->objectName(), QString("btnArrowR"));
    QCOMPARE(dialog.keyButtons[1][13]->objectName(), QString("btnBackSpace"));
    // Both names must refer to the same storage, so the addresses are compared and not the
    // contents.
    QCOMPARE(&dialog.keyGrid[0][0], &dialog.keyButtons[0][0]);
    QCOMPARE(dialog.keyRow, 0);
    QCOMPARE(dialog.keyColumn, 0);
}

void TestPasswordDialog::keyboardMarksTheDialog()
{
    PasswordDialog dialog(nullptr, "aa");
    passEdit(dialog)->setText("abc");
    current_menu = 4;
    // Starts at a value that the check below does not accept, so a callback that never ran makes
    // the test fail.
    int menuWhileOpen = -1;
    PasswordDialog* markWhileOpen = nullptr;
    QString lineWhileOpen;
    // Registered first, because the click below does not return until the keyboard is closed.
    whenModalUp([&](QWidget* keyboard) {
        menuWhileOpen = current_menu;
        markWhileOpen = pwd;
        lineWhileOpen = keyboard->findChild<QLineEdit*>("edtInput")->text();
        keyboard->findChild<QPushButton*>("btnClose")->click();
    });
    emit passEdit(dialog)->textChanged("abc");
    // passEdit returns a QLineEdit, which has no clicked member, so the signal of the edit's
    // actual class is invoked by name.
    QMetaObject::invokeMethod(passEdit(dialog), "clicked");
    QCOMPARE(menuWhileOpen, 8);
    QCOMPARE(markWhileOpen, &dialog);
    QCOMPARE(lineWhileOpen, QString("abc"));
    // On closing, the menu number from before, 4, must be back and the global pointer cleared, or
    // it would outlive the dialog.
    QCOMPARE(int(current_menu), 4);
    QVERIFY(!pwd);
}

void TestPasswordDialog::screenshots()
{
    {
        PasswordDialog dialog(nullptr, "aa");
        passEdit(dialog)->setText("secret");
        dialog.show();
        QVERIFY(dialog.grab().save("screenshots/wifi-passphrase-en.png"));
    }
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral("translate/zh.qm")));
    // Installed before the dialog is constructed, so that its texts are looked up in Chinese from
    // the start.
    QCoreApplication::installTranslator(&chinese);
    PasswordDialog dialog(nullptr, "aa");
    passEdit(dialog)->setText("secret");
    dialog.show();
    QCOMPARE(dialog.findChild<QPushButton*>("btnConfirm")->text(), QString::fromUtf8("确定"));
    QVERIFY(dialog.grab().save("screenshots/wifi-passphrase-zh.png"));
    // Qt asks all installed translators, the latest first. Were this one left in, a text missing
    // from the traditional file would appear in simplified characters.
    QCoreApplication::removeTranslator(&chinese);

    QTranslator traditional;
    QVERIFY(traditional.load(QStringLiteral("translate/zh_hg.qm")));
    QCoreApplication::installTranslator(&traditional);
    PasswordDialog dialogHg(nullptr, "aa");
    passEdit(dialogHg)->setText("secret");
    dialogHg.show();
    // This differs from the simplified text in its first character, so the check tells the two
    // translations apart.
    QCOMPARE(dialogHg.findChild<QPushButton*>("btnConfirm")->text(), QString::fromUtf8("確定"));
    QVERIFY(dialogHg.grab().save("screenshots/wifi-passphrase-zh_hg.png"));
    QCoreApplication::removeTranslator(&traditional);
}

QTEST_MAIN(TestPasswordDialog)
#include "tst_passworddialog.moc"
