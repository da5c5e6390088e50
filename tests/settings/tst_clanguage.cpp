// The language page inside the box sandbox: a choice switches the
// translators at once, every settings page shows the new language (the
// about text stays in the language of the start), and the choice is on
// disk, in the private settings file, when the slot returns.

#include "common/globals.h"
#include "common/languageswitch.h"
#include "sandbox.h"
#include "settings/cabout.h"
#include "settings/clanguage.h"
#include "settings/cmenu.h"
#include "settings/cshutdown.h"
#include "settings/cupdate.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

namespace {
// init() deletes this file and the page writes it anew, so outside the box a run would lose the
// settings kept at this path.
const QString kConfig = QStringLiteral("/opt/zorvik/config.ini");

// The program's own texts, as the installed translators give them.
QString programText()
{
    return QCoreApplication::translate("CShutdown", "Shutdown");
}

// Qt's own texts.
QString qtText()
{
    // translate() hands back the source text when no installed catalogue knows it, so "Cancel"
    // coming back means that Qt's own catalogue is not in use.
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

// -1 stands for a missing file or key, which no choice can store. A value that is no number would
// read as 0, the same as English.
int storedLanguage()
{
    return QSettings(kConfig, QSettings::IniFormat).value(QStringLiteral("language"), -1).toInt();
}

void choose(CLanguage& page, int index)
{
    // Emitted by hand because activated() reports a choice by the user; setCurrentIndex() would
    // not send it. The box's own current index therefore stays where it was.
    emit page.languageBox()->activated(index);
    QCoreApplication::processEvents(); // the language change reaches the pages
}
} // namespace

class TestCLanguage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void choice_data();
    void choice();
    void missingProgramCatalogue();
    void everyPageFollows();
    void storedLanguageIsTheStartIndex_data();
    void storedLanguageIsTheStartIndex();
};

void TestCLanguage::initTestCase()
{
    if (!sandbox::isInBox())
        QSKIP("writes the box's settings file: only inside the box sandbox");
}

void TestCLanguage::init()
{
    // Goes through Simplified so that the step to English is a real change whatever the test
    // before left installed. The translators are global and outlive each page.
    LanguageSwitch::apply(LanguageSwitch::kSimplified);
    LanguageSwitch::apply(LanguageSwitch::kEnglish);
    QFile::remove(kConfig);
}

void TestCLanguage::choice_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("qtTranslated");
    QTest::newRow("English to Simplified") << 0 << 1 << QStringLiteral("关机") << true;
    QTest::newRow("English to Traditional") << 0 << 2 << QStringLiteral("關機") << true;
    QTest::newRow("Simplified to Traditional") << 1 << 2 << QStringLiteral("關機") << true;
    // Choosing the language already in force must still store it: init() removed the file, so
    // without a write storedLanguage() would give -1 instead of 1.
    QTest::newRow("Simplified again") << 1 << 1 << QStringLiteral("关机") << true;
    QTest::newRow("Simplified to English") << 1 << 0 << QStringLiteral("Shutdown") << false;
    QTest::newRow("English again") << 0 << 0 << QStringLiteral("Shutdown") << false;
}

void TestCLanguage::choice()
{
    QFETCH(int, before);
    QFETCH(int, index);
    QFETCH(QString, program);
    QFETCH(bool, qtTranslated);
    // Set before the page is built, so that the page starts in this language. For "Simplified to
    // English" that is 1, then choose() sends 0: the text is "Shutdown" again, both translators
    // are gone and 0 is stored.
    LanguageSwitch::apply(before);
    CLanguage page;
    choose(page, index);
    QCOMPARE(programText(), program);
    // Asks only whether Qt's text changed, so the wording of Qt's own catalogue is not pinned down
    // here.
    QCOMPARE(qtText() != QLatin1String("Cancel"), qtTranslated);
    if (index != 0)
        QVERIFY(main_tr && sys_tr);
    else
        QVERIFY(!main_tr && !sys_tr);
    QCOMPARE(storedLanguage(), index);
    QCOMPARE(sandbox::fileMode(kConfig), mode_t(0600));
}

