// springfoot: the game. With a display it opens a portrait window; --headless runs the same
// frame loop off-screen, for tests, tools and scripted play.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "flag_checks.hpp"
#include "game_app.hpp"

#ifdef __ANDROID__
#include <SDL_main.h>  // SDL's Java activity calls SDL_main: this header renames main to it
#endif

#ifndef SF_DEFAULT_CONTENT_DIR
// A build may define this as a folder of its own; DefaultContent tries it last, after the places
// found from the executable.
#define SF_DEFAULT_CONTENT_DIR ""
#endif

namespace {

// Finds the content folder when --content is not given. Folders are tried in order, and the first
// that holds a build.json as a regular file wins, so a folder beside the executable comes before
// the installed share folder.
std::filesystem::path DefaultContent(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    // Without a readable /proc link, argv[0] is taken relative to the current directory, so the
    // result then depends on how the program was started.
    if (ec) exe = fs::absolute(argv0);
    for (fs::path candidate : {exe.parent_path() / "content", exe.parent_path() / "../share/springfoot/content",
                               fs::path(SF_DEFAULT_CONTENT_DIR)}) {
        if (!candidate.empty() && fs::is_regular_file(candidate / "build.json")) return candidate;
    }
    // With no match the first candidate is still returned, so the caller gets a path to try and
    // opening the content reports the failure.
    return exe.parent_path() / "content";
}

}  // namespace

