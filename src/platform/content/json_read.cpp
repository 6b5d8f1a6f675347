/*
 * Turns JSON text, given directly or read through files::Stat and files::Read, into a document
 * tree, or into one error line that starts with the caller's name for the source. A parse has two
 * passes: DirectReader tries the whole text first and reports only success or failure, then, if it
 * gave up, the library's parser runs over the same text with Builder as its event handler. The
 * second pass either accepts the text or supplies the position, error id and message from which
 * ParseAny words the failure. Both passes write into the same output, so it is set back to null
 * between them and on each failure.
 */
#include "platform/content/json_read.hpp"

#include "platform/content/files.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace sf::json_read {
namespace {

namespace fs = std::filesystem;

// Builds the document through the library's own builder, counts the nesting, and keeps the
// first failure with its position instead of throwing.
template <class Doc>
class Builder {
public:
    Builder(Doc& out, int maxDepth) : dom_(out, /*allow_exceptions=*/false), maxDepth_(maxDepth) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(typename Doc::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(typename Doc::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(typename Doc::number_float_t v, const typename Doc::string_t& s) { return dom_.number_float(v, s); }
    bool string(typename Doc::string_t& v) { return dom_.string(v); }
    bool binary(typename Doc::binary_t& v) { return dom_.binary(v); }
    bool key(typename Doc::string_t& v) { return dom_.key(v); }
    // Deeper runs first, so a container past the limit is not added to the tree; the false it
    // returns makes the library stop parsing.
    bool start_object(std::size_t n) { return Deeper() && dom_.start_object(n); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return Deeper() && dom_.start_array(n); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    // The library calls this for syntax errors and for numbers out of range. Returning false ends
    // the parse, and the stored id lets ParseAny tell the two apart.
    bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::json::exception& ex) {
        failed_ = true;
        position_ = position;
        id_ = ex.id;
        message_ = ex.what();
        lastToken_ = lastToken;
        return false;
    }

    bool failed() const { return failed_; }
    bool tooDeep() const { return tooDeep_; }
    // Counts the bytes the library had read when it failed, so it is one more than the offset of
    // the last byte read.
    std::size_t position() const { return position_; }
    int id() const { return id_; }
    // The library's message without its prefix, its position and the text it read.
    std::string Message() const {
        // The quoted token is cut out before the searches below, because text from the file could
        // itself hold "column " or ": " and move the cut.
        std::string m = message_;
        // The 15 added to the token's length is the 14 characters of "; last read: '" plus the
        // closing quote.
        if (std::size_t at = m.find("; last read: '" + lastToken_ + "'"); !lastToken_.empty() && at != std::string::npos)
            m.erase(at, lastToken_.size() + 15);
        if (std::size_t column = m.find("column "); column != std::string::npos) {
            if (std::size_t colon = m.find(": ", column); colon != std::string::npos) return m.substr(colon + 2);
        }
        if (std::size_t close = m.find("] "); close != std::string::npos) return m.substr(close + 2);
        return m;
    }

private:
    // The count includes the container being opened: with a limit of 2, "[[1]]" passes and
    // "[[[1]]]" fails at the third bracket. The end handlers lower it again, so siblings do not
    // add up.
    bool Deeper() {
        if (++depth_ <= maxDepth_) return true;
        tooDeep_ = true;
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Doc> dom_;
    int maxDepth_;
    int depth_ = 0;
    bool failed_ = false, tooDeep_ = false;
    std::size_t position_ = 0;
    int id_ = 0;
    std::string message_, lastToken_;
};

// Reads a well-formed document straight into the same tree the library's parser builds: the same
// types (a number without a fraction or exponent is unsigned, or signed when it has a minus),
// the same correctly rounded doubles, the same strings, the last of two equal keys kept. It
// takes only what it reads whole: at the first thing it does not (any error, a byte order mark,
// a whole number beyond 64 bits, a double beyond range, nesting past the limit) it gives up and
// the library's parser reads the text again and says what is wrong where. Every document the
// game ships is read by this one, in half the instructions the library's parser spends (its
// lexer copies each character into a token buffer first).
template <class Doc>
class DirectReader {
public:
    // The text must outlive the reader, which keeps only pointers into it. The depth is capped at
    // kDeepest whatever the caller allows, since each level of nesting uses several frames of the
    // call stack.
    DirectReader(std::string_view text, int maxDepth)
        : at_(text.data()), end_(text.data() + text.size()), maxDepth_(std::min(maxDepth, kDeepest)) {}

    // Anything but blanks after the first value makes the read fail, so "1 2" is not taken as 1.
    // On failure `out` may hold a half-built tree, which the caller must clear.
    bool Read(Doc& out) {
        Blanks();
        if (!Value(out, 0)) return false;
        Blanks();
        return at_ == end_;
    }

private:
    using String = typename Doc::string_t;
    // Deeper documents are read by the library's parser, which keeps its own stack.
    static constexpr int kDeepest = 256;

    // Includes the check for the end, as the text need not end in a zero byte.
    bool Is(char c) const { return at_ != end_ && *at_ == c; }
    void Blanks() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }
    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    // Expects at_ on the first byte of the value, with blanks already skipped. `depth` is the
    // number of containers around it, so a container passes on depth + 1.
    bool Value(Doc& v, int depth) {
        if (at_ == end_) return false;
        switch (*at_) {
            case '{': return Object(v, depth + 1);
            case '[': return Array(v, depth + 1);
            case '"':
                v = String();
                // The empty string is put in the tree first and filled in place, which saves
                // moving it there afterwards.
                return Text(*v.template get_ptr<String*>());
            case 't':
                v = true;
                return Word("true", 4);
            case 'f':
                v = false;
                return Word("false", 5);
            case 'n':
                v = nullptr;
                return Word("null", 4);
            default: return Number(v);
        }
    }

    // Looks only at the n bytes of the word. "truex" passes here and fails in the caller, which
    // finds 'x' where a comma, a closing bracket or the end must be.
    bool Word(const char* word, std::size_t n) {
        if (static_cast<std::size_t>(end_ - at_) < n || std::memcmp(at_, word, n) != 0) return false;
        at_ += n;
        return true;
    }

    bool Object(Doc& v, int depth) {
        if (depth > maxDepth_) return false;
        ++at_;
        v = Doc(nlohmann::detail::value_t::object);
        auto& members = *v.template get_ptr<typename Doc::object_t*>();
        Blanks();
        if (Is('}')) {
            ++at_;
            return true;
        }
        for (;;) {
            // Also reached after a comma, so a trailing comma as in {"a":1,} is refused here: a
            // key must follow.
            if (!Is('"')) return false;
            String key;
            if (!Text(key)) return false;
            Blanks();
            if (!Is(':')) return false;
            ++at_;
            Blanks();
            // A key met again keeps its first place and takes the later value, as the library does.
            if (!Value(members.emplace(std::move(key), Doc()).first->second, depth)) return false;
            Blanks();
            if (Is(',')) {
                ++at_;
                Blanks();
            } else if (Is('}')) {
                ++at_;
                return true;
            } else {
                return false;
            }
        }
    }

    bool Array(Doc& v, int depth) {
        if (depth > maxDepth_) return false;
        ++at_;
        v = Doc(nlohmann::detail::value_t::array);
        auto& items = *v.template get_ptr<typename Doc::array_t*>();
        Blanks();
        if (Is(']')) {
            ++at_;
            return true;
        }
        for (;;) {
            // The reference from emplace_back stays valid during the call, because nested values
            // go into their own containers and `items` grows only after Value returns. A trailing
            // comma, as in [1,], fails here since ']' starts no value.
            if (!Value(items.emplace_back(), depth)) return false;
            Blanks();
            if (Is(',')) {
                ++at_;
                Blanks();
            } else if (Is(']')) {
                ++at_;
                return true;
            } else {
                return false;
            }
        }
    }

    // Walks the JSON grammar first and converts afterwards, because from_chars alone would accept
    // forms JSON forbids, such as "01" or "1.".
    bool Number(Doc& v) {
        const char* start = at_;
        const bool negative = Is('-');
        if (negative) ++at_;
        // A leading zero stands alone: for "01" the number ends after the 0, and the caller then
        // refuses the '1'.
        if (Is('0')) {
            ++at_;
        } else if (at_ != end_ && *at_ >= '1' && *at_ <= '9') {
            while (at_ != end_ && Digit(*at_)) ++at_;
        } else {
            return false;
        }
        bool whole = true;
        if (Is('.')) {
            ++at_;
            if (at_ == end_ || !Digit(*at_)) return false;
            while (at_ != end_ && Digit(*at_)) ++at_;
            whole = false;
        }
        if (Is('e') || Is('E')) {
            ++at_;
            if (Is('+') || Is('-')) ++at_;
            if (at_ == end_ || !Digit(*at_)) return false;
            while (at_ != end_ && Digit(*at_)) ++at_;
            whole = false;
        }
        // "-5" becomes a signed integer, "5" an unsigned one, and "5.0" or "5e0" a double. "-0" is
        // whole and negative, so it is stored as the signed integer 0.
        if (whole && negative) {
            typename Doc::number_integer_t n = 0;
            const auto [end, ec] = std::from_chars(start, at_, n);
            if (ec != std::errc() || end != at_) return false;
            v = n;
        } else if (whole) {
            typename Doc::number_unsigned_t n = 0;
            const auto [end, ec] = std::from_chars(start, at_, n);
            // 18446744073709551616, one past the largest 64-bit unsigned value, fails here; the
            // library's parser then reads it as a double.
            if (ec != std::errc() || end != at_) return false;
            v = n;
        } else {
            typename Doc::number_float_t d = 0;
            const auto [end, ec] = std::from_chars(start, at_, d);
            if (ec != std::errc() || end != at_ || !std::isfinite(d)) return false;
            v = d;
        }
        return true;
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    // The four hex digits after "\u", or -1.
    int CodeUnit() {
        // The length is checked before the digits are read. For "00e9" the sum runs 0, 0, 14, 14 *
        // 16 + 9 = 233, and at_ moves on only when all four digits are good.
        if (end_ - at_ < 4) return -1;
        int unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = Hex(at_[i]);
            if (h < 0) return -1;
            unit = unit * 16 + h;
        }
        at_ += 4;
        return unit;
    }
    bool ByteIn(const char* p, unsigned lo, unsigned hi) const {
        return p < end_ && static_cast<unsigned char>(*p) >= lo && static_cast<unsigned char>(*p) <= hi;
    }
    // One UTF-8 sequence of two to four bytes, well formed (no overlong forms, no surrogates,
    // nothing past U+10FFFF), copied; false for anything else.
    bool Sequence(String& out) {
        const unsigned c = static_cast<unsigned char>(*at_);
        const char* p = at_ + 1;
        int n = 0;
        // The lead byte gives the length, and n stays 0 for a byte that cannot start a sequence.
        // E0, ED, F0 and F4 allow only part of the usual 80 to BF range in their second byte,
        // which is where overlong forms, surrogates and values past the last code point would
        // show.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
        } else if (c == 0xE0) {
            n = ByteIn(p, 0xA0, 0xBF) ? 3 : 0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            n = 3;
        } else if (c == 0xED) {
            n = ByteIn(p, 0x80, 0x9F) ? 3 : 0;
        } else if (c == 0xF0) {
            n = ByteIn(p, 0x90, 0xBF) ? 4 : 0;
        } else if (c >= 0xF1 && c <= 0xF3) {
            n = 4;
        } else if (c == 0xF4) {
            n = ByteIn(p, 0x80, 0x8F) ? 4 : 0;
        }
        if (n == 0) return false;
        // Stops at the first byte that is missing or wrong, so a sequence cut off by the end of
        // the text is not read past it.
        for (int i = 1; i < n; ++i)
            if (!ByteIn(at_ + i, 0x80, 0xBF)) return false;
        out.append(at_, static_cast<std::size_t>(n));
        at_ += n;
        return true;
    }
    // Encodes one code point as UTF-8: U+00E9 takes the second branch and gives C3 A9. Escape has
    // already refused or joined surrogates, so none arrives here.
    static void Append(String& out, unsigned cp) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp <= 0x7FF) {
            out.push_back(static_cast<char>(0xC0u | (cp >> 6u)));
            out.push_back(static_cast<char>(0x80u | (cp & 0x3Fu)));
        } else if (cp <= 0xFFFF) {
            out.push_back(static_cast<char>(0xE0u | (cp >> 12u)));
            out.push_back(static_cast<char>(0x80u | ((cp >> 6u) & 0x3Fu)));
            out.push_back(static_cast<char>(0x80u | (cp & 0x3Fu)));
        } else {
            out.push_back(static_cast<char>(0xF0u | (cp >> 18u)));
            out.push_back(static_cast<char>(0x80u | ((cp >> 12u) & 0x3Fu)));
            out.push_back(static_cast<char>(0x80u | ((cp >> 6u) & 0x3Fu)));
            out.push_back(static_cast<char>(0x80u | (cp & 0x3Fu)));
        }
    }
    bool Escape(String& out) {
        ++at_;  // the backslash
        if (at_ == end_) return false;
        const char c = *at_++;
        switch (c) {
            case '"': out.push_back('"'); return true;
            case '\\': out.push_back('\\'); return true;
            case '/': out.push_back('/'); return true;
            case 'b': out.push_back('\b'); return true;
            case 'f': out.push_back('\f'); return true;
            case 'n': out.push_back('\n'); return true;
            case 'r': out.push_back('\r'); return true;
            case 't': out.push_back('\t'); return true;
            case 'u': break;
            default: return false;
        }
        const int first = CodeUnit();
        // A low surrogate with no high one before it is refused, as is a bad hex digit (-1).
        if (first < 0 || (first >= 0xDC00 && first <= 0xDFFF)) return false;
        unsigned cp = static_cast<unsigned>(first);
        if (first >= 0xD800 && first <= 0xDBFF) {
            if (!Word("\\u", 2)) return false;
            const int second = CodeUnit();
            // A failed CodeUnit gives -1, which is below 0xDC00, so this one test covers it too.
            if (second < 0xDC00 || second > 0xDFFF) return false;
            cp = 0x10000u + ((cp - 0xD800u) << 10u) + (static_cast<unsigned>(second) - 0xDC00u);
        }
        Append(out, cp);
        return true;
    }
    // Appends to `out`, so callers pass an empty string. Plain ASCII is copied a run at a time;
    // the inner loop stops only at a quote, a backslash, a control byte, a byte from 0x80 up, or
    // the end.
    bool Text(String& out) {
        ++at_;  // the opening quote
        for (;;) {
            const char* run = at_;
            while (at_ != end_) {
                const unsigned char c = static_cast<unsigned char>(*at_);
                if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
                ++at_;
            }
            out.append(run, static_cast<std::size_t>(at_ - run));
            if (at_ == end_) return false;
            const unsigned char c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c == '\\') {
                if (!Escape(out)) return false;
            } else if (c < 0x20 || !Sequence(out)) {
                return false;
            }
        }
    }

    const char* at_;
    const char* end_;
    int maxDepth_;
};

