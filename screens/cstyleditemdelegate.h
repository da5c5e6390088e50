#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

// Item delegate of both queue tables. Selected cells are left unpainted: on
// the now-playing table the current row is covered by its two tickers. The
// row pictures of the model are painted by the delegate itself, since a
// style sheet with a rule for the items would otherwise drop them. A
// release on the information cell (column 0) asks for the row's song
// information.
class CStyledItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CStyledItemDelegate(QObject* parent = nullptr);
    ~CStyledItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

public slots:
    // The cover of the music last sent to the queue: the delegate draws no
    // such picture, so it keeps none.
    void slotReceiveSongImage(QPixmap img);

signals:
    void sigBtnClicked(const QModelIndex& index);
    void sigBtnPlayClicked(const QModelIndex& index);
};
