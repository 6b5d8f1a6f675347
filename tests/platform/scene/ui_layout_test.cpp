// Canvas scaling and anchored layout of UI elements in screen pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "scene_fixture.hpp"

namespace sf::test {
namespace {

// Checks how a canvas turns screen size into a scale and how elements turn anchors, offsets and
// sizes into screen rectangles. Table rows give inputs in reference units and results in pixels. A
// test that needs another screen size holds a ScreenSize, which changes a setting shared by the
// whole process and puts it back at the end of its scope. Elements are laid out as soon as they
// are made, so the size has to be set before them unless the test is about a later change.
struct ScaleCase {
    int w, h;
    float match;
    float expected;
};

TEST(CanvasScale, FollowsTheScreenFromTheReferenceResolution) {
    const ScaleCase cases[] = {
        {1080, 1920, 0.5f, 1.f},             // the reference size itself
        {540, 960, 0.5f, 0.5f},              // the same shape, half the size
        {540, 960, 0.f, 0.5f},               // every match agrees when the shape is the same
        {1080, 960, 0.f, 1.f},               // wider: matched by width
        {1080, 960, 1.f, 0.5f},              // matched by height
        {1080, 960, 0.5f, std::sqrt(0.5f)},  // half way on a log scale
        {1080, 960, 7.f, 0.5f},              // out-of-range match is held to 0..1
    };
    for (const ScaleCase& c : cases) {
        UiFixture f;
        // Declared after the fixture, so it is destroyed first and the reference size is back
        // before the canvas goes. ScaleFactor must follow the size although the canvas was made
        // before the change.
        ScreenSize size(c.w, c.h);
        f.canvas->matchWidthOrHeight = c.match;
        // For 1080x960 the width ratio is 1 and the height ratio 0.5. Blending their logarithms
        // evenly gives the square root of 0.5, about 0.707, where a plain average would give 0.75.
        EXPECT_NEAR(f.canvas->ScaleFactor(), c.expected, 1e-5f)
            << c.w << "x" << c.h << " match " << c.match;
    }
}

TEST(CanvasScale, UsesItsOwnReferenceResolutionWhenSet) {
    UiFixture f;
    ScreenSize size(540, 960);
    f.canvas->referenceWidth = 270;
    f.canvas->referenceHeight = 480;
    // 540 / 270 and 960 / 480 are both 2, so the match setting has no influence here.
    EXPECT_FLOAT_EQ(f.canvas->ScaleFactor(), 2.f);
}

struct LayoutCase {
    const char* what;
    Vector3 anchorMin, anchorMax, pivot, position, size;
    ScreenRect expected;
};

// Each row can be worked by hand. Top-right corner: the pivot is at (540, 960) less 20 * 0.5 on
// each axis, (530, 950), and the 50 pixel box hangs below and left of it, from (480, 900).
// Stretched: the anchors span the full 540 x 960 and a size of -40 takes off 20 pixels, leaving
// 520 x 940 with 10 on each side.
TEST(RectLayout, PlacesElementsFromAnchorsInScreenPixelsFromTheBottomLeft) {
    // A 540 x 960 screen: the canvas scale is 0.5, so reference units are half pixels.
    const LayoutCase cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 100},
         {245, 455, 50, 50}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {20, 30}, {200, 100}, {10, 15, 100, 50}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 100}, {480, 900, 50, 50}},
        {"stretched with a margin",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-40, -40},
         {10, 10, 520, 940}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 200}, {0, 0, 540, 100}},
        {"right of centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {200, -100},
         {40, 20},
         {360, 425, 20, 10}},
    };
    for (const LayoutCase& c : cases) {
        UiFixture f;
        // Set before Element, which lays out at once with the current scale.
        ScreenSize size(540, 960);
        RectTransform* rect =
            f.Element(c.what, c.anchorMin, c.anchorMax, c.position, c.size, nullptr, c.pivot);
        EXPECT_EQ(rect->Rect(), c.expected) << c.what;
        EXPECT_EQ(rect->LayoutRect(), c.expected) << c.what;
        // The transform holds the pivot point, in screen pixels.
        const Vector3 p = rect->transform().position();
        EXPECT_FLOAT_EQ(p.x, c.expected.x + c.expected.w * c.pivot.x) << c.what;
        EXPECT_FLOAT_EQ(p.y, c.expected.y + c.expected.h * c.pivot.y) << c.what;
    }
}

