// Shapes and sprites drawn headless, read back pixel by pixel (y counted from the bottom).
#include <gtest/gtest.h>

#include <vector>

#include "render_test_util.hpp"

namespace sf::test {
namespace {

// Checks the renderer by what ends up in the frame: a test opens a small window without a display,
// draws between BeginFrame and EndFrame, and then compares single pixels or the bounds of
// everything that differs from the clear colour. Reading comes after EndFrame, since ReadPixel
// answers from a finished frame. Googletest builds a new fixture for each test, so frame counts,
// texture ids and caches start afresh. Sprites adds a four-colour picture loaded as a texture,
// which makes wrong turns, flips and cuts visible as colours in the wrong quadrant. The last test
// needs neither fixture and checks how unusable image files and scales are refused.
class Drawing : public ::testing::Test {
protected:
    // The sides differ on purpose of the checks: with a square frame, a swapped width and height
    // would go unnoticed in the range tests.
    static constexpr int kW = 64, kH = 48;
    void SetUp() override {
        window_ = MakeHeadless(kW, kH);
        // A fatal failure in SetUp makes googletest skip the test body, so r() is not called there
        // on a null window.
        ASSERT_NE(window_, nullptr);
    }
    Renderer& r() { return window_->renderer(); }
    // Goes through Near rather than equality, so small rounding differences in blending or
    // readback can pass. A failure is reported from inside this helper, not from the caller's
    // line, which is why the message carries the description, the coordinates and both colours. It
    // does not stop the test, so one run can show several wrong pixels.
    void ExpectPixel(int x, int y, Color expected, const std::string& what) {
        Color c = PixelAt(r(), x, y);
        EXPECT_TRUE(Near(c, expected)) << what << " at (" << x << ", " << y << ") is "
                                       << Describe(c) << ", expected " << Describe(expected);
    }

