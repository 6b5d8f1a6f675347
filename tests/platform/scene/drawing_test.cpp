// Drawing a frame off-screen: the world through the main camera in depth order, the UI over
// it, the overlay last; the cameras' follow and blend.
#include "platform/scene/drawing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/game_object.hpp"
#include "platform/render/window.hpp"
#include "platform/scene/camera.hpp"
#include "platform/scene/overlay.hpp"
#include "platform/scene/shape_renderer.hpp"
#include "platform/scene/sprite_renderer.hpp"
#include "platform/scene/text_label.hpp"
#include "scene_fixture.hpp"

namespace sf::test {
namespace {

constexpr Color kBackground{0, 0, 0, 1};
constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kYellow{1, 1, 0, 1};

// A 270 x 480 off-screen frame; the camera shows 10 world units of height: 48 pixels a unit,
// the world origin at the frame's centre (135, 240).
struct DrawFixture : UiFixture {
    std::unique_ptr<Window> window;
    Camera* camera = nullptr;

    DrawFixture() {
        WindowOptions o;
        o.headless = true;
        o.width = 270;
        o.height = 480;
        std::string error;
        window = Window::Create(o, &error);
        EXPECT_NE(window, nullptr) << error;
        GameObject* cam = rt.world().CreateObject("camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        camera = cam->AddComponent<Camera>();
        camera->orthographicSize = 5;
        camera->background = kBackground;
        rt.FindSystem<DrawingSystem>()->AttachWindow(window.get());
    }
    ~DrawFixture() { rt.FindSystem<DrawingSystem>()->AttachWindow(nullptr); }

    ShapeRenderer* Box(const char* name, Vector3 at, Vector3 size, Color c, int order = 0) {
        GameObject* obj = rt.world().CreateObject(name);
        obj->transform().SetPosition(at);
        auto* s = obj->AddComponent<ShapeRenderer>();
        s->size = size;
        s->color = c;
        s->orderInLayer = order;
        return s;
    }
    Color Pixel(int x, int y) {
        Color c;
        EXPECT_TRUE(window->renderer().ReadPixel(x, y, c)) << x << "," << y;
        return c;
    }
    bool Near(Color a, Color b) {
        return std::fabs(a.r - b.r) < 0.03f && std::fabs(a.g - b.g) < 0.03f &&
               std::fabs(a.b - b.b) < 0.03f;
    }
};

TEST(WorldDrawing, ShapesAppearWhereTheCameraProjectsThem) {
    DrawFixture f;
    f.Box("platform", {1, -2, 0}, {2, 1, 0}, kGreen);  // x 0..2, y -2.5..-1.5
    f.Frames(1);
    EXPECT_TRUE(f.Near(f.Pixel(135 + 48, 240 - 96), kGreen));
    EXPECT_TRUE(f.Near(f.Pixel(135 + 48, 240 - 96 + 30), kBackground));  // above its top edge
    EXPECT_TRUE(f.Near(f.Pixel(135 - 10, 240 - 96), kBackground));       // left of it
    // The camera moves: the platform moves the other way on screen.
    f.camera->transform().SetPosition({1, -2, -10});
    f.Frames(1);
    EXPECT_TRUE(f.Near(f.Pixel(135, 240), kGreen));
}

TEST(WorldDrawing, FartherDepthIsDrawnFirstThenOrderInLayer) {
    struct Case {
        const char* what;
        float zA;
        int orderA;
        float zB;
        int orderB;
        Color expected;  // A is red, B is blue, both cover the centre
    };
    const Case cases[] = {
        {"nearer wins", 0, 0, 1, 0, kRed},
        {"nearer wins over order", 2, 10, 1, 0, kBlue},
        {"same depth: higher order on top", 0, 3, 0, 1, kRed},
        {"same depth, lower order under", 0, -1, 0, 0, kBlue},
        {"same everything: later in the scene on top", 0, 0, 0, 0, kBlue},
    };
    for (const Case& c : cases) {
        DrawFixture f;
        f.Box("A", {0, 0, c.zA}, {2, 2, 0}, kRed, c.orderA);
        f.Box("B", {0, 0, c.zB}, {2, 2, 0}, kBlue, c.orderB);
        f.Frames(1);
        EXPECT_TRUE(f.Near(f.Pixel(135, 240), c.expected)) << c.what;
    }
}

TEST(WorldDrawing, TurnedBoxesAndCirclesCoverTheirOutlines) {
    DrawFixture f;
    ShapeRenderer* bar = f.Box("bar", {0, 0, 0}, {4, 0.5f, 0}, kGreen);
    bar->transform().SetRotation(Quaternion::AngleAxis(90, {0, 0, 1}));  // now standing up
    GameObject* ball = f.rt.world().CreateObject("ball");
    ball->transform().SetPosition({-2, 3, 0});
    auto* circle = ball->AddComponent<ShapeRenderer>();
    circle->shape = ShapeKind::Circle;
    circle->radius = 1;
    circle->color = kBlue;
    f.Frames(1);
    EXPECT_TRUE(f.Near(f.Pixel(135, 240 + 80), kGreen));
    EXPECT_TRUE(f.Near(f.Pixel(135 + 40, 240), kBackground));
    EXPECT_TRUE(f.Near(f.Pixel(135 - 96 + 30, 240 + 144), kBlue));  // inside the radius of 48 px
    EXPECT_TRUE(f.Near(f.Pixel(135 - 96 + 40, 240 + 144 + 40), kBackground));  // outside it
}

TEST(WorldDrawing, ASpriteCoversItsSizeInPixelsPerUnit) {
    DrawFixture f;
    const std::filesystem::path svg =
        std::filesystem::path(SF_TEST_DATA_DIR) / "content/art/red.svg";
    GameObject* obj = f.rt.world().CreateObject("flag");
    auto* sprite = obj->AddComponent<SpriteRenderer>();
    sprite->sprite = svg.string();
    sprite->pixelsPerUnit = 50;  // 100 x 50 pixels: 2 x 1 units, 96 x 48 on screen
    sprite->SetUp();
    f.Frames(1);
    EXPECT_TRUE(f.Near(f.Pixel(135 + 44, 240 + 20), kRed));
    EXPECT_TRUE(f.Near(f.Pixel(135 + 52, 240), kBackground));
    EXPECT_TRUE(f.Near(f.Pixel(135, 240 + 28), kBackground));
    obj->transform().SetLocalScale({0.5f, 0.5f, 1});
    f.Frames(1);
    EXPECT_TRUE(f.Near(f.Pixel(135 + 44, 240), kBackground));
    EXPECT_TRUE(f.Near(f.Pixel(135 + 20, 240), kRed));
    EXPECT_EQ(sprite->WorldBounds().size(), (Vector3{1, 0.5f, 0}));
}

TEST(UiDrawing, TheUiIsDrawnOverTheWorldAndFillsByItsAmount) {
    DrawFixture f;                                  // 270 x 480: the canvas scale is 0.25
    f.Box("world", {0, 0, 0}, {10, 20, 0}, kBlue);  // covers the whole frame
    RectTransform* bar =
        f.Element("bar", {0, 0.5f}, {1, 0.5f}, {0, 0}, {0, 200});  // 270 x 50 across the middle
    auto* image = bar->gameObject().AddComponent<Image>();
    image->color = kYellow;
    f.Frames(1);
    EXPECT_TRUE(f.Near(f.Pixel(20, 240), kYellow));
    EXPECT_TRUE(f.Near(f.Pixel(250, 240), kYellow));
    EXPECT_TRUE(f.Near(f.Pixel(135, 300), kBlue));

    struct Case {
        ImageFill direction;
        float amount;
        Color left, right;
    };
    const Case cases[] = {
        {ImageFill::LeftToRight, 0.5f, kYellow, kBlue},
        {ImageFill::RightToLeft, 0.5f, kBlue, kYellow},
        {ImageFill::LeftToRight, 0.f, kBlue, kBlue},
    };
    for (const Case& c : cases) {
        image->fillDirection = c.direction;
        image->SetFillAmount(c.amount);
        f.Frames(1);
        EXPECT_TRUE(f.Near(f.Pixel(40, 240), c.left))
            << static_cast<int>(c.direction) << " " << c.amount;
        EXPECT_TRUE(f.Near(f.Pixel(230, 240), c.right))
            << static_cast<int>(c.direction) << " " << c.amount;
    }
    image->SetFillAmount(7);  // held to 1
    EXPECT_FLOAT_EQ(image->FillAmount(), 1.f);
    image->SetEnabled(false);
    f.Frames(1);
    EXPECT_TRUE(f.Near(f.Pixel(135, 240), kBlue));
    image->SetEnabled(true);
    bar->gameObject().SetActive(false);  // a hidden panel draws nothing
    f.Frames(1);
    EXPECT_TRUE(f.Near(f.Pixel(135, 240), kBlue));
}

TEST(UiDrawing, TextIsDrawnInsideItsRectangle) {
    DrawFixture f;
    RectTransform* rect =
        f.Element("label", {0, 0}, {0, 0}, {400, 400}, {800, 200});  // x 0..200, y 75..125 px
    auto* text = rect->gameObject().AddComponent<Text>();
    text->text = "88888";
    text->fontSize = 160;  // 40 px
    text->alignment = TextAnchor::Left;
    f.Frames(1);
    int lit = 0, outside = 0;
    for (int y = 0; y < 480; y += 2)
        for (int x = 0; x < 270; x += 2) {
            Color c = f.Pixel(x, y);
            if (c.r > 0.5f && c.g > 0.5f && c.b > 0.5f)
                (y >= 75 && y <= 125 && x <= 200 ? lit : outside)++;
        }
    EXPECT_GT(lit, 20);
    EXPECT_EQ(outside, 0);
}

// Labels too long for their box, at the game's two screen shapes' worth of box sizes: each is
// wrapped or made smaller until every lit pixel is inside the box; with fitting switched off the
// same label spills out, so the box is a real limit.
TEST(UiDrawing, ALabelTooLongForItsBoxIsWrappedOrShrunkToStayInsideIt) {
    struct Case {
        const char* text;
        TextFit fit;
        Vector3 size;  // reference units (a quarter of them in pixels)
        bool spills;   // drawn outside the box
    };
    const Case cases[] = {
        {"Bar full! Tap BOOST: the next bounce goes high.", TextFit::Wrap, {880, 90, 0}, false},
        {"Bar full! Tap BOOST: the next bounce goes high.", TextFit::Wrap, {600, 200, 0}, false},
        {"BACK TO GAME", TextFit::Shrink, {300, 120, 0}, false},
        {"BACK TO GAME", TextFit::Wrap, {300, 200, 0}, false},
        {"BACK TO GAME", TextFit::None, {300, 120, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DrawFixture f;
        RectTransform* rect = f.Element("label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, c.size);
        auto* text = rect->gameObject().AddComponent<Text>();
        text->text = c.text;
        text->fontSize = 64;
        text->bold = true;
        text->fit = c.fit;
        f.Frames(1);
        const ScreenRect box = rect->Rect();
        int lit = 0, outside = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 270; ++x) {
                Color px = f.Pixel(x, y);
                if (px.r > 0.5f && px.g > 0.5f && px.b > 0.5f)
                    (box.Contains(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) ? lit : outside)++;
            }
        EXPECT_GT(lit, 20);
        EXPECT_EQ(outside > 0, c.spills) << outside << " pixels outside";
    }
}

// An element's rectangle is its RectTransform's when it has one, whenever that was added, and
// its own size again once the RectTransform is gone, however often it was read in between.
TEST(UiDrawing, AnImagesRectangleFollowsTheRectTransformsItGainsAndLoses) {
    DrawFixture f;  // canvas scale 0.25
    GameObject* o = f.rt.world().CreateObject("element");
    o->transform().SetParent(&f.canvasObject->transform(), false);
    o->transform().SetPosition({100, 100, 0});
    auto* image = o->AddComponent<Image>();
    image->sprite = (std::filesystem::path(SF_TEST_DATA_DIR) / "content/art/red.svg").string();
    f.Frames(1);
    const ScreenRect own{87.5f, 93.75f, 25, 12.5f};  // the sprite's 100 x 50 at 0.25
    EXPECT_EQ(image->Rect(), own);
    EXPECT_EQ(image->Rect(), own);  // read again: nothing changed

    auto layOut = [&](Vector3 size) {
        auto* rect = o->AddComponent<RectTransform>();
        rect->sizeDelta = size;
        rect->Layout();
        return rect;
    };
    RectTransform* first = layOut({400, 200, 0});
    EXPECT_EQ(image->Rect(), first->Rect());
    EXPECT_EQ(image->Rect().w, 100);
    f.rt.world().Destroy(first);
    f.Frames(1);
    EXPECT_EQ(image->Rect().w, own.w);  // its own size, where its transform now is
    RectTransform* second = layOut({80, 40, 0});
    EXPECT_EQ(image->Rect(), second->Rect());
    EXPECT_EQ(image->Rect().w, 20);
}

TEST(UiDrawing, AnImageWithoutARectangleTakesItsSpritesSizeAtTheCanvasScale) {
    DrawFixture f;  // canvas scale 0.25: the 100 x 50 sprite is 25 x 12.5 pixels
    GameObject* coin = f.rt.world().CreateObject("coin");
    coin->transform().SetParent(&f.canvasObject->transform(), false);
    coin->transform().SetPosition({100, 100, 0});
    auto* image = coin->AddComponent<Image>();
    image->sprite = (std::filesystem::path(SF_TEST_DATA_DIR) / "content/art/red.svg").string();
    f.Frames(1);
    EXPECT_EQ(image->SpriteSize(), (Vector3{100, 50, 0}));
    EXPECT_EQ(image->Rect(), (ScreenRect{87.5f, 93.75f, 25, 12.5f}));
    EXPECT_TRUE(f.Near(f.Pixel(110, 102), kRed));
    EXPECT_TRUE(f.Near(f.Pixel(100, 110), kBackground));
    // Moved by code (a coin flying to the score corner), it draws where it is.
    coin->transform().SetPosition({200, 400, 0});
    f.Frames(1);
    EXPECT_TRUE(f.Near(f.Pixel(200, 400), kRed));
    EXPECT_TRUE(f.Near(f.Pixel(100, 100), kBackground));
}

// Counts the white pixels of a row band, and the leftmost and rightmost of them.
struct Lit {
    int count = 0, left = 100000, right = -1;
};
Lit WhiteIn(DrawFixture& f, int y0, int y1) {
    Lit lit;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < 270; ++x) {
            Color c = f.Pixel(x, y);
            if (c.r > 0.5f && c.g > 0.5f && c.b > 0.5f) {
                ++lit.count;
                lit.left = std::min(lit.left, x);
                lit.right = std::max(lit.right, x);
            }
        }
    return lit;
}

TEST(UiDrawing, APunchedLabelGrowsWithoutBeingRenderedAgain) {
    DrawFixture f;
    RectTransform* rect = f.Element("score", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 200});
    auto* text = rect->gameObject().AddComponent<Text>();
    text->text = "12";
    text->fontSize = 160;
    f.Frames(1);
    const Lit before = WhiteIn(f, 200, 280);
    const auto renders = f.window->renderer().TextStats().renders;
    rect->transform().SetLocalScale({1.5f, 1.5f, 1});
    f.Frames(3);
    const Lit grown = WhiteIn(f, 200, 280);
    EXPECT_EQ(f.window->renderer().TextStats().renders, renders);
    EXPECT_GT(grown.right - grown.left, (before.right - before.left) * 1.3f);
    // Still centred on the element.
    EXPECT_NEAR((grown.left + grown.right) / 2.f, (before.left + before.right) / 2.f, 2.f);
}

TEST(WorldDrawing, AWorldLabelIsPlacedByItsAlignment) {
    struct Case {
        TextAnchor alignment;
        int expectLeftNear, expectRightNear;  // -1: not checked
    };
    const Case cases[] = {
        {TextAnchor::Left, 135, -1},
        {TextAnchor::Right, -1, 135},
    };
    for (const Case& c : cases) {
        DrawFixture f;
        GameObject* sign = f.rt.world().CreateObject("sign");
        auto* label = sign->AddComponent<TextLabel>();
        label->text = "GO";
        label->size = 1;  // 48 px
        label->alignment = c.alignment;
        f.Frames(1);
        const Lit lit = WhiteIn(f, 215, 265);
        ASSERT_GT(lit.count, 20);
        if (c.expectLeftNear >= 0) {
            EXPECT_NEAR(lit.left, c.expectLeftNear, 6);
        }
        if (c.expectRightNear >= 0) {
            EXPECT_NEAR(lit.right, c.expectRightNear, 6);
        }
        const Bounds b = label->WorldBounds();
        EXPECT_GT(b.size().x, 0.5f);
        EXPECT_NEAR(b.size().y, 1.f, 0.3f);
    }
}

class FpsLine : public Component {
  public:
    void DrawGui() override { Overlay::TextArea("FPS : 60", kYellow); }
};

TEST(OverlayDrawing, ComponentsAddLinesThatAreKeptAndDrawnTopLeft) {
    DrawFixture f;
    f.rt.world().CreateObject("debug")->AddComponent<FpsLine>();
    f.Frames(1);
    ASSERT_EQ(Overlay::LineCount(), 1u);
    EXPECT_EQ(Overlay::LineAt(0).text, "FPS : 60");
    EXPECT_EQ(Overlay::LineAt(0).colour, kYellow);
    int yellow = 0;
    for (int y = 440; y < 480; ++y)
        for (int x = 0; x < 100; ++x) {
            const Color c = f.Pixel(x, y);  // small text is smoothed: yellowish, not pure yellow
            yellow += (c.r > 0.4f && c.g > 0.4f && c.b < 0.2f) ? 1 : 0;
        }
    EXPECT_GT(yellow, 10);
}

TEST(OverlayDrawing, TheLinesAreKeptWithoutAWindowToo) {
    GameFixture f;
    f.rt.world().CreateObject("debug")->AddComponent<FpsLine>();
    f.Frames(1);
    ASSERT_EQ(Overlay::LineCount(), 1u);
    EXPECT_EQ(Overlay::LineAt(0).text, "FPS : 60");
    Destroy(f.rt.world().FindObjectByName("debug"));
    f.Frames(2);
    EXPECT_EQ(Overlay::LineCount(), 0u);
}

struct RigFixture : GameFixture {
    Transform* targetA = &rt.world().CreateObject("a")->transform();
    Transform* targetB = &rt.world().CreateObject("b")->transform();
    VirtualCamera* camA = Virtual("camA", targetA, 1);
    VirtualCamera* camB = Virtual("camB", targetB, 0);
    GameObject* mainObject = rt.world().CreateObject("main");
    Camera* main = mainObject->AddComponent<Camera>();
    CameraRig* rig = mainObject->AddComponent<CameraRig>();

