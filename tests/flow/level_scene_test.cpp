// The shipped level scene drawn off-screen: what the player sees before and after the first tap.
// Each check hides one thing and looks for the change where it should be, so no stored image
// is compared.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "flow/pref_keys.hpp"
#include "platform/core/game_object.hpp"
#include "platform/runtime/prefs.hpp"
#include "platform/render/window.hpp"
#include "platform/scene/camera.hpp"
#include "platform/scene/drawing.hpp"
#include "platform/scene/sprite_renderer.hpp"
#include "platform/scene/ui.hpp"
#include "player/player_manager.hpp"
#include "player/rotation_input.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

// Draws the shipped content into a headless 540 by 960 window, so the pixel positions written in
// the tests fit that size. DrawnAt is the main check: it renders, reads one pixel, hides the
// object, then renders and reads again. Tap and Frames bring the scene to the state to be looked
// at.
class LevelSceneTest : public ::testing::Test, public GameFixture {
protected:
    std::unique_ptr<Window> window;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(rt.OpenContent(SF_CONTENT_DIR, &error)) << error;
        WindowOptions o;
        o.headless = true;
        o.width = 540;
        o.height = 960;
        window = Window::Create(o, &error);
        ASSERT_NE(window, nullptr) << error;
        rt.FindSystem<DrawingSystem>()->AttachWindow(window.get());
        // The saved level and the build index go together: level n is loaded at build index n + 1,
        // so saved level 0 takes scene 1 here and level 5 takes scene 6 further down.
        Prefs::SetInt(PrefKeys::LEVEL, 0);
        ASSERT_TRUE(rt.LoadScene(1, &error)) << error;
        Frames(10);
    }
    // SetUp gave the drawing system a raw pointer, and `window` is destroyed before the
    // GameFixture base. Detaching first keeps the runtime from holding a pointer to a freed
    // window.
    void TearDown() override { rt.FindSystem<DrawingSystem>()->AttachWindow(nullptr); }

    Color Pixel(int x, int y) {
        Color c;
        EXPECT_TRUE(window->renderer().ReadPixel(x, y, c)) << x << "," << y;
        return c;
    }
    // Sums the change over red, green and blue and leaves alpha out. Against DrawnAt's limit of
    // 0.1, a shift of 0.04 in each channel (0.12) counts and one of 0.03 (0.09) does not.
    static float Diff(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }
    GameObject* Find(const char* id) {
        GameObject* o = rt.world().FindObjectByContentId(id);
        EXPECT_NE(o, nullptr) << id;
        return o;
    }
    // Whether hiding `what` changes the pixel at (x, y) (from the bottom-left).
    bool DrawnAt(GameObject* what, int x, int y) {
        // A change to the scene reaches the pixels only when a frame is drawn, so each reading has
        // a frame run before it.
        Frames(1);
        const Color shown = Pixel(x, y);
        what->SetActive(false);
        Frames(1);
        const Color hidden = Pixel(x, y);
        // The object is switched on here whatever it was on entry, so a test asks activeSelf
        // before it calls DrawnAt.
        what->SetActive(true);
        Frames(1);
        return Diff(shown, hidden) > 0.1f;
    }
    Vector3 OnScreen(const GameObject& o) { return Camera::Main()->WorldToScreenPoint(o.transform().position()); }
    void Tap(float x, float y) {
        // Press and release are queued in separate frames, so the game sees the pointer down for a
        // frame before it goes up.
        rt.QueueInput({InputEvent::Type::PointerDown, Key::Unknown, 1, x, y});
        Frames(1);
        rt.QueueInput({InputEvent::Type::PointerUp, Key::Unknown, 1, x, y});
        Frames(1);
    }
};

TEST_F(LevelSceneTest, BeforeTheTapTheHomePanelButtonsPlatformsAndBodyAreDrawn) {
    EXPECT_TRUE(DrawnAt(Find("homePanel"), 270, 600));
    EXPECT_TRUE(DrawnAt(Find("leftButton"), 60, 60));
    EXPECT_TRUE(DrawnAt(Find("rightButton"), 480, 60));
    GameObject* floor = Find("level1/ground0Top");  // the grass along the top of the ground
    const Vector3 f = OnScreen(*floor);
    EXPECT_TRUE(DrawnAt(floor, 270, static_cast<int>(f.y)));
    GameObject* body = &PlayerManager::Instance->gameObject();
    const Vector3 b = OnScreen(*body);
    ASSERT_GT(b.x, 0);
    ASSERT_LT(b.x, 540);
    EXPECT_TRUE(DrawnAt(body, static_cast<int>(b.x), static_cast<int>(b.y)));
}

TEST_F(LevelSceneTest, TheFirstTapTakesTheHomePanelAwayAndShowsTheHud) {
    Tap(270, 480);
    Frames(5);
    EXPECT_FALSE(Find("homePanel")->activeSelf());
    EXPECT_TRUE(Find("hudPanel")->activeSelf());
    EXPECT_FALSE(Find("tapSurface")->activeSelf());
    // Where the panel was, the level shows through: hiding the (already hidden) panel changes
    // nothing, and the HUD's coin icon is drawn.
    EXPECT_FALSE(DrawnAt(Find("homePanel"), 270, 600));
    EXPECT_TRUE(DrawnAt(Find("coinIcon"), 45, 915));
}

TEST_F(LevelSceneTest, EachLevelShowsItsOwnBackgroundSet) {
    struct Case {
        int level;
        const char* background;
    };
    for (Case c : {Case{1, "bg0"}, Case{5, "bg1"}, Case{9, "bg2"}}) {
        Prefs::SetInt(PrefKeys::LEVEL, c.level);
        std::string error;
        ASSERT_TRUE(rt.LoadScene(c.level + 1, &error)) << error;
        Frames(3);
        for (const char* bg : {"bg0", "bg1", "bg2"})
            EXPECT_EQ(Find(bg)->activeSelf(), std::string(bg) == c.background) << "level " << c.level << " " << bg;
        EXPECT_TRUE(DrawnAt(Find(c.background), 270, 900)) << c.level;
    }
}

TEST_F(LevelSceneTest, TwoTouchesHoldBothButtonsAtOnce) {
    Tap(270, 480);  // start play
    auto* left = Find("leftButton")->GetComponent<LeftButton>();
    auto* right = Find("rightButton")->GetComponent<RightButton>();
    int lefts = 0, rights = 0;
    left->OnLeftButtonHold.Add(nullptr, [&] { ++lefts; });
    right->OnRightButtonHold.Add(nullptr, [&] { ++rights; });
    // Both presses wait for the same frame under pointer ids 1 and 2. The id ties the later
    // release to the first press, which must free the left button and leave the right one held.
    rt.QueueInput({InputEvent::Type::PointerDown, Key::Unknown, 1, 90, 90});
    rt.QueueInput({InputEvent::Type::PointerDown, Key::Unknown, 2, 450, 90});
    Frames(5);
    EXPECT_TRUE(left->IsPressed());
    EXPECT_TRUE(right->IsPressed());
    // Five frames ran, so asking for 4 hold events leaves room for one frame without one.
    EXPECT_GE(lefts, 4);
    EXPECT_GE(rights, 4);
    rt.QueueInput({InputEvent::Type::PointerUp, Key::Unknown, 1, 90, 90});
    Frames(2);
    EXPECT_FALSE(left->IsPressed());
    EXPECT_TRUE(right->IsPressed());
}

}  // namespace
}  // namespace sf::test
