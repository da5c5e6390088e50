// The remote on the settings menu, its system pages and the on-screen
// keyboards, inside the box sandbox (the shutdown command is a recording
// stand-in there). A pty pair stands for the front panel: the keys go the
// whole way from a panel line through the reader to the handlers. Checked:
// the list's moves, OK and menu key; the language pop-up; the update
// dialog's BACK and boxes (OK and the menu key answer them); the shutdown
// page's buttons and its failure box (OK and the menu key close it, one
// shutdown tried per press); the about
// page; the keyboard's grid walk and typing; keys that arrive after a page,
// keyboard or dialog closed.

#include "common/focuscodes.h"
#include "common/globals.h"
#include "common/newedit.h"
#include "common/widgetkeyboard.h"
#include "frontpanel/keyboardremote.h"
#include "frontpanel/remoter.h"
#include "frontpanel/settingsremote.h"
#include "frontpanel/shareremote.h"
#include "modalwait.h"
#include "network/passworddialog.h"
#include "panelpty.h"
#include "sandbox.h"
#include "settings/clanguage.h"
#include "settings/cmenu.h"
#include "settings/cmenudelegate.h"
#include "settings/cmenulistmodel.h"
#include "settings/cshutdown.h"
#include "settings/cupdate.h"
#include "settings/updatedialog.h"
#include "storage/csmbclimanager.h"

#include <QComboBox>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace panelkey;

namespace {
const int kKeyMs = 5000;
const int kModalMs = 15000;
// How long a key that must do nothing is given to show that it does.
const int kQuietMs = 500;
const int kLanguageRow = 2;
const int kUpdateRow = 3;
const int kAboutRow = 4;
const int kShutdownRow = 5;
const int kExitRow = 6;
const int kNoArea = 99;
const char* const kStandinsLog = "/run/standins.log";
const char* const kArchive = "/opt/media/usb/sda1/Lurano_by_JKV_QEL.tar.gz";
const char* const kShutdownStatus = "/run/standins/shutdown.rc";

QString keyName(const KeyboardRemote::Grid& grid, int row, int column)
{
    return grid[row][column] ? grid[row][column]->objectName() : QString();
}
} // namespace

class TestSettingsRemote : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void listKeys();
    void listOkOnExitAndMenuKeyLeave();
    void languagePopup();
    void updateBackWithoutArchive();
    void updateQuestionBoxButtons();
    void updateBoxesTakeTheMenuKey_data();
    void updateBoxesTakeTheMenuKey();
    void shutdownButtons();
    void shutdownFailureBox_data();
    void shutdownFailureBox();
    void aboutTakesOnlyTheMenuKey();
    void menuKeyLeavesEveryPage();
    void keyForClosedShutdownPageIsDropped();

    void shareIpEditByDigits();

    void keyboardWalk_data();
    void keyboardWalk();
    void keyboardTypesAndCloses();
    void keyboardOkOnShiftToggles();
    void keyForClosedKeyboardIsDropped();
    void keyForDeletedDialogIsDropped();

private:
    void keys(const QList<QByteArray>& lines);
    // Closes every modal box left after kModalMs: a test that leaves boxes
    // stacked fails instead of waiting in their loops. How many it closed.
    int closeLeftBoxes();
    void startRescue();
    int m_rescued = 0;
    QTimer m_rescue;
    void openPage(int row);
    int listRow() const { return m_menu->listView()->currentIndex().row(); }

    PanelPty m_panel;
    QList<QObject*> m_menubar;
    Remoter* m_reader = nullptr;
    CMenuListModel m_model;
    CMenu* m_menu = nullptr;
    SettingsRemote* m_settings = nullptr;
    KeyboardRemote* m_keyboard = nullptr;
    // Keys that reached their handlers, so that keys() can wait for them.
    int m_handled = 0;
};