    VirtualCamera* Virtual(const char* name, Transform* follow, int priority) {
        auto* v = rt.world().CreateObject(name)->AddComponent<VirtualCamera>();
        v->follow = follow;
        v->priority = priority;
        return v;
    }
};

TEST(CameraRigFollow, ShowsTheHighestPriorityCameraAndBlendsToTheNext) {
    RigFixture f;
    f.targetA->SetPosition({5, 1, 0});
    f.targetB->SetPosition({-5, 3, 0});
    f.rig->blendSeconds = 1;
    f.Frames(1, 0.1f);
    EXPECT_EQ(f.rig->Live(), f.camA);
    EXPECT_EQ(f.mainObject->transform().position(),
              (Vector3{5, 1, -10}));  // the first live camera: a cut
    f.targetA->SetPosition({6, 1, 0});
    f.Frames(1, 0.1f);
    EXPECT_EQ(f.mainObject->transform().position(), (Vector3{6, 1, -10}));

    f.camA->SetPriority(0);
    f.camB->SetPriority(1);
    f.Frames(5, 0.1f);  // half the blend: smooth-step gives half the way
    EXPECT_EQ(f.rig->Live(), f.camB);
    Vector3 mid = f.mainObject->transform().position();
    EXPECT_NEAR(mid.x, 0.5f, 1e-3f);
    EXPECT_NEAR(mid.y, 2.f, 1e-3f);
    f.Frames(6, 0.1f);
    EXPECT_EQ(f.mainObject->transform().position(), (Vector3{-5, 3, -10}));
}

TEST(CameraRigFollow, ABlendOfZeroCutsAndTheCamerasFollowAfterTheTweens) {
    RigFixture f;
    f.rig->blendSeconds = 0;
    f.Frames(1);
    f.camB->SetPriority(5);
    f.targetB->SetPosition({2, 2, 0});
    f.Frames(1);
    EXPECT_EQ(f.mainObject->transform().position(), (Vector3{2, 2, -10}));
    // A target moved in LateUpdate is followed in the same frame.
    struct LateMover : Component {
        void LateUpdate() override { transform().SetPosition({9, 9, 0}); }
    };
    f.targetB->gameObject().AddComponent<LateMover>();
    f.Frames(1);
    EXPECT_EQ(f.mainObject->transform().position(), (Vector3{9, 9, -10}));
}

TEST(CameraRigFollow, CamerasMadeOrDestroyedDuringPlayJoinAndLeaveTheRig) {
    RigFixture f;
    f.rig->blendSeconds = 0;
    f.targetA->SetPosition({1, 0, 0});
    f.Frames(1);
    Transform* targetC = &f.rt.world().CreateObject("c")->transform();
    targetC->SetPosition({7, 7, 0});
    VirtualCamera* camC = f.Virtual("camC", targetC, 3);
    f.Frames(1);
    EXPECT_EQ(f.rig->Live(), camC);
    EXPECT_EQ(f.mainObject->transform().position(), (Vector3{7, 7, -10}));
    camC->gameObject().SetActive(false);  // a switched-off camera is not shown
    f.Frames(1);
    EXPECT_EQ(f.rig->Live(), f.camA);
    camC->gameObject().SetActive(true);
    f.Frames(1);
    EXPECT_EQ(f.rig->Live(), camC) << "switched on again, it is shown again";
    f.Frames(3);  // frames in which nothing changed keep it
    EXPECT_EQ(f.rig->Live(), camC);
    Transform* holder = &f.rt.world().CreateObject("holder")->transform();
    camC->transform().SetParent(holder, true);
    holder->gameObject().SetActive(false);  // switched off with the object it sits on
    f.Frames(1);
    EXPECT_EQ(f.rig->Live(), f.camA);
    holder->gameObject().SetActive(true);
    f.Frames(1);
    EXPECT_EQ(f.rig->Live(), camC);
    Destroy(&camC->gameObject());
    f.Frames(2);  // freed at the end of the first
    EXPECT_EQ(f.rig->Live(), f.camA);
    EXPECT_EQ(f.mainObject->transform().position(), (Vector3{1, 0, -10}));
    // Of equal priorities the one earlier in the scene is shown.
    f.camB->SetPriority(1);
    f.Frames(1);
    EXPECT_EQ(f.rig->Live(), f.camA);
}

TEST(CameraRigFollow, ADampedCameraClosesTheShareOfTheGapItsDampingGivesForEachFramesTime) {
    RigFixture f;
    f.camA->damping = 0.5f;
    f.Frames(1, 0.1f);  // placed on its target at once
    f.targetA->SetPosition({10, 0, 0});
    struct Frame {
        float dt, damping;
    };
    float x = 0;
    // The same frame time twice, then a longer one, another damping, and back.
    for (Frame fr : {Frame{0.1f, 0.5f}, Frame{0.1f, 0.5f}, Frame{0.2f, 0.5f}, Frame{0.2f, 2.f}, Frame{0.1f, 0.5f}}) {
        f.camA->damping = fr.damping;
        f.Frames(1, fr.dt);
        x += (10 - x) * (1 - std::exp(-fr.dt / fr.damping));
        EXPECT_NEAR(f.camA->State().x, x, 1e-4f) << fr.dt << " s at a damping of " << fr.damping;
    }
}

TEST(CameraRigFollow, TheRigSizesTheCameraOnItsObjectEvenOneAddedOrReplacedLater) {
    RigFixture f;
    f.rig->blendSeconds = 0;
    f.camA->orthographicSize = 4;
    GameObject* bare = f.rt.world().CreateObject("bare");
    auto* rig = bare->AddComponent<CameraRig>();
    rig->blendSeconds = 0;
    f.Frames(1);
    EXPECT_EQ(bare->transform().position(), (Vector3{0, 0, -10}));  // it follows without one
    Camera* first = bare->AddComponent<Camera>();
    f.Frames(1);
    EXPECT_EQ(first->orthographicSize, 4.f);
    Destroy(first);
    f.Frames(1);
    Camera* second = bare->AddComponent<Camera>();
    f.camA->orthographicSize = 6;
    f.Frames(1);
    EXPECT_EQ(second->orthographicSize, 6.f);
}

// Art is rasterised when it is first drawn, once per file and scale, and kept across scenes.
TEST(ArtLoading, NothingIsRasterisedUntilDrawnAndThenOnlyWhatIsShown) {
    DrawFixture f;
    const std::string red = (std::filesystem::path(SF_TEST_DATA_DIR) / "content/art/red.svg").string();
    auto sprite = [&](const char* name, Vector3 at, bool active) {
        GameObject* obj = f.rt.world().CreateObject(name);
        obj->transform().SetPosition(at);
        obj->SetActive(active);
        auto* s = obj->AddComponent<SpriteRenderer>();
        s->SetSprite(red);
        return s;
    };
    SpriteRenderer* left = sprite("left", {-2, 0, 0}, true);
    sprite("right", {2, 0, 0}, true);              // the same file at the same size: shared
    SpriteRenderer* hidden = sprite("hidden", {0, 3, 0}, false);
    hidden->transform().SetLocalScale({2, 2, 1});  // another size: its own texture
    GameObject* panel = f.rt.world().CreateObject("panel");
    panel->transform().SetParent(&f.canvasObject->transform(), false);
    panel->SetActive(false);
    panel->AddComponent<Image>()->sprite = red;
    EXPECT_EQ(left->SpriteSize(), (Vector3{100, 50, 0})) << "measured without rasterising";
    Renderer& r = f.window->renderer();
    DrawingSystem* drawing = f.rt.FindSystem<DrawingSystem>();

    drawing->SetDrawEnabled(false);
    f.Frames(3);
    EXPECT_EQ(r.TextureStats().rasterisations, 0u) << "frames that are not drawn load no art";
    EXPECT_EQ(r.TextureStats().known, 0);

    drawing->SetDrawEnabled(true);
    f.Frames(2);
    EXPECT_EQ(r.TextureStats().rasterisations, 1u);
    EXPECT_TRUE(f.Near(f.Pixel(135 - 96, 240), kRed));
    EXPECT_TRUE(f.Near(f.Pixel(135 + 96, 240), kRed));

    hidden->gameObject().SetActive(true);
    panel->SetActive(true);
    f.Frames(1);
    EXPECT_EQ(r.TextureStats().rasterisations, 3u) << "each shown when first drawn, in that frame";
    EXPECT_TRUE(f.Near(f.Pixel(135, 240 + 144), kRed));
}

TEST(ArtLoading, AWindowPreloadsWhatTheSceneHoldsButDidNotShowAndShowsItWithItsArt) {
    DrawFixture f;
    f.rt.FindSystem<DrawingSystem>()->SetPreload(true);  // as a window has it
    const std::string red = (std::filesystem::path(SF_TEST_DATA_DIR) / "content/art/red.svg").string();
    GameObject* shown = f.rt.world().CreateObject("shown");
    shown->AddComponent<SpriteRenderer>()->SetSprite(red);
    GameObject* later = f.rt.world().CreateObject("later");
    later->transform().SetPosition({0, 3, 0});
    later->transform().SetLocalScale({2, 2, 1});
    later->SetActive(false);
    later->AddComponent<SpriteRenderer>()->SetSprite(red);
    Renderer& r = f.window->renderer();
    f.Frames(1);
    // The first frame drew what it shows; the rest was asked for and handed to the worker.
    EXPECT_EQ(r.TextureStats().known, 2);
    EXPECT_EQ(r.TextureStats().ready + r.TextureStats().queued, 2);
    later->SetActive(true);
    f.Frames(1);
    EXPECT_TRUE(f.Near(f.Pixel(135, 240 + 144), kRed)) << "shown with its art in its first frame";
    EXPECT_EQ(r.TextureStats().rasterisations, 2u) << "each made once";
    EXPECT_EQ(r.TextureStats().queued, 0);
}

// A frame that shows new art renders its new labels while the workers rasterise the pictures;
// the labels it draws are those, not second ones, and they look as in a frame with nothing new
// to wait for. The label fits its box (a smaller size, two lines) and has an outline, so a
// label made ahead at another size or with other lines would be rendered again when drawn.
TEST(ArtLoading, LabelsRenderedWhilePicturesAreMadeAreTheOnesDrawn) {
    auto drawLabel = [](bool withNewArt, std::vector<Color>& pixels) {
        DrawFixture f;
        RectTransform* rect = f.Element("title", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {240, 200});
        auto* text = rect->gameObject().AddComponent<Text>();
        text->text = "Level Fourteen";
        text->fontSize = 120;
        text->fit = TextFit::Wrap;
        text->outlineColor = {0, 0, 1, 1};
        text->outlineWidth = 3;
        if (withNewArt) {
            GameObject* obj = f.rt.world().CreateObject("corner");
            obj->transform().SetPosition({-2, -4, 0});
            obj->AddComponent<SpriteRenderer>()->SetSprite(
                (std::filesystem::path(SF_TEST_DATA_DIR) / "content/art/red.svg").string());
        }
        f.Frames(1);
        Renderer& r = f.window->renderer();
        EXPECT_EQ(r.TextureStats().rasterisations, withNewArt ? 1u : 0u);
        for (int y = 180; y < 420; ++y)
            for (int x = 0; x < 270; ++x) pixels.push_back(f.Pixel(x, y));
        return r.TextStats().renders;
    };
    std::vector<Color> plain, withArt;
    const std::uint64_t plainRenders = drawLabel(false, plain);
    const std::uint64_t withArtRenders = drawLabel(true, withArt);
    EXPECT_EQ(withArtRenders, plainRenders) << "each label rendered once";
    ASSERT_EQ(plain.size(), withArt.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const bool same = plain[i].r == withArt[i].r && plain[i].g == withArt[i].g && plain[i].b == withArt[i].b;
        ASSERT_TRUE(same) << "pixel " << i % 270 << ", " << 180 + i / 270;
    }
}

TEST(ArtLoading, TexturesAreKeptAcrossSceneLoads) {
    DrawFixture f;
    std::string error;
    ASSERT_TRUE(f.rt.OpenContent(std::filesystem::path(SF_TEST_DATA_DIR) / "content", &error)) << error;
    ASSERT_TRUE(f.rt.LoadScene(0, &error)) << error;
    f.Frames(1);
    Renderer& r = f.window->renderer();
    const auto first = r.TextureStats();
    EXPECT_GT(first.rasterisations, 0u);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(f.rt.LoadScene(0, &error)) << error;
        f.Frames(1);
    }
    EXPECT_EQ(r.TextureStats().rasterisations, first.rasterisations);
    EXPECT_EQ(r.TextureStats().known, first.known);
    // Dropped on the system's low-memory warning, they are made again by the next frame that
    // shows them.
    InputEvent warning;
    warning.type = InputEvent::Type::LowMemory;
    f.rt.QueueInput(warning);
    f.Frames(1);
    EXPECT_EQ(r.TextureStats().rasterisations, 2 * first.rasterisations);
    EXPECT_EQ(r.TextureStats().ready, first.ready);
}

TEST(CameraProjection, WorldPointsMapToScreenPixelsFromTheBottomLeft) {
    GameFixture f;
    ScreenSize size(540, 960);
    GameObject* obj = f.rt.world().CreateObject("camera");
    obj->transform().SetPosition({10, 5, -10});
    auto* cam = obj->AddComponent<Camera>();
    cam->orthographicSize = 8;  // 60 px a unit
    struct Case {
        Vector3 world, screen;
    };
    const Case cases[] = {
        {{10, 5, 0}, {270, 480, 10}},
        {{11, 5, 0}, {330, 480, 10}},
        {{10, -3, 2}, {270, 0, 12}},
        {{5.5f, 13, 0}, {0, 960, 10}},
    };
    for (const Case& c : cases) {
        Vector3 s = cam->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
        EXPECT_NEAR(s.z, c.screen.z, 1e-3f);
        Vector3 back = cam->ScreenToWorldPoint(s);
        EXPECT_NEAR(back.x, c.world.x, 1e-3f);
        EXPECT_NEAR(back.y, c.world.y, 1e-3f);
    }
}

}  // namespace
}  // namespace sf::test
