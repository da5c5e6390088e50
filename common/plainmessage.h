#pragma once

#include <QString>

// A modal, frameless message box in the page style that shows text as it
// stands (song tags, device names and MPD's messages are never markup).
void showPlainMessage(const QString& text);
