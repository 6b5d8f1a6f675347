#include "devtools/debug_tool.hpp"

#include <cmath>
#include <cstdio>

#include "platform/core/input.hpp"
#include "platform/content/reflect.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/overlay.hpp"

namespace sf {

namespace {
constexpr Color kYellow{1, 0.92156863f, 0.015686275f, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};

// The overlay lines are formatted into fixed buffers: drawing them allocates nothing.
std::string_view Line(char (&buffer)[64], const char* format, double value) {
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    return {buffer, n < 0 ? 0 : static_cast<std::size_t>(n)};
}
}  // namespace

void DebugTool::Start() {
    _style.padding = 2;
    _style.stretchWidth = true;
    StartRoutine(SampleFps());
}

// The frame rate is measured in real time: on the home panel the game clock is held (and the
// overlay's keys scale it), and a reading of the scaled clock would say "inf" or follow the
// scale instead of the frames drawn.
Routine DebugTool::SampleFps() {
    for (;;) {
        const float frame = Time::UnscaledDeltaTime();
        if (showFps && frame > 0) {
            _deltaTime += (frame - _deltaTime) * 0.5f;
            _fps = std::ceil(1.f / _deltaTime);
        }
        const double next = Time::UnscaledNow() + 0.08;
        co_await WaitUntil{[next] { return Time::UnscaledNow() >= next; }};
    }
}

void DebugTool::Update() {
    if (!showTimescale) return;
    float base = 1;
    if (Input::GetKey(Key::LeftShift)) base = 3;
    else if (Input::GetKey(Key::LeftControl)) base = 0.05f;
    Time::SetTimeScale(base);
    char text[64];
    if (Input::GetKeyDown(Key::UpArrow)) {
        Time::SetTimeScale(Time::TimeScale() + 0.1f);
        PrintLog(std::string(Line(text, "TimeScale updated to [%.1f]", Time::TimeScale())), LogType::Info);
    }
    if (Input::GetKeyDown(Key::DownArrow) && Time::TimeScale() - 0.1f > 0) {
        Time::SetTimeScale(Time::TimeScale() - 0.1f);
        PrintLog(std::string(Line(text, "TimeScale updated to [%.1f]", Time::TimeScale())), LogType::Info);
    }
}

void DebugTool::DrawGui() {
    char text[64];
    if (showFps) Overlay::TextArea(Line(text, "FPS : %.0f", _fps), _fps < 30 ? kRed : kYellow);
    if (showTimescale) {
        const float scale = Time::TimeScale();
        Overlay::TextArea(Line(text, "TimeScale : %.1f", scale), scale == 1 ? kGreen : kRed);
    }
}

SF_REGISTER(DebugTool) {
    t.Base<BehaviourX>().Field("showFps", &DebugTool::showFps).Field("showTimescale", &DebugTool::showTimescale);
}

}  // namespace sf
