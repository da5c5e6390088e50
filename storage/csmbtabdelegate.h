#pragma once

#include <QIcon>
#include <QSize>
#include <QStyledItemDelegate>

class QStyleOptionButton;

// Draws the share table's column 1 as a check-box button (checked while the
// row's share is mounted) and turns a press on it, the remote's OK or a
// start-up remount request into one sigBtnClicked. One button option
// serves the whole column.
class CSmbTabDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CSmbTabDelegate(QObject* parent = nullptr);
    ~CSmbTabDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The remote's OK on the table: the row's button pressed, when the
    // column was painted once.
    void Press_OK(const QModelIndex& index);
    void Release_OK();

signals:
    void sigBtnClicked(QModelIndex index);

public slots:
    // Start-up remount: presses the row's button.
    void slot_AutoMount(const QModelIndex& index);

private:
    void makeOption() const;
    void setPressed(bool pressed) const;

    mutable QStyleOptionButton* checkOption = nullptr;
    QIcon* checkedIcon = nullptr;
    QIcon* uncheckedIcon = nullptr;
    QSize checkSize;
};
