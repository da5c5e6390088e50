#pragma once

// The remote's focus highlight on the entries of the network sections and
// of the Wi-Fi dialogs: each kind of widget has a normal and a focused
// style sheet (radio buttons and check boxes one pair per state).

class QObject;

namespace focusstyle {

// A dialog's entry: an edit (name with "edt"), a check box (name with
// "CB") or a push button.
void showDialogEntry(QObject* entry, bool focused);

// A network section's entry: a DHCP/manual radio button, an address edit
// (name with "edt") or a push button.
void showSectionEntry(QObject* entry, bool focused);

} // namespace focusstyle
