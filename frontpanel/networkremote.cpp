#include "frontpanel/networkremote.h"

#include "common/focuscodes.h"
#include "common/globals.h"
#include "common/newedit.h"
#include "common/remotefocus.h"
#include "common/remotekeys.h"
#include "frontpanel/focusstyle.h"
#include "frontpanel/remoter.h"
#include "network/luranoap.h"
#include "network/network.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>

namespace {
// Focus areas of the now-playing page: the pop-up's sections.
const int kWirelessArea = 5;
// Section edits write these two numbers to current_menu, so they must equal the areas for which
// the reader emits the wireless and wireline signals.
const int kWirelineArea = 6;
// Indexed by the key code itself, so the codes for up, down, left and right must be 0 to 3 in this
// order.
const int kArrows[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right};

// A range test: it holds only while the four pressed-arrow codes are consecutive, from up to
// right.
bool isArrow(int code)
{
    return code >= RemoteUpPressed && code <= RemoteRightPressed;
}

// Clamps a stale index first, then steps with wrap-around. With 10 entries, 0 and step -1 give (0
// - 1 + 10) % 10 = 9, and 9 and step 1 give 20 % 10 = 0. The count must be above zero, since it is
// the divisor.
int wrapped(int index, int step, int count)
{
    return (qBound(0, index, count - 1) + step + count) % count;
}

bool isButton(const QWidget* entry)
{
    return entry && entry->objectName().contains(QLatin1String("btn"));
}
} // namespace

NetworkRemote::NetworkRemote(NetWork* page, std::function<void()> pressMenubar, std::function<void()> leave,
                             QObject* parent)
    : QObject(parent), page(page), pressMenubar(std::move(pressMenubar)), leave(std::move(leave))
{
    wireless.entries = page->remoteEntries(true);
    wireless.area = page->remoteSection(true);
    wireless.autoEntry = 3;
    wireless.manualEntry = 4;
    wireless.focusArea = kWirelessArea;
    wireline.entries = page->remoteEntries(false);
    wireline.area = page->remoteSection(false);
    wireline.autoEntry = 1;
    wireline.manualEntry = 2;
    wireline.focusArea = kWirelineArea;
}

void NetworkRemote::connectReader(Remoter* reader)
{
    // The reader emits from its own thread, so these default connections queue the slots into this
    // object's thread. A key can therefore arrive after its pop-up has closed, which the
    // visibility checks catch.
    connect(reader, &Remoter::sigRemoterWireless_button, this, &NetworkRemote::wirelessKey);
    connect(reader, &Remoter::sigRemoterWireline_button, this, &NetworkRemote::wirelineKey);
    connect(reader, &Remoter::sigRemoterWireless_wifi_AP_button, this, &NetworkRemote::accessPointKey);
}

// Nothing is highlighted before the first move.
void NetworkRemote::enterArea(int area)
{
    Q_UNUSED(area);
}

// A widget takes keys while it shows and no box of another window is
// running over it.
bool NetworkRemote::takesKeys(const QWidget* widget) const
{
    if (!widget || !widget->isVisible())
        return false;
    const QWidget* modal = QApplication::activeModalWidget();
    // The active modal window blocks every widget outside it but not its own, so a modal dialog
    // still gets its keys until another box opens over it.
    return !modal || modal == widget->window();
}

// ------------------------------------------------------------ sections

void NetworkRemote::wirelessKey(int code)
{
    if (page)
        sectionKey(wireless, code);
}

void NetworkRemote::wirelineKey(int code)
{
    if (page)
        sectionKey(wireline, code);
}

void NetworkRemote::sectionKey(const Section& section, int code)
{
    // Editing comes first: until it ends, the arrows belong to the digits and must not move the
    // highlight.
    if (editedAddress) {
        editKey(code);
        return;
    }
    // Handled before the visibility check, so the menu key works even when the section is hidden
    // or covered.
    if (code == RemoteMenuReleased) {
        pressMenubar();
        return;
    }
    if (!takesKeys(section.area))
        return;
    // The index may come from the other, longer section: 9 left by the wireless walk becomes 7
    // among the 8 wireline entries.
    focusIndex = qBound(0, focusIndex, section.entries.size() - 1);
    if (code == RemoteUpPressed)
        stepSection(section, -1);
    else if (code == RemoteDownPressed)
        stepSection(section, 1);
    else if (code == RemoteOkPressed)
        pressSectionEntry(section);
}

void NetworkRemote::stepSection(const Section& section, int step)
{
    focusstyle::showSectionEntry(section.entries.value(focusIndex), false);
    focusIndex = wrapped(focusIndex, step, section.entries.size());
    focusstyle::showSectionEntry(section.entries.value(focusIndex), true);
}