void TestSettingsRemote::initTestCase()
{
    if (!sandbox::isInBox())
        QSKIP("runs inside the box sandbox");
    QVERIFY(m_panel.slave >= 0);
    QVERIFY(sandbox::writeFile(QStringLiteral("/opt/zorvik/config.ini"), "[General]\nlanguage=0\n", 0600));
    WidgetKeyboard::shared = new WidgetKeyboard(nullptr);
    m_menu = new CMenu;
    m_menu->listView()->setModel(&m_model);
    m_menu->listView()->setCurrentIndex(m_model.index(0, 0));
    m_menu->show();

    m_settings = new SettingsRemote(m_menu, this);
    m_keyboard = new KeyboardRemote(WidgetKeyboard::shared, this);
    m_reader = new Remoter(m_panel.slave, &m_menubar, nullptr);
    // Counted as each key reaches its handler (the reader routes the keys
    // in this thread, and a handler may run a modal box's loop).
    const auto count = [this] { ++m_handled; };
    connect(m_reader, &Remoter::sigRemoterSetpage_menu, this, count, Qt::DirectConnection);
    connect(m_reader, &Remoter::sigRemoter_keyborad_button, this, count, Qt::DirectConnection);
    connect(m_reader, &Remoter::sigRemoterWireless_wifi_pwd_button, this, count, Qt::DirectConnection);
    m_settings->connectReader(m_reader);
    m_keyboard->connectReader(m_reader);
    m_reader->start();
    // The reader drops what came before it started: probe until it reads,
    // on an area that takes no keys.
    current_page = PageSettings;
    current_menu = kNoArea;
    QVERIFY(m_panel.probeUntilRead(
        kOkUp, [this] { return m_handled > 0; }, kKeyMs, kQuietMs));
}

void TestSettingsRemote::init()
{
    current_page = PageSettings;
    current_menu = SettingsRemote::AreaList;
    m_menu->hideAllWidget();
    m_menu->listView()->setCurrentIndex(m_model.index(0, 0));
}

void TestSettingsRemote::cleanupTestCase()
{
    if (m_reader) {
        m_reader->stop();
        delete m_reader;
    }
    delete m_menu;
    delete WidgetKeyboard::shared;
    WidgetKeyboard::shared = nullptr;
}

// Sends the lines and waits until each has reached its handler.
void TestSettingsRemote::keys(const QList<QByteArray>& lines)
{
    const int expected = m_handled + lines.size();
    QVERIFY(m_panel.lines(lines));
    QTRY_VERIFY_WITH_TIMEOUT(m_handled >= expected, kKeyMs);
}

void TestSettingsRemote::openPage(int row)
{
    m_menu->listView()->setCurrentIndex(m_model.index(row, 0));
    keys({kOk});
    QCOMPARE(int(current_menu), row + 1);
}

void TestSettingsRemote::listKeys()
{
    keys({kDown, kDown});
    QCOMPARE(listRow(), 2);
    keys({kUp});
    QCOMPARE(listRow(), 1);
    keys({kDown, kOk});
    QCOMPARE(int(current_menu), kLanguageRow + 1);
    QVERIFY(m_menu->languagePage->isVisible());
    keys({kMenu});
}

void TestSettingsRemote::listOkOnExitAndMenuKeyLeave()
{
    QSignalSpy exit(m_menu->menuDelegate, &CMenuDelegate::sigExitMenu);
    QSignalSpy leave(m_settings, &SettingsRemote::sigLeaveMenu);
    m_menu->listView()->setCurrentIndex(m_model.index(kExitRow, 0));
    keys({kOk});
    QCOMPARE(exit.count(), 1);
    keys({kDown, kMenu});
    QCOMPARE(leave.count(), 1);
}

// Up and down do nothing before OK opened the pop-up; OK, down, OK picks
// the next language and applies it; the menu key leaves; OK on the page
// opened again opens the pop-up again.
void TestSettingsRemote::languagePopup()
{
    openPage(kLanguageRow);
    CLanguage* page = m_menu->languagePage;
    QComboBox* box = page->languageBox();
    QVERIFY(page->isVisible());
    const int start = box->currentIndex();
    keys({kDown, kUp, kDown});
    QCOMPARE(box->currentIndex(), start);
    QVERIFY(!box->view()->isVisible());

    keys({kOk});
    QTRY_VERIFY(box->view()->isVisible());
    keys({kDown, kOk});
    QTRY_VERIFY(!box->view()->isVisible());
    QCOMPARE(box->currentIndex(), start + 1);
    QSettings config(QStringLiteral("/opt/zorvik/config.ini"), QSettings::IniFormat);
    QCOMPARE(config.value(QStringLiteral("language")).toInt(), start + 1);

    keys({kMenu});
    QCOMPARE(int(current_menu), 0);
    QVERIFY(!page->isVisible());
    openPage(kLanguageRow);
    keys({kOk});
    QTRY_VERIFY(box->view()->isVisible());
    keys({kUp, kOk}); // back to the first language
    QTRY_VERIFY(!box->view()->isVisible());
    QCOMPARE(box->currentIndex(), start);
    keys({kMenu});
}

