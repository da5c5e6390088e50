// The shutdown page inside the box sandbox, with `shutdown` the recording
// stand-in: Shutdown runs the command and shows the notice only when the
// command was taken; a failing command is reported instead. Cancal hides
// the page and gives the remote focus back to the settings list.

#include "common/globals.h"
#include "common/messagebox.h"
#include "modalwait.h"
#include "sandbox.h"
#include "settings/cshutdown.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {
const QString kStandins = QStringLiteral("/run/standins.log");
const QString kExitCode = QStringLiteral("/run/standins/shutdown.rc");
} // namespace

class TestCShutdown : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void shutdown_data();
    void shutdown();
    void cancelReturnsToTheList();
    void placedInTheMiddle();
};

void TestCShutdown::initTestCase()
{
    if (!sandbox::isInBox())
        QSKIP("runs the shutdown command: only inside the box sandbox");
}

void TestCShutdown::shutdown_data()
{
    QTest::addColumn<QString>("exitCode");
    QTest::addColumn<QString>("shown");
    QTest::newRow("taken") << QStringLiteral("0") << QStringLiteral("The system is shutting down");
    QTest::newRow("failed") << QStringLiteral("1") << QStringLiteral("The system could not be shut down");
}

void TestCShutdown::shutdown()
{
    QFETCH(QString, exitCode);
    QFETCH(QString, shown);
    QVERIFY(sandbox::writeFile(kExitCode, exitCode));
    // Emptied for each row, so that the log compared below holds the calls of this click alone.
    QVERIFY(sandbox::writeFile(kStandins, QByteArray()));
    CShutdown page;
    page.show();
    QString text;
    bool notice = false;
    // Set up before the click, because the box opens and has to be closed while click() is still
    // running.
    whenModalUp([&](QWidget* box) {
        // The two outcomes use different classes: a MessageBox is the notice that the command was
        // taken, a QMessageBox the report of a failure. Both are dialogs, so accept() closes
        // either one.
        notice = qobject_cast<MessageBox*>(box);
        if (auto* message = qobject_cast<QMessageBox*>(box))
            text = message->text();
        else if (notice)
            text = static_cast<MessageBox*>(box)->label->text();
        static_cast<QDialog*>(box)->accept();
    });
    page.focusButtons.at(1)->click();
    // The full text is compared, so a second call or another argument fails as well.
    QCOMPARE(sandbox::readFile(kStandins), QStringLiteral("shutdown '-h' 'now'\n"));
    QCOMPARE(text, shown);
    QCOMPARE(notice, exitCode == QLatin1String("0"));
    // The page stays open after either outcome.
    QVERIFY(page.isVisible());
    QFile::remove(kExitCode);
}

void TestCShutdown::cancelReturnsToTheList()
{
    CShutdown page;
    page.show();
    // 6 is the focus of the shutdown page, 0 that of the settings list.
    current_menu = 6;
    page.focusButtons.at(0)->click();
    QVERIFY(!page.isVisible());
    QCOMPARE(int(current_menu), 0);
}

void TestCShutdown::placedInTheMiddle()
{
    CShutdown page;
    QVERIFY(page.isWindow());
    QCOMPARE(page.windowModality(), Qt::ApplicationModal);
    QCOMPARE(page.size(), QSize(700, 180));
}

QTEST_MAIN(TestCShutdown)
#include "tst_cshutdown.moc"
