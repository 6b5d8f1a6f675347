#pragma once
// The overlay GUI as game components see it: in their DrawGui hook they add lines of coloured
// text, stacked from the top-left corner of the screen (Dear ImGui draws them when a window is
// attached). The lines of the last pass are kept, so tools and tests can read what was shown.
#include <cstddef>
#include <string_view>

#include "platform/core/math.hpp"

namespace sf {

class Gui;

class Overlay {
  public:
    struct Line {
        std::string_view text;
        Color colour;
    };
    static constexpr std::size_t kMaxLines = 32;
    static constexpr std::size_t kMaxLineLength = 255;  // longer lines are cut

    // One text area below the previous ones (only during a DrawGui pass).
    static void TextArea(std::string_view text, Color colour);

    // The lines of the last finished pass.
    static std::size_t LineCount();
    static Line LineAt(std::size_t i);

    // Called by the drawing system around the DrawGui hooks; gui is null when nothing is drawn.
    static void BeginPass(Gui* gui);
    static void EndPass();
};

}  // namespace sf
