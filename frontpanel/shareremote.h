#pragma once

// The remote on the share page: left and right walk Serach, Refresh and the
// IP edit; up and down go to the share table; OK presses the focused button,
// starts editing the IP address digit by digit (OK again ends it) or ticks
// the table's mount check box. While the credentials dialog runs, up and
// down walk its edits and buttons, OK opens the on-screen keyboard for an
// edit or presses a button, and the menu key cancels. Keys for a page or
// dialog that has closed meanwhile are dropped.

#include <QObject>
#include <functional>

class CSmbCliManager;
class QObject;

class ShareRemote : public QObject
{
    Q_OBJECT
public:
    // leave: back to the settings list.
    ShareRemote(CSmbCliManager* page, std::function<void()> leave, QObject* parent);

public slots:
    void key(int code);

private:
    void listKey(int code);
    void editKey(int code);
    void dialogKey(int code);
    void stepList(int step);
    void stepDialog(int step);

    CSmbCliManager* page;
    std::function<void()> leave;
};
