// Pointer notifications on UI elements: the topmost element under the pointer, the pressed
// element's release and click, the selected elements' per-frame notification, two touches.
#include "platform/scene/event_system.hpp"

#include <gtest/gtest.h>

#include "scene_fixture.hpp"

namespace sf::test {
namespace {

using Log = std::vector<std::string>;

// The canvas centre is (540, 960) on the 1080 x 1920 reference screen.
constexpr float kCx = 540, kCy = 960;

TEST(UiPointer, DownGoesToTheTopmostElementUnderThePointer) {
    UiFixture f;
    GameObject* back = f.Target("back", {0, 0}, {400, 400});
    f.Target("front", {100, 0}, {200, 200});  // later sibling: drawn over `back`
    f.Frames(1);

    f.Press(0, kCx + 100, kCy);  // over both
    f.Frames(1);
    f.Press(1, kCx - 150, kCy);  // over `back` only
    f.Frames(1);
    f.Press(2, kCx + 300, kCy);  // over nothing
    f.Frames(1);
    EXPECT_EQ(f.log, (Log{"front:enter#0", "front:down#0", "back:enter#1", "back:down#1"}));
    EXPECT_EQ(f.rt.FindSystem<UiEventSystem>()->PressedBy(1), back);
}

TEST(UiPointer, AChildIsOverItsParentAndALaterCanvasOverAnEarlierOne) {
    UiFixture f;
    GameObject* parent = f.Target("parent", {0, 0}, {400, 400});
    f.Target("child", {0, 0}, {100, 100}, parent);
    GameObject* otherCanvas = f.rt.world().CreateObject("popup canvas");
    otherCanvas->AddComponent<Canvas>()->sortOrder = 5;
    f.Target("popup", {150, 0}, {100, 100}, otherCanvas);
    // A canvas of lower sort order made later still lies underneath.
    GameObject* lowCanvas = f.rt.world().CreateObject("low canvas");
    lowCanvas->AddComponent<Canvas>()->sortOrder = -1;
    f.Target("low", {150, 0}, {100, 100}, lowCanvas);
    f.Frames(1);

    auto* events = f.rt.FindSystem<UiEventSystem>();
    EXPECT_EQ(events->Raycast(kCx, kCy)->name(), "child");
    EXPECT_EQ(events->Raycast(kCx + 150, kCy)->name(), "popup");
    EXPECT_EQ(events->Raycast(kCx - 150, kCy)->name(), "parent");
    EXPECT_EQ(events->Raycast(kCx + 400, kCy), nullptr);
}

// A panel inside an early part of the hierarchy (a prefab's popup beside its button) lies under
// a later sibling's button until its canvas sorts itself; then it is over the whole canvas and
// under a canvas of a higher order.
TEST(UiPointer, ANestedCanvasThatOverridesSortingIsOverItsLaterSiblings) {
    for (bool overrideSorting : {false, true}) {
        UiFixture f;
        GameObject* group = f.Target("group", {0, 0}, {100, 100});
        GameObject* panelObject = f.rt.world().CreateObject("panel canvas");
        panelObject->transform().SetParent(&group->transform(), false);
        auto* panel = panelObject->AddComponent<Canvas>();
        panel->overrideSorting = overrideSorting;
        panel->sortOrder = 10;
        f.Target("panel", {0, 0}, {600, 600}, panelObject);
        f.Target("later button", {200, 0}, {100, 100});  // drawn after the group
        GameObject* top = f.rt.world().CreateObject("top canvas");
        top->AddComponent<Canvas>()->sortOrder = 20;
        f.Target("top", {-200, 0}, {100, 100}, top);
        f.Frames(1);

        auto* events = f.rt.FindSystem<UiEventSystem>();
        EXPECT_EQ(events->Raycast(kCx + 200, kCy)->name(), overrideSorting ? "panel" : "later button");
        EXPECT_EQ(events->Raycast(kCx - 200, kCy)->name(), "top");
        EXPECT_EQ(events->Raycast(kCx, kCy)->name(), "panel");
        // Switched off with its parent, it is neither drawn nor hit.
        group->SetActive(false);
        EXPECT_EQ(events->Raycast(kCx + 200, kCy)->name(), "later button");
    }
}

// The element on top is the one drawn last, however far apart two elements sit in the
// hierarchy: a later sibling and its children lie over an earlier sibling's deepest child, an
// element moved to another parent takes its new place, and an element under no canvas is never
// hit.
TEST(UiPointer, TheElementOnTopIsTheOneDrawnLastWhereverItSits) {
    UiFixture f;
    GameObject* early = f.Target("early", {0, 0}, {100, 100});
    GameObject* middle = f.Target("middle", {0, 0}, {100, 100}, early);
    GameObject* deep = f.Target("deep", {0, 0}, {600, 600}, middle);  // over the whole middle
    GameObject* late = f.Target("late", {-200, 0}, {100, 100});
    f.Target("late child", {0, 0}, {50, 50}, late);
    GameObject* loose = f.rt.world().CreateObject("under no canvas");
    loose->AddComponent<RectTransform>()->sizeDelta = {4000, 4000};
    loose->AddComponent<Image>();
    f.Frames(1);

    auto* events = f.rt.FindSystem<UiEventSystem>();
    auto hit = [&](float dx) {
        GameObject* g = events->Raycast(kCx + dx, kCy);
        return g ? g->name() : std::string("nothing");
    };
    EXPECT_EQ(hit(0), "deep");
    EXPECT_EQ(hit(-200), "late child");
    EXPECT_EQ(hit(-240), "late");
    EXPECT_EQ(hit(250), "deep");
    EXPECT_EQ(hit(400), "nothing");

    // The deep element now comes last among the late element's children.
    deep->transform().SetParent(&late->transform(), false);
    f.Frames(1);
    EXPECT_EQ(hit(-200), "deep");
    EXPECT_EQ(hit(30), "deep");  // 600 wide about the late element: over the middle one too
    EXPECT_EQ(hit(250), "nothing");
}

TEST(UiPointer, ElementsThatTakeNoPointersAreSeenThrough) {
    struct Case {
        const char* what;
        void (*change)(GameObject& top);
    };
    const Case cases[] = {
        {"switched off", [](GameObject& top) { top.SetActive(false); }},
        {"image disabled", [](GameObject& top) { top.GetComponent<Image>()->SetEnabled(false); }},
        {"not a raycast target",
         [](GameObject& top) { top.GetComponent<Image>()->raycastTarget = false; }},
        {"destroyed", [](GameObject& top) { Destroy(&top); }},
    };
    for (const Case& c : cases) {
        UiFixture f;
        f.Target("below", {0, 0}, {300, 300});
        GameObject* top = f.Target("top", {0, 0}, {300, 300});
        f.Frames(1);
        c.change(*top);
        f.Press(0, kCx, kCy);
        f.Frames(1);
        EXPECT_EQ(f.log, (Log{"below:enter#0", "below:down#0"})) << c.what;
    }
}

TEST(UiPointer, ATextLabelDoesNotCatchPointersUnlessAskedTo) {
    UiFixture f;
    f.Target("button", {0, 0}, {300, 300});
    RectTransform* label = f.Element("label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300});
    label->gameObject().AddComponent<Text>()->text = "Play";
    f.Frames(1);
    auto* events = f.rt.FindSystem<UiEventSystem>();
    EXPECT_EQ(events->Raycast(kCx, kCy)->name(), "button");
    label->gameObject().GetComponent<Text>()->raycastTarget = true;
    EXPECT_EQ(events->Raycast(kCx, kCy)->name(), "label");
}

TEST(UiPointer, UpGoesToThePressedElementAndAClickNeedsTheReleaseOverIt) {
    struct Case {
        const char* what;
        float releaseX;
        Log expected;
    };
    const Case cases[] = {
        {"released over it", kCx, {"a:enter#0", "a:down#0", "a:up#0", "a:click#0", "a:exit#0"}},
        {"dragged off to the other element",
         kCx + 300,
         {"a:enter#0", "a:down#0", "a:up#0", "a:exit#0"}},  // b neither pressed nor clicked
    };
    for (const Case& c : cases) {
        UiFixture f;
        f.Target("a", {0, 0}, {200, 200});
        f.Target("b", {300, 0}, {200, 200});
        f.Frames(1);
        f.Press(0, kCx, kCy);
        f.Frames(1);
        f.Release(0, c.releaseX, kCy);
        f.Frames(1);
        EXPECT_EQ(f.log, c.expected) << c.what;
    }
}

TEST(UiPointer, APressedPointerMovingAcrossElementsEntersAndExitsThem) {
    UiFixture f;
    f.Target("a", {0, 0}, {200, 200});
    f.Target("b", {300, 0}, {200, 200});
    f.Frames(1);
    f.Press(3, kCx, kCy);
    f.Frames(1);
    f.Move(3, kCx + 300, kCy);
    f.Frames(1);
    f.Release(3, kCx + 300, kCy);
    f.Frames(1);
    EXPECT_EQ(f.log, (Log{"a:enter#3", "a:down#3", "a:exit#3", "b:enter#3", "a:up#3", "b:exit#3"}));
}

TEST(UiPointer, PressAndReleaseInOneFrameIsAClick) {
    UiFixture f;
    GameObject* target = f.Target("a", {0, 0}, {200, 200});
    auto* button = target->AddComponent<Button>();
    int clicks = 0;
    button->onClick.Add(nullptr, [&] { ++clicks; });
    f.Frames(1);
    f.Press(0, kCx, kCy);
    f.Release(0, kCx, kCy);
    f.Frames(1);
    EXPECT_EQ(clicks, 1);
    button->interactable = false;
    f.Press(0, kCx, kCy);
    f.Release(0, kCx, kCy);
    f.Frames(1);
    EXPECT_EQ(clicks, 1);
}

TEST(UiPointer, ASelectedElementHearsEveryFrameAfterItsPress) {
    UiFixture f;
    GameObject* button = f.Target("hold", {0, 0}, {200, 200});
    auto* log = button->GetComponent<PointerLog>();
    f.Frames(1);
    f.Press(1, kCx, kCy);
    f.Frames(1);
    EXPECT_EQ(log->selectedFrames, 0);  // the frame of the press reports it after the selected pass
    f.Frames(4);
    f.Release(1, kCx, kCy);
    f.Frames(1);
    EXPECT_EQ(log->selectedFrames, 5);
    // Still the selected element after the release, until a press lands elsewhere.
    f.Frames(2);
    EXPECT_EQ(log->selectedFrames, 7);
    f.Press(1, kCx + 500, kCy + 800);  // on nothing
    f.Release(1, kCx + 500, kCy + 800);
    f.Frames(3);
    EXPECT_EQ(log->selectedFrames, 8);
    EXPECT_EQ(f.rt.FindSystem<UiEventSystem>()->Selected(), nullptr);
}

TEST(UiPointer, TwoTouchesHoldTwoElementsAtOnce) {
    UiFixture f;
    GameObject* left = f.Target("left", {-300, -700}, {300, 300});
    GameObject* right = f.Target("right", {300, -700}, {300, 300});
    f.Frames(1);
    f.Press(1, kCx - 300, kCy - 700);
    f.Frames(1);
    f.Press(2, kCx + 300, kCy - 700);
    f.Frames(1);
    f.Frames(3);
    // Each held element hears every frame while its touch is down, not only the last pressed.
    EXPECT_EQ(left->GetComponent<PointerLog>()->selectedFrames, 4);
    EXPECT_EQ(right->GetComponent<PointerLog>()->selectedFrames, 3);
    f.Release(1, kCx - 300, kCy - 700);
    f.Frames(1);  // the release frame still counts: the pass comes before the release
    f.Frames(2);
    EXPECT_EQ(left->GetComponent<PointerLog>()->selectedFrames, 5);
    EXPECT_EQ(right->GetComponent<PointerLog>()->selectedFrames, 6);
    EXPECT_EQ(f.log, (Log{"left:enter#1", "left:down#1", "right:enter#2", "right:down#2",
                          "left:up#1", "left:click#1", "left:exit#1"}));
}

class SwitchOffOnPress : public Component {
  public:
    void PointerDown(const PointerEvent&) override { gameObject().SetActive(false); }
};

TEST(UiPointer, AnElementSwitchedOffByItsPressStillHearsTheReleaseAndTheNextTouchGoesThrough) {
    UiFixture f;
    f.Target("under", {0, 0}, {100, 100});
    GameObject* surface = f.Target("surface", {0, 0}, {600, 600});
    surface->AddComponent<SwitchOffOnPress>();
    f.Frames(1);
    f.Press(1, kCx, kCy);
    f.Frames(1);
    f.Release(1, kCx, kCy);
    f.Frames(1);
    f.Press(2, kCx, kCy);
    f.Frames(1);
    EXPECT_EQ(f.log, (Log{"surface:enter#1", "surface:down#1", "surface:up#1", "under:enter#2",
                          "under:down#2"}));
}

// A release that the window will never hear (the focus went elsewhere, the app to the
// background) still reaches what was pressed: no hold button stays down. It was not lifted on
// purpose, so it is no click.
TEST(UiPointer, WhatIsHeldWhenTheFocusGoesIsReleased) {
    for (InputEvent::Type away : {InputEvent::Type::FocusLost, InputEvent::Type::EnterBackground}) {
        UiFixture f;
        f.Target("left", {-200, 0}, {200, 200});
        f.Target("right", {200, 0}, {200, 200});
        f.Frames(1);
        f.Press(1, kCx - 200, kCy);
        f.Press(2, kCx + 200, kCy);
        f.Frames(1);
        f.rt.QueueInput({away});
        f.Frames(1);
        EXPECT_EQ(f.log, (Log{"left:enter#1", "left:down#1", "right:enter#2", "right:down#2", "left:up#1",
                              "left:exit#1", "right:up#2", "right:exit#2"}))
            << static_cast<int>(away);
        auto* events = f.rt.FindSystem<UiEventSystem>();
        EXPECT_EQ(events->PressedBy(1), nullptr);
        EXPECT_EQ(events->PressedBy(2), nullptr);
    }
}

TEST(UiPointer, AJoystickReportsItsDeflectionWhileDragged) {
    UiFixture f;
    ScreenSize size(540, 960);  // canvas scale 0.5: a range of 100 units is 50 pixels
    RectTransform* stick = f.Element("stick", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300});
    stick->gameObject().AddComponent<Image>();
    auto* joystick = stick->gameObject().AddComponent<Joystick>();
    joystick->handleRange = 100;
    f.Frames(1);
    struct Step {
        float dx, dy;
        float h, v;
    };
    const Step steps[] = {
        {25, 0, 0.5f, 0},      // half the range to the right
        {0, -50, 0, -1},       // the full range down
        {60, 80, 0.6f, 0.8f},  // beyond the range: held to length 1
    };
    f.Press(0, 270, 480);
    f.Frames(1);
    EXPECT_EQ(joystick->Direction(), (Vector3{}));
    for (const Step& s : steps) {
        f.Move(0, 270 + s.dx, 480 + s.dy);
        f.Frames(1);
        EXPECT_NEAR(joystick->Horizontal(), s.h, 1e-5f) << s.dx << "," << s.dy;
        EXPECT_NEAR(joystick->Vertical(), s.v, 1e-5f) << s.dx << "," << s.dy;
    }
    f.Release(0, 400, 400);
    f.Frames(1);
    EXPECT_EQ(joystick->Direction(), (Vector3{}));
}

}  // namespace
}  // namespace sf::test

namespace sf::test {
namespace {

class PauseLog : public Component {
  public:
    std::vector<bool> calls;
    void ApplicationPause(bool paused) override { calls.push_back(paused); }
};

TEST(WindowFocus, LosingAndRegainingFocusPausesAndResumesTheApplication) {
    GameFixture f;
    auto* log = f.Add<PauseLog>("listener");
    f.Frames(1);
    f.rt.QueueInput({InputEvent::Type::FocusLost});
    f.Frames(1);
    f.rt.QueueInput({InputEvent::Type::FocusGained});
    f.rt.QueueInput({InputEvent::Type::FocusLost});
    f.Frames(1);
    EXPECT_EQ(log->calls, (std::vector<bool>{true, false, true}));
}

}  // namespace
}  // namespace sf::test
