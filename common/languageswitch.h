#pragma once

class QString;

// The interface languages and their translators: 0 English (no
// translator), 1 Simplified Chinese, 2 Traditional Chinese. The translators
// are the globals `sys_tr` (Qt's own texts) and `main_tr` (the program's);
// installing or removing one makes Qt send every widget a language change.
class LanguageSwitch
{
public:
    LanguageSwitch() = delete;

    static constexpr int kEnglish = 0;
    static constexpr int kSimplified = 1;
    static constexpr int kTraditional = 2;

    // 1 or 2: both translators replaced by fresh ones of that language's
    // files, each installed only when its file loaded. 0: both removed when
    // the program's translator is held. Any other value changes nothing.
    static void apply(int language);

    // The stored language (key `language`, 1 when absent).
    static int stored(const QString& configFile);
    // Writes `language` to the settings file (kept private, 0600) and flushes
    // the file system, so that the value is on disk when this returns.
    static bool store(const QString& configFile, int language);
};
