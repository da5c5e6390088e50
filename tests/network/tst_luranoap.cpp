/*
 * Checks a Wi-Fi access point dialog and the pass phrase lookup of WirelessSettings against real
 * settings files in the box sandbox. Before each test function, and before each data row, init()
 * puts the files back to a known state, and a test that needs another state changes them before it
 * builds its dialog. Where a click brings up a modal window, the handler is armed first and leaves
 * what it saw in local variables, which are compared once the click has returned.
 */
#include "network/luranoap.h"

#include "common/globals.h"
#include "modalwait.h"
#include "network/wirelesssettings.h"
#include "sandbox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QValidator>
#include <QtTest>

namespace {
const char* const kIni = "/opt/zorvik/wireless.ini";

QLineEdit* edit(LuranoAp& dialog, const char* name)
{
    return dialog.findChild<QLineEdit*>(name);
}
} // namespace

class TestLuranoAp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void confirm_data();
    void confirm();
    void defaultApPassPhrase_data();
    void defaultApPassPhrase();
    void prefillAndGetters();
    void gatewayChecked_data();
    void gatewayChecked();
    void keyboardModes_data();
    void keyboardModes();
};

void TestLuranoAp::initTestCase()
{
    // A skip here skips the whole class, so init() never rewrites the settings under /opt on a
    // machine outside the sandbox.
    if (!sandbox::isInBox())
        QSKIP("needs the box sandbox");
}

void TestLuranoAp::init()
{
    // confirm() looks for this same pass phrase after each row, so the two texts must stay equal.
    QVERIFY(sandbox::writeFile(kIni, "[General]\nmacaddr=02:00:00:00:00:01\npassword=client-secret\n", 0600));
    QFile::remove(kConfigIni);
}

void TestLuranoAp::confirm_data()
{
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<QString>("refusal"); // a word of the warning; empty: accepted
    const QString gateway = "192.168.3.1";
    QTest::newRow("valid") << "XXUXH7"
                           << "5917350826" << gateway << "";
    // Five characters pass: the dialog itself sets no minimum key length.
    QTest::newRow("short key left to the page") << "XXUXH7"
                                                << "12345" << gateway << "";
    // Two characters, but six bytes in UTF-8.
    QTest::newRow("chinese name") << QString::fromUtf8("客厅") << "abcdefgh" << gateway << "";
    QTest::newRow("leading zeros") << "XXUXH7"
                                   << "abcdefgh"
                                   << "192.168.010.001"
                                   << "";
    QTest::newRow("comma in the name") << "box,SEC=OPEN"
                                       << "abcdefgh" << gateway << "comma";
    QTest::newRow("comma in the key") << "XXUXH7"
                                      << "abcdefgh,KEY=x" << gateway << "comma";
    // Bad characters, an empty name and an overlong one all expect the warning that mentions the
    // comma; only gateway faults have another text.
    QTest::newRow("control character") << "XX\x1b"
                                       << "abcdefgh" << gateway << "comma";
    QTest::newRow("empty name") << ""
                                << "abcdefgh" << gateway << "comma";
    // One byte over the 32 that an SSID can hold.
    QTest::newRow("33-byte name") << QString(33, QLatin1Char('n')) << "abcdefgh" << gateway << "comma";
    QTest::newRow("incomplete gateway") << "XXUXH7"
                                        << "abcdefgh"
                                        << "192.168.3."
                                        << "gateway";
    QTest::newRow("no gateway") << "XXUXH7"
                                << "abcdefgh"
                                << ""
                                << "gateway";
}

