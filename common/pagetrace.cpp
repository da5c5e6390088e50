#include "common/pagetrace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>

Q_LOGGING_CATEGORY(lcPages, "zorvik.pages", QtInfoMsg)

namespace {
const char kNameProperty[] = "zorvikPageName";
}

PageTrace::PageTrace(QObject* parent) : QObject(parent) {}

PageTrace* PageTrace::instance()
{
    static PageTrace* trace = new PageTrace(QCoreApplication::instance());
    return trace;
}

void PageTrace::watch(QWidget* widget, const QString& name)
{
    widget->setProperty(kNameProperty, name);
    widget->installEventFilter(instance());
}

void PageTrace::startUpDecided(const char* decision)
{
    qCInfo(lcPages, "start-up decision: %s", decision);
}

void PageTrace::folderListed(const QString& folder)
{
    qCDebug(lcPages, "folder listed: %s", folder.toUtf8().constData());
}

bool PageTrace::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide) {
        const QByteArray name = watched->property(kNameProperty).toString().toUtf8();
        qCDebug(lcPages, "page %s: %s", type == QEvent::Show ? "shown" : "hidden", name.constData());
    }
    return QObject::eventFilter(watched, event);
}
