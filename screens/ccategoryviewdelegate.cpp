/*
 * Turns touches on grid cells and the remote's OK key into signals that list or play an entry. For
 * a touch, the press on a folder starts holdTicker, slotCddir adds up its ticks, and the release
 * picks play, open or nothing from the sum. The remote has no hold: its press acts at once. Both
 * ways also start returnTimer, but not when a folder is opened.
 */
#include "screens/ccategoryviewdelegate.h"

#include "common/windowservices.h"
#include "screens/ccategoryviewmodel.h"

#include <QEvent>
#include <QTimer>

namespace {
const int kHoldTickMs = 300;
const double kHoldStep = 0.3;
// A release before the first tick plays the folder; before kOpenLimit it
// opens the folder; later it does nothing.
const float kPlayLimit = 0.3f;
// The hold grows by 0.3 per tick: three ticks (0.9) still open the folder, the fourth (1.2) is
// past the limit.
const float kOpenLimit = 1.0f;
const int kTouchReturnMs = 5000;
const int kRemoteReturnMs = 1000;
} // namespace

CCategoryViewDelegate::CCategoryViewDelegate(QObject* parent)
    : QStyledItemDelegate(parent), holdTicker(new QTimer(this)), returnTimer(new QTimer(this))
{
    holdTicker->setInterval(kHoldTickMs);
    returnTimer->setSingleShot(true);
    connect(holdTicker, SIGNAL(timeout()), this, SLOT(slotCddir()));
}

CCategoryViewDelegate::~CCategoryViewDelegate() = default;

void CCategoryViewDelegate::firstTimeIn(const QString& path)
{
    emit sigReqDirectory(path);
}

void CCategoryViewDelegate::slotCddir()
{
    // Rounding the sum back to float makes one tick equal to kPlayLimit, so the "<" in released()
    // takes it as a hold, not a tap.
    holdSeconds = static_cast<float>(static_cast<double>(holdSeconds) + kHoldStep);
}

void CCategoryViewDelegate::cancelHold()
{
    // A sum left standing would keep the release of a song from starting returnTimer, as a song's
    // press does not reset it.
    holdTicker->stop();
    holdSeconds = 0;
}

void CCategoryViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // Takes away the cover that slot_MouseButtonPress put up, once the grid paints a cell again.
    WindowServices::hideBusyCover();
}

bool CCategoryViewDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                        const QStyleOptionViewItem& option, const QModelIndex& index)
{
    auto* browserModel = qobject_cast<CCategoryViewModel*>(model);
    // The model fills its last page with empty rows; touches on those end here.
    if (!browserModel || index.row() >= browserModel->getmodelCount())
        return true;
    if (event->type() == QEvent::MouseButtonPress)
        pressed(index);
    else if (event->type() == QEvent::MouseButtonRelease)
        released(index);
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void CCategoryViewDelegate::pressed(const QModelIndex& index)
{
    switch (index.data(CATEGORY_ROLE_TYPE).toInt()) {
    case CATEGORY_DIRECTORY:
        holdSeconds = 0;
        holdTicker->start(kHoldTickMs);
        break;
    case CATEGORY_SONG:
        emit sigPlaySong(index.data(CATEGORY_ROLE_NAME).toString());
        break;
    case CATEGORY_PLAYLIST:
        emit sigPlayPlayList(index.data(CATEGORY_ROLE_NAME).toString());
        break;
    default:
        break;
    }
}

void CCategoryViewDelegate::released(const QModelIndex& index)
{
    // Stands before the type test so that songs and playlists start the timer too; one already
    // running keeps its earlier end.
    if (holdSeconds < kPlayLimit && !returnTimer->isActive())
        returnTimer->start(kTouchReturnMs);
    if (index.data(CATEGORY_ROLE_TYPE).toInt() != CATEGORY_DIRECTORY)
        return;
    const QString path = index.data(CATEGORY_ROLE_PATH).toString();
    if (holdSeconds < kPlayLimit)
        emit sigPlayDirectory(path);
    else if (holdSeconds < kOpenLimit)
        emit sigReqDirectory(path);
    holdTicker->stop();
    holdSeconds = 0;
}

void CCategoryViewDelegate::slot_MouseButtonPress(QModelIndex index)
{
    if (index.row() < 0)
        return;
    switch (index.data(CATEGORY_ROLE_TYPE).toInt()) {
    case CATEGORY_DIRECTORY:
        WindowServices::showBusyCover();
        emit sigReqDirectory(index.data(CATEGORY_ROLE_PATH).toString());
        break;
    case CATEGORY_SONG:
        emit sigPlaySong(index.data(CATEGORY_ROLE_NAME).toString());
        returnTimer->start(kRemoteReturnMs);
        break;
    case CATEGORY_PLAYLIST:
        emit sigPlayPlayList(index.data(CATEGORY_ROLE_NAME).toString());
        returnTimer->start(kRemoteReturnMs);
        break;
    default:
        break;
    }
}

void CCategoryViewDelegate::slot_MouseButtonRelease(QModelIndex index)
{
    Q_UNUSED(index);
}
