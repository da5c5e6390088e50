#pragma once

// The remote on the on-screen keyboards: the keys are laid out in a grid of
// six rows of up to fourteen keys; the arrows move a highlighted key over
// it, OK presses that key and the menu key closes the keyboard. One grid
// serves the shared keyboard (its own focus page); the Wi-Fi pass-phrase
// and access-point dialogs keep grids of their own, walked while their
// keyboard runs. A key that arrives once a keyboard has closed is dropped.

#include "frontpanel/remotepage.h"
#include "network/keygrid.h"

#include <QObject>
#include <QPointer>

class QToolButton;
class WidgetKeyboard;

class KeyboardRemote : public QObject, public RemotePage
{
    Q_OBJECT
public:
    using Grid = QToolButton* [kKeyRows][kKeyColumns];

    // keyboard: the shared keyboard; its grid is filled here, focus on the
    // first key.
    KeyboardRemote(WidgetKeyboard* keyboard, QObject* parent);

    void connectReader(Remoter* reader) override;
    void enterArea(int area) override;

    // One remote key on one keyboard's grid; row and column follow the move.
    static void walk(WidgetKeyboard* keyboard, Grid& grid, int& row, int& column, int code);

    int row() const { return keyRow; }
    int column() const { return keyColumn; }

public slots:
    // The shared keyboard's keys.
    void sharedKey(int code);
    // The keys of the keyboard of whichever Wi-Fi dialog runs one.
    void dialogKey(int code);

private:
    static void moveVertically(Grid& grid, int& row, int& column, int step);
    static void moveLeft(Grid& grid, int row, int& column);
    static void moveRight(Grid& grid, int row, int& column);

    QPointer<WidgetKeyboard> keyboard;
    Grid keyGrid;
    int keyRow = 0;
    int keyColumn = 0;
};
