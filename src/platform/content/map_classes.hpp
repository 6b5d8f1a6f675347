#pragma once
// The map classes of the game's Tiled levels, as the game registers them: the classes a map may
// use, their custom properties, and what an object of each becomes in the level. The reader of
// Tiled's format (platform/content/tiled_map) finds an object's class here and hands the object
// to its builder as a MapObject.
//
//   [[maybe_unused]] const bool kLamp = tiled_map::RegisterMapClass({
//       .order = 110, .name = "Lamp", .shapes = tiled_map::kPoint | tiled_map::kTile,
//       .missing = "place a Lamp where the light stands",
//       .build = [](const tiled_map::MapObject& o) { ... o.Add(o.LevelObject("Lamp")); }});
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/content/content_value.hpp"

namespace sf::tiled_map {

// The scale of every map, the scale the game's art is drawn at (content/art/README.md): a map
// states it in its "pixelsPerMetre" property, and a map at another scale is refused, so the
// tileset's images show in Tiled at the size they have in the game.
inline constexpr int kPixelsPerMetre = 100;

enum class PropertyType { Int, Float, Bool, Color, String };
const char* TypeName(PropertyType type);  // as Tiled writes it: "int", "float", "bool", "color", "string"

// How Tiled drew an object.
enum Shape : unsigned {
    kRectangle = 1u << 0,
    kEllipse = 1u << 1,
    kPoint = 1u << 2,
    kPolygon = 1u << 3,
    kPolyline = 1u << 4,
    kTile = 1u << 5,
    kText = 1u << 6,
};

// An image of the game's art: a content path and its size in map pixels.
struct Sprite {
    std::string path;
    double width = 1, height = 1;
};

// Tiled's text object, as the map wrote it (an absent field is left as it is here).
struct MapText {
    std::string words;
    bool hasPixelSize = false;
    std::int64_t pixelSize = 16;
    bool pixelSizeIsWhole = true;
    std::string colour = "#000000";  // #RRGGBB or #RRGGBBAA; Tiled draws text black unless told
    bool colourIsValid = true;
    std::string colourAsWritten;  // for a message: the colour as the map shows it
    bool bold = false;
};

// One object of the map as its class's builder sees it: where Tiled placed it, its properties,
// and the level objects it becomes.
class MapObject {
public:
    struct Inside;  // the reader's view of the object
    explicit MapObject(const Inside& inside) : inside_(inside) {}

    // As Tiled placed it, in map pixels.
    const std::string& name() const;  // empty when the map gives it none
    Shape shape() const;
    double width() const;
    double height() const;
    bool flipX() const;                                        // a tile mirrored across
    const std::vector<std::array<double, 2>>& points() const;  // of a polygon or polyline
    // Its image: its tile's, or its class's sprite when drawn as another shape.
    Sprite Image() const;

    // Its custom properties: its own over its tile's over the class's defaults, each of the type
    // the class declares.
    double Float(const std::string& name) const;
    std::int64_t Int(const std::string& name) const;
    bool Bool(const std::string& name) const;
    std::string Colour(const std::string& name) const;  // as the game writes colours, #RRGGBB(AA)
    // Its text, when Tiled drew it as one.
    MapText Text() const;

    // Refuses the map, naming this object.
    [[noreturn]] void Fail(const std::string& what) const;
    void NeedSize() const;  // a width and a height
    void NoTurn() const;    // not turned
    // A polygon's points in metres, checked as the physics engine takes them.
    std::vector<std::array<double, 2>> PolygonMetres() const;

    // A level object for it: its id (its name, or class#id), the given name, and the position and
    // turn of its centre. With `id`, the object takes that id instead.
    ContentValue LevelObject(const char* objectName, const std::string& id = {}) const;
    std::string LevelObjectId() const;  // the id LevelObject gives it
    // A level object at a point of the map (pixels, its top-left origin), not turned.
    ContentValue LevelObjectAt(const std::string& id, const char* objectName, double x, double y) const;
    double x() const;  // its origin in map pixels
    double y() const;
    // Adds a level object to the level.
    void Add(ContentValue object) const;

private:
    const Inside& inside_;
};

// Map pixels as metres, the game's y up.
std::array<double, 2> Metres(double x, double y);
// A number as a message writes it (1.5, 200).
std::string NumberText(double number);

// A class a map may use and what its objects become.
struct MapProperty {
    std::string name;
    PropertyType type;
    ContentValue defaultValue;  // nothing: the object must set it
};

struct MapClass {
    int order = 0;  // classes are listed (in messages and in the Tiled project) in this order
    std::string name;
    std::vector<MapProperty> properties{};
    unsigned shapes = 0;  // the Shape bits an object of it may be
    Sprite sprite{};      // drawn for a shape other than a tile (a tile draws its own image)
    // A level has exactly one (`missing` says what to do when there is none), or at most one
    // (`atMostOne`, `missing` null).
    const char* missing = nullptr;
    bool atMostOne = false;
    std::function<void(const MapObject&)> build;
};

bool RegisterMapClass(MapClass cls);
// The component a map's "background" property puts on the level's root, {"type": it, "set": ...}.
bool SetBackgroundComponent(std::string type);

// A number a map carries among its own properties (Map > Map Properties in Tiled, of type float
// or int) that the game reads: the level's root gets {"type": component, field: the number}, so
// the component's registered range checks it. A map without the property gets no component.
struct MapNumberProperty {
    std::string name;
    std::string component;
    std::string field;
};
bool RegisterMapNumberProperty(MapNumberProperty property);

}  // namespace sf::tiled_map