// A button is clicked (the Wi-Fi chooser and the access-point dialog run
// inside the click); an address edit in manual mode starts being edited.
void NetworkRemote::pressSectionEntry(const Section& section)
{
    QWidget* entry = section.entries.value(focusIndex);
    if (auto* edit = qobject_cast<NewEdit*>(entry)) {
        if (edit->isEnabled())
            startEditing(edit, section.focusArea);
        return;
    }
    auto* button = qobject_cast<QAbstractButton*>(entry);
    if (!button || !isButton(button))
        return;
    button->click();
    // Looked up from the button rather than taken from focusIndex, which keys handled while the
    // click runs a dialog could have moved.
    const int index = section.entries.indexOf(button);
    if (index != section.autoEntry && index != section.manualEntry)
        return;
    // The two mode buttons exclude each other: after a click on wireless entry 3, entry 4 loses
    // its highlight and 3 keeps it. Other buttons return above with their style untouched.
    const int other = index == section.autoEntry ? section.manualEntry : section.autoEntry;
    focusstyle::showSectionEntry(section.entries.value(other), false);
    focusstyle::showSectionEntry(button, true);
}

// The arrows change the digits; OK ends the editing; the menu key ends it
// too and, in the pop-up, closes the pop-up.
void NetworkRemote::editKey(int code)
{
    if (isArrow(code)) {
        // An arrow for a hidden, covered or disabled edit is dropped, but editing stays on.
        if (takesKeys(editedAddress) && editedAddress->isEnabled())
            sendRemoteKey(editedAddress, kArrows[code]);
        return;
    }
    if (code == RemoteOkPressed) {
        stopEditing();
    } else if (code == RemoteMenuReleased) {
        // network_last_page still holds the page where editing began. From the settings the menu
        // key only ends the edit. Elsewhere pressMenubar follows, after stopEditing has restored
        // the focus page and area.
        const bool inSettings = network_last_page == PageSettings;
        stopEditing();
        if (!inSettings)
            pressMenubar();
    }
}

// The edit is watched while it is edited: a touch that hides it ends the
// editing (see eventFilter).
void NetworkRemote::startEditing(NewEdit* edit, int area)
{
    RemoteFocus::setNetworkReturn(current_page, current_menu);
    RemoteFocus::setMenu(area);
    RemoteFocus::setPage(PageNowPlaying);
    editedAddress = edit;
    edit->setFocus(Qt::OtherFocusReason);
    edit->installEventFilter(this);
}

void NetworkRemote::stopEditing()
{
    QPointer<NewEdit> edit = editedAddress;
    editedAddress = nullptr;
    if (edit) {
        edit->removeEventFilter(this);
        edit->window()->setFocus(Qt::OtherFocusReason);
    }
    RemoteFocus::setMenu(int(network_last_menu));
    RemoteFocus::setPage(int(network_last_page));
}

// A touch elsewhere while an address is edited by digits hides its page
// (another settings entry, the pop-up closed): the editing ends and the
// remote's focus goes back where it was before, so that whatever the touch
// opens sets it from there.
bool NetworkRemote::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && editedAddress && watched == editedAddress)
        stopEditing();
    return QObject::eventFilter(watched, event);
}

// ------------------------------------------------- the settings menu page

// One position over both sections: the wireless entries, then the wired
// ones.
void NetworkRemote::settingsKey(int code)
{
    if (!page)
        return;
    if (code == RemoteMenuReleased) {
        leave();
        return;
    }
    if (!takesKeys(page))
        return;
    const int position = page->focusIndex;
    if (code == RemoteUpPressed) {
        settingsUp();
    } else if (code == RemoteDownPressed) {
        settingsDown();
    } else if (code == RemoteOkPressed) {
        // Maps the joint position to a section and its own index: position 12 is wireline entry 12
        // - 10 = 2, btnManualWireline. A position outside the lists yields a null entry, and the
        // press does nothing.
        const bool wired = position >= kWirelessEntries;
        focusIndex = wired ? position - kWirelessEntries : position;
        pressSectionEntry(wired ? wireline : wireless);
    }
}

// Moves the joint position up by one, with wrap-around. At a section's first entry its highlight
// is cleared by hand, and the other section is stepped back from index 0, which wraps to its last
// entry. From position 0, wireline goes from 0 to 7 and the joint position becomes 17; from 10,
// wireless goes to 9 and the position becomes 9.
void NetworkRemote::settingsUp()
{
    const int position = qBound(0, page->focusIndex, kWirelessEntries + kWirelineEntries - 1);
    if (position == 0) {
        focusstyle::showSectionEntry(wireless.entries.value(0), false);
        focusIndex = 0;
        stepSection(wireline, -1);
    } else if (position == kWirelessEntries) {
        focusstyle::showSectionEntry(wireline.entries.value(0), false);
        focusIndex = 0;
        stepSection(wireless, -1);
    } else if (position < kWirelessEntries) {
        focusIndex = position;
        stepSection(wireless, -1);
    } else {
        focusIndex = position - kWirelessEntries;
        stepSection(wireline, -1);
    }
    page->focusIndex = wrapped(position, -1, kWirelessEntries + kWirelineEntries);
}

