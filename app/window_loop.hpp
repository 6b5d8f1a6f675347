#pragma once
// The frame loop's owner: the game window (or the off-screen frame of a headless run), input
// from the window and the script, frame pacing, and screenshots.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game_app.hpp"
#include "platform/core/input.hpp"

namespace sf {

class Runtime;
class Window;
class ScriptedInput;
class InputRecorder;

class FrameLoop {
  public:
    FrameLoop(Runtime& rt, const AppOptions& options);
    ~FrameLoop();

    // Opens the window (a portrait window scaled from the reference resolution, or the
    // off-screen frame when headless) and hands it to the drawing system. Call it before the
    // first scene loads, so the UI lays out for the real screen. Rasterised art is kept in
    // `artCache` between runs.
    bool Open(const std::filesystem::path& artCache, std::string* error);

    // Runs frames until `limit`, a quit request, or `stop` says so; returns the frames run.
    std::int64_t Run(std::int64_t limit, const std::function<bool()>& stop, ScriptedInput& script,
                     InputRecorder* recorder);

    // Screenshots that could not be written (each was reported).
    int ScreenshotFailures() const { return screenshotFailures_; }
    int ScreenWidth() const;
    int ScreenHeight() const;

  private:
    bool WantsDrawing(std::int64_t frame) const;
    void SaveScreenshots(std::int64_t frame);

    Runtime& rt_;
    const AppOptions& o_;
    std::unique_ptr<Window> window_;
    std::vector<InputEvent> events_;
    int screenshotFailures_ = 0;
    int appliedVSync_ = -1;
};

}  // namespace sf
