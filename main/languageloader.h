#pragma once

// Installs the translators of an interface language: 0 English (none),
// 1 Simplified Chinese, 2 Traditional Chinese. Replaces what `sys_tr` and
// `main_tr` held before.
class LanguageLoader
{
public:
    static void install(int language);
};
