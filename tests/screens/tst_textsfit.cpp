// Every label and button text of the pages, dialogs and message boxes fits
// its rectangle, in English, Simplified and Traditional Chinese: each
// widget is shown as the program shows it, under X (Xvfb; offscreen a box
// sized itself for its styled font where under X it did not), (the program's font, which the box
// sandbox resolves as the box does; the pages inside a window with the main
// window's style sheet, the boxes on their own with the page style) with the
// language's catalogues, every visible QLabel and QPushButton is measured
// with its own font, and a screenshot of each is saved under
// screenshots/texts/ in the build folder.

#include "common/messagebox.h"
#include "common/pagestyle.h"
#include "common/skin.h"
#include "network/luranoap.h"
#include "network/passworddialog.h"
#include "network/wirlessdialog.h"
#include "sandbox.h"
#include "screens/cplaylist.h"
#include "settings/cabout.h"
#include "settings/clanguage.h"
#include "settings/cshutdown.h"
#include "settings/cupdate.h"
#include "settings/updatedialog.h"
#include "storage/cusernamepassworddialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextDocument>
#include <QTranslator>
#include <functional>
#include <memory>

namespace {
const char* const kShots = "screenshots/texts";
// As the program's main().
const char* const kFontFamily = "PingFang SC";
const char* const kWindowStyle = ":/window_style.qss";
const int kLeadingPx = 2;

using Make = std::function<QWidget*()>;
} // namespace
Q_DECLARE_METATYPE(Make)
namespace {

QString translated(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

// A page of the program: its own window, with the main window's style.
QWidget* page(QWidget* widget)
{
    widget->setWindowFlags(widget->windowFlags() | Qt::Window);
    return widget;
}

// A message box as the pages build it: frameless, page style, its texts.
QWidget* messageBox(const QString& text, const QStringList& buttons)
{
    auto* box = new QMessageBox;
    box->setWindowFlags(Qt::FramelessWindowHint);
    box->setText(text);
    if (buttons.isEmpty()) {
        box->setStandardButtons(QMessageBox::Ok);
    } else {
        box->setStandardButtons(buttons.size() == 1 ? QMessageBox::Ok : QMessageBox::Ok | QMessageBox::No);
        box->button(QMessageBox::Ok)->setText(buttons.first());
        if (buttons.size() > 1)
            box->button(QMessageBox::No)->setText(buttons.at(1));
    }
    PageStyle::apply(box);
    PageStyle::fitText(box);
    return box;
}

QWidget* notice(const QString& text)
{
    auto* box = new MessageBox(0);
    box->setWindowFlags(Qt::FramelessWindowHint);
    PageStyle::apply(box);
    box->label->setText(text);
    return box;
}

// Why the label's text does not fit, or empty.
QString labelFault(QLabel* label)
{
    const QString text = label->text();
    if (text.isEmpty() || Qt::mightBeRichText(text) || !label->pixmap(Qt::ReturnByValue).isNull())
        return QString();
    const QRect room =
        label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const QFontMetrics metrics = label->fontMetrics();
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect needed =
        metrics.boundingRect(QRect(room.topLeft(), QSize(room.width(), 100000)), flags, text);
    // A line's box may stand a pixel or two past the label: its leading.
    if (needed.width() > room.width() || needed.height() > room.height() + kLeadingPx)
        return QStringLiteral("needs %1x%2, has %3x%4")
            .arg(needed.width())
            .arg(needed.height())
            .arg(room.width())
            .arg(room.height());
    return QString();
}

QString buttonFault(QPushButton* button)
{
    const QString text = button->text();
    if (text.isEmpty())
        return QString();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    int needed = button->fontMetrics().horizontalAdvance(text.simplified());
    if (!button->icon().isNull())
        needed += button->iconSize().width() + 4;
    if (needed > room.width() || button->fontMetrics().height() > room.height())
        return QStringLiteral("needs %1 wide, has %2x%3").arg(needed).arg(room.width()).arg(room.height());
    return QString();
}
} // namespace

class TestTextsFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_window.reset(); }
    void fits_data();
    void fits();

private:
    // Stands for the main window: the pages are its children, as in the
    // program.
    static std::unique_ptr<QWidget> m_window;

public:
    static QWidget* window() { return m_window.get(); }
};

std::unique_ptr<QWidget> TestTextsFit::m_window;

