// The game's SVG rasteriser against SDL_image's: every shipped picture, and small pictures made
// to catch what bands could get wrong, come out as the same bytes as IMG_LoadSizedSVG_RW makes,
// whole and cut into bands of rows.
#include "platform/render/svg_picture.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sf::test {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

SDL_Surface* SdlImage(const std::string& text, int width) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, width, 0);
    SDL_RWclose(rw);
    return s;
}

// The picture drawn in `bands` bands of rows as the raster workers cut it (the last band
// drawn first, so no band leans on another having been drawn before it), then finished.
SDL_Surface* InBands(const SvgPicture& picture, int width, int bands) {
    float scale = 1;
    SDL_Surface* s = picture.NewSurface(width, scale);
    if (!s) return nullptr;
    std::memset(s->pixels, 0xA5, static_cast<std::size_t>(s->pitch) * s->h);  // not what is drawn
    std::vector<std::pair<int, int>> rows;
    for (int b = 0; b < bands; ++b) rows.emplace_back(s->h * b / bands, s->h * (b + 1) / bands);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (!picture.DrawBand(s, scale, it->first, it->second)) {
            SDL_FreeSurface(s);
            return nullptr;
        }
    for (const auto& r : rows) SvgPicture::FinishBand(s, r.first, r.second);
    return s;
}

// The first differing pixel, or "" when both are the same size and bytes.
std::string Difference(const SDL_Surface* want, const SDL_Surface* got) {
    if (!want || !got) return want ? "ours failed" : "SDL_image failed";
    if (want->w != got->w || want->h != got->h || want->format->format != got->format->format)
        return "size " + std::to_string(got->w) + "x" + std::to_string(got->h) + " against " +
               std::to_string(want->w) + "x" + std::to_string(want->h);
    for (int y = 0; y < want->h; ++y) {
        const auto* a = static_cast<const Uint8*>(want->pixels) + static_cast<std::ptrdiff_t>(y) * want->pitch;
        const auto* b = static_cast<const Uint8*>(got->pixels) + static_cast<std::ptrdiff_t>(y) * got->pitch;
        for (int x = 0; x < want->w * 4; ++x)
            if (a[x] != b[x])
                return "pixel (" + std::to_string(x / 4) + ", " + std::to_string(y) + ") byte " +
                       std::to_string(x % 4) + ": " + std::to_string(b[x]) + " against " + std::to_string(a[x]);
    }
    return "";
}

// Every way the game makes the picture, against SDL_image's at each width.
void ExpectSameAsSdlImage(const std::string& what, const std::string& text, const std::vector<int>& widths) {
    std::unique_ptr<SvgPicture> picture = SvgPicture::Parse(text, nullptr);
    ASSERT_TRUE(picture) << what;
    for (int width : widths) {
        SDL_Surface* want = SdlImage(text, width);
        ASSERT_TRUE(want) << what << " at width " << width << ": " << IMG_GetError();
        std::string error;
        SDL_Surface* whole = RasteriseSvg(text, width, &error);
        EXPECT_EQ(Difference(want, whole), "") << what << " whole at width " << width << " " << error;
        SDL_FreeSurface(whole);
        for (int bands : {1, 2, 3, 7}) {
            SDL_Surface* cut = InBands(*picture, width, std::min(bands, want->h));
            EXPECT_EQ(Difference(want, cut), "") << what << " in " << bands << " bands at width " << width;
            SDL_FreeSurface(cut);
        }
        SDL_FreeSurface(want);
    }
}

std::vector<fs::path> ShippedSvgs() {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(SF_CONTENT_DIR) / "art"))
        if (e.is_regular_file() && e.path().extension() == ".svg") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

class ShippedSvg : public ::testing::TestWithParam<fs::path> {};

TEST_P(ShippedSvg, IsSdlImagesBitsWholeAndInBands) {
    const std::string text = ReadAll(GetParam());
    std::unique_ptr<SvgPicture> picture = SvgPicture::Parse(text, nullptr);
    ASSERT_TRUE(picture) << GetParam();
    // Its own size and raster scales sprites ask for (quarter powers of two): a 1,000-pixel
    // picture at 2^(5/4) is the meadow's mountains on a 1080-wide phone.
    std::vector<int> widths{0};
    for (float scale : {0.5946f, 1.4142f, 2.3784f})
        widths.push_back(std::max(1, static_cast<int>(std::lround(std::ceil(picture->Width()) * scale))));
    ExpectSameAsSdlImage(GetParam().string(), text, widths);
}

