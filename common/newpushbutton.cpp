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
    showIfPresent(member);
}

// A picture that is missing (never set, or made from a file that could not
// be read) leaves the button showing what it shows.
void NewPushButton::showIfPresent(const QIcon* icon)
{
    if (icon && !icon->isNull())
        setIcon(*icon);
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

void NewPushButton::mousePressEvent(QMouseEvent* e)
{
    showIfPresent(onIcon);
    QPushButton::mousePressEvent(e);
}

void NewPushButton::mouseReleaseEvent(QMouseEvent* e)
{
    showIfPresent(offIcon);
    QPushButton::mouseReleaseEvent(e);
}
