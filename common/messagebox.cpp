#include "common/messagebox.h"

#include <QLabel>
#include <QTimer>

namespace {
const int kLabelWidth = 400;
const int kLabelHeight = 120;
} // namespace

MessageBox::MessageBox(int ms) : QDialog(nullptr), delay(ms), autoAccept(new QTimer(this))
{
    label = new QLabel(this);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(kLabelWidth, kLabelHeight);

    autoAccept->setSingleShot(true);
    connect(autoAccept, &QTimer::timeout, this, &QDialog::accept);
}

// The timer belongs to this run only: a box closed early and run again
// does not accept itself early in the second run.
int MessageBox::exec()
{
    if (delay != 0)
        autoAccept->start(delay);
    const int result = QDialog::exec();
    autoAccept->stop();
    return result;
}
