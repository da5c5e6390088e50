/*
 * Compares the text byte by byte through the C library, taking null as empty.
 */
#include "engine/upnp/npt_string.h"

#include <cstring>
#include <strings.h>

int NPT_String::Compare(const char* other, bool ignoreCase) const
{
    const char* text = other ? other : "";
    return ignoreCase ? strcasecmp(m_text.c_str(), text) : std::strcmp(m_text.c_str(), text);
}
