// The remote on the share page against the real Samba server of the box
// sandbox (--smbd: smbd in "peer" at 192.168.77.1, the CIFS mount helper
// stand-in that checks the credentials with smbclient and bind-mounts). From
// panel lines on a pty pair alone: the server's address edited digit by
// digit and searched, the private share's row pressed, its user name and
// password typed on the on-screen keyboard in the credentials dialog, and
// the share mounts. The password (with blanks, a quote, ";", "," and "=")
// is never printed or logged.

#include "common/focuscodes.h"
#include "common/globals.h"
#include "common/mountlist.h"
#include "common/newedit.h"
#include "common/widgetkeyboard.h"
#include "frontpanel/keyboardremote.h"
#include "frontpanel/remoter.h"
#include "frontpanel/shareremote.h"
#include "modalwait.h"
#include "panelpty.h"
#include "sandbox.h"
#include "storage/csmbclimanager.h"
#include "storage/csmbservertablemodel.h"
#include "storage/cusernamepassworddialog.h"
#include "storage/sharemounter.h"

#include <QHash>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace panelkey;

namespace {
const char kUser[] = "zuser";
// As box-smbd.sh sets it.
const char kPassword[] = " it's a;b,c=d ";
const char kRow[] = "192.168.77.1/Private";
const int kKeyMs = 5000;
const int kSearchMs = 20000;
const int kMountMs = 60000;
const int kQuietMs = 300;
const int kNoArea = 99;
const int kMovesPerKey = 40;

// Every message the program writes while the test runs.
QStringList g_messages;
QtMessageHandler g_previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    g_messages << text;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// The keyboard is hidden and its modal loop has returned: the reader sends
// keys to the page again (a key read in between still went to the keyboard).
bool keyboardClosed()
{
    return !WidgetKeyboard::shared->isVisible() && current_page != PageKeyboard;
}

// The key that types a character (the keyboard unshifted).
QString keyNameOf(QChar c)
{
    static const QHash<QChar, QString> symbols = {{QLatin1Char(' '), QStringLiteral("btnSpace")},
                                                  {QLatin1Char('\''), QStringLiteral("btnSp")},
                                                  {QLatin1Char(';'), QStringLiteral("btnSemiColon")},
                                                  {QLatin1Char(','), QStringLiteral("btnComma")},
                                                  {QLatin1Char('='), QStringLiteral("btnAssign")}};
    if (symbols.contains(c))
        return symbols.value(c);
    return QStringLiteral("btn") + c.toUpper();
}
} // namespace

class TestShareRemote : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void credentialsTypedByRemoteMount();

private:
    void keys(const QList<QByteArray>& lines);
    QList<QByteArray> typingLines(const QString& text) const;

    PanelPty m_panel;
    QList<QObject*> m_menubar;
    Remoter* m_reader = nullptr;
    CSmbCliManager* m_page = nullptr;
    ShareRemote* m_share = nullptr;
    KeyboardRemote* m_keyboard = nullptr;
    int m_handled = 0;
};

void TestShareRemote::initTestCase()
{
    if (!sandbox::isInBox() || !QFile::exists(QStringLiteral("/run/zorvik-smb/smb.conf")))
        QSKIP("needs the box sandbox with --smbd");
    QVERIFY(m_panel.slave >= 0);
    g_previousHandler = qInstallMessageHandler(recordMessage);
    boot_mpd = true;
    WidgetKeyboard::shared = new WidgetKeyboard(nullptr);
    m_page = new CSmbCliManager;
    m_page->resize(800, 480);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
    m_share = new ShareRemote(
        m_page, [] { current_menu = 0; }, this);
    m_keyboard = new KeyboardRemote(WidgetKeyboard::shared, this);
    m_reader = new Remoter(m_panel.slave, &m_menubar, nullptr);
    connect(m_reader, &Remoter::sigRemoterSetpage_menu, m_share, &ShareRemote::key);
    m_keyboard->connectReader(m_reader);
    const auto count = [this] { ++m_handled; };
    connect(m_reader, &Remoter::sigRemoterSetpage_menu, this, count, Qt::QueuedConnection);
    connect(m_reader, &Remoter::sigRemoter_keyborad_button, this, count, Qt::QueuedConnection);
    m_reader->start();
    // The reader drops what came before it started: probe until it reads,
    // with OK released, which the page only passes to the table's check box.
    current_page = PageSettings;
    current_menu = kNoArea;
    QVERIFY(m_panel.probeUntilRead(
        kOkUp, [this] { return m_handled > 0; }, kKeyMs, kQuietMs));
}

void TestShareRemote::cleanupTestCase()
{
    if (m_reader) {
        m_reader->stop();
        delete m_reader;
    }
    delete m_page;
    delete WidgetKeyboard::shared;
    WidgetKeyboard::shared = nullptr;
}

void TestShareRemote::keys(const QList<QByteArray>& lines)
{
    const int expected = m_handled + lines.size();
    QVERIFY(m_panel.lines(lines));
    QTRY_VERIFY_WITH_TIMEOUT(m_handled >= expected, kKeyMs);
}

