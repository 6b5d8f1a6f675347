// The game reads JSON through its own reader and hands anything it does not take whole to the
// library's parser. Whatever path a text takes, the document is the one the library's parser
// builds (the same types, the same bits of every double, the same strings and keys), and a text
// the library refuses is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/content/json_read.hpp"

namespace sf {
namespace {

namespace fs = std::filesystem;

// Equal in type and, for doubles, in every bit (-0.0 is not 0.0; 5 unsigned is not 5 signed).
template <class Doc>
::testing::AssertionResult Same(const Doc& a, const Doc& b, const std::string& where = "the document") {
    if (a.type() != b.type())
        return ::testing::AssertionFailure() << where << ": " << a.type_name() << " (type " << static_cast<int>(a.type()) << ") against " << b.type_name() << " (type " << static_cast<int>(b.type()) << ")";
    switch (a.type()) {
        case nlohmann::json::value_t::object: {
            if (a.size() != b.size()) return ::testing::AssertionFailure() << where << ": member counts differ";
            auto j = b.begin();
            for (auto i = a.begin(); i != a.end(); ++i, ++j) {
                if (i.key() != j.key())
                    return ::testing::AssertionFailure() << where << ": key '" << i.key() << "' against '" << j.key() << "'";
                if (auto r = Same(i.value(), j.value(), where + "." + i.key()); !r) return r;
            }
            return ::testing::AssertionSuccess();
        }
        case nlohmann::json::value_t::array: {
            if (a.size() != b.size()) return ::testing::AssertionFailure() << where << ": lengths differ";
            for (std::size_t i = 0; i < a.size(); ++i)
                if (auto r = Same(a[i], b[i], where + "[" + std::to_string(i) + "]"); !r) return r;
            return ::testing::AssertionSuccess();
        }
        case nlohmann::json::value_t::number_float: {
            const double x = a.template get<double>(), y = b.template get<double>();
            if (std::memcmp(&x, &y, sizeof x) != 0)
                return ::testing::AssertionFailure() << where << ": " << a.dump() << " against " << b.dump();
            return ::testing::AssertionSuccess();
        }
        default:
            if (a != b) return ::testing::AssertionFailure() << where << ": " << a.dump() << " against " << b.dump();
            return ::testing::AssertionSuccess();
    }
}

// Reads `text` both ways, as a plain document and keeping the order of its keys.
void ExpectReadAsTheLibraryDoes(const std::string& text, const std::string& shown) {
    json_read::Json ours;
    std::string error;
    ASSERT_TRUE(json_read::Parse(text, "the file", ours, &error)) << shown << ": " << error;
    EXPECT_TRUE(Same(ours, json_read::Json::parse(text))) << shown;
    nlohmann::ordered_json ordered;
    ASSERT_TRUE(json_read::Parse(text, "the file", ordered, &error)) << shown << ": " << error;
    EXPECT_TRUE(Same(ordered, nlohmann::ordered_json::parse(text))) << shown;
}

TEST(JsonRead, BuildsTheDocumentTheLibraryBuilds) {
    const std::string deep = std::string(256, '[') + "1" + std::string(256, ']');
    const char* texts[] = {
        // Whole numbers: unsigned without a minus, signed with one, a double past 64 bits.
        "[0, -0, 1, -1, 42, 18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809]",
        // Doubles as the library rounds them, the smallest and largest, below the smallest.
        "[1.5, -0.0, 0.0, 1e5, 1E5, 1e+5, 1e-5, 0.1, 0.30000000000000004, 123456789012345678901234567890.5]",
        "[2.2250738585072014e-308, 4.9e-324, 1e-400, -1e-400, 1.7976931348623157e308, 3.14159265358979323846264338]",
        // Strings: every escape, code points of each length, a surrogate pair, NUL, DEL, raw UTF-8.
        R"(["a\"b\\c\/d\be\ff\ng\rh\ti", "\u0041\u00e9\u20AC\ud83d\ude00", "nul\u0000in", ""])",
        "[\"\x7f\", \"\xc3\xa9\", \"\xe2\x82\xac\", \"\xf0\x9f\x98\x80\", \"\xed\x9f\xbf\", \"\xf4\x8f\xbf\xbf\"]",
        // Objects: keys out of order, a key met twice (the later value in the first place), empties.
        R"({"b": 1, "a": [true, false, null], "c": {"x": {}, "y": []}})",
        R"({"b": 1, "a": 2, "b": {"deeper": [3]}})",
        // Blanks of every kind around everything; a lone value; a byte order mark.
        " \t\r\n{ \"k\" \n:\t[ 1 ,\r2 ] } \n",
        "\"only a string\"",
        "-12.5e-3",
        "\xef\xbb\xbf{\"after\": \"a byte order mark\"}",
        // Keys and values longer than a short string's room.
        R"({"a key longer than any short string keeps in place": "and a value as long as that, or longer"})",
    };
    for (const char* text : texts) ExpectReadAsTheLibraryDoes(text, text);
    ExpectReadAsTheLibraryDoes(deep, "256 lists deep");
    // The library ends a document at a NUL byte.
    ExpectReadAsTheLibraryDoes(std::string("[1]\0", 4), "a NUL after the document");
}

