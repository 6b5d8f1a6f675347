// The finish marker's pin: placed at the edge toward the finish while the finish is off screen,
// and placed again whenever the finish's place on screen changes, however it changed.
#include <gtest/gtest.h>

#include "flow/end_game.hpp"
#include "flow/level_manager.hpp"
#include "platform/core/game_object.hpp"
#include "platform/scene/camera.hpp"
#include "platform/scene/screen.hpp"
#include "platform/scene/ui.hpp"
#include "support/game_fixture.hpp"
#include "ui/finish_marker.hpp"

namespace sf::test {
namespace {

// A camera at the origin, a level whose finish lies 20 units to the right and 3 up, and a marker
// with its pin.
struct MarkerFixture : GameFixture {
    // The camera object's transform, not its Camera component; Zoom fetches the component from it.
    Transform* camera = nullptr;
    Transform* finish = nullptr;
    LevelManager* levels = nullptr;

    MarkerFixture() {
        GameObject* cam = rt.world().CreateObject("MainCamera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>()->orthographicSize = 5;
        camera = &cam->transform();
        camera->SetPosition({0, 0, -10});
        GameObject* root = rt.world().CreateObject("level");
        GameObject* end = AddChild(*root, "finish", {20, 3, 0});
        end->AddComponent<EndGame>();
        finish = &end->transform();
        levels = Add<LevelManager>("levels");
        levels->levelList.push_back(&root->transform());
    }
    // Gives each marker a pin of its own, so two markers can stand in one world and be compared.
    // The pin has no meaningful place until a frame has run.
    FinishMarker* Marker(const char* name) {
        auto* m = Add<FinishMarker>(name);
        m->levelManager = levels;
        m->marker = rt.world().CreateObject(std::string(name) + " pin")->AddComponent<Image>();
        return m;
    }
};

// A copy of the pin's state at one moment, which stays as it was when the marker moves the pin
// later.
struct Pin {
    Vector3 at;
    float angle;
    bool shown;
};
void Zoom(MarkerFixture& f, float size) { f.camera->gameObject().GetComponent<Camera>()->orthographicSize = size; }

Pin PinOf(const FinishMarker& m) {
    const Transform& t = m.marker->transform();
    return {t.position(), t.rotation().PlanarAngle(), m.marker->enabled};
}

// Each case lets a marker place its pin, makes one change, and compares the result with a second
// marker created after the change. The second has no earlier state to reuse, so a difference means
// the first kept something stale.
TEST(FinishMarkerPin, IsPlacedAgainWheneverTheFinishsPlaceOnScreenChanges) {
    struct Case {
        const char* what;
        void (*change)(MarkerFixture&, FinishMarker&);
        // moves tells whether the pin's place or angle must differ from before the change, shown
        // whether the pin must be enabled after it.
        bool moves, shown;
    };
    // The screen size is static and outlives the fixture, so it is saved here and put back after
    // each case.
    const int w = Screen::Width(), h = Screen::Height();
    for (Case c : {Case{"nothing changed", [](MarkerFixture&, FinishMarker&) {}, false, true},
                   Case{"the camera moved", [](MarkerFixture& f, FinishMarker&) { f.camera->SetPosition({4, 6, -10}); }, true, true},
                   Case{"the camera moved and zoomed out",
                        [](MarkerFixture& f, FinishMarker&) {
                            f.camera->SetPosition({0, 10, -10});
                            // The marker sees the camera's move in this frame, so the zoom that
                            // follows is a change of size alone, with the camera standing still.
                            f.Frames(1);
                            Zoom(f, 8);
                        },
                        true, true},
                   Case{"the camera zoomed out until the finish is in view", [](MarkerFixture& f, FinishMarker&) { Zoom(f, 40); },
                        false, false},
                   Case{"the finish moved", [](MarkerFixture& f, FinishMarker&) { f.finish->SetPosition({-30, -2, 0}); }, true, true},
                   Case{"the screen turned",
                        [](MarkerFixture&, FinishMarker&) { Screen::SetSize(Screen::Height(), Screen::Width()); }, true, true},
                   Case{"a wider margin", [](MarkerFixture&, FinishMarker& m) { m.margin = 200; }, true, true},
                   Case{"its pin switched off by something else",
                        [](MarkerFixture&, FinishMarker& m) { m.marker->SetEnabled(false); }, false, true}}) {
        MarkerFixture f;
        FinishMarker* marker = f.Marker("marker");
        f.Frames(1);
        const Pin before = PinOf(*marker);
        ASSERT_TRUE(before.shown) << c.what;
        c.change(f, *marker);
        f.Frames(1);
        const Pin after = PinOf(*marker);
        // Where a marker that looks for the first time puts its pin.
        FinishMarker* fresh = f.Marker("fresh");
        // The margin belongs to the marker, not to the shared world, so the fresh one must be
        // given it to compute the same place.
        fresh->margin = marker->margin;
        f.Frames(1);
        const Pin expected = PinOf(*fresh);
        EXPECT_EQ(after.shown, c.shown) << c.what;
        EXPECT_EQ(expected.shown, c.shown) << c.what;
        // A hidden pin keeps its last place, which a fresh marker never had, so places are
        // compared only while the pin shows.
        if (c.shown) {
            EXPECT_EQ(after.at, expected.at) << c.what;
            EXPECT_EQ(after.angle, expected.angle) << c.what;
        }
        EXPECT_EQ(after.at != before.at || after.angle != before.angle, c.moves) << c.what;
        Screen::SetSize(w, h);
    }
}

TEST(FinishMarkerPin, HidesWhileTheFinishIsInViewAndShowsAgainWhereItLeft) {
    MarkerFixture f;
    FinishMarker* marker = f.Marker("marker");
    f.Frames(1);
    const Pin first = PinOf(*marker);
    ASSERT_TRUE(first.shown);
    // Straight in front of the finish, which puts it at the middle of the view.
    f.camera->SetPosition({20, 3, -10});
    f.Frames(1);
    EXPECT_FALSE(marker->pointing());
    EXPECT_FALSE(marker->marker->enabled);
    // The finish's place now equals the one the pin was last set for, so a marker that compared
    // only those two would leave the pin hidden.
    f.camera->SetPosition({0, 0, -10});  // back where it was: the same place on screen
    f.Frames(1);
    const Pin again = PinOf(*marker);
    EXPECT_TRUE(again.shown);
    EXPECT_EQ(again.at, first.at);
    EXPECT_EQ(again.angle, first.angle);
}

}  // namespace
}  // namespace sf::test
