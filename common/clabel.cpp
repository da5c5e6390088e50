/*
 * Emits clicked() on a mouse press or a call of slot_emitclick().
 */
#include "common/clabel.h"

CLabel::CLabel(QWidget* parent) : QLabel(parent) {}

void CLabel::slot_emitclick()
{
    emit clicked();
}

void CLabel::mousePressEvent(QMouseEvent*)
{
    emit clicked();
}
