#pragma once

// The remote on the Wi-Fi chooser: left and right choose between Connect and
// Refresh, up and down move the network row (and stop the rescan that would
// move it under the user), OK presses the chosen button and the menu key
// closes the chooser. While the chooser asks for a pass phrase, the keys
// walk the pass-phrase dialog as two rows of two (the edit and the "show"
// check box, then Okey and Clear); OK on the edit opens the dialog's own
// keyboard (KeyboardRemote drives it). While a box of the chooser runs, OK
// closes it. Keys for a chooser, dialog or box that has closed are dropped.

#include "frontpanel/remotepage.h"

#include <QObject>
#include <QPointer>

class WirlessDialog;

class WifiRemote : public QObject, public RemotePage
{
    Q_OBJECT
public:
    explicit WifiRemote(QObject* parent);

    void connectReader(Remoter* reader) override;
    void enterArea(int area) override;

    // The chooser whose keys this is; the page that owns it sets it.
    void setChooser(WirlessDialog* dialog);

public slots:
    void chooserKey(int code);

private:
    void listKey(int code);
    void passPhraseKey(int code);
    void focusConnect(bool connect);
    void stepPassPhrase(int step);

    QPointer<WirlessDialog> chooser;
};
