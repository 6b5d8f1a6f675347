// Image sizes read from the files without rasterising them: the same sizes the rasteriser
// (SDL_image) gives, kept per file, read again when the file changes.
#include "platform/render/image_info.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "render_test_util.hpp"

namespace sf::test {
namespace {

// The size SDL_image rasterises an SVG text to at its own size, or (0, 0).
Vec2i RasterisedSize(const std::string& text, int width = 0) {
    // The stream reads straight from the string's bytes without a copy, so `text` has to stay
    // alive until the loader has returned.
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    // With a width given, the height of 0 lets SDL_image work the height out from the drawing's
    // proportions. A width of 0 or less falls back to the drawing's own size.
    SDL_Surface* s = width > 0 ? IMG_LoadSizedSVG_RW(rw, width, 0) : IMG_LoadSVG_RW(rw);
    // These loaders leave the stream open, so it is closed here, before the null check, and a
    // failed load does not leak it.
    SDL_RWclose(rw);
    if (!s) return {};
    Vec2i size{s->w, s->h};
    SDL_FreeSurface(s);
    return size;
}

// `before` lands ahead of the root element, for a declaration or a comment, while `attributes` go
// inside its opening tag. The rectangle gives a text without any size still something to measure.
std::string Svg(const std::string& attributes, const std::string& before = "") {
    return before + "<svg xmlns=\"http://www.w3.org/2000/svg\" " + attributes +
           "><rect x=\"1\" y=\"1\" width=\"10\" height=\"10\" fill=\"#f00\"/></svg>";
}

// Both the parser and SDL_image must match the same table, so a row cannot pass by agreeing with
// the parser alone. Absolute units go through 96 dots to the inch: 72pt is one inch and 6pc is one
// inch, both 96 pixels, and so are 25.4mm and 2.54cm.
TEST(SvgSize, ReadFromTheTextAsTheRasteriserReadsIt) {
    struct Case {
        const char* what;
        std::string text;
        Vec2i pixels;
    };
    const Case cases[] = {
        {"width and height", Svg(R"(width="80" height="60")"), {80, 60}},
        {"in px", Svg(R"(width="80px" height="60px")"), {80, 60}},
        {"fractions round up", Svg(R"(width="80.4" height="59.01")"), {81, 60}},
        {"an exponent", Svg(R"(width="8e1" height="0.6E2")"), {80, 60}},
        {"inches at 96 dpi", Svg(R"(width="2in" height="1in")"), {192, 96}},
        {"points, picas", Svg(R"(width="72pt" height="6pc")"), {96, 96}},
        {"millimetres, centimetres", Svg(R"(width="25.4mm" height="2.54cm")"), {96, 96}},
        {"the view box alone", Svg(R"(viewBox="0 0 50 100")"), {50, 100}},
        {"a view box with commas", Svg(R"(viewBox="0,0,50,100")"), {50, 100}},
        {"per cent sizes take the view box", Svg(R"(width="100%" height="100%" viewBox="5 5 40 30")"), {40, 30}},
        {"a zero width takes the view box", Svg(R"(width="0" height="20" viewBox="0 0 40 30")"), {40, 20}},
        {"the size wins over the view box", Svg(R"(width="60" height="30" viewBox="0 0 120 60")"), {60, 30}},
        {"single quotes, lines between", Svg("width='33'\n   height='44'"), {33, 44}},
        {"a declaration and a comment first",
         Svg(R"(width="20" height="10")", "<?xml version=\"1.0\"?>\n<!-- art -->\n"), {20, 10}},
    };
    for (const Case& c : cases) {
        float w = 0, h = 0;
        std::string why;
        ASSERT_TRUE(ParseSvgSize(c.text, w, h, &why)) << c.what << ": " << why;
        // The parser hands back unrounded sizes and a started pixel counts as a whole one: 80.4 by
        // 59.01 becomes 81 by 60.
        EXPECT_EQ((Vec2i{static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h))}), c.pixels) << c.what;
        EXPECT_EQ(RasterisedSize(c.text), c.pixels) << c.what << " (the rasteriser disagrees)";
    }
}

