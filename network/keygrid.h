#pragma once

#include <QList>

class QToolButton;

// The on-screen keyboard's keys as the remote control walks them in the
// Wi-Fi dialogs: 6 rows of up to 14 keys, null where a row has no key.
const int kKeyRows = 6;
const int kKeyColumns = 14;

// Fills grid from the keyboard's keys (in creation order): each row starts
// at the key with its first name and takes the keys that follow, as many as
// the row holds. A row whose first key is missing stays null.
void fillKeyGrid(const QList<QToolButton*>& keys, QToolButton* grid[kKeyRows][kKeyColumns]);