// No archive on the disks: the dialog shows no box and OK presses BACK.
void TestSettingsRemote::updateBackWithoutArchive()
{
    QFile::remove(QString::fromLatin1(kArchive));
    openPage(kUpdateRow);
    bool sawDialog = false;
    whenModalUp([&](QWidget*) {
        sawDialog = m_menu->updatePage->updateDialog != nullptr;
        m_panel.line(kOk);
    });
    m_panel.line(kOk);
    QTRY_VERIFY_WITH_TIMEOUT(sawDialog, kModalMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_menu->updatePage->updateDialog, kModalMs);
    keys({kMenu});
    QCOMPARE(int(current_menu), 0);
}

// With the question "Are you sure to update?" up: right moves the focus to
// its second button; OK presses No, so no update starts and the dialog
// stays without a box; OK then presses BACK.
void TestSettingsRemote::updateQuestionBoxButtons()
{
    QVERIFY(sandbox::writeFile(QString::fromLatin1(kArchive), "not unpacked: the answer is No"));
    openPage(kUpdateRow);
    QString focused;
    QString second;
    bool menuIgnored = false;
    whenTrue(
        [this] { return m_menu->updatePage->updateDialog && m_menu->updatePage->updateDialog->activeBox; },
        [&] {
            UpdateDialog* dialog = m_menu->updatePage->updateDialog;
            QCOMPARE(dialog->activeBox->text(), QStringLiteral("Are you sure to update?"));
            QCOMPARE(dialog->boxIndex, 0);
            keys({kRight});
            menuIgnored = dialog->activeBox && dialog->activeBox->isVisible();
            QCOMPARE(dialog->boxIndex, 1);
            QCOMPARE(dialog->boxButtons.at(0)->styleSheet(), btnsly);
            focused = dialog->boxButtons.at(1)->styleSheet();
            second = dialog->boxButtons.at(1)->text();
            m_panel.line(kOk);
        });
    bool boxClosed = false;
    whenTrue(
        [this] {
            UpdateDialog* dialog = m_menu->updatePage->updateDialog;
            return dialog && !dialog->activeBox &&
                   dialog->labelText() == QLatin1String("Lurano_by_JKV_QEL.tar.gz");
        },
        [&] {
            boxClosed = m_menu->updatePage->updateDialog->logText().isEmpty();
            m_panel.line(kOk);
        });
    keys({kOk});
    QTRY_VERIFY_WITH_TIMEOUT(boxClosed, kModalMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_menu->updatePage->updateDialog, kModalMs);
    QVERIFY(menuIgnored);
    QCOMPARE(focused, btnsly_hover);
    QCOMPARE(second, QStringLiteral("No"));
    QFile::remove(QString::fromLatin1(kArchive));
    keys({kMenu});
    QCOMPARE(int(current_menu), 0);
}

void TestSettingsRemote::startRescue()
{
    m_rescued = 0;
    m_rescue.disconnect();
    connect(&m_rescue, &QTimer::timeout, this, [this] { m_rescued += closeLeftBoxes(); });
    m_rescue.start(kModalMs);
}

int TestSettingsRemote::closeLeftBoxes()
{
    int closed = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if ((qobject_cast<QMessageBox*>(widget) || qobject_cast<QDialog*>(widget)) && widget->isModal() &&
            widget->isVisible() && widget != m_menu) {
            qobject_cast<QDialog*>(widget)->reject();
            ++closed;
        }
    }
    return closed;
}

// The menu key answers the update dialog's boxes: No to the question (no
// update, the log stays empty), and closes the result box of a refused
// archive. OK then presses BACK.
void TestSettingsRemote::updateBoxesTakeTheMenuKey_data()
{
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<QString>("logHas");
    QTest::newRow("question") << false << QString();
    QTest::newRow("result") << true << QStringLiteral("refused");
}

