#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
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
// box's own loop included). A poll that never fires goes with its owner.
inline void whenTrue(std::function<bool()> cond, std::function<void()> act, QObject* owner = nullptr)
{
    auto* poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, [poll, cond, act] {
        if (!cond())
            return;
        poll->stop();
        poll->deleteLater();
        act();
    });
    poll->start(kModalPollMs);
}

// Bounds a test that runs modal boxes inside each other: once `limitMs`
// have passed, it closes every modal box and pop-up menu still up, the
// innermost first, so that a step that never comes ends the test's exec()
// instead of hanging it; the test then fails on fired(). The steps given
// to when() go with the guard, so none of them fires in a later test.
class ModalGuard
{
public:
    explicit ModalGuard(int limitMs) : closer(&steps)
    {
        clock.start();
        QObject::connect(&closer, &QTimer::timeout, [this, limitMs] {
            if (clock.elapsed() < limitMs)
                return;
            expired = true;
            closeTopmost();
        });
        closer.start(kModalPollMs);
    }

    void when(std::function<bool()> cond, std::function<void()> act) { whenTrue(cond, act, &steps); }

    bool fired() const { return expired; }

private:
    static void closeTopmost()
    {
        QWidget* top = QApplication::activePopupWidget();
        if (!top)
            top = QApplication::activeModalWidget();
        if (top) {
            // What was left open tells which step never came.
            QStringList texts;
            for (const QLabel* label : top->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    texts << label->text();
            qWarning("ModalGuard closes %s %s: %s", top->metaObject()->className(),
                     qPrintable(top->objectName()), qPrintable(texts.join(QStringLiteral(" | "))));
        }
        if (auto* dialog = qobject_cast<QDialog*>(top))
            dialog->reject();
        else if (top)
            top->close();
    }

    QObject steps;
    QTimer closer;
    QElapsedTimer clock;
    bool expired = false;
};
