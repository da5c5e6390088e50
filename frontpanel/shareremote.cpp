/*
 * Turns remote key codes into actions on the share page and on the credentials dialog it may run.
 * The mode is not kept here: key reads it from the page's passwordDialog and activeEdit at each
 * press. The list and dialog handlers move a focus index that the page or dialog owns, and restyle
 * the entry left and the entry reached. OK on a button goes through click(), so the button's own
 * handlers do the work.
 */
#include "frontpanel/shareremote.h"

#include "common/globals.h"
#include "common/newedit.h"
#include "common/remotekeys.h"
#include "frontpanel/remoter.h"
#include "storage/csmbclimanager.h"
#include "storage/csmbtabdelegate.h"
#include "storage/cusernamepassworddialog.h"

#include <QAbstractButton>
#include <QTableView>

namespace {
const QLatin1String kIpEdit("ipedit");

// A null entry, as value() gives for an index out of range, is skipped. One edit is known by its
// exact name; the rest are styled as buttons.
void pageStyle(QObject* entry, bool focused)
{
    auto* widget = qobject_cast<QWidget*>(entry);
    if (!widget)
        return;
    if (widget->objectName() == kIpEdit)
        widget->setStyleSheet(focused ? linesly_hover : linesly);
    else
        widget->setStyleSheet(focused ? btnsly_hover : btnsly);
}

// Works the other way round from pageStyle: a name containing btn means a button, and the rest get
// the edit style.
void dialogStyle(QObject* entry, bool focused)
{
    auto* widget = qobject_cast<QWidget*>(entry);
    if (!widget)
        return;
    if (widget->objectName().contains(QLatin1String("btn")))
        widget->setStyleSheet(focused ? btnsly_hover : btnsly);
    else
        widget->setStyleSheet(focused ? linesly_hover : linesly);
}

// count must be above 0, which the callers' isEmpty checks ensure. A stale index is clamped first:
// with 3 entries, index 7 and step 1 give (2 + 1 + 3) % 3 = 0. Adding count keeps a step back from
// 0 positive: (0 - 1 + 3) % 3 = 2.
int wrapped(int index, int step, int count)
{
    return (qBound(0, index, count - 1) + step + count) % count;
}
} // namespace

ShareRemote::ShareRemote(CSmbCliManager* page, std::function<void()> leave, QObject* parent)
    : QObject(parent), page(page), leave(std::move(leave))
{
}

void ShareRemote::key(int code)
{
    // The dialog comes first, so its keys do not reach an address edit whose mode is still on.
    if (page->passwordDialog)
        dialogKey(code);
    else if (page->activeEdit)
        editKey(code);
    else
        listKey(code);
}

// IP edit mode: the arrows edit the address; OK ends the mode; the menu key
// leaves the page and keeps the mode for the next visit.
void ShareRemote::editKey(int code)
{
    // Indexed by the key code itself, so the codes must run from 0 to 3 as up, down, left, right.
    static const int arrows[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right};
    if (code == RemoteMenuReleased) {
        leave();
    } else if (!page->isVisible()) {
        return;
    } else if (code >= RemoteUpPressed && code <= RemoteRightPressed) {
        sendRemoteKey(page->activeEdit, arrows[code]);
    } else if (code == RemoteOkPressed) {
        page->window()->setFocus(Qt::OtherFocusReason);
        // With activeEdit null, key hands the next code to listKey again.
        page->activeEdit = nullptr;
    }
}

void ShareRemote::listKey(int code)
{
    // Handled before the visibility check, so the menu key leaves even when the focus list is
    // empty.
    if (code == RemoteMenuReleased) {
        leave();
        return;
    }
    if (!page->isVisible() || page->focusWidgets.isEmpty())
        return;
    switch (code) {
    case RemoteUpPressed:
    case RemoteDownPressed:
        page->tableFocus = true;
        // focusIndex stays, so a later left or right steps on from this entry.
        pageStyle(page->focusWidgets.value(page->focusIndex), false);
        page->stepServerList(code == RemoteUpPressed ? Qt::Key_Up : Qt::Key_Down);
        break;
    case RemoteLeftPressed:
        stepList(-1);
        break;
    case RemoteRightPressed:
        stepList(1);
        break;
    case RemoteOkPressed:
        if (page->tableFocus) {
            page->pressCurrentServer();
        } else if (QObject* entry = page->focusWidgets.value(page->focusIndex)) {
            if (entry->objectName() == kIpEdit) {
                page->activeEdit = qobject_cast<NewEdit*>(entry);
                if (page->activeEdit)
                    page->activeEdit->setFocus(Qt::OtherFocusReason);
            } else if (auto* button = qobject_cast<QAbstractButton*>(entry)) {
                button->click();
            }
        }
        break;
    case RemoteOkReleased:
        page->delegate->Release_OK();
        break;
    default:
        break;
    }
}

void ShareRemote::stepList(int step)
{
    page->tableFocus = false;
    pageStyle(page->focusWidgets.value(page->focusIndex), false);
    page->focusIndex = wrapped(page->focusIndex, step, page->focusWidgets.size());
    pageStyle(page->focusWidgets.value(page->focusIndex), true);
}

// The credentials dialog. The typed user name and password stay in the
// dialog's edits; nothing here prints them.
void ShareRemote::dialogKey(int code)
{
    CUsernamePasswordDialog* dialog = page->passwordDialog;
    if (!dialog->isVisible() || dialog->focusWidgets.isEmpty())
        return;
    QObject* entry = dialog->focusWidgets.value(dialog->focusIndex);
    switch (code) {
    case RemoteUpPressed:
        stepDialog(-1);
        break;
    case RemoteDownPressed:
        stepDialog(1);
        break;
    case RemoteOkPressed:
        if (auto* edit = qobject_cast<NewEdit*>(entry)) {
            edit->setFocus(Qt::OtherFocusReason);
            emit edit->clicked();
        } else if (auto* button = qobject_cast<QAbstractButton*>(entry)) {
            button->click();
        }
        break;
    case RemoteMenuReleased:
        // Entry 3 must be the cancel button; with a shorter list value() gives null and the key
        // does nothing.
        if (auto* cancel = qobject_cast<QAbstractButton*>(dialog->focusWidgets.value(3)))
            cancel->click();
        break;
    default:
        break;
    }
}

void ShareRemote::stepDialog(int step)
{
    CUsernamePasswordDialog* dialog = page->passwordDialog;
    dialogStyle(dialog->focusWidgets.value(dialog->focusIndex), false);
    dialog->focusIndex = wrapped(dialog->focusIndex, step, dialog->focusWidgets.size());
    dialogStyle(dialog->focusWidgets.value(dialog->focusIndex), true);
}
