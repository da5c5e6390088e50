#pragma once

#include <QObject>
#include <QString>

// Carries the requests of UPnP control points into Qt. The renderer calls
// its On... methods on the UPnP library's threads; the bridge lives in the
// GUI thread, so its signals reach receivers there queued.
class UpnpBridge : public QObject
{
    Q_OBJECT
public:
    UpnpBridge();

    void OnPlay();
    void OnPause();
    void OnStop();
    void OnSetAVTransportURI(QString uri);
    void OnSeek(long position);
    void OnSetVolume(int value);

signals:
    void upnpPlay();
    void upnpPause();
    void upnpStop();
    void upnpSetUri(QString string);
    void upnpSeek(long position);
    void upnpSetVolume(int value);
};