// Every document the game ships, as the library reads it.
TEST(JsonRead, ReadsTheShippedContentAsTheLibraryDoes) {
    int read = 0;
    for (const auto& entry : fs::recursive_directory_iterator(SF_CONTENT_DIR)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".json" && ext != ".tmj" && ext != ".tsj")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ExpectReadAsTheLibraryDoes(text.str(), entry.path().string());
        ++read;
    }
    EXPECT_GT(read, 0) << "no documents found under " << SF_CONTENT_DIR;
}

// Texts the library refuses are refused, with the library's own account of where.
TEST(JsonRead, RefusesWhatTheLibraryRefuses) {
    const char* texts[] = {
        "01", "[1,]", "{\"a\" 1}", "{\"a\": 1,}", "[1 2]", "1.", ".5", "-", "+1", "1e", "1e+", "0x10", "tru", "nulls",
        "[\"\\x\"]", "[\"\\u12\"]", "[\"\\u12G4\"]", "\"\\udc00\"", "\"\\ud800\"", "\"\\ud800\\u0041\"",
        "\"\xc0\x80\"", "\"\xc1\xbf\"", "\"\xe0\x9f\xbf\"", "\"\xed\xa0\x80\"", "\"\xf0\x8f\xbf\xbf\"",
        "\"\xf4\x90\x80\x80\"", "\"\xf5\x80\x80\x80\"", "\"\xc3\"", "\"\xe2\x82\"", "\"\x80\"", "\"tab\there\"",
        "{\"a\": 1} x", "[1]]", "{\"a\": /* a comment */ 1}",
    };
    std::vector<std::string> all(std::begin(texts), std::end(texts));
    all.push_back(std::string("\"a\0b\"", 5));  // a NUL inside a string
    for (const std::string& text : all) {
        json_read::Json out = 5;
        std::string error;
        EXPECT_FALSE(json_read::Parse(text, "the file", out, &error)) << text;
        EXPECT_TRUE(out.is_null()) << text;
        EXPECT_EQ(error.rfind("the file: malformed JSON", 0), 0u) << text << ": " << error;
        EXPECT_FALSE(json_read::Json::accept(text)) << text << " is a document the library takes";
    }
    // A document one deeper than the limit, which the library would read, is refused by depth.
    json_read::Json out;
    std::string error;
    json_read::Limits shallow;
    shallow.maxDepth = 3;
    EXPECT_TRUE(json_read::Parse("[[[1]]]", "the file", out, &error, shallow)) << error;
    EXPECT_FALSE(json_read::Parse("[[[[1]]]]", "the file", out, &error, shallow));
    EXPECT_NE(error.find("nested deeper than 3 levels"), std::string::npos) << error;
    EXPECT_FALSE(json_read::Parse("{\"a\": {\"b\": {\"c\": {}}}}", "the file", out, &error, shallow));
    EXPECT_NE(error.find("nested deeper than 3 levels"), std::string::npos) << error;
}

}  // namespace
}  // namespace sf
