/*
 * Builds the credentials dialog afresh in each test, never shows it, and reaches its fields
 * through focusWidgets, so the order of that list matters to both tests.
 */
#include "common/newedit.h"
#include "storage/cusernamepassworddialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

// The share credentials dialog: texts, the remote's focus list, and what
// comes back (the user name trimmed, the password exactly as typed).
class TestCUsernamePasswordDialog : public QObject
{
    Q_OBJECT
private slots:
    void formAndFocusList();
    void passwordKeepsItsBlanks();
};

void TestCUsernamePasswordDialog::formAndFocusList()
{
    CUsernamePasswordDialog dialog;
    QCOMPARE(dialog.size(), QSize(400, 300));
    // windowFlags() also carries the window type bits, so the mask isolates the one flag being
    // compared.
    QCOMPARE(dialog.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels += label->text();
    QVERIFY(labels.contains(QStringLiteral("user name:")));
    QVERIFY(labels.contains(QStringLiteral("passpword:")));
    // QCOMPARE returns from the test on a mismatch, which keeps the at() calls below within range.
    QCOMPARE(dialog.focusWidgets.size(), 4);
    QCOMPARE(dialog.focusWidgets.at(0)->objectName(), QStringLiteral("lineEditUserName"));
    QCOMPARE(dialog.focusWidgets.at(1)->objectName(), QStringLiteral("lineEditPWD"));
    QCOMPARE(dialog.focusWidgets.at(2)->objectName(), QStringLiteral("btnOK"));
    QCOMPARE(dialog.focusWidgets.at(3)->objectName(), QStringLiteral("btnCancel"));
    QCOMPARE(qobject_cast<QPushButton*>(dialog.focusWidgets.at(3))->text(), QStringLiteral("Cancel"));
    QCOMPARE(qobject_cast<NewEdit*>(dialog.focusWidgets.at(1))->echoMode(), QLineEdit::Password);
}

void TestCUsernamePasswordDialog::passwordKeepsItsBlanks()
{
    CUsernamePasswordDialog dialog;
    qobject_cast<NewEdit*>(dialog.focusWidgets.at(0))->setText(QStringLiteral("  zuser "));
    // The outer blanks, quote and semicolon must all come back, while "  zuser " above loses its
    // three blanks.
    qobject_cast<NewEdit*>(dialog.focusWidgets.at(1))->setText(QStringLiteral(" it's a;b "));
    QCOMPARE(dialog.getUserName(), QStringLiteral("zuser"));
    QCOMPARE(dialog.getPassword(), QStringLiteral(" it's a;b "));
}

// Widgets need a QApplication, which QTEST_MAIN creates; QTEST_GUILESS_MAIN would not do here.
QTEST_MAIN(TestCUsernamePasswordDialog)
#include "tst_cusernamepassworddialog.moc"
