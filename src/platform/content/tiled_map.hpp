#pragma once
// Levels drawn in Tiled (the map editor, mapeditor.org): a Tiled JSON map (.tmj) is read as the
// prefab it describes. The reader knows Tiled's format: layers, tilesets, object shapes, custom
// properties, map pixels. What an object of a class becomes is the game's: it registers its map
// classes (RegisterMapClass), each with its properties and a builder of level objects, next to the
// components they use; docs/content-format.md lists them. content.cpp reads a map through here
// wherever content names a prefab, so a scene places a level with
// {"id": "level3", "prefab": "levels/level3.tmj"} and refers to "level3/finish".
//
// Map pixels are turned into metres at kPixelsPerMetre, with Tiled's y (down) turned up and its
// rotation (clockwise) turned counter-clockwise. Whole-pixel sizes and positions come out as the
// nearest double to the metres written in decimals (1435 px is 14.35 m), so a level keeps the
// same numbers whether it is written as a map or by hand.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/map_classes.hpp"

namespace sf::tiled_map {

using Json = nlohmann::json;

// Whether content names a Tiled map: the path ends in ".tmj".
bool IsMapPath(std::string_view contentPath);

// Reads another content file (a tileset a map uses) as JSON: the parsed document, kept alive by
// the caller, or null with *error set.
using ReadJson = std::function<const Json*(const std::string& contentPath, std::string* error)>;

// Turns a parsed map into the prefab document {"object": {...}} whose root holds the level's
// objects, layer by layer in the map's order and, in each layer, in the layer's order. False on a
// fault, with *error naming the map, the object (its Tiled id, name and class) and the field.
// A map's string property "background" names the level's background set: the root then carries
// the component the game registered for it (SetBackgroundComponent) with {"set": <the name>}
// (an empty name, or none, names no set).
bool ToPrefab(const Json& map, const std::string& mapPath, const ReadJson& read, Json& prefab,
              std::string* error);

// The custom properties of a class, as the Tiled project declares them
// (content/levels/objecttypes.json). A property without a default must be set on the object.
struct PropertyInfo {
    std::string name;
    PropertyType type;
    Json defaultValue;  // null: no default
};

struct ClassInfo {
    std::string name;
    std::vector<PropertyInfo> properties;
};

// The registered classes, in their order.
const std::vector<ClassInfo>& Classes();

}  // namespace sf::tiled_map
