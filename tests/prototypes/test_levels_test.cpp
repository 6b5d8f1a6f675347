// The three test levels of the shipped build, played in-process from their build indices with
// keys and pointers: the mechanic body bounces and turns, the leg-bounce body bounces off what
// it hits and turns the other way, the joystick's direction follows the stick, and every test
// level leads back to the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/game_events.hpp"
#include "flow/level_manager.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/ui.hpp"
#include "prototypes/input_direction_view.hpp"
#include "prototypes/joystick_input.hpp"
#include "prototypes/new_mechanic_test.hpp"
#include "prototypes/player_mechanic_scene.hpp"
#include "test_level_run.hpp"

namespace sf::test {
namespace {

// Watches the body tagged "Player" frame by frame: how often it is kicked upward and how far
// it has turned.
struct BodyWatch {
    Rigidbody* body = nullptr;
    int kicks = 0;
    float lastVy = 0;
    void Frame() {
        const float vy = body->Velocity().y;
        if (lastVy <= 0.5f && vy > 1) ++kicks;  // from falling or resting to rising
        lastVy = vy;
    }
    float Angle() const { return body->transform().rotation().PlanarAngle(); }
};

class TestLevelsTest : public ::testing::Test, public TestLevelRun {
protected:
    BodyWatch watch;
    void OpenLevel(int buildIndex) {
        std::string error;
        ASSERT_TRUE(Open(buildIndex, &error)) << error;
        GameObject* player = Find("player");
        ASSERT_NE(player, nullptr);
        ASSERT_EQ(player->tag(), "Player");
        watch.body = player->GetComponent<Rigidbody>();
        ASSERT_NE(watch.body, nullptr);
    }
    void Play(int frames) {
        for (int i = 0; i < frames; ++i) {
            Step();
            watch.Frame();
        }
    }
    // Holds a key for `frames` frames; returns how far the body turned meanwhile.
    float Hold(sf::Key k, int frames) {
        const float before = watch.Angle();
        Key(k, true);
        Play(frames);
        Key(k, false);
        Play(1);
        return watch.Angle() - before;
    }
    // Holds an on-screen button (by id) with a finger for `frames` frames; the turn meanwhile.
    float HoldButton(const char* id, int frames) {
        GameObject* button = Find(id);
        if (!button || !button->activeInHierarchy()) {
            ADD_FAILURE() << "no button " << id << " on the screen";
            return 0;
        }
        const ScreenRect r = button->GetComponent<RectTransform>()->Rect();
        const float x = r.x + r.w / 2, y = r.y + r.h / 2;
        const float before = watch.Angle();
        rt.QueueInput({InputEvent::Type::PointerDown, sf::Key::Unknown, 1, x, y});
        Play(frames);
        rt.QueueInput({InputEvent::Type::PointerUp, sf::Key::Unknown, 1, x, y});
        Play(1);
        return watch.Angle() - before;
    }
};

// A phone has no keys: both bounce test levels carry the hold buttons, which turn the body as
// the key on their side does (the mechanic level as the game does, the leg-bounce prototype the
// other way round).
TEST_F(TestLevelsTest, TheOnScreenTurnButtonsTurnTheBodyAsTheKeysDo) {
    struct Case {
        int level;
        float leftTurn;  // degrees over 20 frames held, the left button (and A)
    };
    for (Case c : {Case{kMechanicTest, 72}, Case{kLegBounceTest, -72}}) {
        SCOPED_TRACE(c.level);
        OpenLevel(c.level);
        Play(60);
        const float left = HoldButton("leftButton", 20);
        EXPECT_NEAR(left, c.leftTurn, 0.01);
        EXPECT_NEAR(Hold(Key::A, 20), left, 0.01) << "the key on the same side turns the same way";
        EXPECT_NEAR(HoldButton("rightButton", 20), -c.leftTurn, 0.01);
        // The buttons are thumb-sized (48 dp: 144 px at the 1080 x 1920 reference) and clear of
        // the way back to the game.
        const ScreenRect back = Find("backButton")->GetComponent<RectTransform>()->Rect();
        for (const char* id : {"leftButton", "rightButton"}) {
            const ScreenRect r = Find(id)->GetComponent<RectTransform>()->Rect();
            EXPECT_GE(r.w, 144.f) << id;
            EXPECT_GE(r.h, 144.f) << id;
            const bool apart = r.x + r.w <= back.x || back.x + back.w <= r.x || r.y + r.h <= back.y || back.y + back.h <= r.y;
            EXPECT_TRUE(apart) << id << " overlaps the back button";
        }
    }
}

TEST_F(TestLevelsTest, TheMechanicLevelsBodyBouncesOffItsPlatformsAndTheKeysTurnIt) {
    OpenLevel(kMechanicTest);
    ASSERT_NE(Get<PlayerMechanicScene>("player"), nullptr);
    Play(240);  // four seconds: dropped tilted, it lands on a foot and is kicked
    EXPECT_GE(watch.kicks, 2);
    EXPECT_EQ(Time::TargetFrameRate(), 60);
    // 20 frames of 180 x 0.02 degrees: D turns y toward x, A the other way.
    EXPECT_NEAR(Hold(Key::D, 20), -72, 0.01);
    EXPECT_NEAR(Hold(Key::A, 20), 72, 0.01);
    const int before = watch.kicks;
    Play(240);
    EXPECT_GT(watch.kicks, before) << "still bouncing after the turns";
    EXPECT_GT(watch.body->transform().position().y, 0) << "kept on the floor";
}

TEST_F(TestLevelsTest, TheMechanicLevelsCameraTargetFollowsTheBodyWithoutBounds) {
    OpenLevel(kMechanicTest);
    auto* target = Get<CameraTarget>("cameraTarget");
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->mechanicScene);
    // Far outside any level's camera area: the target goes with it, with no z offset.
    watch.body->transform().SetPosition({-40, 30, 0});
    watch.body->SetVelocity({0, 0, 0});
    Play(3);  // a fixed step or two
    const Vector3 t = target->transform().position(), p = watch.body->transform().position();
    EXPECT_NEAR(t.x, -40, 0.1);
    EXPECT_NEAR(t.y, p.y, 0.1);
    EXPECT_EQ(t.z, p.z);
}

TEST_F(TestLevelsTest, TheLegBounceBodyIsPushedOffWhatItHitsAndTheKeysTurnItTheOtherWay) {
    std::vector<std::string> lines;
    Log::SetSink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Plain) lines.emplace_back(text);
    });
    OpenLevel(kLegBounceTest);
    ASSERT_EQ(NewMechanicTest::Instance.Get(), Get<NewMechanicTest>("player"));
    Play(240);
    EXPECT_GE(watch.kicks, 2);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "foot hits ground"), lines.end());
    // 20 frames of 180 x 0.02 degrees: A turns y toward x here, D the other way.
    EXPECT_NEAR(Hold(Key::A, 20), -72, 0.01);
    EXPECT_NEAR(Hold(Key::D, 20), 72, 0.01);
    Log::SetSink({});
}

