#include "common/plainmessage.h"

#include "common/pagestyle.h"

#include <QMessageBox>

void showPlainMessage(const QString& text)
{
    QMessageBox box;
    box.setWindowFlags(Qt::FramelessWindowHint);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    PageStyle::apply(&box);
    PageStyle::fitText(&box);
    box.exec();
}