void TestCLanguage::missingProgramCatalogue()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("translate"))));
    // Both relative paths depend on the current folder: the copy has to be made before
    // setCurrent() moves away from the real catalogues. Afterwards the new folder offers Qt's
    // catalogue but not the program's.
    QVERIFY(QFile::copy(QStringLiteral("translate/qt_zh_CN.qm"),
                        dir.filePath(QStringLiteral("translate/qt_zh_CN.qm"))));
    const QString home = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    CLanguage page;
    choose(page, 1);
    // Goes back before the checks, because a failing QVERIFY leaves the function at once and later
    // tests would then look for their catalogues in a deleted folder.
    QDir::setCurrent(home);
    // The program's translator exists but holds nothing, so its texts fall back to the source
    // while Qt's are translated and the choice is stored all the same.
    QVERIFY(main_tr && main_tr->isEmpty());
    QCOMPARE(programText(), QStringLiteral("Shutdown"));
    QVERIFY(qtText() != QLatin1String("Cancel"));
    QCOMPARE(storedLanguage(), 1);
}

void TestCLanguage::everyPageFollows()
{
    CMenu menu;
    menu.show();
    CLanguage* page = menu.languagePage;
    choose(*page, 2);
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("lblLanguage"))->text(), QStringLiteral("語言："));
    QCOMPARE(page->languageBox()->itemText(0), QStringLiteral("English"));
    QCOMPARE(page->languageBox()->itemText(1), QStringLiteral("簡體中文"));
    QCOMPARE(menu.updatePage->updateButton()->text(), QStringLiteral("開始更新"));
    QCOMPARE(menu.shutdownPage->findChild<QLabel*>(QStringLiteral("label_2"))->text(),
             QStringLiteral("確定要關閉所有程式並關機嗎？"));
    QVERIFY(!menu.shutdownPage->findChild<QLabel*>(QStringLiteral("label"))->pixmap(Qt::ReturnByValue).isNull());
    // Translated once, at start.
    QCOMPARE(menu.aboutPage->text(), QStringLiteral("Lurano by JKV QEL 1.1.16"));
    choose(*page, 0);
    QCOMPARE(menu.updatePage->updateButton()->text(), QStringLiteral("update"));
    QCOMPARE(page->languageBox()->itemText(2), QStringLiteral("繁體中文"));
}

void TestCLanguage::storedLanguageIsTheStartIndex_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("index");
    // No file is written for this row. The page then shows entry 1, while the stored value stays
    // -1: building the page writes no default.
    QTest::newRow("absent") << QString() << 1;
    QTest::newRow("English") << QStringLiteral("[General]\nlanguage=0\n") << 0;
    // Each file of another size: QSettings takes a file of the same size and
    // time as one it has read for unchanged.
    QTest::newRow("Traditional") << QStringLiteral("[General]\nlanguage=02\n") << 2;
    QTest::newRow("out of range") << QStringLiteral("[General]\nlanguage=007\n") << -1;
}

void TestCLanguage::storedLanguageIsTheStartIndex()
{
    QFETCH(QString, content);
    QFETCH(int, index);
    if (!content.isEmpty())
        QVERIFY(sandbox::writeFile(kConfig, content, 0600));
    CLanguage page;
    QCOMPARE(page.languageBox()->currentIndex(), index);
    // Takes the text after the first "=": "02" gives 2, and "007" gives 7. The page shows no entry
    // for 7 (index -1) but leaves the stored value as it is.
    QCOMPARE(storedLanguage(), content.isEmpty() ? -1 : content.section('=', 1).trimmed().toInt());
}

QTEST_MAIN(TestCLanguage)
#include "tst_clanguage.moc"
