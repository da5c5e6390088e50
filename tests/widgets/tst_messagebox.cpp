#include "common/messagebox.h"

#include <QLabel>
#include <QTimer>
#include <QtTest>

namespace {
// Ends a run that should have ended by itself long before, so that a
// broken box fails the test instead of hanging it.
const int kGuardMs = 10000;
const int kCallerResult = 7;
} // namespace

class TestMessageBox : public QObject
{
    Q_OBJECT
private slots:
    void labelCentredFixedSize();
    void withoutDelayStaysOpen();
    void withDelayAcceptsItself();
    void closedEarlyReturnsCallersResult();
};

void TestMessageBox::labelCentredFixedSize()
{
    MessageBox box(0);
    QVERIFY(!box.parent());
    QCOMPARE(box.label->parent(), &box);
    QCOMPARE(box.label->alignment(), Qt::AlignCenter);
    QCOMPARE(box.label->minimumSize(), QSize(400, 120));
    QCOMPARE(box.label->maximumSize(), QSize(400, 120));
}

void TestMessageBox::withoutDelayStaysOpen()
{
    MessageBox box(0);
    bool openAfterEvents = false;
    QTimer::singleShot(0, &box, [&] {
        // Let every pending event and zero timer run: nothing may close it.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        openAfterEvents = box.isVisible();
        box.done(kCallerResult);
    });
    QCOMPARE(box.exec(), kCallerResult);
    QVERIFY(openAfterEvents);
}

void TestMessageBox::withDelayAcceptsItself()
{
    MessageBox box(50);
    box.label->setText(QStringLiteral("The system is shutting down"));
    QTimer::singleShot(kGuardMs, &box, &QDialog::reject);
    QCOMPARE(box.exec(), int(QDialog::Accepted));
}

void TestMessageBox::closedEarlyReturnsCallersResult()
{
    MessageBox box(kGuardMs);
    QTimer::singleShot(0, &box, &QDialog::reject);
    QCOMPARE(box.exec(), int(QDialog::Rejected));
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
