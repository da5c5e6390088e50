#include "frontpanel/keyboardremote.h"

#include "common/globals.h"
#include "common/widgetkeyboard.h"
#include "frontpanel/remoter.h"
#include "network/luranoap.h"
#include "network/passworddialog.h"

#include <QAbstractButton>
#include <QToolButton>

namespace {
void setStyle(QToolButton* key, const QString& style)
{
    if (key)
        key->setStyleSheet(style);
}

int lastKeyOf(KeyboardRemote::Grid& grid, int row)
{
    int last = 0;
    while (last + 1 < kKeyColumns && grid[row][last + 1])
        ++last;
    return last;
}

// Only a keyboard that is still open takes keys: one decoded while it ran
// may arrive after it closed.
bool takesKeys(const WidgetKeyboard* keyboard)
{
    return keyboard && keyboard->isVisible();
}
} // namespace

KeyboardRemote::KeyboardRemote(WidgetKeyboard* keyboard, QObject* parent)
    : QObject(parent), keyboard(keyboard)
{
    fillKeyGrid(keyboard ? keyboard->keys() : QList<QToolButton*>(), keyGrid);
}

void KeyboardRemote::connectReader(Remoter* reader)
{
    connect(reader, &Remoter::sigRemoter_keyborad_button, this, &KeyboardRemote::sharedKey);
    connect(reader, &Remoter::sigRemoterWireless_wifi_pwd_button, this, &KeyboardRemote::dialogKey);
}

// The keyboard page has one area: nothing to draw on entering it (the
// highlight shows with the first arrow).
void KeyboardRemote::enterArea(int area)
{
    Q_UNUSED(area);
}

void KeyboardRemote::sharedKey(int code)
{
    if (takesKeys(keyboard))
        walk(keyboard, keyGrid, keyRow, keyColumn, code);
}

void KeyboardRemote::dialogKey(int code)
{
    if (pwd) {
        if (takesKeys(pwd->keyboard))
            walk(pwd->keyboard, pwd->keyGrid, pwd->keyRow, pwd->keyColumn, code);
    } else if (rt2870_ap) {
        if (takesKeys(rt2870_ap->keyboard))
            walk(rt2870_ap->keyboard, rt2870_ap->keyGrid, rt2870_ap->keyRow, rt2870_ap->keyColumn, code);
    }
}

void KeyboardRemote::walk(WidgetKeyboard* keyboard, Grid& grid, int& row, int& column, int code)
{
    if (code == RemoteOkPressed) {
        if (QToolButton* key = grid[row][column])
            key->click();
        return;
    }
    if (code == RemoteMenuReleased) {
        if (auto* close = keyboard->findChild<QAbstractButton*>(QStringLiteral("btnClose")))
            close->click();
        return;
    }
    if (code != RemoteUpPressed && code != RemoteDownPressed && code != RemoteLeftPressed &&
        code != RemoteRightPressed)
        return;
    setStyle(grid[row][column], btnsly);
    if (code == RemoteUpPressed)
        moveVertically(grid, row, column, -1);
    else if (code == RemoteDownPressed)
        moveVertically(grid, row, column, 1);
    else if (code == RemoteLeftPressed)
        moveLeft(grid, row, column);
    else
        moveRight(grid, row, column);
    setStyle(grid[row][column], btnsly_hover);
}

// Up or down with wrap-around; on a shorter row the column goes left to the
// row's last key, and stays there for the next move.
void KeyboardRemote::moveVertically(Grid& grid, int& row, int& column, int step)
{
    row = (row + step + kKeyRows) % kKeyRows;
    while (column > 0 && !grid[row][column])
        --column;
}

void KeyboardRemote::moveLeft(Grid& grid, int row, int& column)
{
    column = column > 0 ? column - 1 : lastKeyOf(grid, row);
}

void KeyboardRemote::moveRight(Grid& grid, int row, int& column)
{
    column = column + 1 < kKeyColumns && grid[row][column + 1] ? column + 1 : 0;
}
