// The game as a player runs it, headless over the shipped content: its sounds play into OpenAL
// Soft's null output without errors, and the round's analytics events are kept in the outbox.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "audio_test_util.hpp"
#include "platform/services/services.hpp"

namespace sf::test {
namespace {

struct GameRun {
    int exitCode;
    std::string output;
};

GameRun RunGame(const std::string& env, const std::string& args) {
    const std::string cmd = env + " " + SF_APP_PATH + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    const int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The summary is the last JSON object of standard output.
nlohmann::json Summary(const std::string& output) {
    const auto at = output.rfind("\n{");
    return nlohmann::json::parse(at == std::string::npos ? output : output.substr(at + 1));
}

class GameSoundTest : public ::testing::Test {
  protected:
    std::string Args(int frames) const {
        return "--headless --frames " + std::to_string(frames) +
               " --content " SF_CONTENT_DIR " --save-dir " + dir_.path().string() + " --summary -";
    }
    TempDir dir_;
};

TEST_F(GameSoundTest, AHeadlessRunPlaysItsSoundsWithoutErrorsAndKeepsItsEventsInTheOutbox) {
    const GameRun r = RunGame("SF_ANALYTICS_ENDPOINT= SF_ANALYTICS_KEY=", Args(300));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("error"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("no audio device"), std::string::npos) << r.output;
    const auto summary = Summary(r.output);
    EXPECT_GE(summary.at("soundsPlayed").get<int>(), 1);  // the level's ambience starts on its own

    auto outbox = EventOutbox::Open(dir_ / "outbox.db", 10000);
    ASSERT_TRUE(outbox);
    std::size_t progression = 0;
    for (const auto& e : outbox->Peek(10000)) progression += e.kind == "progression" ? 1 : 0;
    EXPECT_EQ(progression, summary.at("analyticsEvents").get<std::size_t>());
}

}  // namespace
}  // namespace sf::test
