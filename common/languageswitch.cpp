/*
 * Swaps the two global translators for the chosen language and keeps that choice in a settings
 * file. apply() changes only the running program and store() only the file, so a lasting switch
 * needs both. Translators are created and deleted here, and a null global means that none is held.
 */
#include "common/languageswitch.h"

#include "common/ccommon.h"
#include "common/globals.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTranslator>
#include <unistd.h>

namespace {
const char* const kQtCatalogue = "./translate/qt_zh_CN.qm";
const char* const kSimplifiedFile = "./translate/zh.qm";
const char* const kTraditionalFile = "./translate/zh_hg.qm";
const char* const kLanguageKey = "language";
const int kDefaultLanguage = 1;

void dropTranslator(QTranslator*& global)
{
    if (!global)
        return;
    QCoreApplication::removeTranslator(global);
    delete global;
    global = nullptr;
}

// The new translator stays in its global even when its file does not load;
// it is installed only when it did.
void replaceTranslator(QTranslator*& global, const char* file)
{
    dropTranslator(global);
    global = new QTranslator;
    if (global->load(QString::fromLatin1(file)))
        QCoreApplication::installTranslator(global);
}
} // namespace

void LanguageSwitch::apply(int language)
{
    if (language == kSimplified || language == kTraditional) {
        // Both Chinese variants share one Qt catalogue; they differ only in the program's file.
        replaceTranslator(sys_tr, kQtCatalogue);
        replaceTranslator(main_tr, language == kSimplified ? kSimplifiedFile : kTraditionalFile);
    } else if (language == kEnglish && main_tr) {
        // main_tr alone decides: when it is null, sys_tr is left as it is.
        dropTranslator(sys_tr);
        dropTranslator(main_tr);
    }
}

int LanguageSwitch::stored(const QString& configFile)
{
    QSettings settings(configFile, QSettings::IniFormat);
    return settings.value(QLatin1String(kLanguageKey), kDefaultLanguage).toInt();
}

bool LanguageSwitch::store(const QString& configFile, int language)
{
    CCommon::makePrivateFile(configFile);
    QSettings settings(configFile, QSettings::IniFormat);
    settings.setValue(QLatin1String(kLanguageKey), language);
    // status() is read after sync(), since a write error shows only then.
    settings.sync();
    ::sync();
    return settings.status() == QSettings::NoError;
}
