/*
 * Turns the remote's key codes into actions on the settings pages. Each code arrives at key(),
 * which picks a handler by the global focus area, not by Qt's keyboard focus. The handlers then
 * drive the same widgets a touch would, by clicking buttons or sending keys. In the update and
 * shutdown areas a message box on top gets the key before the page does. The menu key's release
 * leads from a page back to the list, and from the list out of the menu by sigLeaveMenu.
 */
#include "frontpanel/settingsremote.h"

#include "common/globals.h"
#include "common/messagebox.h"
#include "common/remotefocus.h"
#include "common/remotekeys.h"
#include "frontpanel/remoter.h"
#include "settings/clanguage.h"
#include "settings/cmenu.h"
#include "settings/cmenudelegate.h"
#include "settings/cshutdown.h"
#include "settings/cupdate.h"
#include "settings/updatedialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QMessageBox>

// The menu must not be null and must outlive the reader's signals, since key() uses it without a
// check.
SettingsRemote::SettingsRemote(CMenu* menu, QObject* parent) : QObject(parent), menu(menu) {}

void SettingsRemote::connectReader(Remoter* reader)
{
    connect(reader, &Remoter::sigRemoterSetpage_menu, this, &SettingsRemote::key);
}

// Nothing to prepare here: key() looks the area up afresh for every code.
void SettingsRemote::enterArea(int area)
{
    Q_UNUSED(area);
}

// A second handler for the same area replaces the first. The areas named in key()'s switch are
// matched before this table, so a handler registered for one of them is not reached.
void SettingsRemote::setAreaHandler(int area, std::function<void(int)> handler)
{
    areaHandlers.insert(area, std::move(handler));
}

void SettingsRemote::key(int code)
{
    if (!menu->isVisible())
        return;
    const int area = current_menu;
    switch (area) {
    case AreaList:
        listKey(code);
        break;
    case AreaLanguage:
        languageKey(code);
        break;
    case AreaUpdate:
        updateKey(code);
        break;
    case AreaAbout:
        aboutKey(code);
        break;
    case AreaShutdown:
        shutdownKey(code);
        break;
    default:
        // An area without an entry would yield an empty std::function, and calling that throws.
        if (areaHandlers.contains(area))
            areaHandlers.value(area)(code);
        break;
    }
}

// Both steps belong together: with the page hidden but the area unchanged, the next key would
// still go to that page's handler instead of listKey().
void SettingsRemote::leavePage()
{
    RemoteFocus::setMenu(AreaList);
    menu->hideAllWidget();
}

void SettingsRemote::listKey(int code)
{
    switch (code) {
    case RemoteUpPressed:
        menu->listKey(Qt::Key_Up);
        break;
    case RemoteDownPressed:
        menu->listKey(Qt::Key_Down);
        break;
    case RemoteLeftPressed:
        menu->listKey(Qt::Key_Left);
        break;
    case RemoteRightPressed:
        menu->listKey(Qt::Key_Right);
        break;
    case RemoteOkPressed:
        menu->pressCurrentEntry();
        break;
    case RemoteMenuReleased:
        emit sigLeaveMenu();
        break;
    default:
        break;
    }
}

// OK opens the languages' pop-up, the arrows walk it and OK again chooses.
// A pop-up closed by a touch meanwhile is opened again by the next OK.
void SettingsRemote::languageKey(int code)
{
    CLanguage* page = menu->languagePage;
    if (!page || !page->isVisible())
        return;
    QComboBox* box = page->languageBox();
    QAbstractItemView* popup = box->view();
    // The flag alone is not enough, because it stays true when a touch closes the list. Then shown
    // is false, arrows are dropped and OK takes the opening branch.
    const bool shown = page->popupShown && popup->isVisible();
    switch (code) {
    case RemoteUpPressed:
    case RemoteDownPressed:
        if (shown)
            sendRemoteKey(popup, code == RemoteUpPressed ? Qt::Key_Up : Qt::Key_Down);
        break;
    case RemoteOkPressed:
        if (shown) {
            page->popupShown = false;
            sendRemoteKey(popup, Qt::Key_Enter);
        } else {
            page->popupShown = true;
            box->showPopup();
        }
        break;
    case RemoteMenuReleased:
        page->popupShown = false;
        // Asks the view itself, since a list opened by touch leaves the flag false and must close
        // too.
        if (popup->isVisible())
            box->hidePopup();
        leavePage();
        break;
    default:
        break;
    }
}

