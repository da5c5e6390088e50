/*
 * Converts between whole seconds and UPnP AV time stamps. Parsing splits the text at its colons
 * and dot, checks the fields with the helpers here, and writes the result once everything has
 * passed.
 */
#include "engine/upnp/plt_didl.h"

#include <cstdio>
#include <limits>
#include <string>

namespace {
const unsigned kSecondsPerMinute = 60;
const unsigned kSecondsPerHour = 3600;
// Seven digits cover the largest unsigned int, 4294967295 s or 1193046 hours, and keep the
// conversion to a number from overflowing.
const std::size_t kMaxHourDigits = 7;

// Refuses empty text, signs and spaces, so the std::stoul and std::stoull calls below cannot fail
// for lack of a number or skip over stray characters.
bool allDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// A minutes or seconds field: one or two digits, below 60.
bool readSexagesimal(const std::string& text, unsigned long& value)
{
    if (text.size() > 2 || !allDigits(text))
        return false;
    value = std::stoul(text);
    return value < kSecondsPerMinute;
}

// ".F+" or ".F0/F1" with F0 < F1; empty is fine.
bool validFraction(const std::string& fraction)
{
    if (fraction.empty())
        return true;
    const std::size_t slash = fraction.find('/');
    // A plain fraction is not converted, so its length has no limit.
    if (slash == std::string::npos)
        return allDigits(fraction);
    const std::string numerator = fraction.substr(0, slash);
    const std::string denominator = fraction.substr(slash + 1);
    // Nine digits fit even a 32-bit unsigned long. A second slash lands in the denominator and is
    // refused as a non-digit.
    if (!allDigits(numerator) || !allDigits(denominator) || numerator.size() > 9 || denominator.size() > 9)
        return false;
    // "1/2" passes; "2/2" does not, being a whole second.
    return std::stoul(numerator) < std::stoul(denominator);
}
} // namespace

NPT_Result PLT_Didl::FormatTimeStamp(NPT_String& out, unsigned int seconds)
{
    char text[32];
    // 3725 gives 1 hour, 62 % 60 = 2 minutes and 5 seconds: "1:02:05.000".
    std::snprintf(text, sizeof text, "%u:%02u:%02u.000", seconds / kSecondsPerHour,
                  (seconds / kSecondsPerMinute) % kSecondsPerMinute, seconds % kSecondsPerMinute);
    out = NPT_String(text);
    return NPT_SUCCESS;
}

NPT_Result PLT_Didl::ParseTimeStamp(const NPT_String& in, unsigned int& seconds)
{
    const std::string& text = in.str();
    const std::size_t first = text.find(':');
    // Without a first colon this is npos too, so one check covers both.
    const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos)
        return NPT_ERROR_INVALID_SYNTAX;
    const std::size_t dot = text.find('.', second + 1);
    const std::string hours = text.substr(0, first);
    const std::string minutes = text.substr(first + 1, second - first - 1);
    const std::string secs = text.substr(second + 1, dot == std::string::npos ? dot : dot - second - 1);
    const std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    unsigned long m = 0;
    unsigned long s = 0;
    // The order matters: hours are checked before they are converted below. A dot with nothing
    // after it, as in "0:01:30.", is refused, and a third colon fails in the seconds field.
    if (!allDigits(hours) || hours.size() > kMaxHourDigits || !readSexagesimal(minutes, m) ||
        !readSexagesimal(secs, s) || (dot != std::string::npos && fraction.empty()) ||
        !validFraction(fraction))
        return NPT_ERROR_INVALID_SYNTAX;
    const unsigned long long total = std::stoull(hours) * kSecondsPerHour + m * kSecondsPerMinute + s;
    // "1193046:28:15" is the largest value accepted; one second more is refused.
    if (total > std::numeric_limits<unsigned int>::max())
        return NPT_ERROR_INVALID_SYNTAX;
    seconds = static_cast<unsigned int>(total);
    return NPT_SUCCESS;
}
