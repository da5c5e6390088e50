#pragma once

#include <QPushButton>
#include <QString>

class QIcon;
class QPixmap;

// Push button that swaps between an on picture (while pressed) and an off
// picture (when released), with a mark for the remote-control focus.
//
// The button owns the four icons and deletes them with itself; whoever
// assigns one of the members directly hands over a fresh `new QIcon` and
// deletes the icon it replaces.
class NewPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit NewPushButton(QWidget* parent = nullptr);
    ~NewPushButton() override;

    // Hides QAbstractButton::setIcon: also sizes the icon to the button.
    void setIcon(const QIcon& icon);
    void setOnPixmap(const QPixmap& pm);
    void setOffPixmap(const QPixmap& pm);

    void setflag(bool value) { flag = value; }
    bool getflag() const { return flag; }
    QString getmountpath() const { return mountPath; }

    QIcon* onIcon = nullptr;       // shown while pressed
    QIcon* offIcon = nullptr;      // shown when released
    QIcon* focusIcon = nullptr;    // pressed look under the remote focus
    QIcon* focusOffIcon = nullptr; // released look under the remote focus
    bool flag = false;

public slots:
    void slot_emitclick();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void replaceIcon(QIcon*& member, const QPixmap& pm);
    void showIfPresent(const QIcon* icon);

    QString mountPath;
};
