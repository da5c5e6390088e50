#pragma once

#include <QModelIndex>
#include <QStyledItemDelegate>

// Draws the settings list's entries (a chosen entry lightly highlighted) and
// turns a touch release on an entry into the choice of that entry.
class CMenuDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CMenuDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The remote's OK on an entry: the same as a touch release on it.
    void Remoter_OK_PRESSED(QModelIndex index);

signals:
    void sigBtnClicked(const QModelIndex& index);
    void sigExitMenu();

private:
    void choose(const QModelIndex& index);
};
