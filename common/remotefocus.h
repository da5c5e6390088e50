#pragma once

// Every change of the remote's focus (the globals of common/globals.h:
// which page and focus area take the keys, the menu-bar entry, the menu
// key's state) goes through here, on the GUI thread only. The front-panel
// reader and every other thread only read them.

class RemoteFocus
{
public:
    // Which page (FocusPage) and which focus area of it take the keys.
    static void setPage(int page);
    static void setMenu(int menu);
    // The focused entry of the main window's menu bar.
    static void setMenuBarEntry(int index);
    // The browser grid's last walk direction (0 up or left, 1 down or right).
    static void setListDirection(int direction);
    // The menu key is held; its hold has acted (its release is swallowed).
    static void setMenuKeyHeld(bool held);
    static void setMenuKeyHoldActed(bool acted);
    // The browser's eject-menu state.
    static void setClassMenu(int state);
    // Where the network page's pop-ups return the focus to.
    static void setNetworkReturn(int page, int menu);

    // Changes made from another thread than the GUI thread since the start
    // (each one is a fault, and is reported as a warning).
    static int offGuiThreadChanges();

private:
    static void checkThread();
};
