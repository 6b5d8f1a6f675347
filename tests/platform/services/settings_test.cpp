// Service settings: where the endpoint and key come from, what a broken file does, and that the
// key never shows in the log.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/services/services.hpp"
#include "platform/services/services_internal.hpp"
#include "test_support.hpp"

namespace sf {
namespace {

using test::LogCapture;
using test::ScopedEnv;
using test::ScratchFolder;

// A recognisable key, 20 characters long, planted in files, field names and addresses so that a
// search of the log or of a description can prove it did not leak. Two tests below expect the
// number 20 in their text, so changing its length means changing them too.
constexpr const char* kSecret = "sk-settings-4b1e9c7d";

// Binary mode keeps line breaks as given on every platform. The stream closes on return, so the
// whole text is on disk before a test calls Load.
void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// One combination of sources and the settings it must give. The optionals keep a missing value
// apart from an empty one: an environment value of "" and nullopt are separate inputs, even though
// both are expected to fall through to the file.
struct SourceCase {
    const char* name;
    std::optional<std::string> envEndpoint;
    std::optional<std::string> envKey;
    std::optional<std::string> file;  // services.json contents; nullopt: no file
    std::string endpoint;
    std::string key;
    std::size_t maxOutbox;
    int batch;
    // The exact number of warnings, so a case with 0 also fails if Load complains about good
    // input.
    int warnings;
};

class SettingsSources : public ::testing::TestWithParam<SourceCase> {};

TEST_P(SettingsSources, EachFieldFromTheEnvironmentElseTheFile) {
    const SourceCase& c = GetParam();
    ScratchFolder dir;
    // Both variables are pinned in each case, also when the case has no value for them, so that
    // the result does not depend on the environment the tests are run in.
    ScopedEnv endpoint("SF_ANALYTICS_ENDPOINT", c.envEndpoint);
    ScopedEnv key("SF_ANALYTICS_KEY", c.envKey);
    if (c.file) WriteFile(dir / "services.json", *c.file);
    // Capturing starts after the set-up and just before Load, so the count below covers what
    // loading reports.
    LogCapture log;

    const ServiceSettings s = ServiceSettings::Load(dir.path());
    EXPECT_EQ(s.endpoint, c.endpoint);
    EXPECT_EQ(s.apiKey, c.key);
    EXPECT_EQ(s.maxOutboxEvents, c.maxOutbox);
    EXPECT_EQ(s.batchSize, c.batch);
    EXPECT_EQ(log.At(LogLevel::Warning).size(), static_cast<std::size_t>(c.warnings));
}

// Its endpoint and key both differ from the environment ones in the cases, so the loaded value
// shows which source won, field by field.
const std::string kFileBoth =
    R"({"endpoint": "https://file.example/v1/events", "apiKey": "file-key"})";

// 10000 and 50 are the defaults expected wherever a number is absent or refused. In the case
// beyond 64 bits, 18446744073709551617 is 2^64 + 1: cut down to 64 bits it would become 1 and pass
// as a plausible batch size. The control character literal is split in two because a hex escape
// takes in all the hex digits after it, and d, e and f are hex digits. The last argument makes
// each name part of the test's name, so names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsSources,
    ::testing::Values(
        SourceCase{"Nothing", {}, {}, {}, "", "", 10000, 50, 0},
        SourceCase{"EnvOnly",
                   "https://env.example/e",
                   "env-key",
                   {},
                   "https://env.example/e",
                   "env-key",
                   10000,
                   50,
                   0},
        SourceCase{"FileOnly",
                   {},
                   {},
                   kFileBoth,
                   "https://file.example/v1/events",
                   "file-key",
                   10000,
                   50,
                   0},
        SourceCase{"EnvWinsOverFile", "https://env.example/e", "env-key", kFileBoth,
                   "https://env.example/e", "env-key", 10000, 50, 0},
        SourceCase{"EnvEndpointFileKey",
                   "https://env.example/e",
                   {},
                   kFileBoth,
                   "https://env.example/e",
                   "file-key",
                   10000,
                   50,
                   0},
        SourceCase{"EmptyEnvCountsAsUnset", "", "", kFileBoth, "https://file.example/v1/events",
                   "file-key", 10000, 50, 0},
        SourceCase{"KeyBlanksTrimmed", {}, "  env-key\n", {}, "", "env-key", 10000, 50, 0},
        SourceCase{
            "Numbers", {}, {}, R"({"maxOutboxEvents": 300, "batchSize": 7})", "", "", 300, 7, 0},
        SourceCase{"NumbersOutOfRangeKeepDefaults",
                   {},
                   {},
                   R"({"maxOutboxEvents": 0, "batchSize": 100000})",
                   "",
                   "",
                   10000,
                   50,
                   2},
        SourceCase{
            "NumberOfWrongTypeKeepsDefault", {}, {}, R"({"batchSize": "9"})", "", "", 10000, 50, 1},
        SourceCase{"NumbersBeyondSixtyFourBitsKeepDefaults",
                   {},
                   {},
                   R"({"maxOutboxEvents": 18446744073709551615, "batchSize": 18446744073709551617})",
                   "",
                   "",
                   10000,
                   50,
                   2},
        SourceCase{"UnknownFieldWarnsButLoads",
                   {},
                   {},
                   R"({"endpoint": "https://file.example/e", "apikey": "typo"})",
                   "https://file.example/e",
                   "",
                   10000,
                   50,
                   1},
        SourceCase{"ControlCharacterInKeyRefused",
                   {},
                   "abc\x01"
                   "def",
                   {},
                   "",
                   "",
                   10000,
                   50,
                   1}),
    [](const auto& info) { return std::string(info.param.name); });

struct MalformedCase {
    const char* name;
    std::string text;
};

class MalformedFile : public ::testing::TestWithParam<MalformedCase> {};

// A broken file turns upload off for the run, with a warning that names the file, even when the
// environment gives an endpoint; and the warning never quotes the key it may have been holding.
TEST_P(MalformedFile, WarnsNamingTheFileAndUploadsNothing) {
    ScratchFolder dir;
    // An endpoint is set here so that an empty one after Load shows the broken file overrode it,
    // not that nothing was configured.
    ScopedEnv endpoint("SF_ANALYTICS_ENDPOINT", "https://env.example/e");
    ScopedEnv key("SF_ANALYTICS_KEY", std::nullopt);
    const auto file = dir / "services.json";
    WriteFile(file, GetParam().text);
    LogCapture log;

    const ServiceSettings s = ServiceSettings::Load(dir.path());
    EXPECT_TRUE(s.endpoint.empty());
    EXPECT_TRUE(s.apiKey.empty());
    const auto warnings = log.At(LogLevel::Warning);
    // Stops the test here if the count is wrong, since the lines below index the first warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(file.string()), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("upload is off"), std::string::npos) << warnings[0];
    EXPECT_EQ(log.CountContaining(kSecret), 0u);
}

// The cases fail in different ways: text that is not JSON, JSON of the wrong shape, numbers too
// large for a double (1e999, where the limit is about 1.8e308), and 1000 nested arrays that are
// balanced but very deep. A wrong type for the endpoint or key rejects the whole file, while a
// batchSize given as a string, in the cases further up, costs only that field and a warning.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedFile,
    ::testing::Values(MalformedCase{"Empty", ""},
                      MalformedCase{"Truncated", std::string(R"({"apiKey": ")") + kSecret},
                      MalformedCase{"MissingComma", std::string(R"({"apiKey": ")") + kSecret +
                                                        R"(" "endpoint": "x"})"},
                      MalformedCase{"NotAnObject", R"(["https://file.example/e"])"},
                      MalformedCase{"EndpointNotAString", R"({"endpoint": 42})"},
                      MalformedCase{"KeyNotAString",
                                    R"({"endpoint": "https://file.example/e", "apiKey": 1})"},
                      // Once an abort at every start until the file was removed.
                      MalformedCase{"NumberBeyondADouble",
                                    std::string(R"({"apiKey": ")") + kSecret + R"(", "batchSize": 1e999})"},
                      MalformedCase{"NegativeBeyondADouble",
                                    std::string(R"({"apiKey": ")") + kSecret + R"(", "batchSize": -1e999})"},
                      MalformedCase{"NanText", std::string(R"({"apiKey": ")") + kSecret + R"(", "batchSize": NaN})"},
                      MalformedCase{"Deep", std::string(R"({"apiKey": ")") + kSecret + R"(", "x": )" +
                                                std::string(1000, '[') + std::string(1000, ']') + "}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsParseError, SaysWhereInTheFile) {
    ScratchFolder dir;
    ScopedEnv endpoint("SF_ANALYTICS_ENDPOINT", std::nullopt);
    ScopedEnv key("SF_ANALYTICS_KEY", std::nullopt);
    WriteFile(dir / "services.json", "{\n  \"endpoint\": \"https://a.example/e\",\n  oops\n}");
    LogCapture log;
    ServiceSettings::Load(dir.path());
    const auto warnings = log.At(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("line 3"), std::string::npos) << warnings[0];
}

TEST(SettingsUnknownField, ANameThatMayBeAKeyIsNotShown) {
    ScratchFolder dir;
    ScopedEnv endpoint("SF_ANALYTICS_ENDPOINT", std::nullopt);
    ScopedEnv key("SF_ANALYTICS_KEY", std::nullopt);
    // Two unknown fields, one with an ordinary name and one named by the key itself, as when a key
    // is pasted in the wrong place. The first is quoted in its warning, the second described only
    // by its length. The checks by index rely on "colour" being reported first; it comes first
    // both in the file and alphabetically.
    WriteFile(dir / "services.json", std::string(R"({"colour": 1, ")") + kSecret + R"(": 2})");
    LogCapture log;
    ServiceSettings::Load(dir.path());
    const auto warnings = log.At(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("\"colour\""), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("of 20 characters (not shown)"), std::string::npos) << warnings[1];
    EXPECT_EQ(log.CountContaining(kSecret), 0u);
}

TEST(SettingsDescribe, ShowsWhetherAKeyIsSetNeverTheKey) {
    ServiceSettings s;
    EXPECT_EQ(s.Describe(), "endpoint <none>, key <unset>");
    s.endpoint = "https://collector.example/v1/events";
    s.apiKey = kSecret;
    EXPECT_EQ(s.Describe(), "endpoint https://collector.example/v1/events, key <set>");
    // The key now sits in the address as a password as well as in apiKey, so the description must
    // keep it out by both routes.
    s.endpoint = std::string("https://user:") + kSecret + "@collector.example/v1/events";
    EXPECT_EQ(s.Describe().find(kSecret), std::string::npos) << s.Describe();
}

// The user part is dropped without a note, while a query or a fragment is replaced by the same
// "(query not shown)". Host, port and path stay. Text that is not an address, such as a key put in
// the endpoint field, is reduced to its length.
TEST(SettingsDescribe, ShowsAnEndpointWithoutItsUserPartQueryOrFragment) {
    struct Case {
        std::string endpoint;
        std::string shown;
    } cases[] = {
        {"https://collector.example/v1/events", "https://collector.example/v1/events"},
        {std::string("https://collector.example/v1/events?key=") + kSecret, "https://collector.example/v1/events (query not shown)"},
        {std::string("https://collector.example:8443/e#") + kSecret, "https://collector.example:8443/e (query not shown)"},
        {std::string("https://collector.example?k=") + kSecret, "https://collector.example (query not shown)"},
        {std::string("https://u:") + kSecret + "@collector.example/e", "https://collector.example/e"},
        {kSecret, "<not an address, 20 characters>"},
    };
    for (const Case& c : cases) {
        const std::string shown = services_detail::EndpointForLog(c.endpoint);
        EXPECT_EQ(shown, c.shown);
        // Checked apart from the expected text, so a row that itself spelled out the key would
        // still fail.
        EXPECT_EQ(shown.find(kSecret), std::string::npos) << shown;
    }
}

}  // namespace
}  // namespace sf