void TestSettingsRemote::updateBoxesTakeTheMenuKey()
{
    QFETCH(bool, answerYes);
    QFETCH(QString, logHas);
    QVERIFY(sandbox::writeFile(QString::fromLatin1(kArchive), "no archive: refused"));
    startRescue();
    openPage(kUpdateRow);
    auto dialog = [this] { return m_menu->updatePage->updateDialog; };
    auto boxText = [&] { return dialog() && dialog()->activeBox ? dialog()->activeBox->text() : QString(); };
    QStringList answered;
    whenTrue([&] { return boxText().startsWith(QLatin1String("Are you sure")); },
             [&] {
                 answered << boxText();
                 m_panel.line(answerYes ? kOk : kMenu);
             });
    if (answerYes)
        whenTrue([&] { return boxText() == QLatin1String("update failed"); },
                 [&] {
                     answered << boxText();
                     m_panel.line(kMenu);
                 });
    QString log;
    whenTrue(
        [&] {
            return dialog() && !dialog()->activeBox && !dialog()->labelText().isEmpty() &&
                   dialog()->backButton()->isEnabled() && answered.size() == (answerYes ? 2 : 1);
        },
        [&] {
            log = dialog()->logText();
            m_panel.line(kOk);
        });
    keys({kOk});
    QTRY_VERIFY_WITH_TIMEOUT(!dialog(), 2 * kModalMs);
    m_rescue.stop();
    QCOMPARE(m_rescued, 0);
    QCOMPARE(answered.size(), answerYes ? 2 : 1);
    QVERIFY2(logHas.isEmpty() ? log.isEmpty() : log.contains(logHas), qPrintable(log));
    QFile::remove(QString::fromLatin1(kArchive));
    keys({kMenu});
    QCOMPARE(int(current_menu), 0);
}

// Starting at Cancal: left selects Shutdown (wrap-around), right twice comes
// back to Cancal; OK on Shutdown shuts the box down.
void TestSettingsRemote::shutdownButtons()
{
    QFile::remove(QString::fromLatin1(kStandinsLog));
    openPage(kShutdownRow);
    CShutdown* page = m_menu->shutdownPage;
    QTRY_VERIFY(page->isVisible());
    page->focusIndex = 0;
    keys({kLeft});
    QCOMPARE(page->focusIndex, 1);
    QCOMPARE(page->focusButtons.at(1)->styleSheet(), btnsly_hover);
    keys({kRight, kRight});
    QCOMPARE(page->focusIndex, 1);
    QCOMPARE(page->focusButtons.at(0)->styleSheet(), btnsly);
    keys({kRight});
    QCOMPARE(page->focusIndex, 0);
    keys({kLeft, kOk});
    QTRY_VERIFY(sandbox::readFile(QString::fromLatin1(kStandinsLog)).contains("shutdown '-h' 'now'"));
    keys({kMenu});
    QCOMPARE(int(current_menu), 0);
    QVERIFY(!page->isVisible());
}

// With the shutdown command failing: OK on Shutdown tries it once and shows
// the failure box; OK or the menu key closes it (the page stays, Shutdown
// still focused), with no second try and no second box; the next OK tries
// once more.
void TestSettingsRemote::shutdownFailureBox_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("OK") << kOk;
    QTest::newRow("menu key") << kMenu;
}

void TestSettingsRemote::shutdownFailureBox()
{
    QFETCH(QByteArray, answer);
    QFile::remove(QString::fromLatin1(kStandinsLog));
    QVERIFY(sandbox::writeFile(QString::fromLatin1(kShutdownStatus), "1\n"));
    startRescue();
    openPage(kShutdownRow);
    CShutdown* page = m_menu->shutdownPage;
    QTRY_VERIFY(page->isVisible());
    page->focusIndex = 1;
    for (int press = 1; press <= 2; ++press) {
        QString text;
        whenModalUp([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                text = box->text();
            m_panel.line(answer);
        });
        keys({kOk});
        QTRY_VERIFY_WITH_TIMEOUT(
            !qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) || m_rescued > 0, kModalMs);
        QCOMPARE(text, QStringLiteral("The system could not be shut down"));
        QCOMPARE(sandbox::readFile(QString::fromLatin1(kStandinsLog)).count(QStringLiteral("shutdown")),
                 press);
        QVERIFY(page->isVisible());
        QCOMPARE(int(current_menu), kShutdownRow + 1);
    }
    m_rescue.stop();
    QCOMPARE(m_rescued, 0);
    QFile::remove(QString::fromLatin1(kShutdownStatus));
    page->focusIndex = 0;
    keys({kMenu});
    QCOMPARE(int(current_menu), 0);
}

void TestSettingsRemote::aboutTakesOnlyTheMenuKey()
{
    openPage(kAboutRow);
    keys({kUp, kDown, kLeft, kRight, kOk, kOkUp});
    QCOMPARE(int(current_menu), kAboutRow + 1);
    QCOMPARE(listRow(), kAboutRow);
    keys({kMenu});
    QCOMPARE(int(current_menu), 0);
}

