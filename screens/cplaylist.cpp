/*
 * Shows the play queue as a table, with a search field, labels for total and time, and a button to
 * the player. Search text, row clicks and the player button leave the page as signals, while the
 * count, time and song picture come in through slots. The table has no columns to arrange until
 * setQueueModel gives it a model. slotEnterPlayList shows the page and picks its geometry by the
 * way it was entered.
 */
#include "screens/cplaylist.h"

#include "common/ccommon.h"
#include "common/newedit.h"
#include "common/pagestyle.h"
#include "common/widgetkeyboard.h"
#include "common/windowservices.h"
#include "screens/cstyleditemdelegate.h"
#include "ui_cplaylist.h"

#include <QDataStream>
#include <QHeaderView>
#include <QPainter>
#include <QStyleOption>

namespace {
const int kPageWidth = 1920;
const int kPageHeight = 1080;
// The strip shown over the simplified now-playing page.
const QRect kStripGeometry(0, 150, 1920, 330);
const char* const kPlayerPicture = "./images/splash/player.png";
const float kPressedOpacity = 0.5f;
const float kReleasedOpacity = 1.0f;
// The queue table's columns: number, title, (artist, album), time, (path),
// play button.
const int kColumnWidths[] = {50, 170, 200, 100, 70, 100, 30};
const int kTitleColumnWidth = 570;
const int kTimeColumnWidth = 100;
const int kRowHeight = 30;
} // namespace

CPlayList::CPlayList(QWidget* parent)
    : QWidget(parent), ui(new Ui_CPlayList), m_delegate(new CStyledItemDelegate(this))
{
    ui->setupUi(this);
    PageStyle::apply(this);
    // Refilled at each paint and reused; it is not a QObject, so the destructor has to delete it.
    m_option = new QStyleOption;
    setupButtons();
    connect(ui->searchLineEdit, &NewEdit::clicked, this, &CPlayList::slotHandleSearchClicked);
    connect(ui->searchLineEdit, &QLineEdit::textChanged, this, &CPlayList::sigSearchTextChanged);
    connect(m_delegate, &CStyledItemDelegate::sigBtnPlayClicked, this, &CPlayList::sigRowPlayClicked);
    connect(m_delegate, &CStyledItemDelegate::sigBtnClicked, this, &CPlayList::sigRowInfoClicked);
    setupTable();
    resize(kPageWidth, kPageHeight);
}

CPlayList::~CPlayList()
{
    delete ui;
    delete m_option;
}

void CPlayList::setupButtons()
{
    const QSize size = ui->btnPlayer->size();
    const QString picture = QString::fromLatin1(kPlayerPicture);
    ui->btnPlayer->setOnPixmap(CCommon::preparePixmap(picture, size, kPressedOpacity));
    ui->btnPlayer->setOffPixmap(CCommon::preparePixmap(picture, size, kReleasedOpacity));

    // Only the player button, the search field and the two labels are used.
    ui->buttonAdd->hide();
    ui->buttonRemove->hide();
    ui->buttonReturn->hide();
    ui->refresh->hide();
}

void CPlayList::setupTable()
{
    QTableView* table = ui->tableView;
    table->setItemDelegate(m_delegate);
    table->setShowGrid(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    CCommon::installKineticScroller(table, true);
}

void CPlayList::setQueueModel(QAbstractItemModel* model)
{
    QTableView* table = ui->tableView;
    // The model must be set first: without it the header has no sections, and the width and hide
    // calls below would be ignored. They count on seven columns, 0 to 6.
    table->setModel(model);
    for (int column = 0; column < int(std::size(kColumnWidths)); ++column)
        table->setColumnWidth(column, kColumnWidths[column]);
    for (int column : {2, 3, 5})
        table->hideColumn(column);
    // Columns 1 and 4 get more than the 170 and 70 set above. With 2, 3 and 5 hidden, columns 0, 1
    // and 4 take 50 + 570 + 100 = 720 pixels and column 6 stretches over the rest.
    table->setColumnWidth(1, kTitleColumnWidth);
    table->setColumnWidth(4, kTimeColumnWidth);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
}

QString CPlayList::searchText() const
{
    return ui->searchLineEdit->text();
}

void CPlayList::slotEnterPlayList(qint8 enter_id)
{
    m_enterId = enter_id;
    show();
    raise();
    // Id 1 takes back the geometry kept by saveGeo, 2 and 3 use the strip, and other ids leave the
    // geometry alone.
    if (enter_id == 1)
        restoreGeo();
    else if (enter_id == 2 || enter_id == 3)
        setGeometry(kStripGeometry);
}

// QWidget::saveGeometry describes a window with its frame; restoring it on
// a page inside the main window would move the page down by a title bar.
// A page keeps its plain geometry instead.
void CPlayList::saveGeo()
{
    if (isWindow()) {
        m_geometry = saveGeometry();
        return;
    }
    m_geometry.clear();
    QDataStream out(&m_geometry, QIODevice::WriteOnly);
    // The window and page branches write different formats, so isWindow() must give the same
    // answer here and in restoreGeo.
    out << geometry();
}

void CPlayList::restoreGeo()
{
    if (isWindow()) {
        restoreGeometry(m_geometry);
        return;
    }
    QRect saved;
    QDataStream in(m_geometry);
    in >> saved;
    // An empty array makes the read fail, and the page then stays where it is; a rectangle without
    // width or height is ignored too.
    if (in.status() == QDataStream::Ok && saved.isValid())
        setGeometry(saved);
}

void CPlayList::slotUpdateListCount(int count)
{
    ui->labelTotal->setText(QStringLiteral("%1%2").arg(tr("Total:")).arg(count));
}

void CPlayList::slotUpdateCurrentSongTime(QString time)
{
    ui->labelTime->setText(time);
}

void CPlayList::slotHandleSearchClicked()
{
    // The field is taken from the signal's sender, so the slot serves whichever NewEdit is
    // connected to it; a call without a sender does nothing.
    NewEdit* edit = qobject_cast<NewEdit*>(sender());
    if (!edit)
        return;
    WidgetKeyboard::editText(edit, QLineEdit::Normal, true);
}

void CPlayList::slotShowSongImage(QPixmap picture)
{
    m_delegate->slotReceiveSongImage(picture);
}

void CPlayList::on_btnPlayer_clicked()
{
    emit sigEnterPlayer();
}

void CPlayList::on_buttonReturn_clicked()
{
    emit sigLeavePlayList(m_enterId);
}

void CPlayList::on_refresh_clicked()
{
    emit requestPlayListAndDB();
    WindowServices::showBusy();
}

// Paints the page's style-sheet background.
void CPlayList::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    // Qt does not draw this background by itself for a QWidget subclass. initFrom brings the
    // reused option up to date with the present size, state and palette before the style draws.
    m_option->initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, m_option, &painter, this);
}