INSTANTIATE_TEST_SUITE_P(Art, ShippedSvg, ::testing::ValuesIn(ShippedSvgs()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                             std::string name = fs::relative(info.param, fs::path(SF_CONTENT_DIR) / "art")
                                                    .replace_extension()
                                                    .string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Small pictures for what a band could get wrong: shapes that start above a band and end in
// it or below it, edges that cross (the active edges re-sorted), both fill rules, gradients
// (drawn per row), strokes with joins and caps, opacity, and clear pixels beside drawn ones at
// the bands' edges (defringed from the rows on either side).
TEST(SvgRaster, PicturesMadeForBandEdgesAreSdlImagesBits) {
    const std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"61\" height=\"43\">";
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"crossing edges, even-odd", "<path d=\"M2 1 L58 40 L60 3 L1 41 Z\" fill=\"#3a7\" fill-rule=\"evenodd\"/>"},
        {"crossing edges, non-zero", "<path d=\"M2 1 L58 40 L60 3 L1 41 Z M20 5 L40 5 L30 38 Z\" fill=\"#a37\"/>"},
        {"a ring with a clear hole",
         "<path d=\"M5 5 H56 V38 H5 Z M15 14 V29 H46 V14 Z\" fill=\"#24c\" fill-rule=\"evenodd\"/>"},
        {"gradients", "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0.3\" y2=\"1\">"
                      "<stop offset=\"0\" stop-color=\"#f00\"/><stop offset=\"0.6\" stop-color=\"#0f0\" "
                      "stop-opacity=\"0.4\"/><stop offset=\"1\" stop-color=\"#00f\"/></linearGradient>"
                      "<radialGradient id=\"r\" cx=\"0.4\" cy=\"0.6\" r=\"0.7\" spreadMethod=\"reflect\">"
                      "<stop offset=\"0\" stop-color=\"#ff0\"/><stop offset=\"1\" stop-color=\"#0ff\"/>"
                      "</radialGradient></defs><ellipse cx=\"30\" cy=\"21\" rx=\"28\" ry=\"19\" fill=\"url(#g)\"/>"
                      "<circle cx=\"40\" cy=\"25\" r=\"14\" fill=\"url(#r)\" opacity=\"0.7\"/>"},
        {"strokes", "<polyline points=\"3,40 20,2 31,38 58,4\" fill=\"none\" stroke=\"#c60\" stroke-width=\"4.5\" "
                    "stroke-linejoin=\"round\" stroke-linecap=\"round\"/><path d=\"M5 20 C20 -10 40 50 56 20\" "
                    "fill=\"none\" stroke=\"#06c\" stroke-width=\"3\" stroke-dasharray=\"5 3\" "
                    "stroke-linecap=\"square\" stroke-opacity=\"0.5\"/>"},
        {"thin slivers and lone pixels",
         "<rect x=\"3.3\" y=\"6.7\" width=\"50\" height=\"0.3\" fill=\"#000\"/><rect x=\"10.2\" y=\"13.9\" "
         "width=\"0.4\" height=\"0.4\" fill=\"#fff\"/><rect x=\"0\" y=\"42.5\" width=\"61\" height=\"0.5\" "
         "fill=\"#f0f\"/><rect x=\"0\" y=\"0\" width=\"61\" height=\"0.6\" fill=\"#0f0\" fill-opacity=\"0.3\"/>"},
    };
    for (const Case& c : cases)
        ExpectSameAsSdlImage(c.what, head + c.body + "</svg>", {0, 37, 150});
}

TEST(SvgRaster, WhatIsNotAnSvgWithASizeIsRefused) {
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"not XML", "this is no picture"},
        {"no size", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>"},
        {"no width", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"10\"/>"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(RasteriseSvg(c.text, 0, &error), nullptr) << c.what;
        EXPECT_EQ(error, "Couldn't parse SVG image") << c.what;
        // SDL_image refuses it too.
        EXPECT_EQ(SdlImage(c.text, 0), nullptr) << c.what;
    }
}

}  // namespace
}  // namespace sf::test
