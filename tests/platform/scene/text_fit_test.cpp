// Fitting a label to its box: where it wraps, how far it shrinks, what it keeps.
#include "platform/scene/text_fit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace sf::test {
namespace {

// A font whose every character is half its pixel size wide and whose lines are its pixel size
// apart, so the cases can be worked out by hand.
struct EvenFont final : TextMetrics {
    float LineWidth(int pixels, std::string_view line) override { return 0.5f * pixels * static_cast<float>(line.size()); }
    float LineSkip(int pixels) override { return static_cast<float>(pixels); }
};

TEST(TextFit, WrapsAtTheLastSpaceThatFitsAndShrinksOnlyWhenTheLinesDoNot) {
    struct Case {
        const char* what;
        const char* text;
        TextFit fit;
        float w, h;
        int minPixels;
        const char* drawn;  // the text laid out
        int pixels;
        bool fits;
    };
    const char* hint = "Bar full! Tap BOOST: the next bounce goes high.";
    const Case cases[] = {
        {"fits as it is", "Tap to start", TextFit::Wrap, 200, 30, 8, "Tap to start", 20, true},
        {"two lines in a box tall enough", hint, TextFit::Wrap, 300, 60, 8,
         "Bar full! Tap BOOST: the next\nbounce goes high.", 20, true},
        // One line high at 20 px: shrunk (20, 18, 16, 14) until two lines are low enough.
        {"two lines made smaller to fit the height", hint, TextFit::Wrap, 300, 30, 8,
         "Bar full! Tap BOOST: the next bounce goes\nhigh.", 14, true},
        {"a button label wraps at its space", "BACK TO GAME", TextFit::Wrap, 100, 40, 8, "BACK TO\nGAME", 20, true},
        {"or stays on one line, smaller", "BACK TO GAME", TextFit::Shrink, 100, 40, 8, "BACK TO GAME", 16, true},
        {"a word is never broken: it shrinks", "Supercalifragilistic", TextFit::Wrap, 100, 100, 8,
         "Supercalifragilistic", 10, true},
        {"its own line breaks are kept", "Line one\nLine two", TextFit::Wrap, 200, 60, 8, "Line one\nLine two", 20, true},
        {"a run of spaces between words becomes one", "a  b", TextFit::Wrap, 200, 60, 8, "a b", 20, true},
        {"at the smallest size it is laid out as well as it goes", "far too long for this", TextFit::Wrap, 40, 10, 8,
         "far too\nlong for\nthis", 8, false},
        {"no fitting: drawn at its size", hint, TextFit::None, 100, 10, 8, hint, 20, true},
        {"an empty label", "", TextFit::Wrap, 100, 10, 8, "", 20, true},
        {"no box to fit", "Tap", TextFit::Wrap, 0, 0, 8, "Tap", 20, true},
    };
    EvenFont font;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out = "stale", scratch;
        const FittedText f = FitText(c.text, c.w, c.h, 20, c.minPixels, c.fit, font, out, scratch);
        EXPECT_EQ(out, c.drawn);
        EXPECT_EQ(f.pixels, c.pixels);
        EXPECT_EQ(f.fits, c.fits);
        if (c.fits && c.fit != TextFit::None && c.w > 0 && *c.text) {
            // What fits is inside the box, line by line.
            std::size_t start = 0;
            int lines = 0;
            while (start <= out.size()) {
                std::size_t end = std::min(out.find('\n', start), out.size());
                EXPECT_LE(font.LineWidth(f.pixels, std::string_view(out).substr(start, end - start)), c.w);
                ++lines;
                start = end + 1;
            }
            EXPECT_LE(lines * f.pixels, c.h);
        }
    }
}

}  // namespace
}  // namespace sf::test
