// Window creation (headless and on SDL's dummy video driver), screenshots and the overlay.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "render_test_util.hpp"

namespace sf::test {
namespace {

// Sets (or, given null, removes) an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // Keeps the name pointer without copying the text, so the name must outlive this object. The
    // string literals used here do.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // The old value is copied, because the pointer from getenv may no longer hold it once
            // the variable is changed.
            old_ = old;
            hadOld_ = true;
        }
        if (value) {
            // The last argument makes setenv replace a value that is already there; with 0 it
            // would leave that value alone.
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Runs on every way out of the scope, including the early return of a failed ASSERT or a skip,
    // so later tests see the environment as it was.
    ~ScopedEnv() {
        if (hadOld_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::string old_;
    // Tells a variable that was unset from one that was set to an empty value, which old_ alone
    // cannot do.
    bool hadOld_ = false;
};

TEST(WindowCreate, HeadlessNeedsNoVideoDriver) {
    ScopedEnv noDisplay("DISPLAY", "");
    auto window = MakeHeadless(540, 960);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsHeadless());
    // SDL keeps this state for the whole process, so the check also relies on earlier tests having
    // let go of the video subsystem.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(window->Width(), 540);
    EXPECT_EQ(window->Height(), 960);
    EXPECT_EQ(window->renderer().OutputSize(), (Vec2i{540, 960}));
    EXPECT_FLOAT_EQ(window->ReferenceScale(), 0.5f);
    // Headless ignores display pacing.
    window->SetVSyncCount(1);
    EXPECT_FALSE(window->VSyncActive());
    // Nothing is asserted about pacing; the call only has to return on a headless window.
    window->PaceFrame(60);
}

TEST(WindowCreate, BadOptionsAreNamed) {
    struct Case {
        const char* field;
        WindowOptions options;
    };
    // Starts from default headless options and applies one change, so the changed field is the
    // only reason for Create to fail and no display is involved.
    auto with = [](auto change) {
        WindowOptions o;
        o.headless = true;
        change(o);
        return o;
    };
    const Case cases[] = {
        {"width", with([](WindowOptions& o) { o.width = 0; })},
        {"height", with([](WindowOptions& o) { o.height = -5; })},
        {"width", with([](WindowOptions& o) { o.width = 100000; })},
        {"referenceHeight", with([](WindowOptions& o) { o.referenceHeight = 0; })},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Window::Create(c.options, &error), nullptr) << c.field;
        // The message must contain the option's own name, so a caller can tell which value was
        // refused.
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
}

TEST(WindowCreate, NoDisplayGivesAClearError) {
    // SDL has no driver of this name, so opening a window fails even on a machine with a working
    // display.
    ScopedEnv driver("SDL_VIDEODRIVER", "no_such_video_driver");
    WindowOptions options;
    options.headless = false;
    std::string error;
    EXPECT_EQ(Window::Create(options, &error), nullptr);
    EXPECT_NE(error.find("cannot open a window"), std::string::npos) << error;
    EXPECT_NE(error.find("headless"), std::string::npos) << error;
    // The error pointer is optional, on the failing path too.
    EXPECT_EQ(Window::Create(options, nullptr), nullptr);
}

TEST(WindowCreate, AWindowNeedsADisplayOrAVideoDriverNamedOnPurpose) {
    struct Case {
        const char *display, *wayland, *driver;
        bool found;
    } cases[] = {
        {nullptr, nullptr, nullptr, false},
        {"", "", "", false},
        {":0", nullptr, nullptr, true},
        {nullptr, "wayland-1", nullptr, true},
        {nullptr, nullptr, "offscreen", true},
        {nullptr, nullptr, "dummy", true},
    };
    // Cleared for all the rows, because Wayland clients look for their socket in this folder and a
    // session on the test machine could otherwise affect the result.
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    for (const Case& c : cases) {
        // All three variables are set or removed for each row and restored at the end of the pass,
        // so no row inherits a value from the one before.
        ScopedEnv display("DISPLAY", c.display), wayland("WAYLAND_DISPLAY", c.wayland),
            driver("SDL_VIDEODRIVER", c.driver);
        std::string why;
        EXPECT_EQ(Window::FindDisplay(&why), c.found)
            << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " " << (c.driver ? c.driver : "-");
        if (!c.found) {
            EXPECT_NE(why.find("DISPLAY"), std::string::npos) << why;
        }
    }
}

TEST(WindowCreate, SdlsOffScreenFallbackIsRefusedUnlessNamed) {
    // An X display that is not there: SDL finds no display and falls back on its off-screen
    // driver, which would open a "window" nobody can see.
    ScopedEnv display("DISPLAY", ":97"), wayland("WAYLAND_DISPLAY", nullptr), runtime("XDG_RUNTIME_DIR", nullptr),
        driver("SDL_VIDEODRIVER", nullptr);
    WindowOptions options;
    options.width = 60;
    options.height = 100;
    std::string error;
    auto window = Window::Create(options, &error);
    // On a machine where this display does exist the refusal cannot be provoked, so the test is
    // skipped rather than failed.
    if (window) GTEST_SKIP() << "SDL found a display here: " << SDL_GetCurrentVideoDriver();
    EXPECT_NE(error.find("headless"), std::string::npos) << error;
    // A refused window must not leave SDL's video running, since the headless test expects to find
    // it off.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the refused window let go of SDL's video";
}

TEST(WindowCreate, WindowedPathDrawsAndReadsBackOnTheDummyDriver) {
    // SDL's dummy driver gives a real SDL window with no display behind it, so the windowed
    // path (frame texture, present, read-back after present) runs here too.
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    WindowOptions options;
    options.width = 60;
    options.height = 100;
    options.vsyncCount = 0;
    std::string error;
    auto window = Window::Create(options, &error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_FALSE(window->IsHeadless());
    EXPECT_EQ(window->Width(), 60);
    EXPECT_EQ(window->Height(), 100);

    std::vector<InputEvent> events;
    window->PollEvents(events);
    Renderer& r = window->renderer();
    // The second frame is drawn after the first has been presented, so the checks below cover a
    // renderer that has already been through a present.
    for (int frame = 0; frame < 2; ++frame) {
        r.BeginFrame(kBlue);
        r.DrawRect(0, 0, 20, 10, kRed);
        // The overlay's NewFrame, Text and Render all come before EndFrame, which makes its text
        // part of the frame that is read back and saved.
        window->gui().NewFrame();
        window->gui().Text("x", kGreen);
        window->gui().Render();
        r.EndFrame();
    }
    // The rectangle covers x 0 to 19 and y 0 to 9 from the bottom-left corner: (5, 5) lies inside
    // it and (40, 50) in the clear colour.
    EXPECT_TRUE(Near(PixelAt(r, 5, 5), kRed)) << Describe(PixelAt(r, 5, 5));
    EXPECT_TRUE(Near(PixelAt(r, 40, 50), kBlue)) << Describe(PixelAt(r, 40, 50));
    // With y growing upwards, rows 70 to 100 are the top of the picture, well away from the red
    // rectangle, so anything lit there is the overlay's.
    EXPECT_GT(FindLit(r, kBlue, 0, 70, 60, 100).count, 0) << "overlay text at the top-left";
    ScratchFolder scratch;
    auto png = scratch.path() / "windowed.png";
    ASSERT_TRUE(window->SaveScreenshot(png, &error)) << error;
    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    EXPECT_EQ(loaded->w, 60);
    EXPECT_EQ(loaded->h, 100);
    SDL_FreeSurface(loaded);
    window->SetVSyncCount(0);
    EXPECT_FALSE(window->VSyncActive());
    window->PaceFrame(0);
}

// Gives each test a small headless window on which no frame has been drawn yet.
// FailuresAreExplained relies on that for its first refusal.
class Screenshots : public ::testing::Test {
protected:
    static constexpr int kW = 40, kH = 30;
    void SetUp() override {
        window_ = MakeHeadless(kW, kH);
        ASSERT_NE(window_, nullptr);
    }
    ScratchFolder scratch_;
    std::unique_ptr<Window> window_;
};

TEST_F(Screenshots, PngOfTheLastFinishedFrameLoadsBackTheRightWayUp) {
    Renderer& r = window_->renderer();
    r.BeginFrame(kBlack);
    r.DrawRect(0, 0, 10, 5, kRed);  // bottom-left corner
    r.EndFrame();

    std::string error;
    auto png = scratch_.path() / "shots" / "frame 0001.png";  // folder made on demand
    ASSERT_TRUE(window_->SaveScreenshot(png, &error)) << error;

    SDL_Surface* raw = IMG_Load(png.string().c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    // The loaded PNG may have another pixel layout. RGBA32 puts the bytes in the order red, green,
    // blue, alpha on any machine, which is how the lambda below reads them.
    SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->w, kW);
    EXPECT_EQ(img->h, kH);
    // Counts rows from the top, as the image stores them. It steps by pitch, not by width times 4,
    // because a surface's rows may be padded.
    auto pixel = [&](int x, int rowFromTop) {
        const auto* p = static_cast<const Uint8*>(img->pixels) + rowFromTop * img->pitch + x * 4;
        return Color{p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
    };
    // PNG rows run from the top, so the red corner is in the last rows.
    EXPECT_TRUE(Near(pixel(2, kH - 2), kRed)) << Describe(pixel(2, kH - 2));
    // Row 28 from the top is y 1 in the frame, inside the rectangle's 0 to 4, and row 1 is y 28,
    // outside it. An upside-down file would swap these two results.
    EXPECT_TRUE(Near(pixel(2, 1), kBlack)) << Describe(pixel(2, 1));
    // Column 20 is past the rectangle's ten columns, so the red must not have spread along the
    // bottom row.
    EXPECT_TRUE(Near(pixel(20, kH - 2), kBlack));
    SDL_FreeSurface(img);
}

TEST_F(Screenshots, FailuresAreExplained) {
    std::string error;
    // No frame has been finished yet, so there is nothing to save, and the message has to give
    // that reason as well as the file.
    EXPECT_FALSE(window_->SaveScreenshot(scratch_.path() / "early.png", &error));
    EXPECT_NE(error.find("no frame"), std::string::npos) << error;
    EXPECT_NE(error.find("early.png"), std::string::npos) << error;

    window_->renderer().BeginFrame(kBlack);
    // Between BeginFrame and EndFrame the picture is incomplete. Both the screenshot and ReadPixel
    // must refuse it, and no file may be left behind.
    EXPECT_FALSE(window_->SaveScreenshot(scratch_.path() / "mid.png", &error));
    EXPECT_NE(error.find("EndFrame"), std::string::npos) << error;
    Color c;
    EXPECT_FALSE(window_->renderer().ReadPixel(0, 0, c)) << "mid-frame";
    window_->renderer().EndFrame();
    EXPECT_FALSE(std::filesystem::exists(scratch_.path() / "mid.png"));
    auto blocker = scratch_.Write("file", "x");  // a file where a folder is needed
    // A folder cannot be created beneath a regular file, so this path fails whatever the user's
    // permissions are.
    auto bad = blocker / "sub" / "shot.png";
    EXPECT_FALSE(window_->SaveScreenshot(bad, &error));
    EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
    EXPECT_FALSE(window_->SaveScreenshot("", &error));
    EXPECT_FALSE(error.empty());
    // The earlier refusals must not stop a later save, and success needs no error string either.
    EXPECT_TRUE(window_->SaveScreenshot(scratch_.path() / "a.png", nullptr));
    EXPECT_TRUE(std::filesystem::exists(scratch_.path() / "a.png"));
}

TEST_F(Screenshots, AnyFrameCanBeCaptured) {
    Renderer& r = window_->renderer();
    const Color colours[] = {kRed, kGreen, kBlue};
    // The files are all written before any is loaded, so each must hold the frame that was current
    // at its own save.
    for (int frame = 0; frame < 3; ++frame) {
        r.BeginFrame(colours[frame]);
        r.EndFrame();
        std::string error;
        auto png = scratch_.path() / ("f" + std::to_string(frame) + ".png");
        ASSERT_TRUE(window_->SaveScreenshot(png, &error)) << error;
    }
    for (int frame = 0; frame < 3; ++frame) {
        auto png = scratch_.path() / ("f" + std::to_string(frame) + ".png");
        SDL_Surface* raw = IMG_Load(png.string().c_str());
        ASSERT_NE(raw, nullptr);
        SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        const auto* p = static_cast<const Uint8*>(img->pixels);
        // One pixel is enough, since each frame is a single clear colour.
        Color c{p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
        EXPECT_TRUE(Near(c, colours[frame])) << frame << " " << Describe(c);
        SDL_FreeSurface(img);
    }
}

// Gives each test its own headless window, tall enough for two lines of overlay text to stay in
// the upper half.
class Overlay : public ::testing::Test {
protected:
    static constexpr int kW = 200, kH = 120;
    void SetUp() override {
        window_ = MakeHeadless(kW, kH);
        ASSERT_NE(window_, nullptr);
    }
    std::unique_ptr<Window> window_;
};

TEST_F(Overlay, TextStacksFromTheTopLeftWithoutABackground) {
    Renderer& r = window_->renderer();
    Gui& gui = window_->gui();
    r.BeginFrame(kBlack);
    gui.NewFrame();
    gui.Text("first line", kRed);
    gui.Text("second line", kGreen);
    gui.Render();
    r.EndFrame();
    // An overlay made of plain text must not claim the pointer.
    EXPECT_FALSE(gui.WantsPointer());

    LitBounds all = FindLit(r, kBlack);
    ASSERT_GT(all.count, 0) << "overlay drew nothing";
    EXPECT_GE(all.minX, 1) << "2 px padding on the left (antialiased edges may reach 1)";
    EXPECT_LE(all.minX, 4);
    // The top row is y 119, so the highest lit pixel must lie between 111 and 117.
    EXPECT_LE(all.maxY, kH - 1 - 2) << "2 px padding at the top";
    EXPECT_GE(all.maxY, kH - 1 - 8) << "starts at the top";
    EXPECT_LT(all.maxX, kW / 2 + 40);
    EXPECT_GT(all.minY, kH / 2) << "only the top of the frame is touched: no background";

    // Red (first) sits above green (second).
    int redTop = -1, greenTop = -1, redBottom = kH;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            Color c = PixelAt(r, x, y);
            // Counts only clearly red pixels, and the green test below only clearly green ones, so
            // dim smoothed edges do not affect where a line begins or ends.
            if (c.r > 0.5f && c.g < 0.2f) {
                redTop = std::max(redTop, y);
                redBottom = std::min(redBottom, y);
            }
            if (c.g > 0.5f && c.r < 0.2f) greenTop = std::max(greenTop, y);
        }
    }
    ASSERT_GE(redTop, 0);
    ASSERT_GE(greenTop, 0);
    // The highest green pixel must be below the lowest red one, so the two lines do not overlap at
    // all.
    EXPECT_LT(greenTop, redBottom) << "second line below the first";
}

TEST_F(Overlay, FramesWithoutCallsOrInTheWrongOrderAreSafe) {
    Renderer& r = window_->renderer();
    Gui& gui = window_->gui();
    r.BeginFrame(kBlack);
    gui.Render();            // no frame begun: nothing
    // This text goes into a frame that is never rendered, because the NewFrame calls that follow
    // discard it.
    gui.Text("implicit", kRed);  // starts a frame by itself
    gui.NewFrame();          // drops the unrendered frame
    gui.NewFrame();
    gui.Render();
    r.EndFrame();
    EXPECT_EQ(FindLit(r, kBlack).count, 0) << "the dropped text must not appear";

    r.BeginFrame(kBlack);
    // Again without NewFrame, but this time rendered, so a frame started by Text alone does reach
    // the screen.
    gui.Text("shown", kRed);
    gui.Render();
    r.EndFrame();
    EXPECT_GT(FindLit(r, kBlack).count, 0);
}

TEST_F(Overlay, TwoWindowsKeepTheirOwnOverlay) {
    auto other = MakeHeadless(100, 60);
    ASSERT_NE(other, nullptr);
    // Both overlays have a frame open at the same time, so text sent to the wrong one would leave
    // the other window black.
    for (Window* w : {window_.get(), other.get()}) {
        w->renderer().BeginFrame(kBlack);
        w->gui().NewFrame();
    }
    window_->gui().Text("a", kGreen);
    other->gui().Text("b", kGreen);
    for (Window* w : {window_.get(), other.get()}) {
        w->gui().Render();
        w->renderer().EndFrame();
        EXPECT_GT(FindLit(w->renderer(), kBlack).count, 0);
    }
    // Destroying one window must leave the overlay of the other able to start and draw a new
    // frame.
    other.reset();
    window_->renderer().BeginFrame(kBlack);
    window_->gui().Text("still fine", kGreen);
    window_->gui().Render();
    window_->renderer().EndFrame();
    EXPECT_GT(FindLit(window_->renderer(), kBlack).count, 0);
}

}  // namespace
}  // namespace sf::test
