#pragma once
// Text helpers: numbers shown as text (floats in general decimal form, so a whole number prints
// as its digits with no decimal point: 12 -> "12", 1.5 -> "1.5") and ASCII case.
#include <charconv>
#include <string>
#include <string_view>

namespace sf {

inline std::string FormatGeneral(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Letters A to Z as a to z; every other byte as it is (names, file extensions, settings).
inline std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The same text when letters A to Z are taken as a to z.
inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

}  // namespace sf
