/*
 * Lays the keyboard's flat key list out in rows and columns. Only the first key of a row is found
 * by name; the others follow by position, so the order of the list matters.
 */
#include "network/keygrid.h"

#include <QToolButton>

namespace {
// First key of each row and the number of keys in it.
const struct
{
    const char* first;
    // Must not exceed kKeyColumns, the width of the grid that fillKeyGrid() writes into. The 13
    // keys from btnEsc leave column 13 null.
    int count;
} kRows[kKeyRows] = {
    {"btnEsc", 13},  {"btnTilt", 14},      {"btnTab", 14},
    {"btnCaps", 12}, {"btnShiftLeft", 12}, {"btnCtrlLeft", 7},
};

int indexOfKey(const QList<QToolButton*>& keys, const char* name)
{
    for (int i = 0; i < keys.size(); ++i) {
        if (keys.at(i)->objectName() == QLatin1String(name))
            return i;
    }
    return -1;
}
} // namespace

void fillKeyGrid(const QList<QToolButton*>& keys, QToolButton* grid[kKeyRows][kKeyColumns])
{
    for (int row = 0; row < kKeyRows; ++row) {
        for (int column = 0; column < kKeyColumns; ++column)
            grid[row][column] = nullptr;
        const int first = indexOfKey(keys, kRows[row].first);
        if (first < 0)
            continue;
        for (int column = 0; column < kRows[row].count && first + column < keys.size(); ++column)
            grid[row][column] = keys.at(first + column);
    }
}
