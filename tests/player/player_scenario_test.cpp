// The shipped player prefab dropped into the test level, played headless.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/scene/physics.hpp"
#include "player/player_bounce_manager.hpp"
#include "player/player_manager.hpp"
#include "player/value_assets.hpp"
#include "support/game_fixture.hpp"
#include "ui/ui_home_manager.hpp"

namespace sf::test {
namespace {

class PlayerScenarioTest : public ::testing::Test, public GameFixture {
protected:
    PlayerManager* player = nullptr;
    PlayerBounceManager* bounce = nullptr;
    JumpsCount* jumps = nullptr;
    std::vector<Vector3> kicks;  // the body's velocity one step after each bounce

    void Load(Vector3 at, float degrees) {
        std::string error;
        ASSERT_TRUE(rt.OpenContent(SF_CONTENT_DIR, &error)) << error;
        ASSERT_TRUE(rt.LoadSceneFile("scenes/test_level.json", &error)) << error;
        player = rt.world().FindComponent<PlayerManager>();
        ASSERT_NE(player, nullptr);
        bounce = player->gameObject().GetComponent<PlayerBounceManager>();
        jumps = dynamic_cast<JumpsCount*>(rt.content().GetAsset("jumpsCount", &error));
        ASSERT_NE(jumps, nullptr) << error;
        player->transform().SetPositionAndRotation(at, Quaternion::AngleAxis(degrees, {0, 0, 1}));
        Frames(1);
        rt.world().FindComponent<UiHomeManager>()->TapToPlay();
    }
    // Runs `frames` frames at 60 per second, noting the velocity of each kick.
    void Play(int frames) {
        for (int i = 0; i < frames; ++i) {
            const float before = jumps->Value();
            Frames(1);
            const std::uint64_t step = rt.clock().fixedStepCount;
            if (kickStep_ && step > kickStep_) {
                kicks.push_back(player->rb->Velocity());
                kickStep_ = 0;
            }
            if (jumps->Value() > before) kickStep_ = step;  // the kick lands one step later
            if (getenv("SF_TRACE")) printf("%d p %.2f %.2f v %.2f %.2f j %.0f\n", i, player->transform().position().x, player->transform().position().y, player->rb->Velocity().x, player->rb->Velocity().y, jumps->Value());
        }
    }

private:
    std::uint64_t kickStep_ = 0;
};

TEST_F(PlayerScenarioTest, ATiltedBodyBouncesAgainAndAgainAlongItsFootLine) {
    Load({-40, 2}, 30);
    Play(60 * 3);
    ASSERT_GE(kicks.size(), 3u) << "bounces: " << jumps->Value();
    EXPECT_EQ(jumps->Value(), static_cast<float>(kicks.size()));
    // Tilted 30 degrees to the left, the left foot lands first and the kick goes from it to the
    // right foot: up and to the right, 30 degrees above the horizontal.
    for (const Vector3& v : kicks) {
        EXPECT_GT(v.x, 0);
        EXPECT_NEAR(std::atan2(v.y, v.x) * kRadToDeg, 30, 3);
    }
    EXPECT_GT(player->transform().position().x, -30);
}

TEST_F(PlayerScenarioTest, TurningTheBodyChangesWhereTheNextBounceSendsIt) {
    Load({-40, 2}, 30);
    Play(60 * 2);
    ASSERT_GE(kicks.size(), 1u);
    while (jumps->Value() > static_cast<float>(kicks.size())) Play(1);  // the last kick lands
    kicks.clear();
    // Sixty degrees to the right through the turn handlers (3.6 degrees a call).
    for (int i = 0; i < 17; ++i) bounce->RotateRight();
    Play(60 * 3);
    ASSERT_GE(kicks.size(), 1u);
    for (const Vector3& v : kicks) EXPECT_LT(v.x, 0) << "now the right foot lands and the kick goes left";
}

TEST_F(PlayerScenarioTest, AnUpsideDownBodyRightsItselfWhenItsHeadTouchesAPlatform) {
    Load({-2, 2}, 180);
    Play(60 * 2);
    EXPECT_GT(player->transform().up().y, 0.9f);
}

}  // namespace
}  // namespace sf::test
