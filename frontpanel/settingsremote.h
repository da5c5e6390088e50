#pragma once

// The remote on the settings menu: every key of the settings page goes to
// the focus area `current_menu` names: the settings list (0) or the page
// the list opened (1 network, 2 share, 3 language, 4 update, 5 about,
// 6 shutdown). The menu key leaves any page for the list. The network and
// share pages bring their own handlers (setAreaHandler). A key meant for a
// page, pop-up or box that has closed meanwhile is dropped. On the update
// and shutdown pages a message box on top takes the keys: OK and the menu
// key close it, and nothing beneath it sees them.

#include "frontpanel/remotepage.h"

#include <QHash>
#include <QObject>
#include <QPushButton>
#include <functional>

class CMenu;
class QWidget;

class SettingsRemote : public QObject, public RemotePage
{
    Q_OBJECT
public:
    // Focus areas of the settings page (`current_menu`).
    enum Area
    {
        AreaList = 0,
        AreaNetwork = 1,
        AreaShare = 2,
        AreaLanguage = 3,
        AreaUpdate = 4,
        AreaAbout = 5,
        AreaShutdown = 6,
    };

    SettingsRemote(CMenu* menu, QObject* parent);

    void connectReader(Remoter* reader) override;
    void enterArea(int area) override;

    // The handler of a page that brings its own (network, share).
    void setAreaHandler(int area, std::function<void(int)> handler);

    // Moves the highlight over a row of buttons, with wrap-around.
    static void stepButtons(const QList<QPushButton*>& buttons, int& index, int step);

public slots:
    void key(int code);
    void listKey(int code);
    void languageKey(int code);
    void updateKey(int code);
    void aboutKey(int code);
    void shutdownKey(int code);
    // Back to the list, no page shown.
    void leavePage();

signals:
    // The list's menu key: back to the now-playing page.
    void sigLeaveMenu();

private:
    void dialogKey(int code);
    bool boxOnTopKey(int code);

    CMenu* menu;
    QHash<int, std::function<void(int)>> areaHandlers;
};
