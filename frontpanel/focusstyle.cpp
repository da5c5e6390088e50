/*
 * Shows an entry gaining or losing the focus by applying one of the shared global style sheets.
 * The kind of widget is read from its object name, so renaming a widget can change its look. The
 * checked state is read at the time of the call and not followed, so a later change needs another
 * call to show.
 */
#include "frontpanel/focusstyle.h"

#include "common/globals.h"

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

namespace {
// A widget that is not a button counts as unchecked.
bool isChecked(const QWidget* widget)
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return button && button->isChecked();
}

// Returns one of its arguments by reference, so both strings must outlive the use of the result,
// as the global sheets do.
const QString& pick(bool focused, const QString& normal, const QString& hover)
{
    return focused ? hover : normal;
}

bool isSectionRadio(const QString& name)
{
    static const QStringList radios = {QStringLiteral("btnAutoWireless"), QStringLiteral("btnManualWireless"),
                                       QStringLiteral("btnAutoWireline"),
                                       QStringLiteral("btnManualWireline")};
    return radios.contains(name);
}
} // namespace

namespace focusstyle {

void showDialogEntry(QObject* entry, bool focused)
{
    auto* widget = qobject_cast<QWidget*>(entry);
    // Null and objects that are not widgets are ignored.
    if (!widget)
        return;
    const QString name = widget->objectName();
    if (name.contains(QLatin1String("edt")))
        widget->setStyleSheet(pick(focused, linesly, linesly_hover));
    else if (name.contains(QLatin1String("CB")) && isChecked(widget))
        widget->setStyleSheet(pick(focused, check_checked, check_checked_hover));
    else if (name.contains(QLatin1String("CB")))
        widget->setStyleSheet(pick(focused, check_unchecked, check_unchecked_hover));
    else
        widget->setStyleSheet(pick(focused, btnsly, btnsly_hover));
}

void showSectionEntry(QObject* entry, bool focused)
{
    auto* widget = qobject_cast<QWidget*>(entry);
    if (!widget)
        return;
    const QString name = widget->objectName();
    // Radio buttons are matched by their full name, ahead of the "edt" test; a name that fits
    // neither gets the push button look.
    if (isSectionRadio(name) && isChecked(widget))
        widget->setStyleSheet(pick(focused, radiosly_checked, radiosly_checked_hover));
    else if (isSectionRadio(name))
        widget->setStyleSheet(pick(focused, radiosly_unchecked, radiosly_unchecked_hover));
    else if (name.contains(QLatin1String("edt")))
        widget->setStyleSheet(pick(focused, linesly, linesly_hover));
    else
        widget->setStyleSheet(pick(focused, btnsly, btnsly_hover));
}

} // namespace focusstyle
