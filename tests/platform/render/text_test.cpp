// Text labels: where they land, their colour, and the label cache staying bounded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/random.hpp"
#include "render_test_util.hpp"

namespace sf::test {
namespace {

// Draws short labels on a small headless window and checks them in two ways: by scanning the
// finished frame for pixels that differ from black, and by reading the renderer's text cache
// counters. SetUp opens the window and loads the default font at 20 pixels, and a failure there
// stops the test before its body runs. DrawOne runs one complete frame and returns the bounds of
// what it lit. The cache tests issue their own BeginFrame, DrawText and EndFrame, because they
// need several labels or many frames. Every test gets a new window, so no counter carries over
// from one to the next.
class Text : public ::testing::Test {
protected:
    static constexpr int kW = 200, kH = 80;
    void SetUp() override {
        window_ = MakeHeadless(kW, kH);
        ASSERT_NE(window_, nullptr);
        std::filesystem::path ttf = Renderer::FindDefaultFont();
        ASSERT_FALSE(ttf.empty()) << "DejaVuSans.ttf missing (package fonts-dejavu-core)";
        std::string error;
        font_ = r().LoadFont(ttf, 20, &error);
        ASSERT_NE(font_, kNoFont) << error;
    }
    Renderer& r() { return window_->renderer(); }
    // The bounds are read after EndFrame, from the finished frame, and black is both the clear
    // colour and the colour FindLit treats as unlit.
    LitBounds DrawOne(std::string_view text, TextAlign align, Color colour = Color::White()) {
        r().BeginFrame(kBlack);
        r().DrawText(font_, text, kBoxX, kBoxY, kBoxW, kBoxH, colour, align);
        r().EndFrame();
        return FindLit(r(), kBlack);
    }
    // The box ends at x 180 and y 50, inside the 200 by 80 window, so text spilling over any side
    // lights pixels that the bounds checks can see.
    static constexpr float kBoxX = 20, kBoxY = 10, kBoxW = 160, kBoxH = 40;

    std::unique_ptr<Window> window_;
    FontId font_ = kNoFont;
};

TEST_F(Text, DrawsInsideItsBox) {
    LitBounds b = DrawOne("Springfoot", TextAlign::Left);
    EXPECT_GT(b.count, 50);
    EXPECT_GE(b.minX, kBoxX);
    EXPECT_LE(b.maxX, kBoxX + kBoxW);
    EXPECT_GE(b.minY, kBoxY);
    EXPECT_LE(b.maxY, kBoxY + kBoxH);
}

TEST_F(Text, AlignmentAcrossTheBoxAndCentredVertically) {
    LitBounds left = DrawOne("Hi", TextAlign::Left);
    LitBounds centre = DrawOne("Hi", TextAlign::Center);
    LitBounds right = DrawOne("Hi", TextAlign::Right);
    ASSERT_GT(left.count, 0);
    EXPECT_LE(left.minX - kBoxX, 4) << "left text starts at the box's left edge";
    // The box's last column is 20 + 160 - 1 = 179, so the rightmost lit pixel may be no further
    // left than 175.
    EXPECT_LE(kBoxX + kBoxW - 1 - right.maxX, 4) << "right text ends at the box's right edge";
    const float boxMid = kBoxX + kBoxW / 2;
    EXPECT_NEAR((centre.minX + centre.maxX) / 2.f, boxMid, 3.f);
    EXPECT_EQ(right.maxX - right.minX, left.maxX - left.minX) << "same glyphs, just moved";
    EXPECT_EQ(left.minY, right.minY);
    // The box's middle is at y 30. The tolerance of 6 allows for letters without descenders, whose
    // ink is not centred within the height of the line.
    EXPECT_NEAR((left.minY + left.maxY) / 2.f, kBoxY + kBoxH / 2, 6.f);
}

TEST_F(Text, ColourTintsTheGlyphs) {
    DrawOne("Colour", TextAlign::Center, kRed);
    int lit = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            Color c = PixelAt(r(), x, y);
            if (c.r > 0.01f) ++lit;
            // Smoothed glyph edges fade from red towards black, so even a partly covered pixel
            // must have no green or blue in it.
            ASSERT_LT(c.g + c.b, 0.01f) << "non-red pixel at " << x << ", " << y;
        }
    }
    EXPECT_GT(lit, 30);
}

TEST_F(Text, SeveralLinesStackDownward) {
    LitBounds one = DrawOne("Line", TextAlign::Left);
    LitBounds two = DrawOne("Line\nLine", TextAlign::Left);
    // Strictly more than twice the height of one line, because the gap between the two lines
    // counts as well.
    EXPECT_GT(two.maxY - two.minY, 2 * (one.maxY - one.minY));
    // The same glyphs twice should light twice the pixels, give or take a tenth of one line: 200
    // lit for one line allows 380 to 420 for two.
    EXPECT_NEAR(two.count, 2 * one.count, one.count / 10);
}

