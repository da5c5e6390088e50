#pragma once

// The remote's focus codes: which page takes the keys (`current_page`) and
// which focus area of it (`current_menu`). The front-panel reader routes
// each panel line by them; the pages and the remote routing set them.

// Values of `current_page`.
enum FocusPage
{
    PageBrowser = 0,
    PageNowPlaying = 1,
    PageSettings = 2,
    PageKeyboard = 3,
    PageBusy = 5, // a busy overlay holds the focus
};

// Values of `current_menu` on the library browser.
enum BrowserArea
{
    BrowserGrid = 0,
    BrowserMenuBar = 1,
    BrowserEjectMenu = 3,
    BrowserEjectQuestion = 4,
};

// Values of `current_menu` on the now-playing page; the network pop-ups and
// dialogs follow from NowPlayingFirstPopup on.
enum NowPlayingArea
{
    NowPlayingQueue = 0,
    NowPlayingSongList = 1,
    NowPlayingPlayModes = 2,
    NowPlayingMenuBar = 4,
    NowPlayingFirstPopup = 5,
};