// True for an empty text as well; ParseAny words that case separately.
bool OnlyBlanks(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

}  // namespace

std::string Position(std::string_view text, std::size_t byte) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    // 1e+06 reads better as 1e6, 1e-05 as 1e-5.
    std::string text = buf;
    // The loop keeps at least one digit of the exponent and strips only leading zeros, so "1e+10"
    // becomes "1e10". For a negative exponent, `digits` first steps over the minus, which stays.
    if (std::size_t e = text.find('e'); e != std::string::npos) {
        std::size_t digits = e + 1;
        if (digits < text.size() && text[digits] == '+') text.erase(digits, 1);
        else if (digits < text.size() && text[digits] == '-') ++digits;
        while (digits + 1 < text.size() && text[digits] == '0') text.erase(digits, 1);
    }
    return text;
}

namespace {
// One body for both document types, so that sorted and ordered documents meet the same limits and
// give the same messages. `error` may be null.
template <class Doc>
bool ParseAny(std::string_view text, std::string_view name, Doc& out, std::string* error, const Limits& limits) {
    out = nullptr;
    auto fail = [&](const std::string& what) {
        out = nullptr;
        if (error) *error = std::string(name) + ": " + what;
        return false;
    };
    if (text.size() > limits.maxBytes)
        return fail("the text is larger than " + std::to_string(limits.maxBytes) + " bytes");
    // Checked before parsing so that an empty file is named as such rather than reported as a
    // syntax error.
    if (OnlyBlanks(text)) return fail(text.empty() ? "the file is empty" : "the file holds only blanks");
    if (DirectReader<Doc>(text, limits.maxDepth).Read(out)) return true;
    // Drops whatever the direct reader built before it gave up.
    out = nullptr;
    Builder<Doc> builder(out, limits.maxDepth);
    bool ok = false;
    try {
        ok = Doc::sax_parse(text, &builder);
    } catch (const nlohmann::json::exception& e) {
        return fail("malformed JSON: " + Describe(e));
    }
    if (ok && !builder.failed() && !builder.tooDeep()) return true;
    // Comes before the position is used: stopping for depth does not go through parse_error, so
    // the builder has no position or id then.
    if (builder.tooDeep())
        return fail("lists and objects are nested deeper than " + std::to_string(limits.maxDepth) + " levels");
    // Turns the library's count of bytes read into a zero-based offset, guarding against going
    // below zero.
    const std::string where = Position(text, builder.position() > 0 ? builder.position() - 1 : 0);
    // 406 is the library's id for a number that overflows, such as 1e999.
    if (builder.id() == 406)
        return fail("the number at " + where + " is beyond the range of a double (about -1.8e308 to 1.8e308)");
    if (builder.position() > text.size() && builder.id() == 101)
        return fail("malformed JSON: the text ends too early, at " + where + " (is the file cut short?)");
    return fail("malformed JSON at " + where + ": " + builder.Message());
}
}  // namespace

