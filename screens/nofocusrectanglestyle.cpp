/*
 * Passes primitives on to QCommonStyle except the focus frame of a QListView or a class derived
 * from it; with a null widget the frame is still drawn.
 */
#include "screens/nofocusrectanglestyle.h"

#include <QWidget>

NoFocusRectangleStyle::~NoFocusRectangleStyle() = default;

void NoFocusRectangleStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                          QPainter* painter, const QWidget* widget) const
{
    if (element == QStyle::PE_FrameFocusRect && widget && widget->inherits("QListView"))
        return;
    QCommonStyle::drawPrimitive(element, option, painter, widget);
}