// The arrow and OK lines that type text on the shared keyboard from where
// its focus is now: down to the key's row, right to its column, OK; then
// the menu key closes the keyboard.
QList<QByteArray> TestShareRemote::typingLines(const QString& text) const
{
    KeyboardRemote::Grid grid;
    fillKeyGrid(WidgetKeyboard::shared->keys(), grid);
    int row = m_keyboard->row();
    int column = m_keyboard->column();
    QList<QByteArray> lines;
    for (QChar c : text) {
        const QString name = keyNameOf(c);
        int moves = 0;
        while (moves < kMovesPerKey && !(grid[row][column] && grid[row][column]->objectName() == name)) {
            bool inRow = false;
            for (QToolButton* key : grid[row])
                inRow = inRow || (key && key->objectName() == name);
            const int code = inRow ? RemoteRightPressed : RemoteDownPressed;
            KeyboardRemote::walk(WidgetKeyboard::shared, grid, row, column, code);
            lines << (inRow ? kRight : kDown);
            ++moves;
        }
        lines << kOk;
    }
    lines << kMenu;
    return lines;
}

// Left to the address, OK, down takes its last digit from 2 to 1, OK; right
// to Serach, OK; down twice to the private share, OK: the credentials
// dialog; OK on the user name opens the keyboard, which types it; down, OK
// on the password, typed the same way; down, OK presses the dialog's OK:
// the share mounts with the typed credentials.
void TestShareRemote::credentialsTypedByRemoteMount()
{
    current_menu = 2;
    m_page->ipedit->setText(QStringLiteral("192.168.77.2"));
    keys({kLeft, kOk, kDown, kOk});
    QCOMPARE(m_page->ipedit->text(), QStringLiteral("192.168.77.1"));
    QCOMPARE(m_page->activeEdit, nullptr);
    keys({kRight, kOk});
    QTRY_VERIFY_WITH_TIMEOUT(m_page->model->rowCount() == 2, kSearchMs);
    keys({kDown, kDown});
    QTableView* table = m_page->ui->smbServerTable;
    QCOMPARE(table->currentIndex().data().toString(), QString::fromLatin1(kRow));

    // Each step acts once the one before has shown its effect. The guard
    // closes whatever modal box is left open should a step never come, so
    // that the test fails instead of waiting in it.
    ModalGuard guard(kSearchMs + kMountMs);
    QPointer<NewEdit> user;
    int step = 0;
    bool typedHidden = false;
    guard.when([this] { return m_page->passwordDialog && m_page->passwordDialog->isVisible(); },
               [&] {
                   user = m_page->passwordDialog->findChild<NewEdit*>(QStringLiteral("lineEditUserName"));
                   step = 1;
                   m_panel.line(kOk);
               });
    guard.when([&] { return step == 1 && WidgetKeyboard::shared->isVisible(); },
               [&] {
                   step = 2;
                   m_panel.lines(typingLines(QString::fromLatin1(kUser)));
               });
    guard.when([&] { return step == 2 && keyboardClosed(); },
               [&] {
                   step = 3;
                   m_panel.lines({kDown, kOk});
               });
    guard.when([&] { return step == 3 && WidgetKeyboard::shared->isVisible(); },
               [&] {
                   step = 4;
                   auto* shown = WidgetKeyboard::shared->findChild<QLineEdit*>(QStringLiteral("edtInput"));
                   typedHidden = shown && shown->echoMode() == QLineEdit::Password;
                   m_panel.lines(typingLines(QString::fromLatin1(kPassword)));
               });
    guard.when([&] { return step == 4 && keyboardClosed(); },
               [&] {
                   step = 5;
                   m_panel.lines({kDown, kOk});
               });
    m_panel.line(kOk);
    QTRY_VERIFY_WITH_TIMEOUT(guard.fired() ||
                                 (!m_page->passwordDialog && !m_page->mountBusy() && m_page->mountCount == 1),
                             kSearchMs + kMountMs);
    QVERIFY2(!guard.fired(), qPrintable(QStringLiteral("stuck after step %1").arg(step)));
    keys({kOkUp});
    QCOMPARE(step, 5);
    QCOMPARE(user, nullptr); // the dialog is gone
    QVERIFY(typedHidden);
    QVERIFY(ShareMounter::isMountPoint(QStringLiteral("/mpd/smb/192.168.77.1/Private")));
    const QStringList entries = MountList::read();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(MountList::userName(entries.first()), QString::fromLatin1(kUser));
    QCOMPARE(MountList::password(entries.first()), QString::fromLatin1(kPassword));
    QVERIFY(!sandbox::readFile(QStringLiteral("/run/standins.log")).contains(QStringLiteral("a;b,c=d")));
    QVERIFY(!g_messages.join(QLatin1Char('\n')).contains(QStringLiteral("a;b,c=d")));
    QCOMPARE(int(current_page), int(PageSettings));
}

QTEST_MAIN(TestShareRemote)
#include "tst_shareremote.moc"
