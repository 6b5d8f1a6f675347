#pragma once
// DebugTool: two overlay lines, the frame rate and the clock's time scale, and keys that speed
// the clock up (Left Shift: 3), slow it down (Left Control: 0.05) or nudge it (Up / Down: 0.1).
// While it shows the time scale it sets the scale anew every frame. The frame rate is read in
// real time, whatever the game clock does (held before the first tap, scaled by the keys).
#include <cstddef>

#include "devtools/behaviour_x.hpp"
#include "platform/core/routine.hpp"

namespace sf {

class DebugTool : public BehaviourX {
public:
    bool showFps = true;
    bool showTimescale = true;

    float fps() const { return _fps; }

    void Start() override;
    void Update() override;
    void DrawGui() override;

private:
    Routine SampleFps();
    float _fps = 0;
    float _deltaTime = 0;
    // The style of the text areas: 2 px padding, stretched across.
    struct Style {
        int padding = 0;
        bool stretchWidth = false;
    } _style;
};

}  // namespace sf
