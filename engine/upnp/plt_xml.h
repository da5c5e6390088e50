#pragma once

#include <string>

// XML text helpers of the UPnP layer. Every value that comes from a control
// point passes through them before it is written into XML again.

// The text as XML 1.0 may carry it: a byte sequence that is not UTF-8
// becomes U+FFFD, a control character other than tab, line feed and
// carriage return is dropped. Valid text comes back unchanged.
std::string PLT_XmlSanitize(const std::string& text);

// The text sanitized and escaped for character data and attribute values
// alike: & < > " ' as entities, tab, line feed and carriage return as
// character references, so that a parser gives back exactly the text.
std::string PLT_XmlEscape(const std::string& text);
