// What the level scene's content wires to contacts: every coin sounds when the player takes it,
// and a wandering coin also counts one XP on the HUD.
#include <gtest/gtest.h>

#include "platform/scene/audio_system.hpp"
#include "platform/scene/ui.hpp"
#include "support/level_run.hpp"

namespace sf::test {
namespace {

class LevelRelaysTest : public ::testing::Test, public LevelRun {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(Start(3, &error)) << error;  // Level 3 has a wandering coin
        TapDown("tapSurface");
        Step();
        TapUp("tapSurface");
        for (int i = 0; i < 10; ++i) Step();
    }
    std::uint64_t Sounds() const { return rt.FindSystem<AudioSystem>()->SoundsStarted(); }
    std::string Xp() { return Find("xpText")->GetComponent<Text>()->GetText(); }
    // Holds the player on the coin until the coin is taken (or a second has gone by).
    bool Take(const char* coinId) {
        GameObject* coin = Find(coinId);
        for (int i = 0; i < 60 && coin->activeInHierarchy(); ++i) {
            Player().transform().SetPosition(coin->transform().position());
            Step();
        }
        return !coin->activeInHierarchy();
    }
};

TEST_F(LevelRelaysTest, ACoinSoundsAndOnlyAWanderingCoinCountsXp) {
    const std::string xpBefore = Xp();
    ASSERT_EQ(xpBefore, "0");

    std::uint64_t before = Sounds();
    ASSERT_TRUE(Take("level3/coin0"));
    EXPECT_GT(Sounds(), before);
    EXPECT_EQ(Xp(), "0");

    before = Sounds();
    ASSERT_TRUE(Take("level3/wander0"));
    EXPECT_GT(Sounds(), before);
    EXPECT_EQ(Xp(), "1");
}

}  // namespace
}  // namespace sf::test
