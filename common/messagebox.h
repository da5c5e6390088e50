#pragma once

#include <QDialog>

class QLabel;
class QTimer;

// Modal box with one centred text that accepts itself after a delay.
// Callers build it on the stack, set the window flags, apply the page style
// (PageStyle::apply), set the label's text and call exec().
class MessageBox : public QDialog
{
    Q_OBJECT
public:
    // ms: milliseconds after which exec() accepts the box; 0 means never.
    explicit MessageBox(int ms);

    QLabel* label;

public slots:
    int exec() override;

private:
    int delay;
    QTimer* autoAccept;
};