// The dialog never writes the Wi-Fi client's pass phrase.
void TestLuranoAp::confirm()
{
    QFETCH(QString, ssid);
    QFETCH(QString, key);
    QFETCH(QString, gateway);
    QFETCH(QString, refusal);
    const bool accepted = refusal.isEmpty();
    LuranoAp dialog(nullptr, "");
    dialog.show();
    dialog.setSsid(ssid);
    dialog.setPwd(key);
    dialog.setGat(gateway);
    QString boxText;
    if (!accepted) {
        // Armed before the click, because a modal box runs its own event loop and click() returns
        // only after it is closed. Another kind of modal leaves "no box", which contains neither
        // refusal word, so the row fails.
        whenModalUp([&boxText](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            boxText = box ? box->text() : QString("no box");
            modal->close();
        });
    }
    dialog.findChild<QPushButton*>("btnConfirm")->click();
    // Rejected is also the result of a dialog that was never finished, so for a refused row it is
    // the visibility check below that shows the dialog stayed open.
    QCOMPARE(dialog.result(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(dialog.isVisible(), !accepted);
    QVERIFY2(accepted ? boxText.isEmpty() : boxText.contains(refusal), qPrintable(boxText));
    QCOMPARE(WirelessSettings::password(), QString("client-secret"));
}

void TestLuranoAp::defaultApPassPhrase_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("expected");
    QTest::newRow("built in") << ""
                              << "5917350826";
    QTest::newRow("set") << "[General]\nwireless_default_appwd=box-default-1\n"
                         << "box-default-1";
}

void TestLuranoAp::defaultApPassPhrase()
{
    QFETCH(QString, config);
    QFETCH(QString, expected);
    if (!config.isEmpty())
        QVERIFY(sandbox::writeFile(kConfigIni, config, 0600));
    // With the file from init() in place, password() would give client-secret; without it, it
    // falls back to the default.
    QFile::remove(kIni);
    QCOMPARE(WirelessSettings::defaultApPassPhrase(), expected);
    QCOMPARE(WirelessSettings::password(), expected);
}

void TestLuranoAp::prefillAndGetters()
{
    // The empty address saved here matches the one given to the first dialog, which therefore
    // starts with ap-pass-1. The second dialog has a different address and starts empty.
    QVERIFY(sandbox::writeFile(kIni, "[General]\nmacaddr=\npassword=ap-pass-1\n", 0600));
    LuranoAp dialog(nullptr, "");
    QCOMPARE(edit(dialog, "edt_pas")->text(), QString("ap-pass-1"));
    dialog.setSsid("  Box  ");
    dialog.setPwd(" two words ");
    QCOMPARE(dialog.getSsid(), QString("Box"));
    QCOMPARE(dialog.getPassword(), QString(" two words "));
    // The name is trimmed but the key is not: 1 + 3 + 1 + 5 + 1 = 11 characters with the outer
    // spaces.
    QCOMPARE(dialog.getPwdLen(), 11);
    dialog.findChild<QPushButton*>("btnClear")->click();
    QCOMPARE(dialog.getPassword(), QString());
    QCOMPARE(dialog.getSsid(), QString("Box"));
    LuranoAp other(nullptr, "02:00:00:00:00:02");
    QCOMPARE(other.getPassword(), QString());
}

void TestLuranoAp::gatewayChecked_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("ok") << "192.168.10.1" << true;
    QTest::newRow("part above 255") << "256.1.1.1" << false;
}

void TestLuranoAp::gatewayChecked()
{
    QFETCH(QString, text);
    QFETCH(bool, acceptable);
    LuranoAp dialog(nullptr, "");
    int pos = 0;
    // Intermediate counts as not acceptable here, just like Invalid.
    QCOMPARE(edit(dialog, "edt_gat")->validator()->validate(text, pos) == QValidator::Acceptable, acceptable);
}

void TestLuranoAp::keyboardModes_data()
{
    QTest::addColumn<QString>("editName");
    QTest::addColumn<int>("mode");
    QTest::newRow("name readable") << "edt_ssid" << int(QLineEdit::Normal);
    QTest::newRow("pass phrase hidden") << "edt_pas" << int(QLineEdit::Password);
}

void TestLuranoAp::keyboardModes()
{
    QFETCH(QString, editName);
    QFETCH(int, mode);
    LuranoAp dialog(nullptr, "");
    // Ticked for both rows, yet the keyboard must still hide the pass phrase.
    dialog.findChild<QCheckBox*>("CB_paw")->setChecked(true);
    int seenMode = -1;
    LuranoAp* mark = nullptr;
    whenModalUp([&](QWidget* keyboard) {
        seenMode = keyboard->findChild<QLineEdit*>("edtInput")->echoMode();
        // Read while the keyboard is open, since the pointer must be null again once it has
        // closed.
        mark = rt2870_ap;
        keyboard->findChild<QPushButton*>("btnClose")->click();
    });
    // Called by name; if no such method were found, seenMode would stay -1 and the comparison
    // would fail.
    QMetaObject::invokeMethod(dialog.findChild<QLineEdit*>(editName), "clicked");
    QCOMPARE(seenMode, mode);
    QCOMPARE(mark, &dialog);
    QVERIFY(!rt2870_ap);
    QVERIFY(!pwd);
}

QTEST_MAIN(TestLuranoAp)
#include "tst_luranoap.moc"
