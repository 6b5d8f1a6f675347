#pragma once
// GameApp: puts the runtime together (content, saved progress, services, physics, drawing,
// audio) and owns the frame loop, windowed or headless.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "flow/game_play_manager.hpp"

namespace sf {

struct AppOptions {
    bool headless = false;
    std::optional<std::int64_t> frames;  // stop after this many frames
    float dt = 1.f / GameSettings::kTargetFrameRate;  // the unscaled frame delta of a headless run
    std::filesystem::path input;         // scripted input
    std::filesystem::path record;        // write this run's input
    std::filesystem::path trace;         // write the body's pose every frame (see trace_writer.hpp)
    std::filesystem::path ghostTrace;    // the same for the ghost of the best win, while it is drawn
    std::vector<std::pair<std::int64_t, std::filesystem::path>> screenshots;
    std::filesystem::path saveDir;
    std::optional<int> level;
    std::uint64_t seed = 1;
    std::filesystem::path content;
    std::string summary;  // path, or "-" for standard output
    bool developer = false;  // developer tools may be switched on (the overlay with F3)
    std::string scene;       // opened instead of the start-up scene: a build index or a file of the build
    // The screen in pixels (0: half the reference resolution): a headless frame's size, or a
    // window's first size. A phone's screen, 1080 x 2400, can be tried on the desktop.
    int screenWidth = 0, screenHeight = 0;
};

struct RunSummary {
    std::int64_t frames = 0;
    double gameTime = 0;
    int savedLevel = 0;
    // The level number the player reads on the screen at the end ("Level 3"), none when the
    // scene open at the end shows no level (the start-up scene, a test level).
    std::optional<int> shownLevel;
    float score = 0;
    float bounces = 0;
    int roundsWon = 0;
    int roundsLost = 0;
    // The round of the level open at the end: its time in seconds from the first tap to the
    // body entering the finish (none before that), and the stars its win earned (none before
    // the win). The level's best time in seconds as its record holds it after the run (none
    // when it has no record).
    std::optional<double> roundTime;
    std::optional<int> stars;
    std::optional<double> bestTime;
    // What ended the round open at the end when it was lost to a hazard ("spikes", "pit").
    std::optional<std::string> loseReason;
    std::uint64_t analyticsEvents = 0;
    std::uint64_t soundsPlayed = 0;
    int sceneLoads = 0;
    float distance = 0;  // how far the player body travelled
    int rises = 0;       // times the body, falling, was sent upward again (a bounce or a kick)
    float turned = 0;    // degrees the body turned, summed whichever way it turned
    int scene = -1;      // build index of the scene open at the end
    // Whether the saved progress is on disk: every change of the run reached the file.
    bool progressSaved = true;
    // Every failure of the run, in order (empty when it did what it was asked); see run_report.hpp.
    std::vector<std::string> failures;
    std::string ToJson() const;
};

// The build index that `scene` names: a whole number within the build, or a file of the build
// written as build.json writes it ("scenes/joystick_test.json"), without its extension, or as
// its bare stem ("joystick_test"); the first index that matches. -1, with the reason, otherwise.
int FindBuildScene(const std::vector<std::string>& buildScenes, const std::string& scene, std::string* error);

// Runs the game; returns the process exit code. Errors print one clear line.
int RunGame(const AppOptions& options);

}  // namespace sf
