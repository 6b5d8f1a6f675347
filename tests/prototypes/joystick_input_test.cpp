// Camera-relative joystick input: the reading chosen by the camera's yaw at start, the rotated
// camera's projection without renormalising, the event raised every frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "flow/services.hpp"
#include "platform/core/game_object.hpp"
#include "platform/scene/camera.hpp"
#include "platform/scene/ui.hpp"
#include "platform/scene/scene_fixture.hpp"
#include "prototypes/input_direction_view.hpp"
#include "prototypes/joystick_input.hpp"

namespace sf::test {
namespace {

// Compares axis by axis with one tolerance. The checks are non-fatal, so a wrong x still lets y
// and z report, and the label tells which reading failed.
void ExpectNear(Vector3 got, Vector3 want, const std::string& what, float eps = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

// A main camera with its rig, the effects registry that finds it, an on-screen joystick in the
// middle of a 1080 x 1920 canvas (a range of 100 units is 100 pixels) and the input pair.
class JoystickInputTest : public ::testing::Test, public UiFixture {
protected:
    // The press lands on the stick's centre, so the pointer's later offset from (540, 960) divided
    // by 100 is the deflection.
    static constexpr float kCx = 540, kCy = 960, kRange = 100;
    GameObject* camera = nullptr;
    Joystick* stick = nullptr;
    PlayerInput* input = nullptr;
    JoystickInput* reader = nullptr;
    std::vector<Vector3> raised;

    // The camera gets its rotation before the first frame runs, because the reader picks its
    // reading once at start. A test that turns the camera after this call still sees the old
    // choice.
    void Build(Vector3 cameraEuler) {
        camera = rt.world().CreateObject("mainCamera");
        camera->AddComponent<Camera>();
        camera->AddComponent<CameraRig>();
        camera->transform().SetRotation(Quaternion::Euler(cameraEuler));
        Add<FxService>("services");
        RectTransform* r = Element("stick", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300});
        r->gameObject().AddComponent<Image>();
        stick = r->gameObject().AddComponent<Joystick>();
        stick->handleRange = kRange;
        GameObject* player = rt.world().CreateObject("input");
        input = player->AddComponent<PlayerInput>();
        reader = player->AddComponent<JoystickInput>();
        Frames(1);
        // Added after the starting frame, so nothing raised during that frame is recorded.
        input->OnPlayerInput.Add(nullptr, [this](Vector3 dir) { raised.push_back(dir); });
        // Pointer 1 stays down from here on, and Deflect moves that same pointer. Pressing the
        // exact centre leaves the stick held but undeflected.
        Press(1, kCx, kCy);
        Frames(1);
    }
    // Deflects the stick by (h, v) of its range and returns what the next frame hands out.
    Vector3 Deflect(float h, float v) {
        // Positive v is up the screen: Deflect(0.6, -0.8) moves the pointer to (600, 880).
        Move(1, kCx + h * kRange, kCy + v * kRange);
        // Emptied just before the frame so that the count below covers that one frame alone.
        raised.clear();
        Frames(1);
        EXPECT_EQ(raised.size(), 1u) << "once a frame";
        // The size check above does not stop the test, so an empty list must be handled here;
        // back() on it would be undefined.
        return raised.empty() ? Vector3{} : raised.back();
    }
};

TEST_F(JoystickInputTest, ALevelCameraReadsTheStickOnTheWorldsXAndZ) {
    Build({0, 0, 0});
    EXPECT_FALSE(reader->ReadsRotatedCamera());
    ExpectNear(Deflect(0, 1), {0, 0, 1}, "full up");
    ExpectNear(Deflect(1, 0), {1, 0, 0}, "full right");
    // This deflection has length 1 (0.36 + 0.64), so it sits on the edge of the range and the
    // magnitude checked next is 1.
    ExpectNear(Deflect(0.6f, -0.8f), {0.6f, 0, -0.8f}, "down and right");
    EXPECT_NEAR(reader->GetJoyStickMagnitude(), 1, 1e-5f);
}

TEST_F(JoystickInputTest, ACameraTurnedAboutTheUpAxisReadsItsOwnRightAndForward) {
    // Yaw 90: the right axis is (0, 0, -1), the forward axis (1, 0, 0).
    Build({0, 90, 0});
    ExpectNear(camera->transform().right(), {0, 0, -1}, "right axis");
    ExpectNear(camera->transform().forward(), {1, 0, 0}, "forward axis");
    EXPECT_TRUE(reader->ReadsRotatedCamera());
    // The result is h times the right axis plus v times the forward axis, both flattened to the
    // ground. With (0, 1) only the forward axis is left.
    ExpectNear(Deflect(0, 1), {1, 0, 0}, "up");
    ExpectNear(Deflect(1, 0), {0, 0, -1}, "right");
}

TEST_F(JoystickInputTest, APitchedCameraShortensTheForwardPartBecauseItIsNotRenormalised) {
    // Yaw 90, pitched 30 degrees down: forward (0.866, -0.5, 0) projects to (0.866, 0, 0).
    Build({30, 90, 0});
    // Fatal on purpose: the shortened lengths below mean nothing if the level reading was chosen.
    ASSERT_TRUE(reader->ReadsRotatedCamera());
    const Vector3 up = Deflect(0, 1);
    ExpectNear(up, {std::cos(30 * kDegToRad), 0, 0}, "up, 30 degrees down");
    EXPECT_NEAR(reader->GetJoyStickMagnitude(), 0.8660254f, 1e-5f);
    ExpectNear(Deflect(1, 0), {0, 0, -1}, "right stays full: the right axis is level");
    // Diagonal: the parts add, still unnormalised.
    ExpectNear(Deflect(0.6f, 0.8f), {0.8f * 0.8660254f, 0, -0.6f}, "diagonal");
}

TEST_F(JoystickInputTest, APitchOnlyCameraHasYawZeroAndReadsTheStickAsALevelOne) {
    Build({30, 0, 0});
    EXPECT_FALSE(reader->ReadsRotatedCamera());
    // The flattened forward axis would give 0.866 here, so a full 1 shows that the stick is read
    // directly.
    ExpectNear(Deflect(0, 1), {0, 0, 1}, "full length: no projection");
}

TEST_F(JoystickInputTest, TheReadingIsChosenOnceAtStart) {
    Build({0, 0, 0});
    camera->transform().SetRotation(Quaternion::Euler({0, 90, 0}));
    EXPECT_FALSE(reader->ReadsRotatedCamera());
    // Had the choice followed the turned camera, full up would give (1, 0, 0).
    ExpectNear(Deflect(0, 1), {0, 0, 1}, "still the level reading");
}

TEST_F(JoystickInputTest, AStickAtRestHandsOutZeroEveryFrame) {
    // A yaw of 45 puts the rest case through the rotated reading, where both axes have x and z
    // parts that must still come to zero.
    Build({0, 45, 0});
    for (int i = 0; i < 3; ++i) {
        raised.clear();
        Frames(1);
        ASSERT_EQ(raised.size(), 1u);
        EXPECT_EQ(raised[0], (Vector3{}));
        EXPECT_EQ(reader->GetJoyStickMagnitude(), 0);
    }
    ExpectNear(Deflect(1, 0), {std::cos(45 * kDegToRad), 0, -std::sin(45 * kDegToRad)}, "deflected");
    // Released at the deflected spot rather than the centre, so the zero that follows comes from
    // letting go, not from the pointer's position.
    Release(1, kCx + kRange, kCy);
    raised.clear();
    Frames(1);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0], (Vector3{})) << "released: back to rest";
}

