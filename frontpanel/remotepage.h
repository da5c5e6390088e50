#pragma once

// One page's share of the remote routing. The router (RemoteRouter) keeps
// what every page shares: the focus areas, the menu bar, the play/pause,
// menu and volume keys and the idle watchdog. A page's handler takes the
// reader's signals meant for that page and draws the focus when the remote
// moves it into one of the page's areas. A new page adds a handler and
// registers it with the router under its focus page code.

class Remoter;

class RemotePage
{
public:
    virtual ~RemotePage() = default;

    // Wires the reader's signals for this page to the handler.
    virtual void connectReader(Remoter* reader) = 0;
    // The remote's focus moved to area `area` (`current_menu`) of the page.
    virtual void enterArea(int area) = 0;
};
