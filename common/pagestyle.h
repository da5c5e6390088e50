#pragma once

class QWidget;

// The page style sheet "images/default.qss" beside the program, applied to
// pages, dialogs and message boxes. A missing or unreadable file is reported
// on stderr and the widget keeps Qt's own look, so that no constructor fails
// for want of a style sheet.
class PageStyle
{
public:
    static const char* const kFile;

    // Returns false when the file could not be applied.
    static bool apply(QWidget* widget);
};