// The menu key leaves any page with every page hidden; the next OK opens the
// list's current entry again.
void TestSettingsRemote::menuKeyLeavesEveryPage()
{
    for (int row : {kLanguageRow, kUpdateRow, kAboutRow, kShutdownRow}) {
        openPage(row);
        keys({kMenu});
        QCOMPARE(int(current_menu), 0);
        for (int page = 0; page < CMenu::kPageCount; ++page) {
            if (QWidget* shown = m_menu->pageOfRow(page))
                QVERIFY2(!shown->isVisible(), qPrintable(QString::number(page)));
        }
        keys({kOk});
        QCOMPARE(int(current_menu), row + 1);
        keys({kMenu});
    }
}

// A key decoded while the shutdown page was up but handled after it closed
// (by touch) does not press its button.
void TestSettingsRemote::keyForClosedShutdownPageIsDropped()
{
    QFile::remove(QString::fromLatin1(kStandinsLog));
    openPage(kShutdownRow);
    CShutdown* page = m_menu->shutdownPage;
    page->focusIndex = 1;
    QMetaObject::invokeMethod(m_settings, "key", Qt::QueuedConnection, Q_ARG(int, RemoteOkPressed));
    page->close();
    QTest::qWait(kQuietMs);
    QVERIFY(!sandbox::readFile(QString::fromLatin1(kStandinsLog)).contains("shutdown"));
    page->focusIndex = 0;
    keys({kMenu});
}

// Left from the start focuses the IP edit (wrap-around); OK there edits the
// address digit by digit without a keyboard; the menu key leaves the page
// and keeps the mode; OK ends it.
void TestSettingsRemote::shareIpEditByDigits()
{
    CSmbCliManager page;
    page.show();
    ShareRemote remote(
        &page, [this] { m_settings->leavePage(); }, nullptr);
    m_settings->setAreaHandler(SettingsRemote::AreaShare, [&remote](int code) { remote.key(code); });
    current_menu = SettingsRemote::AreaShare;
    page.ipedit->setText(QStringLiteral("192.168.77.1"));
    keys({kLeft});
    QCOMPARE(page.focusIndex, 2);
    QCOMPARE(page.ipedit->styleSheet(), linesly_hover);
    QCOMPARE(page.ui->btnSerach->styleSheet(), btnsly);
    keys({kOk});
    QCOMPARE(page.activeEdit, page.ipedit);
    QVERIFY(!WidgetKeyboard::shared->isVisible());
    const QString before = page.ipedit->text();
    keys({kUp});
    QVERIFY2(page.ipedit->text() != before, qPrintable(page.ipedit->text()));
    keys({kMenu});
    QCOMPARE(int(current_menu), 0);
    QCOMPARE(page.activeEdit, page.ipedit);
    current_menu = SettingsRemote::AreaShare;
    const QString edited = page.ipedit->text();
    keys({kDown});
    QCOMPARE(page.ipedit->text(), before);
    QVERIFY(edited != before);
    keys({kOk});
    QCOMPARE(page.activeEdit, nullptr);
    keys({kRight});
    QCOMPARE(page.focusIndex, 0);
    m_settings->setAreaHandler(SettingsRemote::AreaShare, [](int) {});
    current_menu = 0;
}

void TestSettingsRemote::keyboardWalk_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QString>("key");
    const int up = RemoteUpPressed, down = RemoteDownPressed, left = RemoteLeftPressed,
              right = RemoteRightPressed;
    QTest::newRow("Esc up wraps to the last row") << 0 << 0 << QList<int>{up} << "btnCtrlLeft";
    QTest::newRow("Esc left to F12") << 0 << 0 << QList<int>{left} << "btnF12";
    QTest::newRow("F12 right wraps to Esc") << 0 << 12 << QList<int>{right} << "btnEsc";
    QTest::newRow("F12 down") << 0 << 12 << QList<int>{down} << "btnAssign";
    QTest::newRow("ArrowR up") << 5 << 6 << QList<int>{up} << "btnN";
    QTest::newRow("ArrowR down wraps") << 5 << 6 << QList<int>{down} << "btnF6";
    QTest::newRow("BackSpace down") << 1 << 13 << QList<int>{down} << "btnFwdSlash";
    QTest::newRow("BackSpace down down") << 1 << 13 << QList<int>{down, down} << "btnSp";
    QTest::newRow("clamped column kept going up")
        << 1 << 13 << QList<int>{down, down, up} << "btnStartSquare";
    QTest::newRow("FwdSlash right wraps") << 2 << 13 << QList<int>{right} << "btnTab";
    QTest::newRow("ignored codes") << 2 << 3 << QList<int>{5, 8, 10} << "btnE";
}

