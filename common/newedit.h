#pragma once

#include <QLineEdit>

// Line edit of every form that takes typed input. A touch emits clicked()
// (the page then opens the on-screen keyboard) and never moves the cursor.
// Under the address mask "000.000.000.000;" the arrow keys edit the dotted
// number digit by digit: Left and Right move a one-place selection over the
// dots, Up and Down step the selected digit through blank, 0..9, blank.
class NewEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit NewEdit(QWidget* parent = nullptr);

    // Number of blank digit places in the groups before the last one, so
    // that a position in text() maps to a place of the masked display.
    // Stores and returns missingDigits.
    int textcount();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    void selectLeft(int c);
    void selectRight(int c);
    void stepUp(int c);
    void stepDown(int c);

    int missingDigits = 0;
};