// A refusal must come with its reason. The check looks for a fragment of the message, so the
// wording around it may change freely. The commented-out element has a width, and the parser must
// still not take it for the root.
TEST(SvgSize, TextsWhoseSizeNeedsTheDrawingAreRefusedWithTheReason) {
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"not an svg", "this is not an svg at all", "no <svg> element"},
        {"an svg element in a comment only", "<!-- <svg width='4'> -->", "no <svg> element"},
        {"no size, no view box", Svg(""), "neither a size nor a view box"},
        {"font units", Svg(R"(width="10em" height="4ex")"), "font units"},
        {"a negative size", Svg(R"(width="-5" height="5")"), "not above 0"},
    };
    for (const Case& c : cases) {
        float w = 0, h = 0;
        std::string why;
        EXPECT_FALSE(ParseSvgSize(c.text, w, h, &why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
}

TEST(SvgSize, ScaledSizesAreWhatTheRasteriserMakes) {
    ScratchFolder scratch;
    const std::string texts[] = {Svg(R"(width="80" height="60")"), Svg(R"(width="33.3" height="71.7")"),
                                 Svg(R"(viewBox="0 0 108 192.5")"), Svg(R"(width="7" height="300")")};
    // The number gives each text a path of its own (art0.svg, art1.svg and so on). Under one
    // shared name the sizes kept per file could answer for an earlier text within the same check
    // round.
    int n = 0;
    for (const std::string& text : texts) {
        ImageInfo info;
        std::string error;
        const std::string name = "art" + std::to_string(n++) + ".svg";
        ASSERT_TRUE(ReadImageInfo(scratch.Write(name, text), info, &error)) << error;
        // The smallest scale takes the 7 wide drawing to 0.35 of a pixel. The raster width must
        // still come out above 0 there, or RasterisedSize would fall back to the unscaled size.
        for (float scale : {0.05f, 0.25f, 0.5946f, 1.f, 1.19f, 2.5f, 8.f}) {
            // Scale 1 is compared with the loader that takes no width. The other scales pass
            // through a whole-pixel width, and the height follows from that rounded width, which
            // is what SvgRasterSize has to reproduce.
            const Vec2i expected = scale == 1.f ? RasterisedSize(text) : RasterisedSize(text, SvgRasterWidth(info, scale));
            EXPECT_EQ(SvgRasterSize(info, scale), expected) << text << " at " << scale;
        }
    }
}

TEST(ImageInfoFiles, SizesAreKeptPerFileAndReadAgainWhenItChangedBetweenCheckRounds) {
    // Each case measures flag.svg, changes it (or not) and asks again, in the same check round
    // or after it ended: within one round the first look is trusted; across rounds a file of
    // another length or time is measured anew and an unchanged one is served from the cache.
    const std::string small = Svg(R"(width="40" height="20")");
    const std::string large = Svg(R"(width="400" height="200")");
    const std::string sameLength = Svg(R"(width="80" height="60")");
    // The case with the newer time proves something only while both texts are equally long: then
    // the length cannot give the change away and the file time has to.
    ASSERT_EQ(small.size(), sameLength.size());
    struct Case {
        const char* name;
        std::string then;  // the file's text before the second ask (empty: left alone)
        bool newRound;
        bool timeMoves;  // its time set a minute on, as an editor saving it does
        Vec2i expected;
        int measures;  // measurings of the second ask
        Vec2i afterRound;  // what a third ask, after the round ended, gives
    };
    const Case cases[] = {
        {"unchanged, same round", "", false, false, {40, 20}, 0, {40, 20}},
        {"unchanged, next round", "", true, false, {40, 20}, 0, {40, 20}},
        {"another length, next round", large, true, false, {400, 200}, 1, {400, 200}},
        {"same length, newer time, next round", sameLength, true, true, {80, 60}, 1, {80, 60}},
        {"another length, same round: the first look holds", large, false, false, {40, 20}, 0, {400, 200}},
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        const auto file = scratch.Write("flag.svg", small);
        ImageInfo info;
        std::string error;
        ASSERT_TRUE(ReadImageInfo(file, info, &error)) << c.name << ": " << error;
        EXPECT_EQ(info.pixels, (Vec2i{40, 20})) << c.name;
        EXPECT_TRUE(info.svg) << c.name;
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(ReadImageInfo(file, info, &error)) << c.name;
        // The counter is sampled after the first measuring and the repeats, so the difference
        // checked below belongs to the second ask alone.
        const int reads = ImageInfoReads();
        // The time is taken from the first version, so adding a minute gives a different time
        // however coarse the file system's clock is.
        const auto written = std::filesystem::last_write_time(file);
        if (!c.then.empty()) scratch.Write("flag.svg", c.then);
        // This has to follow the rewrite, which would otherwise stamp the file with the current
        // time again.
        if (c.timeMoves) std::filesystem::last_write_time(file, written + std::chrono::minutes(1));
        if (c.newRound) EndImageCheckRound();
        ASSERT_TRUE(ReadImageInfo(file, info, &error)) << c.name << ": " << error;
        EXPECT_EQ(info.pixels, c.expected) << c.name;
        // A difference of 0 means the answer came from the cache, 1 that the file was measured
        // again. The size alone could not tell these apart for an unchanged file.
        EXPECT_EQ(ImageInfoReads(), reads + c.measures) << c.name;
        // Ending the round here makes the third ask look at the file again. In the last case the
        // kept 40 by 20 gives way to 400 by 200 at this point.
        EndImageCheckRound();
        ASSERT_TRUE(ReadImageInfo(file, info, &error)) << c.name << ": " << error;
        EXPECT_EQ(info.pixels, c.afterRound) << c.name << ": after the round ended";
    }
}

// A failed look is not remembered: no round ends between the two asks, yet the second finds the
// file. The first ask also shows that the error text may be left out by passing null.
TEST(ImageInfoFiles, AMissingFileIsLookedForAtEachAsk) {
    ScratchFolder scratch;
    const auto file = scratch.path() / "late.svg";
    ImageInfo info;
    EXPECT_FALSE(ReadImageInfo(file, info, nullptr));
    scratch.Write("late.svg", Svg(R"(width="12" height="34")"));
    std::string error;
    ASSERT_TRUE(ReadImageInfo(file, info, &error)) << "in the same round: " << error;
    EXPECT_EQ(info.pixels, (Vec2i{12, 34}));
}

// One table covers three ways to a size: the PNG header, decoding the BMP, and rasterising an SVG
// that states no size. For the last, the expected value is asked from SDL_image, since the text
// holds no number to compare with.
TEST(ImageInfoFiles, PngSizesComeFromTheHeaderOtherSizesFromDecodingOnce) {
    ScratchFolder scratch;
    // A PNG made by SDL, with a header only SDL_image can have written.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 37, 21, 32, SDL_PIXELFORMAT_RGBA32);
    const auto png = scratch.path() / "tile.png";
    ASSERT_EQ(IMG_SavePNG(s, png.string().c_str()), 0);
    const auto bmp = scratch.path() / "tile.bmp";
    ASSERT_EQ(SDL_SaveBMP(s, bmp.string().c_str()), 0);
    SDL_FreeSurface(s);
    // An SVG whose size needs its drawing: the rasteriser measures it once.
    const std::string unsized = Svg("");
    const auto svg = scratch.Write("unsized.svg", unsized);
    struct Case {
        std::filesystem::path file;
        Vec2i pixels;
    };
    const Case cases[] = {{png, {37, 21}}, {bmp, {37, 21}}, {svg, RasterisedSize(unsized)}};
    for (const Case& c : cases) {
        ImageInfo info;
        std::string error;
        ASSERT_TRUE(ReadImageInfo(c.file, info, &error)) << c.file << ": " << error;
        EXPECT_EQ(info.pixels, c.pixels) << c.file;
    }
    // 24 bytes are the least that hold a PNG's size: 8 of signature, 4 of chunk length, 4 of chunk
    // type (bytes 12 to 15), then 4 each for width and height. Byte 13 is thus the H of IHDR.
    std::string header(24, '\0');
    std::ifstream(png, std::ios::binary).read(header.data(), 24);
    Vec2i size;
    EXPECT_TRUE(ParsePngSize(header, size));
    EXPECT_EQ(size, (Vec2i{37, 21}));
    header[13] = 'X';  // no IHDR chunk first
    EXPECT_FALSE(ParsePngSize(header, size));
    // 20 bytes end right after the width, so the height is missing and the header must be refused.
    EXPECT_FALSE(ParsePngSize(header.substr(0, 20), size));
}

// Four kinds of failure must each name the path in the error: a file that is not there, a folder,
// a PNG with the wrong content and an SVG without an svg element.
TEST(ImageInfoFiles, UnreadableFilesAreNamed) {
    ScratchFolder scratch;
    const auto fake = scratch.Write("fake.png", "not a png either");
    const auto broken = scratch.Write("broken.svg", "nothing to see");
    for (const auto& file : {scratch.path() / "missing.svg", scratch.path(), fake, broken}) {
        ImageInfo info;
        std::string error;
        EXPECT_FALSE(ReadImageInfo(file, info, &error)) << file;
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace sf::test
