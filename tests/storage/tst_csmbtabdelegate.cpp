/*
 * Drives the delegate of the share table through a real table view holding one record, and counts
 * its click signal. Clicks arrive in three ways: a mouse press on the viewport, the Press_OK call,
 * and the start-up request. The first two are tried with the view shown, and Press_OK also before
 * any painting; the start-up request has to work without it.
 */
#include "storage/csmbservertablemodel.h"
#include "storage/csmbtabdelegate.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

// The share table's check-box column: a press in it clicks once, on the
// press; elsewhere nothing; the remote's OK only once the column was drawn.
class TestCSmbTabDelegate : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pressBeforePaintDoesNothing();
    void pressInColumnOneClicksOnce();
    void pressInColumnZeroDoesNothing();
    void startUpRequestClicksWithoutPaint();

private:
    QPoint cellCentre(int row, int column) const;

    QTableView* view = nullptr;
    CSmbServerTableModel* model = nullptr;
    CSmbTabDelegate* delegate = nullptr;
};

void TestCSmbTabDelegate::init()
{
    view = new QTableView;
    model = new CSmbServerTableModel(view);
    delegate = new CSmbTabDelegate(view);
    auto* info = new SmbServerInfo;
    info->ip = QStringLiteral("192.168.77.1");
    info->netbiosName = QStringLiteral("NAS");
    info->share = QStringLiteral("Music");
    model->addOneServerInfo(info);
    view->setModel(model);
    view->setItemDelegate(delegate);
    view->resize(640, 200);
}

void TestCSmbTabDelegate::cleanup()
{
    // The model and the delegate were created with the view as parent, so this deletes them too.
    // Deleting them separately as well would have to happen before this line.
    delete view;
}

QPoint TestCSmbTabDelegate::cellCentre(int row, int column) const
{
    // The rectangle is in viewport coordinates, which is why the mouse events are sent to the
    // viewport and not to the view.
    return view->visualRect(model->index(row, column)).center();
}

void TestCSmbTabDelegate::pressBeforePaintDoesNothing()
{
    QSignalSpy clicked(delegate, &CSmbTabDelegate::sigBtnClicked);
    // The index is in the check-box column, so the missing paint is the one thing that can hold
    // the click back.
    delegate->Press_OK(model->index(0, 1));
    QCOMPARE(clicked.count(), 0);
}

void TestCSmbTabDelegate::pressInColumnOneClicksOnce()
{
    view->show();
    // Showing a window does not paint it at once; the delegate needs that paint first.
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QSignalSpy clicked(delegate, &CSmbTabDelegate::sigBtnClicked);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, cellCentre(0, 1));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toModelIndex().row(), 0);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cellCentre(0, 1));
    // The count is still 1 after the release, so the click belongs to the press.
    QCOMPARE(clicked.count(), 1);
    // The column has been drawn by now, so the same call that did nothing in the test before adds
    // the second click.
    delegate->Press_OK(model->index(0, 1));
    delegate->Release_OK();
    QCOMPARE(clicked.count(), 2);
}

void TestCSmbTabDelegate::pressInColumnZeroDoesNothing()
{
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QSignalSpy clicked(delegate, &CSmbTabDelegate::sigBtnClicked);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(0, 0));
    QCOMPARE(clicked.count(), 0);
}

void TestCSmbTabDelegate::startUpRequestClicksWithoutPaint()
{
    QSignalSpy clicked(delegate, &CSmbTabDelegate::sigBtnClicked);
    // This request names column 0 and the view was never shown, yet it must click once.
    delegate->slot_AutoMount(model->index(0, 0));
    QCOMPARE(clicked.count(), 1);
}

QTEST_MAIN(TestCSmbTabDelegate)
#include "tst_csmbtabdelegate.moc"
