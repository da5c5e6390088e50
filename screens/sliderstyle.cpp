#include "screens/sliderstyle.h"

#include <QApplication>
#include <QStyleFactory>

namespace {
const int kAllMouseButtons = Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;

// The style sheet wrapper of a widget with a style sheet carries no name:
// then the application style's kind is taken.
QStyle* freshStyleLike(const QStyle* like)
{
    QStyle* style = nullptr;
    if (like && !like->objectName().isEmpty())
        style = QStyleFactory::create(like->objectName());
    if (!style && QApplication::style())
        style = QStyleFactory::create(QApplication::style()->objectName());
    return style;
}
} // namespace

SliderStyle::SliderStyle(const QStyle* like) : QProxyStyle(freshStyleLike(like)) {}

int SliderStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const
{
    if (hint == QStyle::SH_Slider_AbsoluteSetButtons)
        return kAllMouseButtons;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