TEST_F(TestLevelsTest, OpeningTheLegBounceLevelAgainRegistersTheNewPrototype) {
    OpenLevel(kLegBounceTest);
    Play(5);
    Ref<NewMechanicTest> first = NewMechanicTest::Instance;
    ASSERT_TRUE(first);
    std::string error;
    ASSERT_TRUE(rt.LoadScene(kLegBounceTest, &error)) << error;
    Step();
    EXPECT_FALSE(first) << "went with its scene";
    ASSERT_TRUE(NewMechanicTest::Instance) << "the one of an unloaded scene counts as none";
    EXPECT_TRUE(Find("player")) << "the newcomer kept its object";
}

TEST_F(TestLevelsTest, TheJoysticksDirectionFollowsTheStickOnTheView) {
    std::string error;
    ASSERT_TRUE(Open(kJoystickTest, &error)) << error;
    auto* input = Get<PlayerInput>("input");
    auto* view = Get<InputDirectionView>("view");
    ASSERT_TRUE(input && view);
    Vector3 handed{9, 9, 9};
    input->OnPlayerInput.Add(nullptr, [&](Vector3 d) { handed = d; });
    Step(2);
    EXPECT_FALSE(Get<JoystickInput>("input")->ReadsRotatedCamera()) << "the level's camera looks straight along +z";
    EXPECT_EQ(handed, (Vector3{}));
    Transform& marker = Find("marker")->transform();
    // The stick sits at a quarter of the screen's height, 160 reference units of full range.
    const float rangeX = 160.f / 1080, rangeY = 160.f / 1920;
    struct Case {
        const char* name;
        float h, v;         // deflection of the stick
        Vector3 direction;  // handed out: (h, 0, v)
    } cases[] = {
        {"right", 1, 0, {1, 0, 0}},
        {"up", 0, 1, {0, 0, 1}},
        {"half left", -0.5f, 0, {-0.5f, 0, 0}},
        {"down and right", 0.6f, -0.8f, {0.6f, 0, -0.8f}},
    };
    Pointer(InputEvent::Type::PointerDown, 0.5f, 0.25f);
    Step();
    for (const Case& c : cases) {
        Pointer(InputEvent::Type::PointerMove, 0.5f + c.h * rangeX, 0.25f + c.v * rangeY);
        Step();
        EXPECT_NEAR(handed.x, c.direction.x, 1e-3) << c.name;
        EXPECT_NEAR(handed.y, 0, 1e-6) << c.name;
        EXPECT_NEAR(handed.z, c.direction.z, 1e-3) << c.name;
        // Seen from above: x across, z up; 3 units for a full deflection.
        EXPECT_NEAR(marker.localPosition().x, 3 * c.direction.x, 1e-2) << c.name;
        EXPECT_NEAR(marker.localPosition().y, 3 * c.direction.z, 1e-2) << c.name;
    }
    Pointer(InputEvent::Type::PointerUp, 0.5f + 0.6f * rangeX, 0.25f - 0.8f * rangeY);
    Step();
    EXPECT_EQ(handed, (Vector3{}));
    EXPECT_NEAR(marker.localPosition().x, 0, 1e-6);
}

