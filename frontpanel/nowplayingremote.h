#pragma once

// The remote on the now-playing page: the queue table (up and down with a
// hold that jumps to the first or last row, the highlight that goes after
// five seconds), the song-list button and the play-mode buttons; left and
// right on the queue change the volume.

#include "frontpanel/remotepage.h"

#include <QModelIndex>
#include <QObject>
#include <QTimer>

class CPlayUI;
class RemoteRouter;

class NowPlayingRemote : public QObject, public RemotePage
{
    Q_OBJECT
public:
    NowPlayingRemote(CPlayUI* page, RemoteRouter* router);

    void connectReader(Remoter* reader) override;
    void enterArea(int area) override;

public slots:
    void queueKey(int key);
    void songListKey(int key);
    void playModeKey(int key);
    // An up or down key held for a second jumps to the first or last row.
    void jumpToEnd();
    // The highlight goes five seconds after it last moved.
    void startHighlightTimeout(QModelIndex current, QModelIndex previous);
    void endHighlight();
    // The start-up question's keys.
    void startQuestionKey(int key);

private:
    void queueStep(int step);

    CPlayUI* page;
    RemoteRouter* router;
    QTimer indexTimer;
    QTimer cancelSelectTimer;
    int holdDirection = 0; // 0 after an up key, 1 after a down key
};
