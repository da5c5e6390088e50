/*
 * Reads a style-sheet file whole and sets it on a widget.
 */
#include "common/skin.h"

#include "common/cexception.h"

#include <QFile>

Skin::Skin(QWidget* parent) : QWidget(parent) {}

void Skin::loadStyleSheet(QWidget* widget, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CException("open stylesheet file failed");
    QByteArray bytes = file.readAll();
    // indexOf() gives -1 without a zero byte and the text stays whole; a zero at index 5 keeps
    // five bytes.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    widget->setStyleSheet(QString::fromLatin1(bytes));
    file.close();
}
