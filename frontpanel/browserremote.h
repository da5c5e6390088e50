#pragma once

// The remote on the library browser: the focus walks the folder grid, flips
// pages, goes one folder up (up on the first row, or held), opens or plays
// the focused entry and leaves for the menu bar; while one of the browser's
// USB pop-ups runs, the keys steer it.

#include "frontpanel/remotepage.h"

#include <QObject>

class CCategoryView;
class CPlayUI;
class QTimer;
class RemoteRouter;

class BrowserRemote : public QObject, public RemotePage
{
    Q_OBJECT
public:
    BrowserRemote(CCategoryView* browser, CPlayUI* player, RemoteRouter* router);

    void connectReader(Remoter* reader) override;
    void enterArea(int area) override;

public slots:
    void gridKey(int code);
    void okPressed();
    void okReleased();
    void ejectMenuKey(int code);
    void ejectQuestionKey(int code);
    // Up held for a second: one folder up.
    void upFolder();

private:
    void gridUpReleased(int row);
    void gridDown(int row);
    void gridLeft(int row);
    void gridRight(int row);
    void pageBack(int row);
    void pageForward(int row);
    void showRow(int row);

    CCategoryView* browser;
    CPlayUI* player;
    RemoteRouter* router;
    QTimer* upFolderTimer = nullptr;
};
