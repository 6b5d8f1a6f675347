/*
 * Records the text lines of a pass in static storage and also hands them to the Gui when there is
 * one. BeginPass empties the set being built, TextArea appends to it, and EndPass makes it the set
 * that LineCount and LineAt read, so a half-built pass is not visible to them.
 */
#include "platform/scene/overlay.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/render/gui.hpp"

namespace sf {

namespace {

struct StoredLine {
    std::array<char, Overlay::kMaxLineLength + 1> text{};
    std::size_t length = 0;
    Color colour;
};

// Two sets of lines: the pass being built writes one while the other holds the last finished
// pass; finishing a pass swaps them, so no line is copied.
struct Pass {
    Gui* gui = nullptr;
    bool open = false;
    std::array<std::array<StoredLine, Overlay::kMaxLines>, 2> lines{};
    std::size_t counts[2] = {0, 0};
    int shownSet = 0;
    std::array<StoredLine, Overlay::kMaxLines>& Building() { return lines[1 - shownSet]; }
    std::size_t& BuildingCount() { return counts[1 - shownSet]; }
};

Pass& State() {
    static Pass pass;
    return pass;
}

}  // namespace

void Overlay::BeginPass(Gui* gui) {
    Pass& p = State();
    p.gui = gui;
    p.open = true;
    p.BuildingCount() = 0;
}

void Overlay::EndPass() {
    Pass& p = State();
    p.open = false;
    p.gui = nullptr;
    p.shownSet = 1 - p.shownSet;
}

void Overlay::TextArea(std::string_view text, Color colour) {
    Pass& p = State();
    if (!p.open) return;
    // Lines beyond kMaxLines are not stored, and long ones are stored cut, but the Gui below still
    // gets each one in full.
    if (std::size_t& count = p.BuildingCount(); count < kMaxLines) {
        StoredLine& line = p.Building()[count++];
        line.length = std::min(text.size(), kMaxLineLength);
        std::memcpy(line.text.data(), text.data(), line.length);
        line.colour = colour;
    }
    if (p.gui) p.gui->Text(text, colour);
}

std::size_t Overlay::LineCount() {
    const Pass& p = State();
    return p.counts[p.shownSet];
}

Overlay::Line Overlay::LineAt(std::size_t i) {
    const Pass& p = State();
    if (i >= p.counts[p.shownSet]) return {};
    const StoredLine& line = p.lines[p.shownSet][i];
    // The view points into the stored set, which is reused for building once the next pass has
    // ended; copy the text to keep it longer.
    return {std::string_view(line.text.data(), line.length), line.colour};
}

}  // namespace sf
