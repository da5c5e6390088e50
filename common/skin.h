#pragma once

#include <QWidget>

// Holder of the style-sheet loader; no instance of it is made.
class Skin : public QWidget
{
    Q_OBJECT
public:
    explicit Skin(QWidget* parent = nullptr);

    // Applies the style-sheet file to the widget. The text is read as
    // Latin-1 up to the first zero byte. Throws CException("open stylesheet
    // file failed") when the file cannot be opened.
    static void loadStyleSheet(QWidget* widget, const QString& path);
};
