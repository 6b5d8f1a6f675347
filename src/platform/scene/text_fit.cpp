/*
 * Finds the largest font size tried at which a text fits its box. FitText steps down from the
 * wanted size and has Wrap lay out the whole text again at each step, because line widths change
 * with the size. Wrap reports line count and widest line, which FitText holds against the box.
 */
#include "platform/scene/text_fit.hpp"

#include <algorithm>

namespace sf {

namespace {

// Greedy wrap of `text` at spaces into `out` so that no line is wider than boxW, where a word
// allows it. Returns the number of lines and sets `widest`.
int Wrap(std::string_view text, float boxW, int pixels, bool wrap, TextMetrics& m, std::string& out,
         std::string& line, float& widest) {
    out.clear();
    widest = 0;
    int lines = 0;
    std::size_t start = 0;
    // The test includes text.size() so that a trailing break counts: "a\n" gives two lines, the
    // second empty.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view paragraph = text.substr(start, end - start);
        if (lines > 0) out.push_back('\n');
        if (!wrap) {
            out.append(paragraph);
            widest = std::max(widest, m.LineWidth(pixels, paragraph));
            ++lines;
        } else {
            // Words of the paragraph, joined into lines while they fit.
            line.clear();
            std::size_t w = 0;
            bool first = true;
            while (w <= paragraph.size()) {
                std::size_t space = paragraph.find(' ', w);
                if (space == std::string_view::npos) space = paragraph.size();
                const std::string_view word = paragraph.substr(w, space - w);
                w = space + 1;
                // Runs of spaces shrink to one. An empty first word passes, so an empty paragraph
                // still makes a line.
                if (word.empty() && !first) continue;
                // Remembered so that both the joining space and the word can be taken off again.
                const std::size_t before = line.size();
                if (!line.empty()) line.push_back(' ');
                line.append(word);
                // The first word is never moved down; if too wide, it stays and shows up in
                // `widest`.
                if (!first && m.LineWidth(pixels, line) > boxW) {
                    line.resize(before);  // the word starts the next line
                    widest = std::max(widest, m.LineWidth(pixels, line));
                    out.append(line);
                    out.push_back('\n');
                    ++lines;
                    line.assign(word);
                }
                first = false;
            }
            // The loop writes a line out when the next word overflows it, so the last one is still
            // pending here.
            widest = std::max(widest, m.LineWidth(pixels, line));
            out.append(line);
            ++lines;
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace

FittedText FitText(std::string_view text, float boxW, float boxH, int pixels, int minPixels, TextFit fit,
                   TextMetrics& metrics, std::string& out, std::string& scratch) {
    pixels = std::max(pixels, 1);
    // With minPixels between 1 and pixels, the loop below is sure to reach it and stop.
    minPixels = std::clamp(minPixels, 1, pixels);
    // The negated comparisons also catch NaN. Nothing is measured here, and the result counts as
    // fitting.
    if (fit == TextFit::None || text.empty() || !(boxW > 0) || !(boxH > 0)) {
        out.assign(text);
        return {pixels, true};
    }
    for (int px = pixels;;) {
        float widest = 0;
        const int lines = Wrap(text, boxW, px, fit == TextFit::Wrap, metrics, out, scratch, widest);
        const bool fits = widest <= boxW && static_cast<float>(lines) * metrics.LineSkip(px) <= boxH;
        if (fits || px == minPixels) return {px, fits};
        // Drops by about 8 percent and at least one pixel: 20, 18, 16, 14, and so on down to
        // minPixels.
        px = std::max(minPixels, std::min(px - 1, static_cast<int>(static_cast<float>(px) * 0.92f)));
    }
}

}  // namespace sf
