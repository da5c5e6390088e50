#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

class QTimer;

// Full-screen busy overlay: "wait" with one to three dots, changing every
// second, drawn in white in the middle of the screen over the page below.
// The main overlay also takes the remote focus (current_page 5) and mirrors
// the dots to the front-panel OLED; an overlay with takesFocus false does
// neither (its signals are left unconnected).
class WaitTips : public QLabel
{
    Q_OBJECT
public:
    explicit WaitTips(QWidget* parent = nullptr);
    ~WaitTips() override;

    void setflag_Cover(bool value) { takesFocus = value; }
    void tipsStart();
    void tipsStop();

signals:
    void sigSetShowOLED(QString string);
    void sigSetShowOLED_IP();

protected:
    void paintEvent(QPaintEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private slots:
    void slotHandleTimer();

private:
    QTimer* timer;
    bool takesFocus = true;
    QString baseText;
    QString shownText;
    int phase = 0;
    QFont font;
    int savedPage;
};
