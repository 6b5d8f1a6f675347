// Keys and pointers as a frame sees them: a press and a lift count in the frame they arrive in
// and in no other, however many frames without input come before or between.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/input.hpp"

namespace sf {
namespace {

using Type = InputEvent::Type;

TEST(InputState, APressAndALiftCountInTheirOwnFrameOnly) {
    struct Frame {
        std::vector<InputEvent> events;
        bool held, wentDown, wentUp;  // Key::A after the frame's events
        bool pointer;                 // a pointer on the screen or lifted in this frame
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
    };
    const InputEvent down{Type::KeyDown, Key::A}, up{Type::KeyUp, Key::A};
    const InputEvent press{Type::PointerDown, Key::Unknown, 0, 10, 10}, lift{Type::PointerUp, Key::Unknown, 0, 10, 10};
    const Case cases[] = {
        {"press, idle frames, lift",
         {{{down}, true, true, false, false},
          {{}, true, false, false, false},
          {{}, true, false, false, false},
          {{up}, false, false, true, false},
          {{}, false, false, false, false}}},
        {"pressed and lifted in one frame, then again after idle frames",
         {{{down, up}, false, true, true, false},
          {{}, false, false, false, false},
          {{}, false, false, false, false},
          {{down, up}, false, true, true, false},
          {{}, false, false, false, false}}},
        {"focus lost while held lifts the key",
         {{{down}, true, true, false, false},
          {{{Type::FocusLost}}, false, false, true, false},
          {{}, false, false, false, false}}},
        {"a pointer is on the screen until the frame after its lift",
         {{{press}, false, false, false, true},
          {{}, false, false, false, true},
          {{lift}, false, false, false, true},
          {{}, false, false, false, false}}},
    };
    for (const Case& c : cases) {
        InputState input;
        int n = 0;
        for (const Frame& f : c.frames) {
            input.BeginFrame();
            for (const InputEvent& e : f.events) input.Apply(e);
            const std::string where = std::string(c.name) + ", frame " + std::to_string(n++);
            EXPECT_EQ(input.Held(Key::A), f.held) << where;
            EXPECT_EQ(input.WentDown(Key::A), f.wentDown) << where;
            EXPECT_EQ(input.WentUp(Key::A), f.wentUp) << where;
            EXPECT_EQ(input.AnyPointer(), f.pointer) << where;
        }
    }
}

}  // namespace
}  // namespace sf