// The cases mix pitch and roll into the turn to show that neither leaks into the yaw. In {90, 30,
// 0} the camera looks straight down, so its forward axis has no horizontal part to take the 30
// degrees from.
TEST(JoystickYaw, IsTheTurnAboutTheWorldUpAxis) {
    struct Case {
        Vector3 euler;
        float yaw;
    } cases[] = {
        {{0, 0, 0}, 0},   {{30, 0, 0}, 0},  {{0, 0, 45}, 0},   {{-20, 0, 70}, 0}, {{0, 90, 0}, 90},
        {{0, -45, 0}, -45}, {{30, 60, 0}, 60}, {{90, 30, 0}, 30}, {{0, 135, 0}, 135},
    };
    for (const Case& c : cases) {
        const float yaw = JoystickInput::YawDegrees(Quaternion::Euler(c.euler));
        EXPECT_NEAR(yaw, c.yaw, 1e-3f) << c.euler.x << ", " << c.euler.y << ", " << c.euler.z;
        // The tolerance above would accept a yaw of 0.0005, which a comparison with zero would
        // take for a turned camera.
        if (c.yaw == 0) {
            EXPECT_EQ(yaw, 0) << "exactly: the level reading depends on it";
        }
    }
}

// No pointer is pressed and nothing subscribes, so three frames must pass with the event raised to
// an empty list and the input left at zero.
TEST(JoystickInputAlone, WithNoHandlerTheEventIsRaisedToNoOne) {
    GameFixture f;
    GameObject* camera = f.rt.world().CreateObject("mainCamera");
    camera->AddComponent<Camera>();
    camera->AddComponent<CameraRig>();
    f.Add<FxService>("services");
    f.Add<Joystick>("stick");
    GameObject* player = f.rt.world().CreateObject("input");
    PlayerInput* input = player->AddComponent<PlayerInput>();
    JoystickInput* reader = player->AddComponent<JoystickInput>();
    f.Frames(3);
    EXPECT_EQ(input->OnPlayerInput.HandlerCount(), 0u);
    EXPECT_EQ(reader->currentInput, (Vector3{}));
    EXPECT_EQ(input->currentInputType, PlayerInput::InputType::Joystick);
}

