#pragma once
// Levels drawn in Tiled (the map editor, mapeditor.org): a Tiled JSON map (.tmj) is read as the
// prefab it describes. Every object of the map's object layers becomes level objects by its class
// (Tiled's "type", called "class" from Tiled 1.9 on, or the class of its tile) and its custom
// properties; docs/content-format.md lists the classes. Platform only: content.cpp reads a map
// through here wherever content names a prefab, so a scene places a level with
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

namespace sf::tiled_map {

using Json = nlohmann::json;

// The scale of every map, the scale the game's art is drawn at (content/art/README.md): a map
// states it in its "pixelsPerMetre" property, and a map at another scale is refused, so the
// tileset's images show in Tiled at the size they have in the game.
inline constexpr int kPixelsPerMetre = 100;

// Whether content names a Tiled map: the path ends in ".tmj".
bool IsMapPath(std::string_view contentPath);

// Reads another content file (a tileset a map uses) as JSON: the parsed document, kept alive by
// the caller, or null with *error set.
using ReadJson = std::function<const Json*(const std::string& contentPath, std::string* error)>;

// Turns a parsed map into the prefab document {"object": {...}} whose root holds the level's
// objects, layer by layer in the map's order and, in each layer, in the layer's order. False on a
// fault, with *error naming the map, the object (its Tiled id, name and class) and the field.
// A map's string property "background" names the level's background set: the root then carries
// {"type": "LevelBackground", "set": <the name>} (an empty name, or none, names no set).
bool ToPrefab(const Json& map, const std::string& mapPath, const ReadJson& read, Json& prefab,
              std::string* error);

// The classes a map may use and their custom properties, as the Tiled project declares them
// (content/levels/objecttypes.json). A property without a default must be set on the object.
enum class PropertyType { Int, Float, Bool, Color, String };
const char* TypeName(
    PropertyType type);  // as Tiled writes it: "int", "float", "bool", "color", "string"

struct PropertyInfo {
    std::string name;
    PropertyType type;
    Json defaultValue;  // null: no default
};

struct ClassInfo {
    std::string name;
    std::vector<PropertyInfo> properties;
};

const std::vector<ClassInfo>& Classes();

}  // namespace sf::tiled_map