void SettingsRemote::updateKey(int code)
{
    CUpdate* page = menu->updatePage;
    if (!page)
        return;
    // dialogKey() relies on this test and on the one for the page: it uses both pointers
    // unchecked.
    if (page->updateDialog) {
        dialogKey(code);
        return;
    }
    if (boxOnTopKey(code))
        return;
    if (code == RemoteOkPressed && page->isVisible())
        page->updateButton()->click();
    else if (code == RemoteMenuReleased)
        leavePage();
}

// The running update dialog: BACK while it shows no box, else the box's
// buttons (the menu key takes the last: No, or the only one), or another
// box on top of it (the shutdown's).
void SettingsRemote::dialogKey(int code)
{
    UpdateDialog* dialog = menu->updatePage->updateDialog;
    // The dialog's own box takes keys only while it is the topmost modal window.
    if (!dialog->activeBox || QApplication::activeModalWidget() != dialog->activeBox) {
        if (boxOnTopKey(code))
            return;
        if (!dialog->activeBox && (code == RemoteOkPressed || code == RemoteMenuReleased))
            dialog->backButton()->click();
        return;
    }
    if (!dialog->activeBox->isVisible() || dialog->boxButtons.isEmpty())
        return;
    if (code == RemoteLeftPressed)
        stepButtons(dialog->boxButtons, dialog->boxIndex, -1);
    else if (code == RemoteRightPressed)
        stepButtons(dialog->boxButtons, dialog->boxIndex, 1);
    else if (code == RemoteOkPressed)
        dialog->boxButtons.value(dialog->boxIndex)->click();
    else if (code == RemoteMenuReleased)
        dialog->boxButtons.last()->click();
}

// A message box (or a self-closing notice) on top of everything: OK and
// the menu key close it, other keys are dropped. False when there is none.
bool SettingsRemote::boxOnTopKey(int code)
{
    QWidget* top = QApplication::activeModalWidget();
    auto* box = qobject_cast<QMessageBox*>(top);
    auto* notice = qobject_cast<MessageBox*>(top);
    if (!box && !notice)
        return false;
    // Still true for a dropped key, so that the caller does not pass it to the page under the box.
    if (code != RemoteOkPressed && code != RemoteMenuReleased)
        return true;
    if (notice) {
        notice->accept();
    } else if (QAbstractButton* escape = box->escapeButton()) {
        // A click, unlike closing the box, lets clickedButton() report the choice to the code that
        // opened it.
        escape->click();
    } else if (!box->buttons().isEmpty()) {
        box->buttons().constFirst()->click();
    } else {
        box->done(QMessageBox::Ok);
    }
    return true;
}

void SettingsRemote::aboutKey(int code)
{
    if (code == RemoteMenuReleased)
        leavePage();
}

void SettingsRemote::shutdownKey(int code)
{
    CShutdown* page = menu->shutdownPage;
    if (!page)
        return;
    if (boxOnTopKey(code))
        return;
    // Comes before the visibility and button checks, so the menu key leaves the area even when
    // there is no button to choose.
    if (code == RemoteMenuReleased) {
        leavePage();
        return;
    }
    if (!page->isVisible() || page->focusButtons.isEmpty())
        return;
    if (code == RemoteLeftPressed)
        stepButtons(page->focusButtons, page->focusIndex, -1);
    else if (code == RemoteRightPressed)
        stepButtons(page->focusButtons, page->focusIndex, 1);
    else if (code == RemoteOkPressed)
        page->focusButtons.value(page->focusIndex)->click();
}

// The index is the caller's own field, so the selection lasts from one key to the next.
void SettingsRemote::stepButtons(const QList<QPushButton*>& buttons, int& index, int step)
{
    const int count = buttons.size();
    if (count == 0)
        return;
    // Brings an index left from a longer list back into range: with 3 buttons, 5 becomes 2.
    index = qBound(0, index, count - 1);
    buttons.at(index)->setStyleSheet(btnsly);
    // Adding count keeps a step left from going negative: with 3 buttons, 0 goes to (0 - 1 + 3) %
    // 3 = 2, and a step right from 2 wraps to 0.
    index = (index + step + count) % count;
    buttons.at(index)->setStyleSheet(btnsly_hover);
}
