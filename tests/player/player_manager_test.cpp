// The player root: held until play starts, one per level, and the head that rights the body.
#include <gtest/gtest.h>

#include "player_body_fixture.hpp"

namespace sf::test {
namespace {

class PlayerManagerTest : public ::testing::Test, public PlayerBodyFixture {
protected:
    void SetUp() override {
        BuildBody();
        Frames(1);
    }
};

TEST_F(PlayerManagerTest, TheBodyIsHeldUntilTheFirstTapAndActivationHandlersSeeItHeld) {
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FALSE(body->UseGravity());
    bool sawKinematic = false, sawGravity = true;
    player->OnPlayerActivated.Add(nullptr, [&] {
        sawKinematic = body->IsKinematic();
        sawGravity = body->UseGravity();
    });
    body->SetUseGravity(true);  // held bodies do not fall even so
    const float y = root->transform().position().y;
    Frames(30);
    EXPECT_FLOAT_EQ(root->transform().position().y, y);
    body->SetUseGravity(false);

    home->TapToPlay();
    EXPECT_TRUE(sawKinematic);
    EXPECT_FALSE(sawGravity);
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_TRUE(body->UseGravity());
    Frames(30);
    EXPECT_LT(root->transform().position().y, y);
}

TEST_F(PlayerManagerTest, ASecondRootDestroysItsOwnObjectAndANewLevelsRootRegisters) {
    EXPECT_EQ(PlayerManager::Instance.Get(), player);
    GameObject* second = rt.world().CreateObject("second");
    second->AddComponent<PlayerManager>();
    EXPECT_FALSE(second->IsAlive());
    EXPECT_EQ(PlayerManager::Instance.Get(), player);

    rt.world().UnloadScenes();  // the level goes, and its root with it
    rt.world().AddScene("next", "", 2);
    EXPECT_FALSE(PlayerManager::Instance);
    GameObject* next = rt.world().CreateObject("nextRoot");
    auto* fresh = next->AddComponent<PlayerManager>();
    EXPECT_EQ(PlayerManager::Instance.Get(), fresh);
}

TEST_F(PlayerManagerTest, TheHeadRightsTheBodyOnlyWhenBelowBothFeet) {
    int flips = 0;
    head->OnHeadHitsGround.Add(nullptr, [&] { ++flips; });
    auto* ground = Add<BoxCollider>("ground");

    head->TriggerEntered(*ground);  // upright: head above the feet
    EXPECT_EQ(flips, 0);

    // Level with one foot: the test is strict.
    head->transform().SetPosition({0, rightFoot->transform().position().y, 0});
    head->TriggerEntered(*ground);
    EXPECT_EQ(flips, 0);
    head->transform().SetLocalPosition({0, 0.7f, 0});

    root->transform().RotateAround(pivot->position(), {0, 0, 1}, 180);  // upside down
    head->TriggerEntered(*ground);
    EXPECT_EQ(flips, 1);
    // The flip turns it half a turn about the pivot: upright again.
    EXPECT_NEAR(root->transform().up().y, 1, 1e-5);

    // Every qualifying contact flips again.
    root->transform().RotateAround(pivot->position(), {0, 0, 1}, 170);
    head->TriggerEntered(*ground);
    EXPECT_EQ(flips, 2);
    head->TriggerEntered(*ground);  // righted: no longer below
    EXPECT_EQ(flips, 2);
    root->transform().RotateAround(pivot->position(), {0, 0, 1}, 180);
    head->TriggerEntered(*ground);
    EXPECT_EQ(flips, 3);
}

TEST_F(PlayerManagerTest, AFlipKeepsTheBodysVelocity) {
    home->TapToPlay();
    body->SetUseGravity(false);
    body->SetVelocity({1, 2, 0});
    player->RotatePlayer180Degrees();
    rt.Frame(0.02f);
    EXPECT_NEAR(body->Velocity().x, 1, 1e-4);
    EXPECT_NEAR(body->Velocity().y, 2, 1e-4);
    EXPECT_NEAR(root->transform().up().y, -1, 1e-5);
}

}  // namespace
}  // namespace sf::test
