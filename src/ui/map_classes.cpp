// The map class of the words shown in a level: a Hint, Tiled's text object drawn in the world.
#include <string>

#include "flow/level_map.hpp"
#include "platform/content/map_classes.hpp"

namespace sf {
namespace {

using namespace tiled_map;

constexpr double kPpm = kPixelsPerMetre;

// Hint: a text object shown in the world, centred in its box, as tall as its pixel size.
void BuildHint(const MapObject& p) {
    // Its text.
    const MapText t = p.Text();
    if (t.words.empty()) p.Fail("text: the hint says nothing");
    if (t.hasPixelSize && (!t.pixelSizeIsWhole || t.pixelSize < 1 || t.pixelSize > 10000))
        p.Fail("text: pixelsize must be a whole number of pixels from 1 to 10000");
    if (!t.colourIsValid) p.Fail("text: color must be #AARRGGBB, not " + t.colourAsWritten);

    ContentValue o = p.LevelObject("Hint");
    ContentValue label = ContentValue::Object()
                             .Set("type", "TextLabel")
                             .Set("text", t.words)
                             .Set("size", static_cast<double>(t.pixelSize) / kPpm)
                             .Set("color", t.colour);
    if (t.bold) label.Set("bold", true);
    o.Set("components", ContentValue::List().Add(std::move(label)));
    p.Add(std::move(o));
}

[[maybe_unused]] const bool kRegistered =
    RegisterMapClass({.order = 140, .name = "Hint", .shapes = kText, .build = &BuildHint});

}  // namespace
}  // namespace sf
