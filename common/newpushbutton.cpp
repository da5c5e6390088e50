#include "common/newpushbutton.h"

#include <QIcon>
#include <QPixmap>

NewPushButton::NewPushButton(QWidget* parent) : QPushButton(parent) {}

NewPushButton::~NewPushButton()
{
    delete onIcon;
    delete offIcon;
    delete focusIcon;
    delete focusOffIcon;
}

void NewPushButton::setIcon(const QIcon& icon)
{
    QPushButton::setIcon(icon);
    setIconSize(QSize(width(), height()));
}

void NewPushButton::replaceIcon(QIcon*& member, const QPixmap& pm)
{
    QIcon* icon = new QIcon(pm);
    delete member;
    member = icon;
    setIcon(*member);
}

void NewPushButton::setOnPixmap(const QPixmap& pm)
{
    replaceIcon(onIcon, pm);
}

void NewPushButton::setOffPixmap(const QPixmap& pm)
{
    replaceIcon(offIcon, pm);
}

void NewPushButton::slot_emitclick()
{
    click();
}

// A button whose picture of that kind was never set keeps what it shows.
void NewPushButton::mousePressEvent(QMouseEvent* e)
{
    if (onIcon)
        setIcon(*onIcon);
    QPushButton::mousePressEvent(e);
}

void NewPushButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (offIcon)
        setIcon(*offIcon);
    QPushButton::mouseReleaseEvent(e);
}