// The mirror of settingsUp: at a section's last entry the other section is stepped forward from
// its own last index, which wraps to 0. From position 9, wireline goes from 7 to 0 and the joint
// position becomes 10; from 17, wireless goes from 9 to 0 and the position becomes 0.
void NetworkRemote::settingsDown()
{
    const int last = kWirelessEntries + kWirelineEntries - 1;
    const int position = qBound(0, page->focusIndex, last);
    if (position == last) {
        focusstyle::showSectionEntry(wireline.entries.value(kWirelineEntries - 1), false);
        focusIndex = kWirelessEntries - 1;
        stepSection(wireless, 1);
    } else if (position == kWirelessEntries - 1) {
        focusstyle::showSectionEntry(wireless.entries.value(kWirelessEntries - 1), false);
        focusIndex = kWirelineEntries - 1;
        stepSection(wireline, 1);
    } else if (position < kWirelessEntries) {
        focusIndex = position;
        stepSection(wireless, 1);
    } else {
        focusIndex = position - kWirelessEntries;
        stepSection(wireline, 1);
    }
    page->focusIndex = wrapped(position, 1, kWirelessEntries + kWirelineEntries);
}

// ------------------------------------------------ the access-point dialog

void NetworkRemote::accessPointKey(int code)
{
    if (!page)
        return;
    // Boxes are tested from the page's message box down to the dialog. While one exists it
    // swallows the key, and only OK has an effect, so nothing behind it moves.
    if (QMessageBox* box = page->apMessageBox) {
        if (code == RemoteOkPressed && box->isVisible())
            box->accept();
        return;
    }
    LuranoAp* dialog = page->apDialog;
    if (!dialog)
        return;
    if (QMessageBox* box = dialog->warningBox) {
        if (code == RemoteOkPressed && box->isVisible())
            box->accept();
        return;
    }
    // The empty-list test also protects stepDialog, whose wrap-around divides by the list size.
    if (!takesKeys(dialog) || page->apFocusWidgets->isEmpty())
        return;
    if (editedAddress)
        dialogEditKey(dialog, code);
    else
        dialogKey(dialog, code);
}

void NetworkRemote::dialogKey(LuranoAp* dialog, int code)
{
    switch (code) {
    case RemoteUpPressed:
    case RemoteDownPressed:
        dialog->focusForm();
        stepDialog(code == RemoteUpPressed ? -1 : 1);
        break;
    case RemoteOkPressed:
        pressDialogEntry(dialog);
        break;
    case RemoteMenuReleased:
        dialog->exitDialog();
        break;
    default:
        break;
    }
}

// The gateway's digits: the arrows edit them, OK ends the editing.
void NetworkRemote::dialogEditKey(LuranoAp* dialog, int code)
{
    if (isArrow(code)) {
        sendRemoteKey(editedAddress, kArrows[code]);
    } else if (code == RemoteOkPressed) {
        dialog->focusForm();
        editedAddress = nullptr;
    }
}

// A button or the check box is clicked and keeps its focus style; the name
// and the pass phrase open the dialog's keyboard (the typed text stays in
// the edit, nothing here reads it); the gateway is edited by digits.
void NetworkRemote::pressDialogEntry(LuranoAp* dialog)
{
    QPointer<LuranoAp> running(dialog);
    QObject* entry =
        page->apFocusWidgets->value(qBound(0, page->apFocusIndex, page->apFocusWidgets->size() - 1));
    if (auto* edit = qobject_cast<NewEdit*>(entry)) {
        edit->setFocus(Qt::OtherFocusReason);
        emit edit->clicked();
        if (running && page && page->apDialog == running && dialog->isGatewayEdit(edit))
            editedAddress = edit;
        return;
    }
    auto* button = qobject_cast<QAbstractButton*>(entry);
    if (!button)
        return;
    button->click();
    if (running && page && page->apDialog == running)
        focusstyle::showDialogEntry(button, true);
}

void NetworkRemote::stepDialog(int step)
{
    QList<QObject*>* list = page->apFocusWidgets;
    focusstyle::showDialogEntry(list->value(page->apFocusIndex), false);
    page->apFocusIndex = wrapped(page->apFocusIndex, step, list->size());
    focusstyle::showDialogEntry(list->value(page->apFocusIndex), true);
}