    std::unique_ptr<Window> window_;
};

// The far edges are exclusive: x = 10 with width 20 fills columns 10 to 29, and y = 4 with height
// 10 fills rows 4 to 13. The checks sit on the last pixel inside and the first one outside, so an
// error of one pixel in position or size shows.
TEST_F(Drawing, RectLandsWhereBottomLeftCoordinatesPutIt) {
    r().BeginFrame(kBlue);
    r().DrawRect(10, 4, 20, 10, kRed);  // x 10..30, y 4..14 from the bottom
    r().EndFrame();
    ExpectPixel(15, 8, kRed, "inside");
    ExpectPixel(10, 4, kRed, "bottom-left corner pixel");
    ExpectPixel(29, 13, kRed, "top-right corner pixel");
    ExpectPixel(30, 8, kBlue, "just right of it");
    ExpectPixel(15, 14, kBlue, "just above it");
    ExpectPixel(15, 3, kBlue, "just below it");
    // Row 8 mirrored in a 48-row frame is 48 - 1 - 8 = 39. Red here would mean that drawing and
    // reading disagree about which way y runs.
    ExpectPixel(15, kH - 1 - 8, kBlue, "where a top-left origin would have put it");
    ExpectPixel(0, 0, kBlue, "clear colour");
}

// A negative size extends the rect left and down from the given corner: 30 - 20 = 10 and 14 - 10 =
// 4, the same area as in the test above. The bounds are inclusive pixel positions, hence 29 and 13
// rather than 30 and 14.
TEST_F(Drawing, NegativeSizesDrawTheSameRect) {
    r().BeginFrame(kBlack);
    r().DrawRect(30, 14, -20, -10, kGreen);
    r().EndFrame();
    LitBounds b = FindLit(r(), kBlack);
    EXPECT_EQ(b.minX, 10);
    EXPECT_EQ(b.maxX, 29);
    EXPECT_EQ(b.minY, 4);
    EXPECT_EQ(b.maxY, 13);
}

// The first frame is painted red edge to edge, so anything kept from it would show through the
// second, which draws nothing itself. The count is exact because the window belongs to this test
// alone.
TEST_F(Drawing, EachFrameStartsFromTheClearColour) {
    r().BeginFrame(kBlack);
    r().DrawRect(0, 0, kW, kH, kRed);
    r().EndFrame();
    r().BeginFrame(kGreen);
    r().EndFrame();
    ExpectPixel(kW / 2, kH / 2, kGreen, "second frame");
    EXPECT_EQ(r().FrameCount(), 2u);
}

// With alpha 0.5 the result is half source plus half background: red 0.5 * 1 + 0.5 * 0 = 0.5, and
// blue 0.5 * 0 + 0.5 * 1 = 0.5.
TEST_F(Drawing, TranslucentFillsBlendOverWhatIsThere) {
    r().BeginFrame(kBlue);
    r().DrawRect(0, 0, 32, kH, Color{1, 0, 0, 0.5f});
    r().EndFrame();
    ExpectPixel(10, 10, Color{0.5f, 0, 0.5f, 1}, "half red over blue");
}

// Valid coordinates run from 0 to 63 and 0 to 47. The far corner must be readable while one step
// past either side is refused, and negative values must be refused rather than wrap round to
// another pixel.
TEST_F(Drawing, ReadPixelRefusesOutsideTheFrameAndBeforeTheFirstFrame) {
    Color c;
    EXPECT_FALSE(r().ReadPixel(0, 0, c)) << "no frame finished yet";
    r().BeginFrame(kBlack);
    r().EndFrame();
    EXPECT_TRUE(r().ReadPixel(kW - 1, kH - 1, c));
    EXPECT_FALSE(r().ReadPixel(kW, 0, c));
    EXPECT_FALSE(r().ReadPixel(0, kH, c));
    EXPECT_FALSE(r().ReadPixel(-1, 0, c));
    EXPECT_FALSE(r().ReadPixel(0, -1, c));
}

TEST_F(Drawing, ConvexPolygonsFillInEitherWinding) {
    // A pentagon around (32, 24); both windings must fill the same area.
    std::vector<Vec2f> ccw = {{22, 14}, {42, 14}, {46, 28}, {32, 38}, {18, 28}};
    std::vector<Vec2f> cw(ccw.rbegin(), ccw.rend());
    // Iterating over pointers avoids copying the lists and lets the address tell below which
    // winding is being drawn, for the failure messages.
    for (const auto* points : {&ccw, &cw}) {
        r().BeginFrame(kBlack);
        r().DrawPolygon(*points, kGreen);
        r().EndFrame();
        const char* winding = points == &ccw ? "ccw" : "cw";
        ExpectPixel(32, 24, kGreen, std::string(winding) + " centre");
        ExpectPixel(32, 36, kGreen, std::string(winding) + " near the top vertex");
        // The edge from (18, 28) to (22, 14) passes x = 21.4 at height 16, so (20, 16) lies just
        // outside it although it is inside the polygon's bounding box. A fill of the box would be
        // caught here.
        ExpectPixel(20, 16, kBlack, std::string(winding) + " outside the lower-left edge");
        ExpectPixel(32, 42, kBlack, std::string(winding) + " above the top vertex");
        LitBounds b = FindLit(r(), kBlack);
        // The vertices span x 18 to 46 and y 14 to 38. The limits leave about a pixel of room at
        // the borders, because which edge pixels get filled depends on rasterisation rules this
        // test does not pin down.
        EXPECT_GE(b.minX, 17) << winding;
        EXPECT_LE(b.maxX, 46) << winding;
        EXPECT_GE(b.minY, 13) << winding;
        EXPECT_LE(b.maxY, 38) << winding;
    }
}

// Fewer than three points enclose no area, and a circle needs a positive radius. All four calls
// share one frame, so a single lit pixel from one of them makes the count fail. The two points lie
// far apart so that a stray line between them would be seen.
TEST_F(Drawing, DegeneratePolygonsDrawNothing) {
    std::vector<Vec2f> two = {{0, 0}, {60, 40}};
    r().BeginFrame(kBlack);
    r().DrawPolygon(two, kRed);
    r().DrawPolygon({}, kRed);
    r().DrawCircle(30, 30, 0, kRed);
    r().DrawCircle(30, 30, -5, kRed);
    r().EndFrame();
    EXPECT_EQ(FindLit(r(), kBlack).count, 0);
}

TEST_F(Drawing, PolygonsLargerThanTheReservedBufferStillFill) {
    std::vector<Vec2f> ring;
    // The points go counter-clockwise round (32, 24) at radius 20; i = 750 is a quarter of the
    // way, at the top (32, 44). The last index is 2999, so the first point is not repeated at the
    // end. Row 42 is therefore inside and row 46 outside.
    const int n = 3000;
    for (int i = 0; i < n; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / n;
        ring.push_back({32 + 20 * std::cos(a), 24 + 20 * std::sin(a)});
    }
    r().BeginFrame(kBlack);
    r().DrawPolygon(ring, kRed);
    r().EndFrame();
    ExpectPixel(32, 24, kRed, "centre");
    ExpectPixel(32, 42, kRed, "near the top");
    ExpectPixel(32, 46, kBlack, "outside");
}

TEST_F(Drawing, CircleFillsItsRadiusOnly) {
    r().BeginFrame(kBlack);
    r().DrawCircle(32, 20, 10, kYellow, 32);
    r().EndFrame();
    ExpectPixel(32, 20, kYellow, "centre");
    ExpectPixel(32, 28, kYellow, "inside near the top");
    ExpectPixel(24, 20, kYellow, "inside near the left");
    ExpectPixel(32, 32, kBlack, "above");
    // This point is 8 right and 8 up from the centre, about 11.3 away, so it is outside radius 10
    // but inside the circle's bounding square. It tells a circle from a filled box.
    ExpectPixel(40, 28, kBlack, "outside the diagonal");
    LitBounds b = FindLit(r(), kBlack);
    EXPECT_GE(b.minY, 9);
    EXPECT_LE(b.maxY, 30);
}

// A 32 x 32 SVG in four colours: red top-left, green top-right, blue bottom-left, yellow
// bottom-right (SVG's y runs down, so "top" is the top of the picture).
const char* kQuadrantSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32">)"
    R"(<rect x="0" y="0" width="16" height="16" fill="#ff0000"/>)"
    R"(<rect x="16" y="0" width="16" height="16" fill="#00ff00"/>)"
    R"(<rect x="0" y="16" width="16" height="16" fill="#0000ff"/>)"
    R"(<rect x="16" y="16" width="16" height="16" fill="#ffff00"/>)"
    R"(</svg>)";

class Sprites : public Drawing {
protected:
    void SetUp() override {
        // The base must run first: loading the texture below needs the window it creates.
        Drawing::SetUp();
        svg_ = scratch_.Write("quadrants.svg", kQuadrantSvg);
        std::string error;
        texture_ = r().LoadTexture(svg_, 1.f, &error);
        ASSERT_NE(texture_, kNoTexture) << error;
    }
    // Colours seen 8 px up-left, up-right, down-left and down-right of the sprite centre.
    struct Quadrants {
        Color upLeft, upRight, downLeft, downRight;
    };
    // Valid for sprites centred on (kCx, kCy). At 32 x 32 each quadrant is 16 px wide, so an
    // offset of 8 samples its middle, far from the seams where filtering could mix colours. Adding
    // to y goes up on screen.
    void ExpectQuadrants(const Quadrants& q, const std::string& what) {
        ExpectPixel(kCx - 8, kCy + 8, q.upLeft, what + " up-left");
        ExpectPixel(kCx + 8, kCy + 8, q.upRight, what + " up-right");
        ExpectPixel(kCx - 8, kCy - 8, q.downLeft, what + " down-left");
        ExpectPixel(kCx + 8, kCy - 8, q.downRight, what + " down-right");
    }
    static constexpr int kCx = 32, kCy = 24;