TEST_F(TestLevelsTest, EveryTestLevelHasALabelAndAButtonBackToTheGame) {
    struct Case {
        int buildIndex;
        const char* title;
    } cases[] = {{kMechanicTest, "Mechanic test"}, {kLegBounceTest, "Leg-bounce test"}, {kJoystickTest, "Joystick test"}};
    for (const Case& c : cases) {
        std::string error;
        ASSERT_TRUE(Open(c.buildIndex, &error)) << error;
        ASSERT_NE(Get<Text>("title"), nullptr) << c.title;
        EXPECT_EQ(Get<Text>("title")->text, c.title);
        Step(2);
        auto* back = Get<RectTransform>("backButton");
        ASSERT_NE(back, nullptr) << c.title;
        const ScreenRect r = back->Rect();
        const float fx = (r.x + r.w / 2) / Screen::Width(), fy = (r.y + r.h / 2) / Screen::Height();
        Pointer(InputEvent::Type::PointerDown, fx, fy);
        Step();
        Pointer(InputEvent::Type::PointerUp, fx, fy);
        Step(2);
        EXPECT_EQ(rt.ActiveBuildIndex(), 1) << c.title;
        EXPECT_NE(rt.world().FindComponent<GameEvents>(), nullptr) << c.title << ": the level scene is open";
    }
}

}  // namespace
}  // namespace sf::test
