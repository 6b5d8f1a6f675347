#pragma once
// How a run reports what went wrong. A failure is never reported as a success: each one is
// logged when it happens, listed in the run summary ("failures"), and gives the run a non-zero
// exit code. The windowed game also tells the player: an error panel when a scene cannot be
// opened, and a note, once, when progress cannot be saved.
//
// Exit codes (CLI11's own codes, 100 and up, are for flags it refuses):
//   0  the run did what it was asked
//   2  it could not start: content, start-up scene, input script, window, or an output file
//      (--record, --summary) that cannot be created
//   3  a scene the game asked for could not be loaded (a headless run stops there)
//   4  progress could not be stored: a change of the saved progress never reached the file
//      (headless runs; the window tells the player instead)
//   5  a file asked for could not be written at the end: recorded input, summary, screenshot
//   6  an art, font or sound file that the content names is missing or cannot be read (when the
//      content opens, at start-up or in a scene the game asked for; a headless run stops there,
//      a window shows the error panel)
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/runtime/runtime.hpp"

namespace sf {

class KeyValueStore;

namespace exit_code {
inline constexpr int kOk = 0;
inline constexpr int kCannotStart = 2;
inline constexpr int kSceneNotLoaded = 3;
inline constexpr int kProgressNotSaved = 4;
inline constexpr int kOutputNotWritten = 5;
inline constexpr int kFileUnusable = 6;
}  // namespace exit_code

// The failures of one run, in the order they happened.
class RunFailures {
public:
    void Add(int exitCode, std::string message);
    // The code of the first failure, or 0.
    int ExitCode() const { return failures_.empty() ? exit_code::kOk : failures_.front().code; }
    std::vector<std::string> Messages() const;

private:
    struct Failure {
        int code;
        std::string message;
    };
    std::vector<Failure> failures_;
};

// Makes sure an output file the run was asked for (--record, --summary) can be written, before
// the run spends any time: creates or empties it. Returns false with the reason.
bool PrepareOutputFile(const std::filesystem::path& file, const char* flag, std::string* error);

// What the saved progress says at the end of a run: whether everything reached the file, and why
// not.
struct ProgressReport {
    bool saved = true;  // the store keeps a file and no change waits unwritten
    bool lost = false;  // some change of this run never reached the file
    std::string problem;
};
ProgressReport ReportProgress(const KeyValueStore& store);

// The windowed game's messages to the player, on panels of their own above every other UI: an
// error panel naming the file when a scene cannot be opened (over the scene that stays, instead
// of a blank start-up scene; the newest failure, until a scene opens), and once per run a note,
// for ten seconds, that progress cannot be saved. In developer mode the error panel speaks to
// the designer who saved the file (F5 reads it again). Install it after the first scene loads.
class PlayerNotices : public RuntimeSystem {
public:
    PlayerNotices(Runtime& rt, const KeyValueStore& store);
    ~PlayerNotices() override;
    void LateFrame(float dt) override;
    void SceneLoadFailed(const std::string& error) override;
    void SceneLoaded() override;
    // The error panel's lines while it shows; empty when it is hidden.
    std::vector<std::string> ErrorShown() const;

    struct Panel;

private:
    Runtime& rt_;
    const KeyValueStore& store_;
    std::unique_ptr<Panel> error_, note_;
    bool toldProgress_ = false;
    double noteUntil_ = 0;
};

}  // namespace sf
