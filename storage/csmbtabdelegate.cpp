/*
 * Paints the check-box column from the model's mounted flags and reports presses with the row's
 * index; it does not change the flag itself. The rows share one button option, created on first
 * need by makeOption(). Each paint therefore sets its icon and rectangle afresh, while the pressed
 * look stays between paints and shows in whichever row is painted next.
 */
#include "storage/csmbtabdelegate.h"

#include "storage/csmbservertablemodel.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionButton>

namespace {
const char kCheckedImage[] = "./images/main/checkbox_checked_pressed.png";
const char kUncheckedImage[] = "./images/main/checkbox_unchecked_pressed.png";
const int kCheckColumn = 1;
} // namespace

CSmbTabDelegate::CSmbTabDelegate(QObject* parent)
    : QStyledItemDelegate(parent), checkedIcon(new QIcon(QString::fromLatin1(kCheckedImage))),
      uncheckedIcon(new QIcon(QString::fromLatin1(kUncheckedImage))),
      checkSize(QPixmap(QString::fromLatin1(kCheckedImage)).size())
{
}

CSmbTabDelegate::~CSmbTabDelegate()
{
    delete checkOption;
    delete checkedIcon;
    delete uncheckedIcon;
}

void CSmbTabDelegate::makeOption() const
{
    if (checkOption)
        return;
    checkOption = new QStyleOptionButton;
    checkOption->state = QStyle::State_Enabled;
    checkOption->palette = QPalette(QColor(0, 0, 0, 0));
    checkOption->icon = *uncheckedIcon;
}

// Needs checkOption to exist; the callers create it or test for it first.
void CSmbTabDelegate::setPressed(bool pressed) const
{
    if (pressed)
        checkOption->state |= QStyle::State_Sunken;
    else
        checkOption->state &= ~QStyle::State_Sunken;
}

void CSmbTabDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    if (index.column() != kCheckColumn) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    makeOption();
    const CSmbServerTableModel* model = CSmbServerTableModel::instance;
    const SmbServerInfo* info = model ? model->getServerInfoByIndex(index) : nullptr;
    checkOption->icon = info && info->mounted ? *checkedIcon : *uncheckedIcon;
    // Equal margins leave a button as wide as the image: a 100 pixel cell and a 40 pixel image
    // give margins of 30.
    const int margin = (option.rect.width() - checkSize.width()) / 2;
    checkOption->rect = option.rect.adjusted(margin, 0, -margin, 0);
    checkOption->iconSize = checkOption->rect.size();
    QApplication::style()->drawControl(QStyle::CE_PushButton, checkOption, painter);
}

bool CSmbTabDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                  const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (index.column() != kCheckColumn)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // Until the column has been painted once there is no button to press, and the event is left
    // unhandled.
    if (!checkOption)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        setPressed(true);
        emit sigBtnClicked(index);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        setPressed(false);
    }
    // Other events in this column count as handled too. The second press of a double-click arrives
    // as an event type of its own and sends no second signal.
    return true;
}

void CSmbTabDelegate::slot_AutoMount(const QModelIndex& index)
{
    // A remount request can come before the first paint, so the option is made here, not just
    // tested for.
    makeOption();
    setPressed(true);
    emit sigBtnClicked(index);
}

void CSmbTabDelegate::Press_OK(const QModelIndex& index)
{
    if (index.row() < 0 || !checkOption)
        return;
    setPressed(true);
    emit sigBtnClicked(index);
}

void CSmbTabDelegate::Release_OK()
{
    if (checkOption)
        setPressed(false);
}