void TestTextsFit::initTestCase()
{
    if (!sandbox::isInBox())
        QSKIP("the program's font is set up in the box sandbox");
    QVERIFY(QDir().mkpath(QLatin1String(kShots)));
    QApplication::setFont(QFont(QString::fromLatin1(kFontFamily), -1, QFont::Normal, false));
    Q_INIT_RESOURCE(resources);
    m_window.reset(new QWidget);
    Skin::loadStyleSheet(m_window.get(), QString::fromLatin1(kWindowStyle));
}

void TestTextsFit::fits_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Make>("make");
    const QList<std::pair<QString, Make>> widgets = {
        {QStringLiteral("shutdown-page"), [] { return page(new CShutdown(TestTextsFit::window())); }},
        {QStringLiteral("update-page"), [] { return page(new CUpdate(TestTextsFit::window())); }},
        {QStringLiteral("update-dialog"), [] { return page(new UpdateDialog(TestTextsFit::window())); }},
        {QStringLiteral("language-page"), [] { return page(new CLanguage(TestTextsFit::window())); }},
        {QStringLiteral("about-page"), [] { return page(new CAbout(TestTextsFit::window())); }},
        {QStringLiteral("queue-page"), [] { return page(new CPlayList(TestTextsFit::window())); }},
        {QStringLiteral("access-point-dialog"), [] { return new LuranoAp(nullptr, QString()); }},
        {QStringLiteral("pass-phrase-dialog"), [] { return new PasswordDialog(nullptr, QString()); }},
        // No wpa_supplicant in this sandbox: the chooser shows its own texts
        // and an empty list.
        {QStringLiteral("wifi-chooser"), [] { return new WirlessDialog(nullptr); }},
        {QStringLiteral("share-credentials-dialog"), [] { return new CUsernamePasswordDialog; }},
        {QStringLiteral("update-question"),
         [] {
             return messageBox(translated("UpdateDialog", "Are you sure to update?"),
                               {translated("UpdateDialog", "Ok"), translated("UpdateDialog", "No")});
         }},
        {QStringLiteral("update-success"),
         [] {
             return messageBox(
                 translated("UpdateDialog", "Update success \nThe system will shut down after you click OK "),
                 {translated("UpdateDialog", "Ok")});
         }},
        {QStringLiteral("update-failed"),
         [] {
             return messageBox(translated("UpdateDialog", "update failed"),
                               {translated("UpdateDialog", "Ok")});
         }},
        {QStringLiteral("shutdown-failure"),
         [] { return messageBox(translated("CShutdown", "The system could not be shut down"), {}); }},
        {QStringLiteral("shutdown-notice"),
         [] { return notice(translated("CShutdown", "The system is shutting down")); }},
        {QStringLiteral("start-up-question"),
         [] {
             return messageBox(translated("CPlayUI", "Whether to enter the home page?"),
                               {translated("CPlayUI", "Yes"), translated("CPlayUI", "No")});
         }},
    };
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("zh"), QStringLiteral("zh_hg")}) {
        for (const auto& widget : widgets)
            QTest::newRow(qPrintable(language + QLatin1Char('-') + widget.first))
                << language << widget.first << widget.second;
    }
}

void TestTextsFit::fits()
{
    QFETCH(QString, language);
    QFETCH(QString, name);
    QFETCH(Make, make);
    QTranslator translator;
    if (language != QLatin1String("en")) {
        QVERIFY(translator.load(QStringLiteral("translate/%1.qm").arg(language)));
        QCoreApplication::installTranslator(&translator);
    }
    std::unique_ptr<QWidget> widget(make());
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
    QTest::qWait(50);
    widget->grab().save(QStringLiteral("%1/%2-%3.png").arg(QLatin1String(kShots), language, name));
    QStringList faults;
    for (QLabel* label : widget->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(widget.get()))
            continue;
        const QString fault = labelFault(label);
        if (!fault.isEmpty())
            faults << QStringLiteral("label %1 \"%2\": %3").arg(label->objectName(), label->text(), fault);
    }
    for (QPushButton* button : widget->findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(widget.get()))
            continue;
        const QString fault = buttonFault(button);
        if (!fault.isEmpty())
            faults << QStringLiteral("button %1 \"%2\": %3").arg(button->objectName(), button->text(), fault);
    }
    QCoreApplication::removeTranslator(&translator);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestTextsFit)
#include "tst_textsfit.moc"
