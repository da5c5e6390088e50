#pragma once

// What the main window offers the layers below it: the busy overlays and
// the end of finished command threads. The main
// window installs itself when it is built; with none installed (at start-up
// or in a test) each call does nothing and returns false.
//
// Every function may be called from any thread; the window hops to the GUI
// thread where it needs to.

class CallCommand;

class WindowServices
{
public:
    static void install(WindowServices* services);
    static void uninstall(WindowServices* services);

    // The busy overlay that takes the remote's focus.
    static bool showBusy();
    // The plain overlay over the library browser, and its end.
    static bool showBusyCover();
    static bool hideBusyCover();
    // The window ends and deletes the command thread when it has finished
    // (onRunEnd: when its run emits sigFinished, else when the thread ends).
    static bool adoptCommand(CallCommand* command, bool onRunEnd);

protected:
    virtual ~WindowServices();

    virtual void busyShow() = 0;
    virtual void busyCoverShow() = 0;
    virtual void busyCoverHide() = 0;
    virtual void commandAdopt(CallCommand* command, bool onRunEnd) = 0;
};
