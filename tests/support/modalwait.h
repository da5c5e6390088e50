#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>

// How often the test looks for the modal box or pop-up menu.
const int kModalPollMs = 20;

// Runs `act` with the next modal box or pop-up menu once it is up and
// shown, from the event loop that the modal box runs.
inline void whenModalUp(std::function<void(QWidget*)> act)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        QWidget* modal = QApplication::activePopupWidget();
        if (!modal)
            modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(modal);
    });
    poll->start(kModalPollMs);
}

// Runs `act` once `cond` holds, from whatever event loop runs then (a modal
// box's own loop included).
inline void whenTrue(std::function<bool()> cond, std::function<void()> act)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, cond, act] {
        if (!cond())
            return;
        poll->stop();
        poll->deleteLater();
        act();
    });
    poll->start(kModalPollMs);
}
