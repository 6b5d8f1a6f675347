// Pointer notifications on colliders: which collider is under the pointer, and the order of
// enter, down, over, drag, up, click and exit over a press, a drag and a release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/scene/camera.hpp"
#include "platform/scene/event_system.hpp"
#include "platform/scene/physics.hpp"
#include "scene_fixture.hpp"

namespace sf::test {
namespace {

using Log = std::vector<std::string>;

// Records each pointer notification as the object's name and a kind, such as "box:down". All the
// boxes of a fixture write to one log, which keeps the order across objects as well. The log
// pointer has to be set before the first notification, because Write uses it unchecked; Box sets
// it as soon as it adds the component.
class MouseLog : public Component {
  public:
    Log* log = nullptr;
    void MouseDown() override { Write("down"); }
    void MouseUp() override { Write("up"); }
    void MouseUpAsButton() override { Write("click"); }
    void MouseEnter() override { Write("enter"); }
    void MouseOver() override { Write("over"); }
    void MouseDrag() override { Write("drag"); }
    void MouseExit() override { Write("exit"); }

  private:
    void Write(const char* kind) { log->push_back(gameObject().name() + ":" + kind); }
};

// The main camera at the origin shows 20 units of height on the 1080 x 1920 screen: 96 pixels
// a unit, the world origin at the screen centre.
struct ColliderFixture : UiFixture {
    Camera* camera;
    ColliderFixture() {
        GameObject* cam = rt.world().CreateObject("camera");
        cam->SetTag("MainCamera");
        // The camera stands at z -10 in front of the boxes, so of two boxes in line the one with
        // the smaller z is nearer.
        cam->transform().SetPosition({0, 0, -10});
        camera = cam->AddComponent<Camera>();
    }
    // Makes a box 2 units wide and high, reaching 1 unit (96 pixels) each way from its centre. The
    // type parameter lets the same code build a collider of the 2D family.
    template <class C = BoxCollider>
    GameObject* Box(const std::string& name, Vector3 at, bool trigger = false) {
        GameObject* obj = rt.world().CreateObject(name);
        obj->transform().SetPosition(at);
        auto* box = obj->AddComponent<C>();
        box->size = {2, 2, 1};
        // Comes after the size is written, so that the collider takes up the new size.
        box->Refresh();
        box->SetIsTrigger(trigger);
        obj->AddComponent<MouseLog>()->log = &log;
        return obj;
    }
    // World x to screen pixels, from the centre of a 1080-pixel width: -3 becomes 252.
    static float X(float worldX) { return 540 + 96 * worldX; }
    static float Y(float worldY) { return 960 + 96 * worldY; }
    // Empties the log as it returns it, so each check sees only what has arrived since the last
    // one.
    Log Take() { return std::exchange(log, {}); }
};

TEST(ColliderPointer, PressDragAndReleaseReachTheColliderInOrder) {
    struct Step {
        enum Kind { Down, Move, Up, Wait } kind;
        float x, y;  // world units
        Log expect;  // notifications in this frame
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Each step is one frame. The box spans -1 to 1, so a move to x 5 leaves it: "over" stops, but
    // "drag" goes on because the press began there. A release out there gives "up" alone, while
    // one back over the box also gives "click".
    const Case cases[] = {
        {"a tap is a click",
         {{Step::Down, 0, 0, {"box:enter", "box:down", "box:over"}},
          {Step::Wait, 0, 0, {"box:drag", "box:over"}},
          {Step::Up, 0, 0, {"box:over", "box:up", "box:click", "box:exit"}}}},
        {"dragged off and released outside: up but no click",
         {{Step::Down, 0.5f, 0, {"box:enter", "box:down", "box:over"}},
          {Step::Move, 5, 0, {"box:exit", "box:drag"}},
          {Step::Up, 5, 0, {"box:up"}}}},
        {"dragged off and back: a click again",
         {{Step::Down, 0, 0, {"box:enter", "box:down", "box:over"}},
          {Step::Move, 5, 0, {"box:exit", "box:drag"}},
          {Step::Move, 0, 0.5f, {"box:enter", "box:drag", "box:over"}},
          {Step::Up, 0, 0.5f, {"box:over", "box:up", "box:click", "box:exit"}}}},
        {"pressed outside and moved over: hover only",
         {{Step::Down, 5, 5, {}},
          {Step::Move, 0, 0, {"box:enter", "box:over"}},
          {Step::Up, 0, 0, {"box:over", "box:exit"}}}},
        {"a press on nothing hears nothing", {{Step::Down, -5, 0, {}}, {Step::Up, -5, 0, {}}}},
        {"frames with no pointer hear nothing, and the next tap is a click again",
         {{Step::Down, 0, 0, {"box:enter", "box:down", "box:over"}},
          {Step::Up, 0, 0, {"box:over", "box:up", "box:click", "box:exit"}},
          {Step::Wait, 0, 0, {}},
          {Step::Wait, 0, 0, {}},
          {Step::Down, 0.5f, 0, {"box:enter", "box:down", "box:over"}},
          {Step::Up, 0.5f, 0, {"box:over", "box:up", "box:click", "box:exit"}}}},
    };
    for (const Case& c : cases) {
        // A new world for each case, so no press or hover carries over.
        ColliderFixture f;
        f.Box("box", {0, 0, 0});
        f.Frames(2);
        int frame = 0;
        for (const Step& s : c.steps) {
            if (s.kind == Step::Down) f.Press(0, f.X(s.x), f.Y(s.y));
            if (s.kind == Step::Move) f.Move(0, f.X(s.x), f.Y(s.y));
            if (s.kind == Step::Up) f.Release(0, f.X(s.x), f.Y(s.y));
            // A Wait step queues no input and simply lets this frame run with the pointer as it
            // was.
            f.Frames(1);
            EXPECT_EQ(f.Take(), s.expect) << c.name << ", frame " << frame++;
        }
        f.Frames(1);
        EXPECT_EQ(f.Take(), Log{}) << c.name << ": nothing after the release";
    }
}

TEST(ColliderPointer, FindsTriggersAndBothFamiliesAndPrefersTheNearerCollider) {
    ColliderFixture f;
    f.Box("far", {0, 0, 2});
    f.Box("near", {0.5f, 0, -1});
    f.Box("sensor", {5, 0, 0}, /*trigger=*/true);
    f.Box<BoxCollider2D>("flat", {-5, 0, 0});
    f.Frames(2);

    auto* system = f.rt.FindSystem<ColliderPointerSystem>();
    ASSERT_NE(system, nullptr);
    struct Case {
        float x, y;
        const char* expect;  // null: nothing
    };
    // On screen "far" spans x -1 to 1 and "near" -0.5 to 1.5, so -0.75 meets only "far" and 0
    // meets both.
    const Case cases[] = {
        {-0.75f, 0, "far"},  // only the far box covers this point
        {0, 0, "near"},      // both do: the one nearer the camera wins
        {5, 0, "sensor"},
        {-5, 0.9f, "flat"},
        {0, 5, nullptr},
    };
    for (const Case& c : cases) {
        GameObject* hit = system->Raycast(f.X(c.x), f.Y(c.y));
        if (!c.expect) {
            EXPECT_EQ(hit, nullptr) << c.x << ", " << c.y;
        } else {
            // A miss is compared as the word "nothing", so a failure prints a name instead of
            // following a null pointer.
            EXPECT_EQ(hit ? hit->name() : "nothing", c.expect) << c.x << ", " << c.y;
        }
    }
}

TEST(ColliderPointer, FollowsTheFirstPointerAndIgnoresASecondTouch) {
    ColliderFixture f;
    f.Box("left", {-3, 0, 0});
    f.Box("right", {3, 0, 0});
    f.Frames(2);

    // The ids are 1 and 2 rather than 0, so the pointer followed is the first to go down, not a
    // fixed number.
    f.Press(1, f.X(-3), f.Y(0));
    f.Frames(1);
    f.Press(2, f.X(3), f.Y(0));  // a second finger while the first is down
    f.Release(2, f.X(3), f.Y(0));
    f.Frames(1);
    f.Release(1, f.X(-3), f.Y(0));
    f.Frames(1);
    // Three frames in a row: enter, down, over; then drag, over; then over, up, click, exit. The
    // second finger's press and release fall in the middle frame and leave no trace.
    EXPECT_EQ(f.Take(), (Log{"left:enter", "left:down", "left:over", "left:drag", "left:over", "left:over",
                             "left:up", "left:click", "left:exit"}));

    // Once the first lifts, the next press is followed.
    f.Press(2, f.X(3), f.Y(0));
    f.Frames(1);
    EXPECT_EQ(f.Take(), (Log{"right:enter", "right:down", "right:over"}));
}

TEST(ColliderPointer, AnObjectSwitchedOffWhileHeldHearsNothingMore) {
    ColliderFixture f;
    GameObject* box = f.Box("box", {0, 0, 0});
    f.Frames(2);
    f.Press(0, f.X(0), f.Y(0));
    f.Frames(1);
    // Drops the entries of the press, so the later check covers only what follows the switch-off.
    f.Take();
    box->SetActive(false);
    f.Frames(1);
    f.Release(0, f.X(0), f.Y(0));
    f.Frames(1);
    // Neither the exit nor the up is delivered, although the pointer was over the box and held
    // when it was switched off.
    EXPECT_EQ(f.Take(), Log{});
    box->SetActive(true);
    f.Frames(2);
    f.Press(0, f.X(0), f.Y(0));
    f.Frames(1);
    // The full sequence from "enter" shows that the interrupted press and hover were forgotten.
    EXPECT_EQ(f.Take(), (Log{"box:enter", "box:down", "box:over"}));
}

}  // namespace
}  // namespace sf::test
