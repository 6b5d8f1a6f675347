#include "platform/content/json_read.hpp"

#include "platform/content/files.hpp"

#include <cstdio>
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
    std::size_t position() const { return position_; }
    int id() const { return id_; }
    // The library's message without its prefix, its position and the text it read.
    std::string Message() const {
        std::string m = message_;
        if (std::size_t at = m.find("; last read: '" + lastToken_ + "'"); !lastToken_.empty() && at != std::string::npos)
            m.erase(at, lastToken_.size() + 15);
        if (std::size_t column = m.find("column "); column != std::string::npos) {
            if (std::size_t colon = m.find(": ", column); colon != std::string::npos) return m.substr(colon + 2);
        }
        if (std::size_t close = m.find("] "); close != std::string::npos) return m.substr(close + 2);
        return m;
    }

private:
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
    if (std::size_t e = text.find('e'); e != std::string::npos) {
        std::size_t digits = e + 1;
        if (digits < text.size() && text[digits] == '+') text.erase(digits, 1);
        else if (digits < text.size() && text[digits] == '-') ++digits;
        while (digits + 1 < text.size() && text[digits] == '0') text.erase(digits, 1);
    }
    return text;
}

namespace {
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
    if (OnlyBlanks(text)) return fail(text.empty() ? "the file is empty" : "the file holds only blanks");
    Builder<Doc> builder(out, limits.maxDepth);
    bool ok = false;
    try {
        ok = Doc::sax_parse(text, &builder);
    } catch (const nlohmann::json::exception& e) {
        return fail("malformed JSON: " + Describe(e));
    }
    if (ok && !builder.failed() && !builder.tooDeep()) return true;
    if (builder.tooDeep())
        return fail("lists and objects are nested deeper than " + std::to_string(limits.maxDepth) + " levels");
    const std::string where = Position(text, builder.position() > 0 ? builder.position() - 1 : 0);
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
    if (!files::Read(file, out, &why, limits.maxBytes)) return fail(why);
    return true;
}

bool ReadFile(const fs::path& file, std::string_view name, Json& out, std::string* error, const Limits& limits) {
    out = nullptr;
    std::string text;
    if (!ReadText(file, name, text, error, limits)) return false;
    return Parse(text, name, out, error, limits);
}

std::string Describe(const nlohmann::json::exception& e) {
    std::string m = e.what();
    if (m.rfind("[json.exception.", 0) == 0) {
        if (std::size_t close = m.find("] "); close != std::string::npos) m.erase(0, close + 2);
    }
    return m;
}

}  // namespace sf::json_read
