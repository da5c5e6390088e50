#include "main/languageloader.h"

#include "common/globals.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {
const char* const kQtCatalogue = "./translate/qt_zh_CN.qm";
const char* const kSimplified = "./translate/zh.qm";
const char* const kTraditional = "./translate/zh_hg.qm";

void replaceTranslator(QTranslator*& global, const QString& file)
{
    if (global) {
        QCoreApplication::removeTranslator(global);
        delete global;
        global = nullptr;
    }
    global = new QTranslator;
    if (global->load(file))
        QCoreApplication::installTranslator(global);
}
} // namespace

void LanguageLoader::install(int language)
{
    if (language != 1 && language != 2)
        return;
    replaceTranslator(sys_tr, QString::fromLatin1(kQtCatalogue));
    replaceTranslator(main_tr, QString::fromLatin1(language == 1 ? kSimplified : kTraditional));
}