TEST_F(Text, NothingToDrawIsFine) {
    EXPECT_EQ(DrawOne("", TextAlign::Left).count, 0);
    r().BeginFrame(kBlack);
    // Neither id belongs to the font loaded in SetUp. Both draws have to be skipped without
    // upsetting the frame, which is then finished and scanned as usual.
    r().DrawText(kNoFont, "x", 0, 0, 50, 50, Color::White(), TextAlign::Left);
    r().DrawText(99, "x", 0, 0, 50, 50, Color::White(), TextAlign::Left);
    r().EndFrame();
    EXPECT_EQ(FindLit(r(), kBlack).count, 0);
    EXPECT_EQ(r().MeasureText(kNoFont, "x"), (Vec2i{0, 0}));
    Vec2i size = r().MeasureText(font_, "Hi");
    EXPECT_GT(size.x, 0);
    EXPECT_GT(size.y, 0);
}

TEST_F(Text, FontErrorsNameTheFile) {
    ScratchFolder scratch;
    auto junk = scratch.Write("junk.ttf", "not a font");
    struct Case {
        std::filesystem::path file;
        int size;
        const char* mentions;
    };
    const Case cases[] = {
        {scratch.path() / "missing.ttf", 20, "no such file"},
        {junk, 20, ""},
        {Renderer::FindDefaultFont(), 0, "pixel size"},
        {Renderer::FindDefaultFont(), -3, "pixel size"},
    };
    for (const Case& c : cases) {
        std::string error;
        // Each row must fail with kNoFont and an error holding both the file's path and the text
        // in mentions.
        EXPECT_EQ(r().LoadFont(c.file, c.size, &error), kNoFont) << c.file;
        EXPECT_NE(error.find(c.file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
    std::string error;
    // Asking again for the file and size used in SetUp gives back the same id rather than a second
    // font.
    EXPECT_EQ(r().LoadFont(Renderer::FindDefaultFont(), 20, &error), font_) << "cached";
    EXPECT_FALSE(Renderer::FindDefaultFont(true).empty());
}

TEST_F(Text, AnUnchangedLabelRendersOnce) {
    for (int frame = 0; frame < 50; ++frame) {
        r().BeginFrame(kBlack);
        r().DrawText(font_, "Score 10", 0, 0, 100, 30, Color::White(), TextAlign::Left);
        // A colour change alone does not need a new render.
        r().DrawText(font_, "Score 10", 0, 40, 100, 30, Color{1, 1, 1, frame / 50.f},
                     TextAlign::Left);
        r().EndFrame();
    }
    Renderer::TextCacheStats stats = r().TextStats();
    // The loop draws the label 100 times at two heights and with alpha from 0 to 0.98, yet
    // position and colour leave the cached picture valid, so one render serves them all.
    EXPECT_EQ(stats.renders, 1u);
    EXPECT_EQ(stats.entries, 1);
    EXPECT_EQ(stats.liveTextures, 1);
}

TEST_F(Text, ALabelChangingEveryFrameDoesNotGrowTheCache) {
    Renderer::TextCacheStats atHalf;
    for (int frame = 1; frame <= 1000; ++frame) {
        r().BeginFrame(kBlack);
        r().DrawText(font_, "fps " + std::to_string(frame), 0, 0, 100, 30, Color::White(),
                     TextAlign::Left);
        r().DrawText(font_, "steady", 0, 40, 100, 30, Color::White(), TextAlign::Left);
        r().EndFrame();
        // Sampled halfway so the entry count can be compared with the one at frame 1000: equal
        // counts show that old labels leave as fast as new ones arrive.
        if (frame == 500) atHalf = r().TextStats();
    }
    Renderer::TextCacheStats atEnd = r().TextStats();
    EXPECT_EQ(atEnd.entries, atHalf.entries) << "the cache kept growing";
    EXPECT_LE(atEnd.entries, atEnd.capacity);
    EXPECT_EQ(atEnd.liveTextures, atEnd.entries) << "textures leaked or were lost";
    EXPECT_EQ(atEnd.renders, 1000u + 1u) << "each new text once, the steady label once";
    // The current text is what is on screen: one more frame with the same text renders nothing.
    r().BeginFrame(kBlack);
    r().DrawText(font_, "fps 1000", 0, 0, 100, 30, Color::White(), TextAlign::Left);
    r().EndFrame();
    EXPECT_EQ(r().TextStats().renders, atEnd.renders);
}

TEST_F(Text, AFullCacheDropsTheLeastRecentlyDrawnLabel) {
    r().SetTextCacheCapacity(3);
    // Draws the labels in one frame and returns the running total of renders, so a cached label
    // leaves the number unchanged and a missing one adds 1.
    auto frame = [&](std::initializer_list<const char*> labels) {
        r().BeginFrame(kBlack);
        for (const char* label : labels) {
            r().DrawText(font_, label, 0, 0, 100, 30, Color::White(), TextAlign::Left);
        }
        r().EndFrame();
        return r().TextStats().renders;
    };
    EXPECT_EQ(frame({"a", "b", "c"}), 3u);
    // Drawing a and c again makes b the oldest of the three, which decides what is dropped when d
    // arrives.
    EXPECT_EQ(frame({"a", "c"}), 3u);
    EXPECT_EQ(frame({"d"}), 4u) << "b was least recently drawn and makes room";
    EXPECT_EQ(frame({"a", "c", "d"}), 4u) << "still cached";
    EXPECT_EQ(frame({"b"}), 5u) << "b was dropped";
    EXPECT_EQ(r().TextStats().entries, 3);
    EXPECT_EQ(r().TextStats().liveTextures, 3);
}

TEST_F(Text, LabelsNotDrawnForAWhileAreFreed) {
    r().SetTextCacheIdleFrames(5);
    r().BeginFrame(kBlack);
    r().DrawText(font_, "menu", 0, 0, 100, 30, Color::White(), TextAlign::Left);
    r().DrawText(font_, "hud", 0, 0, 100, 30, Color::White(), TextAlign::Left);
    r().EndFrame();
    for (int i = 0; i < 10; ++i) {
        r().BeginFrame(kBlack);
        r().DrawText(font_, "hud", 0, 0, 100, 30, Color::White(), TextAlign::Left);
        r().EndFrame();
    }
    // "menu" goes ten frames undrawn against a limit of five and is freed, while "hud" is drawn in
    // every frame and stays.
    EXPECT_EQ(r().TextStats().entries, 1);
    EXPECT_EQ(r().TextStats().liveTextures, 1);
}

TEST_F(Text, ShrinkingTheCacheKeepsTheNewestLabels) {
    for (const char* label : {"one", "two", "three", "four"}) {
        r().BeginFrame(kBlack);
        r().DrawText(font_, label, 0, 0, 100, 30, Color::White(), TextAlign::Left);
        r().EndFrame();
    }
    r().SetTextCacheCapacity(2);
    // The new capacity applies at once: the count is down to 2 before another frame begins.
    EXPECT_EQ(r().TextStats().entries, 2);
    EXPECT_EQ(r().TextStats().liveTextures, 2);
    auto renders = r().TextStats().renders;
    r().BeginFrame(kBlack);
    r().DrawText(font_, "four", 0, 0, 100, 30, Color::White(), TextAlign::Left);
    // Both labels come from the cache without a render, which shows that "one" and "two" were the
    // ones dropped.
    r().DrawText(font_, "three", 0, 0, 100, 30, Color::White(), TextAlign::Left);
    r().EndFrame();
    EXPECT_EQ(r().TextStats().renders, renders);
}

TEST_F(Text, ChurnNeverLosesTrackOfCachedLabels) {
    // Random labels through a small cache: evictions rearrange the lookup table, and a label
    // drawn twice in one frame must still be found the second time.
    r().SetTextCacheCapacity(16);
    // A fixed seed repeats the same order of labels on each run, so a failure can be reproduced.
    Random::Seed(1234);
    std::vector<std::string> pool;
    // Forty labels against sixteen places keep evictions going throughout the run.
    for (int i = 0; i < 40; ++i) pool.push_back("label " + std::to_string(i * 7919));
    for (int frame = 0; frame < 400; ++frame) {
        r().BeginFrame(kBlack);
        for (int k = 0; k < 6; ++k) {
            const std::string& label = pool[static_cast<std::size_t>(Random::Range(0, 40))];
            r().DrawText(font_, label, 0, 0, 100, 30, Color::White(), TextAlign::Left);
            // Read after the first draw, so the two draws that follow may add one render between
            // them at most: from 12, a total of 13 passes and 14 fails.
            auto renders = r().TextStats().renders;
            r().DrawText(font_, label, 0, 0, 100, 30, Color::White(), TextAlign::Right);
            r().DrawText(font_, label, 0, 0, 100, 30, Color::White(), TextAlign::Left);
            ASSERT_LE(r().TextStats().renders, renders + 1) << "frame " << frame;
        }
        r().EndFrame();
        Renderer::TextCacheStats s = r().TextStats();
        ASSERT_LE(s.entries, 16);
        ASSERT_EQ(s.liveTextures, s.entries);
    }
}

}  // namespace
}  // namespace sf::test
