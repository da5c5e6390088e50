#pragma once

#include <QCommonStyle>

// Style of the library grid: draws no focus rectangle on list views, so the
// current cell shows only its selected picture.
class NoFocusRectangleStyle : public QCommonStyle
{
    Q_OBJECT
public:
    NoFocusRectangleStyle() = default;
    ~NoFocusRectangleStyle() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};