    ScratchFolder scratch_;
    std::filesystem::path svg_;
    TextureId texture_ = kNoTexture;
};

// File and scale together identify a texture: the same pair returns the same id, another scale
// gets its own. The size is the picture's times the scale, 32 * 2.5 = 80. Ids that were not handed
// out report (0, 0) instead of failing.
TEST_F(Sprites, SvgRasterisesAtItsSizeTimesTheScaleAndIsCached) {
    EXPECT_EQ(r().TextureSize(texture_), (Vec2i{32, 32}));
    std::string error;
    EXPECT_EQ(r().LoadTexture(svg_, 1.f, &error), texture_) << "same file, same scale";
    TextureId big = r().LoadTexture(svg_, 2.5f, &error);
    ASSERT_NE(big, kNoTexture) << error;
    EXPECT_NE(big, texture_);
    EXPECT_EQ(r().TextureSize(big), (Vec2i{80, 80}));
    EXPECT_EQ(r().TextureSize(kNoTexture), (Vec2i{0, 0}));
    EXPECT_EQ(r().TextureSize(999), (Vec2i{0, 0}));
}

TEST_F(Sprites, ARequestedTextureIsSizedAtOnceAndRasterisedAtItsFirstDraw) {
    ScratchFolder scratch;
    // The sizes are fractional on purpose of the check: 33.3 * 1.7 = 56.61 and 71.7 * 1.7 =
    // 121.89, so the size promised before rasterising and the size really made agree only if both
    // are rounded the same way.
    const auto svg = scratch.Write("odd.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="33.3" height="71.7">)"
                                              R"(<rect width="33.3" height="71.7" fill="#ff0000"/></svg>)");
    std::string error;
    // The fixture has already loaded a texture, so the counter is compared with this snapshot
    // instead of with zero.
    const auto before = r().TextureStats();
    const TextureId id = r().RequestTexture(svg, 1.7f, &error);
    ASSERT_NE(id, kNoTexture) << error;
    EXPECT_FALSE(r().TextureReady(id));
    EXPECT_EQ(r().TextureStats().rasterisations, before.rasterisations);
    const Vec2i promised = r().TextureSize(id);
    EXPECT_EQ(r().RequestTexture(svg, 1.7f, &error), id) << "one texture per file and scale";
    r().BeginFrame(kBlack);
    r().DrawSprite(id, kCx, kCy, 20, 20, 0, Color::White());
    r().EndFrame();
    EXPECT_TRUE(r().TextureReady(id));
    EXPECT_EQ(r().TextureSize(id), promised) << "the size known before is the size made";
    EXPECT_EQ(r().TextureStats().rasterisations, before.rasterisations + 1);
    ExpectPixel(kCx, kCy, kRed, "drawn at its first draw");
    // Loading it now finds it made: nothing is rasterised again.
    EXPECT_EQ(r().LoadTexture(svg, 1.7f, &error), id);
    EXPECT_EQ(r().TextureStats().rasterisations, before.rasterisations + 1);
}

TEST_F(Sprites, DroppedTexturesKeepTheirIdsAndAreMadeAgainWhenDrawn) {
    std::string error;
    const TextureId big = r().RequestTexture(svg_, 2.f, &error);
    ASSERT_NE(big, kNoTexture) << error;
    // One call uses both textures, through the plain and the filled path, so both have to remake
    // what was dropped. The filled sprite covers the left half of the plain one with the same
    // picture.
    auto draw = [&] {
        r().BeginFrame(kBlack);
        r().DrawSprite(texture_, kCx, kCy, 32, 32, 0, Color::White());
        r().DrawFilledSprite(big, kCx, kCy, 32, 32, 0, Color::White(), 0.5f, FillDirection::LeftToRight);
        r().EndFrame();
    };
    draw();
    const auto drawn = r().TextureStats();
    EXPECT_EQ(drawn.ready, 2);
    r().DropTextures();
    EXPECT_FALSE(r().TextureReady(texture_));
    EXPECT_EQ(r().TextureStats().ready, 0);
    EXPECT_EQ(r().TextureSize(texture_), (Vec2i{32, 32})) << "its size stays known";
    draw();
    EXPECT_EQ(r().TextureStats().ready, 2);
    // Exactly one rasterisation for each of the two textures: dropping gives up the pixels but not
    // the id, size or source, and the next draw rebuilds from those.
    EXPECT_EQ(r().TextureStats().rasterisations, drawn.rasterisations + 2);
    ExpectQuadrants({kRed, kGreen, kBlue, kYellow}, "both made again");
}

TEST_F(Sprites, PreloadedTexturesAreMadeOnceWhetherTheWorkerOrTheDrawComesFirst) {
    std::string error;
    std::vector<TextureId> ids;
    // None of these scales is 1, so five new textures come on top of the fixture's own, which is
    // already made.
    for (float scale : {0.5f, 0.75f, 1.5f, 2.f, 3.f}) ids.push_back(r().RequestTexture(svg_, scale, &error));
    const auto before = r().TextureStats();
    r().PreloadTextures();
    // How the five divide between waiting and finished depends on the worker's progress, so the
    // sum is checked.
    EXPECT_EQ(r().TextureStats().queued + r().TextureStats().ready, before.ready + 5);
    // Drawn at once: each draw takes its own texture from the worker, waiting if need be.
    r().BeginFrame(kBlack);
    for (TextureId id : ids) r().DrawSprite(id, kCx, kCy, 32, 32, 0, Color::White());
    r().EndFrame();
    // The five sprites lie exactly on top of each other, so the colours vouch for the last one.
    // That each was made, and made once, is shown by the counters.
    ExpectQuadrants({kRed, kGreen, kBlue, kYellow}, "preloaded");
    EXPECT_EQ(r().TextureStats().queued, 0);
    EXPECT_EQ(r().TextureStats().rasterisations, before.rasterisations + 5);
    // Queued and dropped before anything took them: nothing is made, nothing leaks.
    r().DropTextures();
    r().PreloadTextures();
    r().DropTextures();
    EXPECT_EQ(r().TextureStats().queued, 0);
    EXPECT_EQ(r().TextureStats().ready, 0);
    // Queued when the renderer goes: the worker stops with it.
    r().PreloadTextures();
}

TEST_F(Sprites, OrientationFlipAndTurn) {
    struct Case {
        const char* what;
        float angle;
        bool flipX;
        Quadrants expected;
    };
    // Positive angles turn counter-clockwise. At 90 degrees the red upper-left quadrant moves to
    // the lower left, green to the upper left, yellow to the upper right and blue to the lower
    // right, which gives the third row. Quadrants are listed up-left, up-right, down-left,
    // down-right.
    const Case cases[] = {
        {"upright", 0, false, {kRed, kGreen, kBlue, kYellow}},
        {"mirrored", 0, true, {kGreen, kRed, kYellow, kBlue}},
        {"quarter turn counter-clockwise", 90, false, {kGreen, kYellow, kRed, kBlue}},
        {"quarter turn clockwise", -90, false, {kBlue, kRed, kYellow, kGreen}},
        {"half turn", 180, false, {kYellow, kBlue, kGreen, kRed}},
    };
    for (const Case& c : cases) {
        r().BeginFrame(kBlack);
        r().DrawSprite(texture_, kCx, kCy, 32, 32, c.angle, Color::White(), c.flipX);
        r().EndFrame();
        ExpectQuadrants(c.expected, c.what);
        // The sprite reaches 16 px from its centre, and a square keeps that reach after quarter
        // and half turns, so 20 px out must stay clear.
        ExpectPixel(kCx + 20, kCy, kBlack, std::string(c.what) + " outside");
    }
}

TEST_F(Sprites, SizeAndTint) {
    r().BeginFrame(kBlack);
    // Squashed to 40 x 20, tinted so only the red channel survives: red stays, yellow goes
    // red, green and blue go black.
    r().DrawSprite(texture_, kCx, kCy, 40, 20, 0, Color{1, 0, 0, 1});
    r().EndFrame();
    LitBounds b = FindLit(r(), kBlack);
    // A width of 40 covers x 12 to 51. The green quadrant goes black and no longer counts as lit,
    // but yellow turned red still reaches the right edge, so the bounds show the full width.
    EXPECT_EQ(b.minX, kCx - 20);
    EXPECT_EQ(b.maxX, kCx + 19);
    ExpectPixel(kCx - 15, kCy + 5, kRed, "red quadrant");
    ExpectPixel(kCx + 15, kCy - 5, kRed, "yellow quadrant through a red tint");
    ExpectPixel(kCx + 15, kCy + 5, kBlack, "green quadrant through a red tint");
    ExpectPixel(kCx, kCy + 11, kBlack, "above the squashed sprite");
}

// The fixture has made a single texture, so these large ids belong to none. Plain, turned and
// filled drawing must all skip them without disturbing the frame.
TEST_F(Sprites, UnknownTexturesDrawNothing) {
    r().BeginFrame(kBlack);
    r().DrawSprite(kNoTexture, kCx, kCy, 30, 30, 0, Color::White());
    r().DrawSprite(12345, kCx, kCy, 30, 30, 45, Color::White());
    r().DrawFilledSprite(777, kCx, kCy, 30, 30, 0, Color::White(), 0.5f,
                         FillDirection::LeftToRight);
    r().EndFrame();
    EXPECT_EQ(FindLit(r(), kBlack).count, 0);
}

TEST_F(Sprites, FilledSpritesShowOnlyTheKeptPart) {
    struct Case {
        const char* what;
        FillDirection direction;
        float angle;
        bool flipX;
        Quadrants expected;
    };
    // At half fill the cut runs through the centre, 8 px from the sample points. The fill
    // direction refers to the sprite's own frame after mirroring: mirrored art has green and
    // yellow on its left, and those are what remains. The turn comes last and carries the cut with
    // it, so the kept red and blue end up below the centre.
    const Case cases[] = {
        {"left part", FillDirection::LeftToRight, 0, false, {kRed, kBlack, kBlue, kBlack}},
        {"right part", FillDirection::RightToLeft, 0, false, {kBlack, kGreen, kBlack, kYellow}},
        {"bottom part", FillDirection::BottomToTop, 0, false, {kBlack, kBlack, kBlue, kYellow}},
        {"top part", FillDirection::TopToBottom, 0, false, {kRed, kGreen, kBlack, kBlack}},
        {"left part of mirrored art", FillDirection::LeftToRight, 0, true,
         {kGreen, kBlack, kYellow, kBlack}},
        // The bar turns with its sprite: its left half swings down under the centre.
        {"left part turned a quarter", FillDirection::LeftToRight, 90, false,
         {kBlack, kBlack, kRed, kBlue}},
    };
    for (const Case& c : cases) {
        r().BeginFrame(kBlack);
        r().DrawFilledSprite(texture_, kCx, kCy, 32, 32, c.angle, Color::White(), 0.5f,
                             c.direction, c.flipX);
        r().EndFrame();
        ExpectQuadrants(c.expected, c.what);
    }
}

TEST_F(Sprites, FillAmountEdges) {
    struct Case {
        float fill;
        int lit;  // pixels drawn
    };
    // A quarter of 32 columns is 8, times 32 rows. Amounts below 0 act like 0 and amounts above 1
    // like 1. Counting works because none of the picture's colours is black, so each drawn pixel
    // differs from the background.
    const Case cases[] = {{0.f, 0}, {-1.f, 0}, {0.25f, 8 * 32}, {1.f, 32 * 32}, {3.f, 32 * 32}};
    for (const Case& c : cases) {
        r().BeginFrame(kBlack);
        r().DrawFilledSprite(texture_, kCx, kCy, 32, 32, 0, Color::White(), c.fill,
                             FillDirection::LeftToRight);
        r().EndFrame();
        LitBounds b = FindLit(r(), kBlack);
        EXPECT_EQ(b.count, c.lit) << "fill " << c.fill;
        // With nothing lit there is no left edge to compare. Otherwise the fill must start at the
        // sprite's left side, x = 16.
        if (c.lit > 0) {
            EXPECT_EQ(b.minX, kCx - 16) << "fill " << c.fill;
        }
    }
}

TEST_F(Sprites, PngLoadsToo) {
    // Write the frame out as a PNG and load that back as a sprite.
    r().BeginFrame(kBlack);
    r().DrawRect(0, 0, kW / 2, kH, kGreen);
    r().EndFrame();
    std::string error;
    auto png = scratch_.path() / "frame.png";
    ASSERT_TRUE(window_->SaveScreenshot(png, &error)) << error;
    TextureId id = r().LoadTexture(png, 3.f, &error);  // the scale means nothing for a bitmap
    ASSERT_NE(id, kNoTexture) << error;
    EXPECT_EQ(r().TextureSize(id), (Vec2i{kW, kH}));
    // Another scale still finds the same texture, unlike with an SVG, where each scale has its
    // own.
    EXPECT_EQ(r().LoadTexture(png, 1.f, &error), id);
    // Cleared to red, so that the black expected on the right can come only from the image and not
    // from an empty background.
    r().BeginFrame(kRed);
    r().DrawSprite(id, kW / 2.f, kH / 2.f, kW, kH, 0, Color::White());
    r().EndFrame();
    ExpectPixel(5, 5, kGreen, "left half from the png");
    ExpectPixel(kW - 5, 5, kBlack, "right half from the png");
}

TEST(TextureErrors, BadInputIsRefusedWithTheFileNamed) {
    auto window = MakeHeadless(16, 16);
    ASSERT_NE(window, nullptr);
    ScratchFolder scratch;
    auto good = scratch.Write("ok.svg",
                              R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4">)"
                              R"(<rect width="4" height="4" fill="#fff"/></svg>)");
    auto broken = scratch.Write("broken.svg", "this is not an svg at all");
    auto fakePng = scratch.Write("fake.png", "not a png either");
    struct Case {
        std::filesystem::path file;
        float scale;
        const char* mentions;
    };
    // The scale cases use a sound file, leaving the scale as the sole reason for refusal. NaN has
    // its own row because it compares false with everything, so a plain test for "zero or less"
    // would let it through.
    const Case cases[] = {
        {scratch.path() / "missing.png", 1.f, "no such file"},
        {scratch.path(), 1.f, "no such file"},  // a folder
        {broken, 1.f, ""},
        {fakePng, 1.f, ""},
        {good, 0.f, "raster scale"},
        {good, -2.f, "raster scale"},
        {good, std::nanf(""), "raster scale"},
    };
    for (const Case& c : cases) {
        // A new string for each case, so that a message left by the previous one cannot satisfy
        // the checks.
        std::string error;
        EXPECT_EQ(window->renderer().LoadTexture(c.file, c.scale, &error), kNoTexture)
            << c.file;
        EXPECT_NE(error.find(c.file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
    // The error text is optional: a null pointer must still give a plain refusal.
    EXPECT_EQ(window->renderer().LoadTexture(scratch.path() / "missing.png", 1.f, nullptr),
              kNoTexture);
    std::string error;
    // The same file was refused three times above for its scale. Loading it now shows that a
    // refusal is not remembered against the file.
    EXPECT_NE(window->renderer().LoadTexture(good, 1.f, &error), kNoTexture) << error;
}

}  // namespace
}  // namespace sf::test
