#pragma once

class QMessageBox;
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

    // Widens a message box's text to what its styled font needs (the
    // sheet's font reaches the text only after the box has sized itself),
    // at most a share of the screen, past which the text wraps. Called
    // once the box's text is set, before it shows.
    static void fitText(QMessageBox* box);
};
