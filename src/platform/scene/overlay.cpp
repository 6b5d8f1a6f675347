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

struct Pass {
    Gui* gui = nullptr;
    bool open = false;
    std::array<StoredLine, Overlay::kMaxLines> building{}, shown{};
    std::size_t buildingCount = 0, shownCount = 0;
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
    p.buildingCount = 0;
}

void Overlay::EndPass() {
    Pass& p = State();
    p.open = false;
    p.gui = nullptr;
    p.shown = p.building;
    p.shownCount = p.buildingCount;
}

void Overlay::TextArea(std::string_view text, Color colour) {
    Pass& p = State();
    if (!p.open) return;
    if (p.buildingCount < kMaxLines) {
        StoredLine& line = p.building[p.buildingCount++];
        line.length = std::min(text.size(), kMaxLineLength);
        std::memcpy(line.text.data(), text.data(), line.length);
        line.colour = colour;
    }
    if (p.gui) p.gui->Text(text, colour);
}

std::size_t Overlay::LineCount() {
    return State().shownCount;
}

Overlay::Line Overlay::LineAt(std::size_t i) {
    const Pass& p = State();
    if (i >= p.shownCount) return {};
    const StoredLine& line = p.shown[i];
    return {std::string_view(line.text.data(), line.length), line.colour};
}

}  // namespace sf