void TestSettingsRemote::keyboardWalk()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QList<int>, codes);
    QFETCH(QString, key);
    KeyboardRemote::Grid grid;
    fillKeyGrid(WidgetKeyboard::shared->keys(), grid);
    for (int code : codes)
        KeyboardRemote::walk(WidgetKeyboard::shared, grid, row, column, code);
    QCOMPARE(keyName(grid, row, column), key);
    if (codes.first() < RemoteOkPressed)
        QCOMPARE(grid[row][column]->styleSheet(), btnsly_hover);
}

// The shared keyboard runs modally for an edit; key lines walk to "A",
// press it and close the keyboard with the menu key; the page behind gets
// the keys again.
void TestSettingsRemote::keyboardTypesAndCloses()
{
    NewEdit edit;
    edit.setText(QStringLiteral("x"));
    QCOMPARE(m_keyboard->row(), 0);
    QCOMPARE(m_keyboard->column(), 0);
    whenModalUp([&](QWidget*) {
        QCOMPARE(int(current_page), int(PageKeyboard));
        m_panel.lines({kDown, kDown, kDown, kRight, kOk, kMenu});
    });
    WidgetKeyboard::editText(&edit, QLineEdit::Normal, true);
    QCOMPARE(edit.text(), QStringLiteral("xa"));
    QCOMPARE(int(current_page), int(PageSettings));
    QVERIFY(!WidgetKeyboard::shared->isVisible());
    // The focus stays where it was for the next use.
    QCOMPARE(m_keyboard->row(), 3);
    QCOMPARE(m_keyboard->column(), 1);
}

void TestSettingsRemote::keyboardOkOnShiftToggles()
{
    KeyboardRemote::Grid grid;
    fillKeyGrid(WidgetKeyboard::shared->keys(), grid);
    QToolButton* shift = grid[4][0];
    QCOMPARE(shift->objectName(), QStringLiteral("btnShiftLeft"));
    const bool before = shift->isChecked();
    int row = 4, column = 0;
    KeyboardRemote::walk(WidgetKeyboard::shared, grid, row, column, RemoteOkPressed);
    QCOMPARE(shift->isChecked(), !before);
    KeyboardRemote::walk(WidgetKeyboard::shared, grid, row, column, RemoteOkPressed);
    QCOMPARE(shift->isChecked(), before);
}

// OK decoded while the keyboard ran but handled after the menu key closed
// it types nothing.
void TestSettingsRemote::keyForClosedKeyboardIsDropped()
{
    NewEdit edit;
    whenModalUp([&](QWidget*) {
        QMetaObject::invokeMethod(m_keyboard, "sharedKey", Qt::QueuedConnection,
                                  Q_ARG(int, RemoteMenuReleased));
        QMetaObject::invokeMethod(m_keyboard, "sharedKey", Qt::QueuedConnection, Q_ARG(int, RemoteOkPressed));
    });
    WidgetKeyboard::editText(&edit, QLineEdit::Normal, true);
    QTest::qWait(kQuietMs);
    QCOMPARE(edit.text(), QString());
}

// The pass-phrase dialog's keyboard: keys typed by line while it runs; a key
// still queued when the dialog is deleted is dropped.
void TestSettingsRemote::keyForDeletedDialogIsDropped()
{
    current_page = PageNowPlaying;
    auto* dialog = new PasswordDialog(nullptr, QStringLiteral("02:00:00:00:00:01"));
    auto* edit = dialog->findChild<NewEdit*>(QStringLiteral("edtPassword"));
    edit->clear();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    whenModalUp([&](QWidget*) {
        QCOMPARE(pwd, dialog);
        // Down to the digit row, right to "1", OK types it, menu closes.
        m_panel.lines({kDown, kRight, kOk, kMenu});
    });
    edit->setFocus(Qt::OtherFocusReason);
    emit edit->clicked();
    QCOMPARE(edit->text(), QStringLiteral("1"));
    QCOMPARE(pwd, nullptr);
    // A key for the dialog's keyboard queued as the dialog goes.
    pwd = dialog;
    QMetaObject::invokeMethod(m_keyboard, "dialogKey", Qt::QueuedConnection, Q_ARG(int, RemoteOkPressed));
    delete dialog;
    QCOMPARE(pwd, nullptr);
    QTest::qWait(kQuietMs);
}

QTEST_MAIN(TestSettingsRemote)
#include "tst_settingsremote.moc"
