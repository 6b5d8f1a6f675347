// Coins: watching, homing, touching, wandering and spinning; the coin flight and the score label.
#include <gtest/gtest.h>

#include "collectables/collectables.hpp"
#include "collectables/floating_sprites.hpp"
#include "flow/game_play_manager.hpp"
#include "flow/services.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/random.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/physics.hpp"
#include "platform/scene/tween.hpp"
#include "platform/scene/ui.hpp"
#include "player/player_manager.hpp"
#include "support/game_fixture.hpp"
#include "ui/ui_home_manager.hpp"

namespace sf::test {
namespace {

class CoinsTest : public ::testing::Test, public GameFixture {
protected:
    GamePlayManager* gate = nullptr;
    UiHomeManager* home = nullptr;
    GameObject* body = nullptr;
    GameObject* target = nullptr;
    Score score;
    FloatingSpriteManager* flights = nullptr;
    FloatingCoinPooler* coinPool = nullptr;

    void SetUp() override {
        // The shipped project: its layers have their names ("Player" is 8, "Collectable" 10)
        // and its collision matrix.
        std::string error;
        ASSERT_TRUE(rt.OpenContent(SF_CONTENT_DIR, &error)) << error;
        rt.clock().fixedDeltaTime = 0.02f;
        home = Add<UiHomeManager>("home");
        gate = Add<GamePlayManager>("gate");
        gate->uiHome = home;
        gate->gameEvents = Add<GameEvents>("events");
        GameObject* services = rt.world().CreateObject("services");
        services->SetActive(false);
        auto* flow = services->AddComponent<GameFlowService>();
        flow->gamePlayManager = gate;
        flow->gameEvents = gate->gameEvents;
        services->SetActive(true);

        // The body: a player root whose homing point is its own object, on the layer "Player".
        body = rt.world().CreateObject("body");
        body->SetLayer(Layers::NameToLayer("Player"));
        auto* reach = body->AddComponent<SphereCollider>();
        reach->radius = 0.1f;
        reach->SetIsTrigger(true);
        reach->Refresh();
        auto* rb = body->AddComponent<Rigidbody>();
        auto* root = body->AddComponent<PlayerManager>();
        root->collectiblesTarget = &body->transform();
        root->rotationPivot = &body->transform();
        root->rb = rb;
        root->gamePlayManager = gate;
        root->headHitsGround = Add<HeadHitsGround>("head");

        GameObject* sprite = rt.world().CreateObject("coinSprite");
        sprite->SetActive(false);
        auto* fc = sprite->AddComponent<FloatingCoin>();
        fc->speed = 10;
        fc->score = &score;
        GameObject* poolObject = rt.world().CreateObject("coinPool");
        poolObject->SetActive(false);
        coinPool = poolObject->AddComponent<FloatingCoinPooler>();
        coinPool->pools = {{"CoinSprite", 2, fc}};
        poolObject->SetActive(true);
        GameObject* hud = rt.world().CreateObject("flights");
        flights = hud->AddComponent<FloatingSpriteManager>();
        GameObject* corner = rt.world().CreateObject("corner");
        corner->transform().SetPosition({1000, 1800});
        flights->totalCoinLocation = &corner->transform();
    }
    Collectable* CoinAt(Vector3 at) {
        GameObject* c = rt.world().CreateObject("coin");
        c->SetLayer(Layers::NameToLayer("Collectable"));
        c->transform().SetPosition(at);
        c->AddComponent<SphereCollider>()->SetIsTrigger(true);
        return c->AddComponent<Collectable>();
    }
    void Step() { rt.Frame(0.02f); }
    // The first tap, with the body held where the test puts it.
    void Play() {
        home->TapToPlay();
        body->GetComponent<Rigidbody>()->SetIsKinematic(true);
    }
};

TEST_F(CoinsTest, BeforeTheFirstTapACoinIgnoresABodyNearBy) {
    Collectable* coin = CoinAt({10, 0});
    body->transform().SetPosition({11, 0});
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_FALSE(coin->playerFound());
    Play();
    Step();
    EXPECT_TRUE(coin->playerFound());
}

TEST_F(CoinsTest, OnlyABodyOnTheLayerNamedPlayerIsSeenAndALayerChangeShowsAtTheNextStep) {
    Collectable* coin = CoinAt({10, 0});
    body->SetLayer(Layers::NameToLayer("Default"));
    body->transform().SetPosition({11, 0});
    Step();
    Play();
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_FALSE(coin->playerFound());
    body->SetLayer(Layers::NameToLayer("Player"));
    Step();
    EXPECT_TRUE(coin->playerFound());
}

TEST_F(CoinsTest, ABodyWithinReachStartsOneShrinkAndOneHomingAndHomingOutlastsTheReach) {
    // Queries see bodies where the last physics step left them: each move takes a step to show.
    Collectable* coin = CoinAt({10, 0});
    Step();  // the coin starts
    Play();
    body->transform().SetPosition({13.4f, 0});  // outside 3.2 m, the body's own 0.1 m included
    Step();
    Step();
    EXPECT_FALSE(coin->playerFound());
    body->transform().SetPosition({13.0f, 0});
    Step();
    Step();
    ASSERT_TRUE(coin->playerFound());
    EXPECT_EQ(Tween::RunningOn(coin->gameObject()), 1);  // the shrink (no spin yet)
    Step();
    EXPECT_EQ(Tween::RunningOn(coin->gameObject()), 1);  // nothing new
    body->transform().SetPosition({40, 0});
    const float x = coin->transform().position().x;
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_GT(coin->transform().position().x, x);
}

TEST_F(CoinsTest, HomingStepsGrowByTheFrameTimeEachFrame) {
    Collectable* coin = CoinAt({0, 0});
    body->transform().SetPosition({3, 0});
    Step();  // the physics world sees the body
    Play();
    // Frames of exactly one fixed step (d = 0.02 s). The first homing step (2d) runs inside the
    // step that found the body; the second (4d) at the end of that frame; then one a frame.
    std::vector<float> xs{coin->transform().position().x};
    for (int i = 0; i < 3; ++i) {
        Step();
        xs.push_back(coin->transform().position().x);
    }
    const float d = 0.02f;
    EXPECT_NEAR(xs[1] - xs[0], 2 * d + 4 * d, 1e-5);
    EXPECT_NEAR(xs[2] - xs[1], 6 * d, 1e-5);
    EXPECT_NEAR(xs[3] - xs[2], 8 * d, 1e-5);
}

TEST_F(CoinsTest, ATouchSwitchesTheCoinOffAndItsSpriteAddsThePointWhenItsFlightEnds) {
    Collectable* coin = CoinAt({0, 0});
    coin->TriggerEntered(*body->GetComponent<Collider>());
    EXPECT_FALSE(coin->gameObject().activeSelf());
    EXPECT_EQ(score.Value(), 0);
    // Speed 10: at the corner after 0.1 s, where it waits for the 0.3 s check.
    for (int i = 0; i < 9; ++i) Step();
    FloatingCoin* sprite = coinPool->PoolDictionary["CoinSprite"][1];  // rotated: the first is now last
    EXPECT_NEAR(sprite->transform().position().x, 1000, 1e-3);
    EXPECT_EQ(score.Value(), 0);
    for (int i = 0; i < 8; ++i) Step();
    EXPECT_EQ(score.Value(), 1);
    EXPECT_FALSE(sprite->gameObject().activeSelf());
}

TEST_F(CoinsTest, EveryFlightCountsEvenWhenSpritesAreTakenOver) {
    for (int i = 0; i < 3; ++i) flights->ShowSprite({static_cast<float>(i), 0});  // two sprites, three flights
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_EQ(score.Value(), 3);
}

TEST_F(CoinsTest, FlightsStandStillWhileTheClockIsStopped) {
    flights->ShowSprite({0, 0});
    Time::SetTimeScale(0);
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_EQ(score.Value(), 0);
    Time::SetTimeScale(1);
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(score.Value(), 1);
}

TEST_F(CoinsTest, TheScoreLabelShowsWholeScoresWithoutADecimalPoint) {
    GameObject* label = rt.world().CreateObject("label");
    auto* text = label->AddComponent<Text>();
    text->SetText("-");
    auto* manager = Add<ScoreManager>("score");
    manager->score = &score;
    manager->scoreNum = text;
    score.SetValue(2);
    Step();
    EXPECT_EQ(text->GetText(), "-");  // not written at start
    score.SetValue(3);
    EXPECT_EQ(text->GetText(), "3");
}

TEST_F(CoinsTest, AWanderingCoinDriftsToDepthZeroAndNeverHomes) {
    Random::Seed(7);
    GameObject* c = rt.world().CreateObject("wanderer");
    c->transform().SetPosition({0, 0, 5});
    c->SetActive(false);
    auto* w = c->AddComponent<CollectableDynamic>();
    w->updatePathTimer = 1;
    w->maxDistance = 2;
    w->objectSpeed = 3;
    c->SetActive(true);
    Play();
    body->transform().SetPosition({0.5f, 0});
    float z = 5;
    for (int i = 0; i < 30; ++i) {
        Step();
        EXPECT_LE(c->transform().position().z, z);
        z = c->transform().position().z;
    }
    EXPECT_LT(z, 5);
    EXPECT_FALSE(w->playerFound());
    EXPECT_EQ(Tween::RunningOn(*c), 0);  // no spin either
}

// A wandering coin's trigger stays where it was while the body is out of its reach (the wander
// area and 3.2 m around it), so the physics world moves nothing for it; within reach it moves
// with the coin each step, and the body picks it up.
TEST_F(CoinsTest, AWanderingCoinsTriggerWaitsOutOfReachAndFollowsTheCoinWithin) {
    struct Case {
        const char* name;
        Vector3 body;
        float objectSpeed;
        bool held;
    };
    const std::vector<Case> cases = {
        {"the body far away", {40, 0}, 3, true},
        {"the body just outside the reach", {5.35f, 0}, 3, true},  // 2 + 3.2 + its own 0.1
        {"the body just inside it", {5.2f, 0}, 3, false},
        {"the body before the coin's start, inside", {0, -5.2f}, 3, false},
        // A coin that overshoots its points by far is never held: it may be anywhere.
        {"a coin too fast to keep to its area", {40, 0}, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Random::Seed(11);
        GameObject* o = rt.world().CreateObject("wanderer");
        o->SetLayer(Layers::NameToLayer("Collectable"));
        o->SetActive(false);
        auto* trigger = o->AddComponent<SphereCollider>();
        trigger->SetIsTrigger(true);
        auto* w = o->AddComponent<CollectableDynamic>();
        w->updatePathTimer = 1;
        w->maxDistance = 2;
        w->objectSpeed = c.objectSpeed;
        o->SetActive(true);
        Play();
        body->transform().SetPosition(c.body);
        for (int i = 0; i < 3; ++i) Step();  // the reach hears of the body, the coin of the reach
        for (int i = 0; i < 20; ++i) {
            const Vector3 before = o->transform().position();
            const Vector3 left = trigger->PhysicsPosition();
            Step();
            ASSERT_NE(o->transform().position().x, before.x);  // it wanders whatever the trigger does
            EXPECT_EQ(trigger->Held(), c.held);
            // Each step puts the trigger where the coin was when the step began, or leaves it.
            const Vector3 now = trigger->PhysicsPosition();
            EXPECT_EQ(now.x, c.held ? left.x : before.x);
            EXPECT_EQ(now.y, c.held ? left.y : before.y);
        }
        EXPECT_TRUE(o->activeSelf());
        rt.world().Destroy(o);
        Step();
    }
}

TEST_F(CoinsTest, ABodyThatComesToAWanderingCoinPicksItUpAndItsReachGoesWithIt) {
    Random::Seed(5);
    GameObject* o = rt.world().CreateObject("wanderer");
    o->SetLayer(Layers::NameToLayer("Collectable"));
    o->SetActive(false);
    o->AddComponent<SphereCollider>()->SetIsTrigger(true);
    auto* w = o->AddComponent<CollectableDynamic>();
    w->updatePathTimer = 1;
    w->maxDistance = 2;
    w->objectSpeed = 3;
    o->SetActive(true);
    Play();
    Step();  // the body's own start holds it still
    // A body that moves, as the player's does: a still one never meets a coin's still trigger.
    auto* rb = body->GetComponent<Rigidbody>();
    rb->SetIsKinematic(false);
    rb->SetUseGravity(false);
    body->transform().SetPosition({40, 0});
    for (int i = 0; i < 30; ++i) Step();
    GameObject* reach = rt.world().FindObjectByName("wanderer reach");
    ASSERT_NE(reach, nullptr);
    EXPECT_TRUE(reach->activeSelf());
    // Straight onto the coin as it is drawn: the trigger was left elsewhere, yet the coin is
    // met where it is, within the steps a body near its start point would take.
    int steps = 0;
    while (o->activeSelf() && steps < 5) {
        body->transform().SetPosition(o->transform().position());
        Step();
        ++steps;
    }
    EXPECT_FALSE(o->activeSelf());
    EXPECT_LE(steps, 2);  // the reach hears of it, then the trigger follows the coin and is touched
    EXPECT_FALSE(reach->activeSelf());
}

// The wander routine at the edges of its fields, set by code past the load's ranges: every leg
// moves for at least one frame, so one that would end before it begins never spins the game.
TEST_F(CoinsTest, AWanderingCoinPlaysSoundlyAtTheEdgesOfItsFields) {
    struct Case {
        const char* name;
        float updatePathTimer, maxDistance, objectSpeed;
        bool moves;
    };
    const std::vector<Case> cases = {
        {"a leg of -1e-30 s", -1e-30f, 2, 3, true},  // one step a frame, each toward a new target
        {"a leg of -1 s", -1, 2, 3, true},
        {"a leg of 0 s", 0, 2, 3, true},
        {"the longest leg", 1e6f, 2, 3, true},
        {"no reach", 1, 0, 3, false},  // every target is its start point, where it stays
        {"no speed", 1, 2, 0, false},
        {"the highest speed", 1, 2, 1e5f, true},
    };
    Random::Seed(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o = rt.world().CreateObject("wanderer");
        o->SetActive(false);
        auto* w = o->AddComponent<CollectableDynamic>();
        w->updatePathTimer = c.updatePathTimer;
        w->maxDistance = c.maxDistance;
        w->objectSpeed = c.objectSpeed;
        o->SetActive(true);
        bool moved = false;
        for (int i = 0; i < 20; ++i) {
            const Vector3 before = o->transform().position();
            Step();
            const Vector3 after = o->transform().position();
            moved = moved || before.x != after.x || before.y != after.y;
        }
        EXPECT_EQ(moved, c.moves);
        rt.world().Destroy(o);
        Step();
    }
}

TEST_F(CoinsTest, ACoinSpinsAFullTurnEveryTwoSecondsWhileHoming) {
    Collectable* coin = CoinAt({0, 0});
    std::vector<int> spinStarts;
    bool spinning = false;
    for (int step = 0; step < 260; ++step) {
        if (step == 150) {
            Play();
            body->transform().SetPosition({1, 0});
        }
        const Quaternion before = coin->transform().rotation();
        Step();
        const Quaternion after = coin->transform().rotation();
        const bool now = before.x != after.x || before.y != after.y || before.z != after.z || before.w != after.w;
        if (now && !spinning) spinStarts.push_back(step);
        spinning = now;
    }
    ASSERT_TRUE(coin->playerFound());
    ASSERT_EQ(spinStarts.size(), 2u);  // at 2 s and at 4 s, the second while homing
    EXPECT_NEAR(spinStarts[0], 100, 1);
    EXPECT_NEAR(spinStarts[1] - spinStarts[0], 100, 1);
}

TEST_F(CoinsTest, ACornerDirectionIsZeroAtTheManagersOwnPosition) {
    GameObject* m = rt.world().CreateObject("corners");
    auto* corners = m->AddComponent<CornerManager>();
    corners->player = &body->transform();
    corners->rightCorner = &rt.world().CreateObject("r")->transform();
    corners->leftCorner = &rt.world().CreateObject("l")->transform();
    corners->leftCorner->SetPosition({-3, 4});
    Step();
    EXPECT_EQ(corners->DirectionToRightCorner().Length(), 0);
    EXPECT_NEAR(corners->DirectionToLeftCorner().x, -0.6f, 1e-5);
}

}  // namespace
}  // namespace sf::test
