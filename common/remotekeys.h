#pragma once

// The key presses the remote sends to standard widgets (lists, combo
// pop-ups, address edits): an arrow, Enter or Escape with the keypad
// modifier, no text, delivered at once and not marked spontaneous.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>

inline void sendRemoteKey(QObject* target, int key)
{
    if (!target)
        return;
    QKeyEvent event(QEvent::KeyPress, key, Qt::KeypadModifier, QString(), false, 1);
    QCoreApplication::sendEvent(target, &event);
}
