/*
 * Turns arbitrary bytes into text that can be placed in XML. One helper checks and measures the
 * UTF-8 sequence at a position; the sanitizer walks the text with it, and the escaper works on the
 * sanitizer's result. Nothing is kept between calls.
 */
#include "engine/upnp/plt_xml.h"

namespace {
const char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD

// Length of the UTF-8 sequence that starts at text[i], or 0 when it is not
// a valid, shortest-form sequence of a character XML allows.
std::size_t sequenceLength(const std::string& text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned long code = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    // Each continuation byte must have the form 10xxxxxx and adds six bits: C3 A9 starts with 0x03
    // and becomes 0x03 << 6 | 0x29 = 0xE9.
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Indexed by length. A code below its entry was encoded longer than needed: E0 80 80 decodes
    // to 0, which is below 0x800.
    const unsigned long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    const bool nonCharacter = code == 0xFFFE || code == 0xFFFF;
    if (code < smallest[length] || code > 0x10FFFF || surrogate || nonCharacter)
        return 0;
    return length;
}

bool allowedControl(unsigned char c)
{
    return c == '\t' || c == '\n' || c == '\r';
}
} // namespace

std::string PLT_XmlSanitize(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = sequenceLength(text, i);
        if (length == 0) {
            out += kReplacement;
            // Skips a single byte, so a valid character right after a bad byte is kept; a cut-off
            // E2 82 becomes two U+FFFD.
            ++i;
        } else {
            if (c >= 0x20 || allowedControl(c))
                out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

std::string PLT_XmlEscape(const std::string& text)
{
    const std::string clean = PLT_XmlSanitize(text);
    std::string out;
    out.reserve(clean.size() + clean.size() / 8);
    // Going byte by byte is enough, as the bytes of a multi-byte sequence are 0x80 or above and
    // match no case.
    for (const char c : clean) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        // A parser would turn a literal tab or line break in an attribute into a space.
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}