TEST(RectLayout, ChildrenLayOutInTheirParentsRectangle) {
    UiFixture f;
    ScreenSize size(540, 960);
    // Lands at (480, 900) with 50 x 50 pixels, the parent rectangle for both children.
    RectTransform* corner =
        f.Element("corner", {1, 1}, {1, 1}, {-20, -20}, {100, 100}, nullptr, {1, 1});
    RectTransform* inner =
        f.Element("inner", {0, 0}, {0, 0}, {0, 0}, {20, 20}, &corner->gameObject(), {0, 0});
    RectTransform* fill = f.Element("fill", {0, 0}, {1, 1}, {0, 0}, {0, 0}, &corner->gameObject());
    // Anchors at zero mean the parent's bottom-left corner, not the screen's. With no size of its
    // own, the stretched child covers the parent exactly.
    EXPECT_EQ(inner->Rect(), (ScreenRect{480, 900, 10, 10}));
    EXPECT_EQ(fill->Rect(), (ScreenRect{480, 900, 50, 50}));
    // Moving the parent carries its children.
    corner->transform().SetPosition({200, 200, 0});
    // The parent's pivot is its top-right corner, so at (200, 200) it reaches down to (150, 150),
    // where the child sits. No layout is run in between: Rect follows the transform.
    EXPECT_EQ(inner->Rect(), (ScreenRect{150, 150, 10, 10}));
}

TEST(RectLayout, CodeOwnsThePositionUntilTheScreenSizeChanges) {
    UiFixture f;
    RectTransform* rect = f.Element("coin", {0, 0}, {0, 0}, {100, 100}, {50, 50});
    f.Frames(1);
    rect->transform().SetPosition({700, 300, 0});
    f.Frames(2);
    // Frames at an unchanged screen size must not lay the element out again, or code could not
    // move it.
    EXPECT_EQ(rect->transform().position(), (Vector3{700, 300, 0}));
    {
        ScreenSize size(540, 960);
        f.Frames(1);
        // The new size brings the anchored position back on the next frame and drops the one set
        // by code: 100 * 0.5 = 50. The rectangle starts at 50 - 25 / 2 = 37.5.
        EXPECT_EQ(rect->transform().position(), (Vector3{50, 50, 0}));
        EXPECT_EQ(rect->Rect(), (ScreenRect{37.5f, 37.5f, 25, 25}));
    }
}

TEST(RectLayout, ScalingAnElementScalesItsRectangleAboutThePivot) {
    UiFixture f;
    RectTransform* rect = f.Element("label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40});
    rect->transform().SetLocalScale({1.5f, 2.f, 1});
    // 100 * 1.5 = 150 and 40 * 2 = 80 about the screen centre (540, 960), so the corner is at 540
    // - 75 = 465 and 960 - 40 = 920.
    EXPECT_EQ(rect->Rect(), (ScreenRect{465, 920, 150, 80}));
}

TEST(RectLayout, ACanvasSitsAtTheScreensOrigin) {
    // The plain fixture is used so the object can be moved before the canvas is added. Adding it
    // zeroes x and y but keeps z.
    GameFixture f;
    GameObject* obj = f.rt.world().CreateObject("canvas");
    obj->transform().SetPosition({12, -3, 4});
    obj->AddComponent<Canvas>();
    EXPECT_EQ(obj->transform().position(), (Vector3{0, 0, 4}));
}

}  // namespace
}  // namespace sf::test
