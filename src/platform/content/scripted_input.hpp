#pragma once
// Scripted input for headless runs and replays:
//   {"events": [{"frame": 30, "key": "D", "down": true},
//               {"frame": 10, "pointer": 0, "x": 0.5, "y": 0.5, "down": true}]}
// Pointer x and y run from 0 to 1, measured from the bottom-left corner of the screen.
// A recording also says where it was made: "recordedBy": {"processor": "arm64", "build": "..."}.
// Physics gives the same round for the same input only on the processor that recorded it (see
// "Determinism" in docs/architecture.md), so a replay names its processor and build.
#include <filesystem>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/input.hpp"

namespace sf {

// The processor this build runs on, as a recording names it.
constexpr const char* ThisProcessor() {
#if defined(__aarch64__)
    return "arm64";
#elif defined(__x86_64__)
    return "x86-64";
#elif defined(__arm__)
    return "arm";
#elif defined(__i386__)
    return "x86";
#else
    return "unknown";
#endif
}

// Where a recording was made: empty strings when the file does not say.
struct RecordingOrigin {
    std::string processor;
    std::string build;
};

struct ScriptedEvent {
    std::uint64_t frame = 0;
    InputEvent event;     // pointer x, y as fractions of the screen
};

class ScriptedInput {
public:
    // Frames and pointer ids beyond these are refused.
    static constexpr std::uint64_t kMaxFrame = 1'000'000'000'000;
    static constexpr std::uint64_t kMaxPointer = 63;

    // Reads the file; a bad file is refused whole, with an error naming the file and the event.
    bool Load(const std::filesystem::path& file, std::string* error);
    // The same from text; name is how the error names it.
    bool Parse(std::string_view text, const std::string& name, std::string* error);
    // Appends the events of `frame` to out, with pointer positions in pixels.
    void EventsFor(std::uint64_t frame, int screenW, int screenH, std::vector<InputEvent>& out);
    std::size_t size() const { return events_.size(); }
    // The processor and build that recorded the file, as its "recordedBy" says.
    const RecordingOrigin& origin() const { return origin_; }

private:
    std::vector<ScriptedEvent> events_;  // sorted by frame, stable
    RecordingOrigin origin_;
    std::size_t next_ = 0;
};

class InputRecorder {
public:
    // Named in the saved file's "recordedBy"; the processor is this one, the build is the game's.
    RecordingOrigin origin{ThisProcessor(), ""};
    void Record(std::uint64_t frame, const InputEvent& e, int screenW, int screenH);
    bool Save(const std::filesystem::path& file, std::string* error) const;

private:
    std::vector<ScriptedEvent> events_;
};

}  // namespace sf
