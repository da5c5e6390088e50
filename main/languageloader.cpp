/*
 * Passes the two Chinese language numbers to LanguageSwitch and ignores any other.
 */
#include "main/languageloader.h"

#include "common/languageswitch.h"

void LanguageLoader::install(int language)
{
    if (language != LanguageSwitch::kSimplified && language != LanguageSwitch::kTraditional)
        return;
    LanguageSwitch::apply(language);
}