// Flags are declared first, with the checks that work on one value's text, then parsed. What needs
// splitting or a "was it given" test is settled afterwards, and RunGame gets the finished options.
int main(int argc, char** argv) {
    sf::AppOptions o;
    CLI::App app{"Springfoot: turn the body, land on your feet, bounce to the finish."};
    app.add_flag("--headless", o.headless, "No window: off-screen software drawing, no frame pacing");
    // -1 stands for "not given": the check admits nothing below 0, so no user can type it.
    std::int64_t frames = -1;
    app.add_option("--frames", frames, "Stop after N frames (headless default: until the round ends, at most 36000)")
        ->check(sf::flags::WholeNumber(0, sf::flags::kMaxFrames));
    app.add_option("--dt", o.dt, "Unscaled frame delta of a headless run, in seconds")
        ->check(sf::flags::FiniteNumber(0.0001, 1.0));
    // Only the file's presence is checked here; its contents are read in RunGame, once the content
    // is open.
    app.add_option("--input", o.input, "Scripted input file (JSON)")->check(CLI::ExistingFile);
    app.add_option("--record", o.record, "Write the input of this run to FILE");
    app.add_option("--trace", o.trace,
                   "Write one line per frame to FILE: the frame number, the body's x and y in metres and its angle in "
                   "degrees");
    app.add_option("--ghost-trace", o.ghostTrace,
                   "Write the same lines as --trace to FILE for the ghost of the level's best win, in the frames it is "
                   "drawn");
    // Kept as raw text during parsing and split into frame and path below.
    std::vector<std::string> shots;
    app.add_option("--screenshot", shots, "F:PATH writes frame F as a PNG (repeatable)");
    app.add_option("--save-dir", o.saveDir, "Folder of the saved progress, outbox and log file");
    int level = 0;
    // The option is kept because every int is a legal level, so no value could mean "not given".
    // The check's range makes the conversion to int fit.
    auto* levelOpt = app.add_option("--level", level, "Store N as the saved level number before start-up; the player then sees and plays Level N "
                                   "(0 plays Level 1, and past Level 10 the levels come round while the number counts on)")
                         ->check(sf::flags::WholeNumber(INT32_MIN, INT32_MAX));
    // No check here: the scene names are known only once the content is open, when FindBuildScene
    // resolves the text.
    app.add_option("--scene", o.scene,
                   "Open this scene instead of the start-up scene: its build index (14) or its file as build.json "
                   "names it, with or without folder and extension (joystick_test)");
    app.add_option("--seed", o.seed, "Seed of every random number")->check(sf::flags::UnsignedWholeNumber());
    auto* contentOpt = app.add_option("--content", o.content, "The content folder");
#ifndef __ANDROID__
    contentOpt->check(CLI::ExistingDirectory);  // on a phone it is a folder of the APK's assets
#else
    (void)contentOpt;
#endif
    app.add_flag("--dev", o.developer,
                 "Developer mode: the developer keys below (F3 overlay, its speed keys, K, F5) work");
    app.add_option("--summary", o.summary, "Write a JSON run summary to PATH (- for standard output)");
    std::string screen;
    app.add_option("--screen", screen,
                   "WxH: the screen in pixels, e.g. 1080x2400 (headless frame or first window size; default half "
                   "the reference resolution)");
    app.footer(
        "Keys in a window:\n"
        "  A / D            turn the body left / right (or hold the on-screen buttons)\n"
        "  Escape           the phone's back key: close the topmost panel, pause a round, resume it\n"
        "  P                pause a round, resume it\n"
        "Developer keys (with --dev):\n"
        "  F3               show or hide the overlay: the frame rate and the game clock's time scale\n"
        "  Left Shift       while the overlay shows, held: the game runs 3x as fast\n"
        "  Left Control     while the overlay shows, held: the game runs at 0.05x\n"
        "  Up / Down Arrow  while the overlay shows: the time scale +0.1 / -0.1 for that frame\n"
        "  K                finish the level: the round is won\n"
        "  F5               read the level scene and its Tiled maps again from disk and play the saved\n"
        "                   map on the same level; a map with a fault keeps the level and shows the fault\n"
        "Exit codes:\n"
        "  0  the run did what it was asked\n"
        "  2  it could not start: content, start-up scene, input script, window, an output file\n"
        "  3  a scene the game asked for could not be loaded (a headless run stops there)\n"
        "  4  a change of the saved progress never reached the file (headless runs)\n"
        "  5  recorded input, the summary or a screenshot could not be written at the end\n"
        "  6  an art, font or sound file that the content names is missing or cannot be read\n"
        "  100 and up: a flag was refused");
    // CLI11 throws for --help as well as for a refused flag; exit prints the fitting text and
    // gives 0 for help, an error code otherwise.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    // Left unset, a headless run also stops when the round ends. Giving --frames 36000 is
    // therefore not the same as the default: it plays on past the round's end.
    if (frames >= 0) o.frames = frames;
    if (*levelOpt) o.level = level;
    for (const std::string& s : shots) {
        // The first colon splits, so the path may hold more: "120:a:b.png" is frame 120 and path
        // "a:b.png". "120:" has no path and ":a.png" no frame number, so both are refused.
        auto colon = s.find(':');
        std::int64_t f = -1;
        if (colon == std::string::npos || colon + 1 >= s.size() ||
            !sf::flags::ParseWhole(std::string_view(s).substr(0, colon), 0, sf::flags::kMaxFrames, f)) {
            std::fprintf(stderr, "--screenshot: expected FRAME:PATH with FRAME a whole number from 0 to %lld, got '%s'\n",
                         static_cast<long long>(sf::flags::kMaxFrames), s.c_str());
            return 2;
        }
        o.screenshots.emplace_back(f, s.substr(colon + 1));
    }
    if (!screen.empty()) {
        // Splits at the first 'x': "1080x2400" gives 1080 and 2400, while "1080x2400x2" leaves
        // "2400x2", which ParseWhole refuses. The lower bound of 1 keeps 0 free to mean that no
        // size was asked for.
        const auto x = screen.find('x');
        std::int64_t w = 0, h = 0;
        if (x == std::string::npos || !sf::flags::ParseWhole(std::string_view(screen).substr(0, x), 1, sf::flags::kMaxScreenSide, w) ||
            !sf::flags::ParseWhole(std::string_view(screen).substr(x + 1), 1, sf::flags::kMaxScreenSide, h)) {
            std::fprintf(stderr,
                         "--screen: expected WIDTHxHEIGHT with each a whole number from 1 to %lld (a phone's screen), "
                         "got '%s'\n",
                         static_cast<long long>(sf::flags::kMaxScreenSide), screen.c_str());
            return 2;
        }
        // Both are at most kMaxScreenSide here, so narrowing to int loses nothing.
        o.screenWidth = static_cast<int>(w);
        o.screenHeight = static_cast<int>(h);
    }
    if (o.content.empty()) o.content = DefaultContent(argv[0]);
    // The run keeps a reference to these options, so they must outlive it. The call may not
    // return: after a reported run GameRun::Leave can end the process with std::_Exit, which skips
    // destructors and exit handlers, so work added after this call might never happen.
    return sf::RunGame(o);
}
