// A fixed art scene (SVG sprites at several scales, turned and mirrored, a PNG sprite, sprite
// particles, world text, shapes, UI images filled and keeping their aspect, UI text) drawn by
// the executable, headless and in a window, compared pixel by pixel with frames kept from
// before art loading changed. The scene lives under tests/app/data/art_scene and belongs to
// this test alone, so content changes elsewhere never move it.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/game_process.hpp"
#include "support/picture.hpp"
#include "support/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kData = SF_TEST_DATA_DIR;
constexpr int kFrame = 30;

using sf::test::Picture;

struct Difference {
    int pixels = 0;      // pixels with a channel more than kTolerance apart
    int largest = 0;     // the largest channel difference anywhere
    int firstX = -1, firstY = -1;
};
constexpr int kTolerance = 6;

Difference Compare(const Picture& a, const Picture& b) {
    Difference d;
    for (int y = 0; y < a.s->h; ++y) {
        const Uint8* pa = a.Row(y);
        const Uint8* pb = b.Row(y);
        for (int x = 0; x < a.s->w; ++x) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(pa[x * 4 + c] - pb[x * 4 + c]));
            d.largest = std::max(d.largest, worst);
            if (worst > kTolerance) {
                if (d.pixels++ == 0) {
                    d.firstX = x;
                    d.firstY = y;
                }
            }
        }
    }
    return d;
}

class ArtReferenceTest : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        dir = sf::test::TestFolder("art");
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);  // kept for a look when it failed
    }

    // Draws the scene's frame into `shot`, saving in the fixture's folder (so the art kept by
    // one run is there for the next).
    void DrawTheFrame(const std::string& env, const std::string& mode, const fs::path& shot) {
        const sf::test::GameRun run = sf::test::RunGame(
            mode + " --frames " + std::to_string(kFrame + 2) + " --content " + (kData / "art_scene").string() +
                " --save-dir " + (dir / "save").string() + " --screenshot " + std::to_string(kFrame) + ":" +
                shot.string() + " --summary " + (dir / "s.json").string(),
            env);
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }

    void ExpectLikeTheReference(const std::string& env, const std::string& mode,
                                const fs::path& reference, const std::string& name = "frame.png") {
        const fs::path shot = dir / name;
        DrawTheFrame(env, mode, shot);
        if (HasFatalFailure()) return;
        Picture now(shot), before(reference);
        ASSERT_NE(now.s, nullptr) << shot;
        ASSERT_NE(before.s, nullptr) << reference;
        ASSERT_EQ(now.s->w, before.s->w);
        ASSERT_EQ(now.s->h, before.s->h);
        const Difference d = Compare(now, before);
        // A few pixels of anti-aliased edges may round differently; a sprite moved or resized
        // by a pixel changes many more.
        EXPECT_LE(d.pixels, now.s->w * now.s->h / 10000)
            << d.pixels << " pixels differ by more than " << kTolerance << " (largest " << d.largest
            << ", first at " << d.firstX << ", " << d.firstY << " from the top); the frame is "
            << shot;
    }
};

TEST_F(ArtReferenceTest, AHeadlessFrameLooksAsBefore) {
    ExpectLikeTheReference("", "--headless", kData / "art_scene_headless.png");
}

TEST_F(ArtReferenceTest, AWindowedFrameLooksAsBefore) {
    // SDL's off-screen video driver stands in for a display; its GL libraries keep allocations
    // of their own until the process ends, which a sanitizer build would report as leaks.
    ExpectLikeTheReference("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0",
                           "", kData / "art_scene_window.png");
}

// The art a run rasterised is kept in the save folder; the next run draws the same frame from it.
TEST_F(ArtReferenceTest, AFrameDrawnFromTheKeptArtIsTheSameFrame) {
    struct Case {
        const char* what;
        std::string env, mode;
        fs::path reference;
    };
    const Case cases[] = {
        {"headless", "", "--headless", kData / "art_scene_headless.png"},
        {"windowed", "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0", "",
         kData / "art_scene_window.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "save");
        ExpectLikeTheReference(c.env, c.mode, c.reference, "first.png");
        std::error_code ec;
        const auto kept = std::distance(fs::directory_iterator(dir / "save" / "art-cache", ec), fs::directory_iterator());
        EXPECT_GT(kept, 0) << "the first run keeps what it rasterised";
        ExpectLikeTheReference(c.env, c.mode, c.reference, "again.png");
        Picture first(dir / "first.png"), again(dir / "again.png");
        ASSERT_NE(first.s, nullptr);
        ASSERT_NE(again.s, nullptr);
        const Difference d = Compare(first, again);
        EXPECT_EQ(d.largest, 0) << "first differs at " << d.firstX << ", " << d.firstY;
    }
}

// The comparison itself: a frame with one sprite moved by a few pixels must fail it.
TEST_F(ArtReferenceTest, TheComparisonSeesAShiftedSprite) {
    Picture a(kData / "art_scene_headless.png"), b(kData / "art_scene_headless.png");
    ASSERT_NE(a.s, nullptr);
    EXPECT_EQ(Compare(a, b).pixels, 0);
    // Move the big badge's middle (a 100 x 60 block) 2 pixels to the right in b.
    for (int y = 310; y < 370; ++y) {
        Uint8* row = static_cast<Uint8*>(b.s->pixels) + y * b.s->pitch;
        std::copy_backward(row + 230 * 4, row + 330 * 4, row + 332 * 4);
    }
    EXPECT_GT(Compare(a, b).pixels, a.s->w * a.s->h / 10000);
}

}  // namespace
