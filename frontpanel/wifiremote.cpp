/*
 * Passes the remote's keys to the Wi-Fi chooser and to what runs on top of it. chooserKey is the
 * entry point: it checks that the chooser exists and is visible, then picks the message box, the
 * pass-phrase dialog or the network list, in that order. The handlers below it rely on that check.
 * Focus positions live in the chooser, not here.
 */
#include "frontpanel/wifiremote.h"

#include "common/globals.h"
#include "common/newedit.h"
#include "common/remotekeys.h"
#include "frontpanel/focusstyle.h"
#include "frontpanel/remoter.h"
#include "network/passworddialog.h"
#include "network/wirlessdialog.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

namespace {
// The pass-phrase dialog's entries: edit, check box / Okey, Clear.
const int kPassPhraseEntries = 4;

} // namespace

WifiRemote::WifiRemote(QObject* parent) : QObject(parent) {}

void WifiRemote::connectReader(Remoter* reader)
{
    connect(reader, &Remoter::sigRemoterWireless_list_button, this, &WifiRemote::chooserKey);
}

// The chooser draws its own focus when it opens.
void WifiRemote::enterArea(int area)
{
    Q_UNUSED(area);
}

void WifiRemote::setChooser(WirlessDialog* dialog)
{
    chooser = dialog;
}

void WifiRemote::chooserKey(int code)
{
    // chooser is a QPointer, so it turns null by itself when the dialog is destroyed.
    if (!chooser || !chooser->isVisible())
        return;
    // While a box is set, other keys than OK are dropped and do not reach the dialog or list
    // beneath.
    if (chooser->msgBox) {
        if (code == RemoteOkPressed && chooser->msgBox->isVisible())
            chooser->msgBox->accept();
    } else if (chooser->passwordDialog) {
        passPhraseKey(code);
    } else {
        listKey(code);
    }
}

void WifiRemote::focusConnect(bool connect)
{
    chooser->focusConnectButton(connect);
}

void WifiRemote::listKey(int code)
{
    switch (code) {
    case RemoteLeftPressed:
        focusConnect(true);
        break;
    case RemoteRightPressed:
        focusConnect(false);
        break;
    case RemoteUpPressed:
    case RemoteDownPressed:
        // Connect is chosen first, so that OK after a row step does not press Refresh.
        focusConnect(true);
        chooser->stepList(code == RemoteUpPressed ? Qt::Key_Up : Qt::Key_Down);
        break;
    case RemoteOkPressed:
        if (auto* button = qobject_cast<QPushButton*>(chooser->focusButton))
            button->click();
        break;
    case RemoteMenuReleased:
        chooser->exitDialog();
        break;
    default:
        break;
    }
}

// The typed pass phrase stays in the dialog's edit; nothing here prints it.
void WifiRemote::passPhraseKey(int code)
{
    PasswordDialog* dialog = chooser->passwordDialog;
    QList<QObject*>* list = chooser->pwdFocusList;
    // A reference into the chooser: stepPassPhrase moves it too, and it must not be read once the
    // chooser is gone.
    int& index = chooser->pwdFocusIndex;
    if (!dialog->isVisible() || list->size() != kPassPhraseEntries)
        return;
    // Entries 0 and 2 are the left column, 1 and 3 the right. Left and right stay within a row:
    // right goes from 2 to 3 and then stops, while up and down run through all four.
    const bool leftColumn = index % 2 == 0;
    switch (code) {
    case RemoteUpPressed:
        stepPassPhrase(-1);
        break;
    case RemoteDownPressed:
        stepPassPhrase(1);
        break;
    case RemoteLeftPressed:
        if (!leftColumn)
            stepPassPhrase(-1);
        break;
    case RemoteRightPressed:
        if (leftColumn)
            stepPassPhrase(1);
        break;
    case RemoteOkPressed:
        if (auto* edit = qobject_cast<NewEdit*>(list->value(index))) {
            edit->setFocus(Qt::OtherFocusReason);
            emit edit->clicked();
        } else if (auto* button = qobject_cast<QAbstractButton*>(list->value(index))) {
            button->click();
            // The dialog may have closed on the click.
            if (chooser && chooser->passwordDialog == dialog)
                focusstyle::showDialogEntry(list->value(index), true);
        }
        break;
    case RemoteMenuReleased:
        dialog->exitDialog();
        break;
    default:
        break;
    }
}

void WifiRemote::stepPassPhrase(int step)
{
    QList<QObject*>* list = chooser->pwdFocusList;
    int& index = chooser->pwdFocusIndex;
    focusstyle::showDialogEntry(list->value(index), false);
    // Down from 3 gives (3 + 1 + 4) % 4 = 0, and up from 0 gives (0 - 1 + 4) % 4 = 3.
    index = (qBound(0, index, kPassPhraseEntries - 1) + step + kPassPhraseEntries) % kPassPhraseEntries;
    focusstyle::showDialogEntry(list->value(index), true);
}
