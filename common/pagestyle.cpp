/*
 * Loads the page style sheet through Skin and turns a CException into a line on stderr and a false
 * result.
 */
#include "common/pagestyle.h"

#include "common/cexception.h"
#include "common/skin.h"

#include <QString>
#include <cstdio>

const char* const PageStyle::kFile = "images/default.qss";

bool PageStyle::apply(QWidget* widget)
{
    try {
        Skin::loadStyleSheet(widget, QString::fromLatin1(kFile));
    } catch (const CException& e) {
        fprintf(stderr, "%s: %s\n", kFile, e.what());
        return false;
    }
    return true;
}
