#pragma once

#include "engine/upnp/npt_results.h"
#include "engine/upnp/npt_string.h"

// DIDL-Lite helpers of the UPnP layer: the UPnP AV time stamps.
class PLT_Didl
{
public:
    // Whole seconds as hours without padding, two-digit minutes and
    // seconds, and ".000": 90 gives "0:01:30.000".
    static NPT_Result FormatTimeStamp(NPT_String& out, unsigned int seconds);

    // Reads H+:MM:SS with an optional fraction (".F+" or ".F0/F1"); the
    // fraction is dropped. NPT_ERROR_INVALID_SYNTAX, with seconds
    // untouched, when the text is no such time stamp or out of range.
    static NPT_Result ParseTimeStamp(const NPT_String& in, unsigned int& seconds);
};
