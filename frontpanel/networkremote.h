#pragma once

// The remote on the network page and its dialogs. The page's two sections
// (wireless, wired) are walked entry by entry with up and down; OK presses
// a button (the DHCP/manual pair shows the new choice) or starts editing an
// address edit of a section in manual mode, whose digits the arrows then
// change until OK. Inside the settings menu one walk goes over both
// sections; in the now-playing page's pop-up each section is walked alone
// and the menu key closes the pop-up. While the access-point dialog runs,
// up and down walk its entries, OK opens its keyboard for the name and the
// pass phrase or edits the gateway digit by digit, and OK closes its
// warning boxes. Keys for a page, pop-up or dialog that has closed, or
// that a box of its own covers, are dropped.

#include "common/newedit.h"
#include "frontpanel/remotepage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class LuranoAp;
class NetWork;
class QWidget;

class NetworkRemote : public QObject, public RemotePage
{
    Q_OBJECT
public:
    // pressMenubar: presses the menu-bar entry that has the remote focus
    // (the indicator that opened the pop-up closes it); leave: back to the
    // settings list.
    NetworkRemote(NetWork* page, std::function<void()> pressMenubar, std::function<void()> leave,
                  QObject* parent);

    void connectReader(Remoter* reader) override;
    void enterArea(int area) override;

    // The focused entry of the section walked last, and the address edit
    // whose digits the arrows edit (null when none).
    int sectionFocus() const { return focusIndex; }
    NewEdit* editing() const { return editedAddress; }

    static const int kWirelessEntries = 10;
    static const int kWirelineEntries = 8;

public slots:
    // The pop-up's sections (and an address edit being edited).
    void wirelessKey(int code);
    void wirelineKey(int code);
    // The network page inside the settings menu.
    void settingsKey(int code);
    // The access-point dialog and its boxes.
    void accessPointKey(int code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Section
    {
        QList<QWidget*> entries;
        QWidget* area = nullptr;
        int autoEntry = 0;
        int manualEntry = 0;
        int focusArea = 0;
    };

    void sectionKey(const Section& section, int code);
    void stepSection(const Section& section, int step);
    void pressSectionEntry(const Section& section);
    void editKey(int code);
    void startEditing(NewEdit* edit, int area);
    void stopEditing();
    void settingsUp();
    void settingsDown();
    void dialogKey(LuranoAp* dialog, int code);
    void dialogEditKey(LuranoAp* dialog, int code);
    void pressDialogEntry(LuranoAp* dialog);
    void stepDialog(int step);
    bool takesKeys(const QWidget* widget) const;

    QPointer<NetWork> page;
    Section wireless;
    Section wireline;
    int focusIndex = 0; // one index for whichever section is walked
    QPointer<NewEdit> editedAddress;
    std::function<void()> pressMenubar;
    std::function<void()> leave;
};
