/*
 * Edits a masked address with the arrow keys, one selected character at a time: Left and Right
 * move the selection, Up and Down change the character in it. setSelection(i, 1) leaves the cursor
 * at i + 1, so the key handlers take a cursor at c to mean that place c - 1 is selected.
 */
#include "common/newedit.h"

#include <QKeyEvent>
#include <QStringList>

namespace {
// Places of the masked address display "000.000.000.000".
const int kDisplayPlaces = 15;
const int kGroupDigits = 3;
const QString kDot = QStringLiteral(".");
const QString kBlank = QStringLiteral(" ");

// The selected text read as a number; anything else reads as 0.
int selectedNumber(const QString& selected)
{
    bool ok = false;
    const int n = selected.toInt(&ok);
    return ok ? n : 0;
}
} // namespace

NewEdit::NewEdit(QWidget* parent) : QLineEdit(parent) {}

int NewEdit::textcount()
{
    const QStringList groups = text().split(kDot);
    const int n = groups.size();
    missingDigits = 0;
    if (n < 2)
        return missingDigits;
    if (groups.at(0).isEmpty()) {
        missingDigits = -kGroupDigits;
        return missingDigits;
    }
    int sum = 0;
    for (int k = 1;; ++k) {
        sum += kGroupDigits - groups.at(k - 1).length();
        if (k == n - 1) {
            missingDigits = sum;
            break;
        }
        if (groups.at(k).isEmpty()) {
            missingDigits = kGroupDigits * (k - 1);
            break;
        }
    }
    return missingDigits;
}

void NewEdit::mousePressEvent(QMouseEvent*)
{
    emit clicked();
}

void NewEdit::focusInEvent(QFocusEvent* e)
{
    const int p = textcount() + text().length();
    setSelection(p < 2 ? 0 : p - 1, 1);
    QLineEdit::focusInEvent(e);
}

void NewEdit::keyPressEvent(QKeyEvent* e)
{
    const int c = cursorPosition();
    switch (e->key()) {
    case Qt::Key_Left:
        selectLeft(c);
        break;
    case Qt::Key_Right:
        selectRight(c);
        break;
    case Qt::Key_Up:
        stepUp(c);
        break;
    case Qt::Key_Down:
        stepDown(c);
        break;
    default:
        QLineEdit::keyPressEvent(e);
    }
}

void NewEdit::selectLeft(int c)
{
    textcount();
    if (c <= 1)
        return;
    setSelection(c - 2, 1);
    // Jumps over a dot: with c = 5 and a dot at place 3, place 2 is selected.
    if (selectedText() == kDot && c - 2 != 0)
        setSelection(c - 3, 1);
}

void NewEdit::selectRight(int c)
{
    textcount();
    if (c + 1 > kDisplayPlaces)
        return;
    setSelection(c, 1);
    if (selectedText() == kDot)
        setSelection(c + 1, 1);
}

void NewEdit::stepUp(int c)
{
    const QString selected = selectedText();
    if (selected == kBlank) {
        insert(QStringLiteral("0"));
    } else {
        // Up runs from 0 to 9, then to a blank, then to 0 again.
        const int next = selectedNumber(selected) + 1;
        if (next > 10)
            insert(QStringLiteral("0"));
        else if (next == 10)
            insert(kBlank);
        else
            insert(QString::number(next));
    }
    setSelection(c - 1, 1);
}

void NewEdit::stepDown(int c)
{
    const QString selected = selectedText();
    if (selected == kBlank) {
        insert(QStringLiteral("9"));
    } else {
        // The reverse cycle: 0 gives a blank, and a blank gives 9.
        const int next = selectedNumber(selected) - 1;
        if (next < 0 || next == 10)
            insert(kBlank);
        else
            insert(QString::number(next));
    }
    setSelection(c - 1, 1);
}
