#pragma once

#include <QLoggingCategory>
#include <QObject>

Q_DECLARE_LOGGING_CATEGORY(lcPages)

class QWidget;

// Notes in the log, category "zorvik.pages", which page is shown: the
// start-up decision (info, always written) and every page or question that
// shows or hides and every folder the browser lists (debug, off unless the
// logging rules turn it on, e.g.
// QT_LOGGING_RULES=zorvik.pages.debug=true). Whoever reads the program's
// output can tell on which page a remote key landed.
class PageTrace : public QObject
{
    Q_OBJECT
public:
    // Notes NAME's shows and hides of WIDGET from now on.
    static void watch(QWidget* widget, const QString& name);

    // The first status decided the first page: "browse" or "ask".
    static void startUpDecided(const char* decision);

    // The browser lists FOLDER (MPD's path) now.
    static void folderListed(const QString& folder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PageTrace(QObject* parent);
    static PageTrace* instance();
};
