#pragma once

#include <string>

// A UTF-8 text of the UPnP layer.
class NPT_String
{
public:
    NPT_String() = default;
    NPT_String(const char* text) : m_text(text ? text : "") {}
    NPT_String(const std::string& text) : m_text(text) {}

    const char* GetChars() const { return m_text.c_str(); }
    operator const char*() const { return m_text.c_str(); }
    const std::string& str() const { return m_text; }
    std::size_t GetLength() const { return m_text.size(); }
    bool IsEmpty() const { return m_text.empty(); }

    // 0 when equal; with ignoreCase false the comparison is exact, with
    // true ASCII letters compare without case.
    int Compare(const char* other, bool ignoreCase = false) const;
    bool operator==(const char* other) const { return Compare(other) == 0; }
    bool operator!=(const char* other) const { return Compare(other) != 0; }

private:
    std::string m_text;
};
