#pragma once

#include <QProxyStyle>

// Style of the seek slider: a press anywhere on the groove (any mouse
// button) puts the handle there at once instead of stepping a page.
//
// A proxy style owns its base style, so it is given a fresh copy of the
// slider's style kind, never the shared application style.
class SliderStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // A new style of the kind of `like` (the application's kind when null).
    explicit SliderStyle(const QStyle* like);

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
