#pragma once
// Fitting a label to its box: the words are wrapped onto as many lines as the box holds, and
// the font is made smaller, step by step, until every line is as narrow as the box and the
// lines together as low as it. A word is never broken; at the smallest size allowed the text
// is laid out as well as it goes there.
#include <cstdint>
#include <string>
#include <string_view>

namespace sf {

// What fitting needs to know of a font: how wide a line is and how far apart lines are, at a
// pixel size.
class TextMetrics {
  public:
    virtual ~TextMetrics() = default;
    virtual float LineWidth(int pixels, std::string_view line) = 0;
    virtual float LineSkip(int pixels) = 0;
};

enum class TextFit : std::uint8_t {
    None,    // drawn at its size whatever the box
    Shrink,  // kept on its lines, made smaller until it fits
    Wrap,    // wrapped onto more lines where the box is tall enough, then made smaller
};

struct FittedText {
    int pixels = 0;    // the font size chosen
    bool fits = true;  // false: even the smallest size leaves it wider or taller than the box
};

// Lays `text` out in a box of boxW x boxH pixels starting from `pixels` and going no lower than
// `minPixels`. `out` receives the text to draw: the same words, with line breaks where it wraps
// (breaks already in the text are kept). `scratch` is reused working space.
FittedText FitText(std::string_view text, float boxW, float boxH, int pixels, int minPixels, TextFit fit,
                   TextMetrics& metrics, std::string& out, std::string& scratch);

}  // namespace sf
