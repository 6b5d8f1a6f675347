/*
 * Checks the debug logging of BehaviourX, the random picks of CollectionHelpers and the colour
 * mark-up of the console. The logging tests send lines through a sink into a vector and compare
 * level and text exactly, with the debugger switch deciding whether anything arrives. The other
 * two groups call static functions and need no fixture.
 */
#include <gtest/gtest.h>

#include <set>

#include "devtools/behaviour_x.hpp"
#include "devtools/collection_helpers.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

// Exposes the protected logging operations.
class Logger : public BehaviourX {
public:
    using BehaviourX::PrintLog;
    using BehaviourX::ShowColorLog;
    using BehaviourX::ShowLog;
};

class BehaviourXTest : public ::testing::Test, public GameFixture {
protected:
    std::vector<std::pair<LogLevel, std::string>> lines;
    Logger* log = nullptr;
    void SetUp() override {
        log = Add<Logger>("logger");
        Log::SetTerminalEnabled(false);
        // The sink captures this fixture and the log is shared by the whole process, so TearDown
        // has to remove it before the fixture is destroyed. Otherwise a later log line would write
        // into a dead vector.
        Log::SetSink([this](LogLevel l, std::string_view t) { lines.emplace_back(l, std::string(t)); });
    }
    void TearDown() override {
        Log::SetSink({});
        Log::SetTerminalEnabled(true);
    }
};

// A new logger starts with debugger off, and that silences even the Exception type.
TEST_F(BehaviourXTest, NothingIsWrittenWhileTheSwitchIsOff) {
    log->PrintLog("x", BehaviourX::LogType::Exception);
    log->ShowLog("Fps", 60);
    log->ShowColorLog("Fps", 60, "red");
    EXPECT_TRUE(lines.empty());
}

TEST_F(BehaviourXTest, SeverityFollowsTheLogType) {
    log->debugger = true;
    // The value 7, cast in from outside the named types, falls back to Plain rather than being
    // dropped.
    const std::pair<BehaviourX::LogType, LogLevel> cases[] = {
        {BehaviourX::LogType::Info, LogLevel::Plain},
        {BehaviourX::LogType::Warning, LogLevel::Warning},
        {BehaviourX::LogType::Exception, LogLevel::Error},
        {static_cast<BehaviourX::LogType>(7), LogLevel::Plain},
    };
    for (auto [type, level] : cases) {
        lines.clear();
        log->PrintLog("No Scene was found to add! {0}", type);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].first, level);
        EXPECT_EQ(lines[0].second, "No Scene was found to add! {0}");  // text unchanged
    }
}

TEST_F(BehaviourXTest, ValueLinesAreFormattedExactly) {
    log->debugger = true;
    log->ShowLog("Fps", 60);
    log->ShowColorLog("Speed", 3, "yellow");
    // A whole float prints without a decimal point, so 12.f gives 12.
    log->ShowLog("Score", 12.f);
    log->ShowColorLog("Speed", 3, "");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].second, "Fps : 60");
    EXPECT_EQ(lines[1].second, "<color=yellow>Speed : </color> 3");
    EXPECT_EQ(lines[2].second, "Score : 12");
    // An empty colour name still writes the tag, with nothing after the equals sign.
    EXPECT_EQ(lines[3].second, "<color=>Speed : </color> 3");
}

TEST(CollectionHelpersTest, RandomElementsTakeEachElementAtMostOnce) {
    std::vector<int> three{1, 2, 3};
    // Asking for 5 of 3 gives all three once, and a count of zero or less gives an empty result.
    auto all = CollectionHelpers::GetRandomElements(three, 5);
    EXPECT_EQ(std::multiset<int>(all.begin(), all.end()), (std::multiset<int>{1, 2, 3}));
    EXPECT_TRUE(CollectionHelpers::GetRandomElements(three, 0).empty());
    EXPECT_TRUE(CollectionHelpers::GetRandomElements(three, -2).empty());
    auto two = CollectionHelpers::GetRandomElements(three, 2);
    EXPECT_EQ(two.size(), 2u);
    // Comparing values is enough here because the source holds no duplicates.
    EXPECT_NE(two[0], two[1]);
    // Over many draws every order turns up: the shuffle is not a fixed permutation.
    std::set<std::vector<int>> orders;
    for (int i = 0; i < 200; ++i) orders.insert(CollectionHelpers::GetRandomElements(three, 3));
    // Three elements have 3! = 6 orders. With 200 fair draws the chance of missing one is
    // negligible, so this does not depend on a seed.
    EXPECT_EQ(orders.size(), 6u);
}

TEST(ConsoleTest, ColourMarkUpBecomesTerminalColourOrIsStripped) {
    // The two spaces before 3 are both from the input, one inside the tag and one after it. Only
    // the tags are removed.
    EXPECT_EQ(Log::RenderMarkup("<color=red>Speed : </color> 3", false), "Speed :  3");
    EXPECT_EQ(Log::RenderMarkup("<color=red>a</color>b", true), "\x1b[31ma\x1b[0mb");
    EXPECT_EQ(Log::RenderMarkup("<color=#00ff00>a</color>", true), "\x1b[38;2;0;255;0ma\x1b[0m");
    // Braces, percent signs and tags other than colour pass through unchanged.
    EXPECT_EQ(Log::RenderMarkup("100% {0} <b>", true), "100% {0} <b>");
}

}  // namespace
}  // namespace sf::test