TEST(InputDirectionViewTest, DrawsTheDirectionAsSeenFromAbove) {
    GameFixture f;
    GameObject* view = f.rt.world().CreateObject("view");
    GameObject* arrow = f.rt.world().CreateObject("arrow");
    GameObject* marker = f.rt.world().CreateObject("marker");
    arrow->transform().SetParent(&view->transform(), false);
    marker->transform().SetParent(&view->transform(), false);
    auto* input = f.Add<PlayerInput>("input");
    auto* shown = view->AddComponent<InputDirectionView>();
    // No reader exists in this test. The direct Raise calls below are the view's only source of
    // directions.
    shown->playerInput = input;
    shown->arrow = &arrow->transform();
    shown->marker = &marker->transform();
    shown->radius = 3;
    // Runs after the view's references are set and before the first Raise, so the view has had a
    // frame to start.
    f.Frames(1);
    input->OnPlayerInput.Raise({0, 0, 1});  // forward: up the view
    // World z becomes the view's y and world x stays x, both scaled by the radius: (0, 0, 1) gives
    // (0, 3, 0).
    ExpectNear(marker->transform().localPosition(), {0, 3, 0}, "marker");
    EXPECT_NEAR(arrow->transform().localRotation().PlanarAngle(), 90, 1e-3f);
    EXPECT_NEAR(arrow->transform().localScale().x, 3, 1e-5f);
    input->OnPlayerInput.Raise({-0.5f, 0, 0});
    ExpectNear(marker->transform().localPosition(), {-1.5f, 0, 0}, "marker");
    // Pointing left may come out as 180 or -180, which are the same angle, hence the absolute
    // value.
    EXPECT_NEAR(std::fabs(arrow->transform().localRotation().PlanarAngle()), 180, 1e-3f);
    // The arrow's length follows the input's size: 0.5 x 3 = 1.5.
    EXPECT_NEAR(arrow->transform().localScale().x, 1.5f, 1e-5f);
    input->OnPlayerInput.Raise({});
    ExpectNear(marker->transform().localPosition(), {}, "at rest");
    // A zero direction has no angle, so only the arrow's length is checked.
    EXPECT_EQ(arrow->transform().localScale().x, 0);
}

}  // namespace
}  // namespace sf::test