bool Parse(std::string_view text, std::string_view name, Json& out, std::string* error, const Limits& limits) {
    return ParseAny(text, name, out, error, limits);
}

bool Parse(std::string_view text, std::string_view name, nlohmann::ordered_json& out, std::string* error,
           const Limits& limits) {
    return ParseAny(text, name, out, error, limits);
}

bool ReadText(const fs::path& file, std::string_view name, std::string& out, std::string* error, const Limits& limits) {
    auto fail = [&](const std::string& what) {
        if (error) *error = std::string(name) + ": " + what;
        return false;
    };
    // Through the game's one file reader (SDL_RWops), so content inside an archive or in memory
    // reads the same as content on disk.
    const files::Status st = files::Stat(file);
    if (st.kind == files::Kind::Missing)
        return fail(st.problem.empty() ? "cannot open the file: it does not exist" : "cannot read the file: " + st.problem);
    if (st.kind == files::Kind::Folder) return fail("cannot open the file: it is a folder");
    if (st.kind != files::Kind::File) return fail("cannot open the file: it is not a regular file");
    if (st.size > limits.maxBytes)
        return fail("the file is larger than " + std::to_string(limits.maxBytes) + " bytes (" + std::to_string(st.size) + ")");
    std::string why;
    // The limit is passed again because the file may have grown since Stat measured it.
    if (!files::Read(file, out, &why, limits.maxBytes)) return fail(why);
    return true;
}

bool ReadFile(const fs::path& file, std::string_view name, Json& out, std::string* error, const Limits& limits) {
    // Cleared here because ReadText can fail before Parse gets the chance to do it.
    out = nullptr;
    std::string text;
    if (!ReadText(file, name, text, error, limits)) return false;
    return Parse(text, name, out, error, limits);
}

std::string Describe(const nlohmann::json::exception& e) {
    std::string m = e.what();
    // Only a message that begins with the prefix is cut, up to and including the first "] "; any
    // other comes back whole.
    if (m.rfind("[json.exception.", 0) == 0) {
        if (std::size_t close = m.find("] "); close != std::string::npos) m.erase(0, close + 2);
    }
    return m;
}

}  // namespace sf::json_read
