/*
 * Turns a Tiled JSON map into the JSON of a game prefab. ToPrefab makes a Reader for one map,
 * which checks the map's own properties, loads its tilesets, then walks the layers and resolves
 * each object's position, tile, shape, class and properties. The object then goes to the builder
 * registered for its class. The builder sees it as a MapObject, whose calls lead back into the
 * same Reader to read properties and to add finished objects to the level. Classes, number
 * properties and the background component sit in process-wide registries that must be filled
 * before a map is read. A problem with the map throws, and ToPrefab turns the exception into false
 * and a message.
 */
#include "platform/content/tiled_map.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>

#include "platform/content/content.hpp"
#include "platform/content/content_value_impl.hpp"
#include "platform/content/json_read.hpp"

namespace sf::tiled_map {

namespace {

using json = Json;

// A type of its own lets ToPrefab tell these messages, which already begin with the map's path,
// from other exceptions, to which it adds the path.
struct MapError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A value as a message shows it: its kind, and a short text or number as written.
std::string Shown(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "nothing";
        case json::value_t::boolean:
            return j.get<bool>() ? "true" : "false";
        case json::value_t::string: {
            const std::string& text = j.get_ref<const std::string&>();
            // A text of 41 bytes or more is cut to 37 plus three dots, so what is shown stays
            // within 40.
            if (text.size() > 40) return "the text \"" + text.substr(0, 37) + "...\"";
            return "the text \"" + text + "\"";
        }
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        // The integer and floating-point kinds of JSON number land here, and dump() writes them as
        // JSON does.
        default:
            return "the number " + j.dump();
    }
}

// ---- Shapes ------------------------------------------------------------------------------------

const char* ShapeName(unsigned s) {
    switch (s) {
        case kRectangle:
            return "a rectangle";
        case kEllipse:
            return "an ellipse";
        case kPoint:
            return "a point";
        case kPolygon:
            return "a polygon";
        case kPolyline:
            return "a polyline";
        case kTile:
            return "a tile";
        case kText:
            return "a text";
        default:
            return "a shape";
    }
}

// Names the shapes whose bits are set in the mask, lowest bit first; three of them read "A, B or
// C". The loop ends at kText, so a shape with a higher bit would not be listed until this limit
// moves.
std::string ShapeList(unsigned shapes) {
    std::string out;
    std::vector<std::string> names;
    for (unsigned s = 1; s <= kText; s <<= 1)
        if (shapes & s) names.emplace_back(ShapeName(s));
    for (std::size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : (i + 1 == names.size() ? " or " : ", ")) + names[i];
    return out;
}

// One tile of an image-collection tileset: its class, image (a content path) and size.
struct Tile {
    // The class taken by an object placed from this tile when the object names none itself.
    std::string cls;
    std::string image;
    double width = 0, height = 0;
    // Points into the tileset's JSON, which must stay alive while the map is read; null when the
    // tile has no properties.
    const json* properties = nullptr;
};

// A tileset as the reader needs it: where its tile numbers start, how its objects are anchored,
// and its tiles.
struct Tileset {
    // The map-wide number of this tileset's local tile 0: with firstGid 20, the map's tile 25 is
    // local tile 5.
    std::int64_t firstGid = 0;
    std::string where;  // for messages: the tileset file, or "the tileset 'name' in the map"
    double alignX = 0, alignY = 1;  // the origin of its tile objects, as a fraction of the box
    // Keyed by the tile's local id. Ids may have gaps, so a lookup can miss.
    std::map<std::int64_t, Tile> tiles;
};

// One object of the map as Tiled placed it, in map pixels (x right, y down, layer offsets added),
// turned `rotation` degrees clockwise about its origin.
struct Placed {
    // Borrowed from the map's JSON; the properties and the text are read through it later.
    const json* node = nullptr;
    std::int64_t id = 0;
    std::string name;
    std::string cls;
    // An unsigned, so that it can be tested against a class's mask of allowed shapes. A rectangle
    // is what remains when the object carries no mark of another shape.
    unsigned shape = kRectangle;
    double x = 0, y = 0, width = 0, height = 0, rotation = 0;
    // Set together with `tileset` for tile objects. Both point into Reader::tilesets_, so that
    // list must not change while a Placed is in use.
    const Tile* tile = nullptr;
    const Tileset* tileset = nullptr;
    bool flipX = false;
    bool upsideDown = false;  // flipped vertically: the game turns it half a turn more
    std::vector<std::array<double, 2>> points;  // polygon, relative to (x, y)
};

constexpr double kPpm = kPixelsPerMetre;

// Map pixels to metres; y turned upward. Adding 0 turns -0 into 0, as a number written by hand.
double MetresX(double px) {
    return px / kPpm + 0.0;
}
double MetresY(double py) {
    return -py / kPpm + 0.0;
}

// A clockwise turn in Tiled as a counter-clockwise turn in the game, in (-180, 180].
double GameAngle(double clockwise) {
    // fmod keeps the sign and leaves a value strictly between -360 and 360, so one correction is
    // enough. 270 clockwise becomes -270, then 90; 180 clockwise becomes -180, then 180, the end
    // of the range that is kept.
    double a = std::fmod(-clockwise, 360.0);
    if (a <= -180) a += 360;
    if (a > 180) a -= 360;
    return a + 0.0;
}

// (dx, dy) turned `degrees` clockwise on a y-down map; quarter turns exactly.
std::array<double, 2> Turned(double dx, double dy, double degrees) {
    // Brings the angle into [0, 360), so that -90 meets the exact case for 270.
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360;
    if (r == 0) return {dx, dy};
    // In doubles the cosine of a quarter turn is not quite 0, and the tiny remainder would show up
    // in positions that ought to be round. Here (1, 0), pointing right, becomes (0, 1), pointing
    // down.
    if (r == 90) return {-dy, dx};
    if (r == 180) return {-dx, -dy};
    if (r == 270) return {dy, -dx};
    const double t = r * 3.14159265358979323846 / 180.0;
    return {dx * std::cos(t) - dy * std::sin(t), dx * std::sin(t) + dy * std::cos(t)};
}

// The centre of an object's box in map pixels. Rectangles, ellipses and texts turn about their
// top-left corner, tile objects about their tileset's object alignment (bottom-left unless set).
std::array<double, 2> Centre(const Placed& p) {
    // These shapes have no box to centre: their origin is the position, and a polygon's points
    // stay relative to it.
    if (p.shape == kPoint || p.shape == kPolygon || p.shape == kPolyline) return {p.x, p.y};
    double ax = 0, ay = 0;
    if (p.shape == kTile) {
        ax = p.tileset->alignX;
        ay = p.tileset->alignY;
    }
    // The step from the origin to the middle of the box, turned with the object. A 40 x 20
    // rectangle at (100, 50) turned 90 degrees has the step (20, 10), which becomes (-10, 20), so
    // its centre is (90, 70). An unturned tile of that size and place, anchored at its bottom
    // left, has the step (20, -10) and its centre at (120, 40).
    const auto d = Turned((0.5 - ax) * p.width, (0.5 - ay) * p.height, p.rotation);
    return {p.x + d[0], p.y + d[1]};
}

// ---- Classes -------------------------------------------------------------------------------------

// A registered class as the reader keeps it: its Tiled declaration and its builder.
struct ClassEntry {
    ClassInfo info;
    MapClass cls;
};

// A static inside a function is built on the first call, so registering works even while other
// files' globals are still being initialised. RegisterMapClass keeps the list sorted by the
// classes' `order`.
std::vector<ClassEntry>& Registered() {
    static std::vector<ClassEntry> classes;
    return classes;
}

// The type of the component that carries a map's background name; while it is empty, a background
// stated by a map is checked but not written out.
std::string& BackgroundComponent() {
    static std::string type;
    return type;
}

// The extra numeric properties a map may state, each tied to a component and one of its fields.
std::vector<MapNumberProperty>& NumberProperties() {
    static std::vector<MapNumberProperty> properties;
    return properties;
}

// Returns a pointer into the registry, which the next registration may invalidate; null when the
// name is not registered.
const MapNumberProperty* FindNumberProperty(std::string_view name) {
    for (const MapNumberProperty& p : NumberProperties())
        if (p.name == name) return &p;
    return nullptr;
}

// The first match in registry order wins. The pointer is held while an object is built, so a
// builder must not register classes.
const ClassEntry* FindClass(std::string_view name) {
    for (const ClassEntry& c : Registered())
        if (c.info.name == name) return &c;
    return nullptr;
}

std::string ClassNames() {
    std::string out;
    for (const ClassEntry& c : Registered()) out += (out.empty() ? "" : ", ") + c.info.name;
    return out;
}

// ---- Paths ---------------------------------------------------------------------------------------

// `relative` read from the file `base` (a content path), as a content path; empty with *problem
// set when it leaves the content folder.
std::string ContentPathOf(const std::string& base, const std::string& relative,
                          std::string* problem) {
    if (relative.empty()) {
        *problem = "is empty";
        return {};
    }
    // A colon is refused anywhere in the path, which covers drive letters and URL schemes as well
    // as a leading slash.
    if (relative.front() == '/' || relative.find(':') != std::string::npos) {
        *problem = "is not relative to the file that names it";
        return {};
    }
    std::vector<std::string> parts;
    // Keeps the folder of `base` with its slash; a base without a folder lies at the content root,
    // and `relative` is used as it stands.
    const std::size_t slash = base.rfind('/');
    std::string joined =
        slash == std::string::npos ? relative : base.substr(0, slash + 1) + relative;
    // Splits at the slashes and resolves "." and "..". From "levels/a/map.tmj", "../tiles/set.tsj"
    // is joined to "levels/a/../tiles/set.tsj"; ".." drops "a", and the result is
    // "levels/tiles/set.tsj". At the last part `next` is the size, so `at` passes the end and the
    // loop stops.
    for (std::size_t at = 0; at <= joined.size();) {
        std::size_t next = joined.find('/', at);
        if (next == std::string::npos) next = joined.size();
        std::string part = joined.substr(at, next - at);
        at = next + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // With nothing left to drop, the path would climb above the content root. This is
            // tested at each step, so a path that leaves and comes back is refused too.
            if (parts.empty()) {
                *problem = "leaves the content folder";
                return {};
            }
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (auto& p : parts) out += (out.empty() ? "" : "/") + p;
    // The joined path must also meet the content library's own rules; a text returned from there
    // is the reason it does not.
    if (std::string why = ContentLibrary::PathProblem(out); !why.empty()) {
        *problem = why;
        return {};
    }
    return out;
}

// ---- The reader ----------------------------------------------------------------------------------

class Reader {
  public:
    // Keeps references to both arguments, so they must outlive the Reader. A Reader serves one
    // map: its ids, counts and children pile up during Read, and the children are moved out at the
    // end.
    Reader(const std::string& mapPath, const ReadJson& read) : map_(mapPath), read_(read) {}

    json Read(const json& map);

    // Messages.
    [[noreturn]] void Fail(const std::string& what) const { throw MapError(map_ + ": " + what); }
    [[noreturn]] void Fail(const Placed& p, const std::string& what) const {
        throw MapError(Where(p) + ": " + what);
    }
    // Gives, for example, "levels/a.tmj: object 7 'gate' (Door)", leaving out the name or the
    // class when it is empty.
    std::string Where(const Placed& p) const {
        std::string w = map_ + ": object " + std::to_string(p.id);
        if (!p.name.empty()) w += " '" + p.name + "'";
        if (!p.cls.empty()) w += " (" + p.cls + ")";
        return w;
    }

    // Properties of an object: its own over its tile's over the class's defaults.
    const json& Property(const Placed& p, const ClassEntry& def, const std::string& name);
    std::string Colour(const Placed& p, const ClassEntry& def, const std::string& name);

    // The level's objects.
    json Object(const Placed& p, const char* name);  // id, name and pose of the object's centre
    // The returned reference holds until the next Add, which may move the list's elements.
    json& Add(json object) {
        children_.push_back(std::move(object));
        return children_.back();
    }
    // An unnamed Crate with the Tiled id 12 gets "Crate#12". Another object could still bear that
    // text as its name, which Object catches as a duplicate.
    std::string IdOf(const Placed& p) const {
        return p.name.empty() ? p.cls + "#" + std::to_string(p.id) : p.name;
    }
    // A polygon's points in metres, checked as the physics engine takes them.
    std::vector<std::array<double, 2>> PolygonMetres(const Placed& p);
    // The points of a polygon or polyline as Tiled writes them: a list of {"x": .., "y": ..}.
    void ReadPoints(Placed& p, const json& list, const char* kind);
    // A tile brings its own image at the image's full size, not at the size the object was
    // stretched to; other shapes use the sprite the class was registered with.
    Sprite SpriteOf(const Placed& p, const ClassEntry& def) const {
        if (p.tile) return {p.tile->image, p.tile->width, p.tile->height};
        return def.cls.sprite;
    }
    // For builders that need a box. A width or height absent from the map was read as 0 and is
    // caught here.
    void NeedSize(const Placed& p) {
        if (!(p.width > 0) || !(p.height > 0))
            Fail(p, "it has no size (width " + json_read::Number(p.width) + ", height " +
                        json_read::Number(p.height) + " px): give it a width and a height");
    }
    void NoTurn(const Placed& p) {
        // Whole turns count as no turn, so 360 or -720 degrees pass.
        if (std::fmod(p.rotation, 360.0) != 0)
            Fail(p, "rotation: it cannot be turned (it is turned " + json_read::Number(p.rotation) +
                        " degrees)");
    }

  private:
    void Tilesets(const json& list);
    void Layers(const json& layers, double offsetX, double offsetY, const std::string& parent);
    void ObjectOf(const json& o, double offsetX, double offsetY, const std::string& layer);
    const Tileset* TilesetOf(std::int64_t gid) const;
    void Properties(const Placed& p, const ClassEntry& def);  // checks names and types

    const std::string& map_;
    const ReadJson& read_;
    // Sorted by firstGid once Tilesets is done, which TilesetOf relies on. Placed objects point
    // into it, so it must stay as it is while the layers are read.
    std::vector<Tileset> tilesets_;
    json children_ = json::array();
    // Filled by Object and not by Add, so an id is taken as soon as an object is made, even before
    // it joins the level.
    std::map<std::string, std::int64_t> ids_;                  // content id -> Tiled id
    std::map<std::string, std::vector<std::int64_t>> counts_;  // Tiled ids by class
};

}  // namespace

// What a MapObject works on. It borrows variables that live in ObjectOf during one call of a
// builder, so a builder must not keep a MapObject after it returns. Reader has to be complete
// before this point, while the MapObject methods further down need both.
struct MapObject::Inside {
    Reader& reader;
    const Placed& placed;
    const ClassEntry& cls;
};

namespace {

bool EndsWith(std::string_view s, std::string_view end) {
    // The size is compared first because the subtraction would wrap round for a text shorter than
    // the ending.
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Null when the key is absent, and also when `o` is not an object, since find() then gives end().
// The pointer borrows from `o`.
const json* Member(const json& o, const char* key) {
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// The fallback stands in for an absent key alone; a value of the wrong kind still fails.
double NumberOf(const Reader& r, const json& o, const char* key, const std::string& where,
                double fallback, bool required = false) {
    const json* v = Member(o, key);
    if (!v) {
        if (required) r.Fail(where + ": '" + key + "' is missing");
        return fallback;
    }
    if (!v->is_number()) r.Fail(where + ": '" + key + "' must be a number, not " + Shown(*v));
    return v->get<double>();
}

// The map's grid, which Tiled always writes: the tile size in pixels and the size in tiles. The
// game draws levels with objects, so it only checks that the numbers mean a grid.
void CheckGrid(const Reader& r, const json& map) {
    struct Limit {
        const char* key;
        std::int64_t lo, hi;
        const char* what;
    };
    static constexpr Limit kLimits[] = {{"tilewidth", 1, 10000, "pixels"},
                                        {"tileheight", 1, 10000, "pixels"},
                                        {"width", 0, 100000, "tiles"},
                                        {"height", 0, 100000, "tiles"}};
    for (const Limit& l : kLimits) {
        const json* v = Member(map, l.key);
        // An absent key passes, since no other step needs these numbers.
        if (!v) continue;
        // A value that is not a number becomes 0.5, which is not whole, so the one test below
        // rejects it along with fractions and values out of range. A whole number written as 32.0
        // passes.
        const double n = v->is_number() ? v->get<double>() : 0.5;
        if (std::floor(n) != n || n < static_cast<double>(l.lo) || n > static_cast<double>(l.hi))
            r.Fail("the map's '" + std::string(l.key) + "' is " + Shown(*v) + ": it must be a whole number of " +
                   l.what + " from " + std::to_string(l.lo) + " to " + std::to_string(l.hi));
    }
}

// An absent key and an empty text give the same result, so callers that need a value must test for
// empty themselves.
std::string TextOf(const Reader& r, const json& o, const char* key, const std::string& where) {
    const json* v = Member(o, key);
    if (!v) return {};
    if (!v->is_string()) r.Fail(where + ": '" + key + "' must be a text, not " + Shown(*v));
    return v->get<std::string>();
}

// The class Tiled shows for a node: "class" (Tiled 1.9 on) or "type" (Tiled 1.8).
std::string ClassOf(const Reader& r, const json& o, const std::string& where) {
    std::string c = TextOf(r, o, "class", where);
    return c.empty() ? TextOf(r, o, "type", where) : c;
}

// Reads the whole map in a fixed order: header, properties, tilesets, layers, then the counts per
// class. Each step leans on what the ones before it have checked or filled in.
json Reader::Read(const json& map) {
    if (!map.is_object()) Fail("expected a Tiled map (an object), found " + Shown(map));
    // A file with no "type" at all gets past this test and is judged by its other members.
    if (const json* t = Member(map, "type"); t && *t != "map")
        Fail("expected a Tiled map, found \"type\": " + Shown(*t) +
             " (a tileset or another file?)");
    if (std::string o = TextOf(*this, map, "orientation", "the map"); o != "orthogonal")
        Fail("orientation: the map is " +
             (o.empty() ? std::string("of no orientation") : "\"" + o + "\"") +
             "; levels are orthogonal maps");
    CheckGrid(*this, map);

    // The scale, stated by the map, and the background set it names (if it names one).
    bool scale = false;
    std::string background;
    json components = json::array();
    if (const json* props = Member(map, "properties")) {
        if (!props->is_array()) Fail("the map's properties must be a list, not " + Shown(*props));
        for (const json& prop : *props) {
            if (!prop.is_object())
                Fail("a property of the map must be an object, not " + Shown(prop));
            const std::string name = TextOf(*this, prop, "name", "a property of the map");
            const MapNumberProperty* number = FindNumberProperty(name);
            // An unknown property is an error, not a thing to skip, so a misspelt name shows up
            // with the list of known ones.
            if (name != "pixelsPerMetre" && name != "background" && !number) {
                std::string known = "pixelsPerMetre, background";
                for (const MapNumberProperty& p : NumberProperties()) known += ", " + p.name;
                Fail("the map's property '" + name + "' is not known (a map has the properties " + known + ")");
            }
            const std::string type = TextOf(*this, prop, "type", "the map's property " + name);
            const json* v = Member(prop, "value");
            if (number) {
                if ((type != "float" && type != "int") || !v || !v->is_number())
                    Fail("property '" + name + "': expected a number (of type float), found the type " +
                         (type.empty() ? std::string("string") : type) + " with " +
                         (v ? Shown(*v) : std::string("no value")));
                // Each number property becomes a component of its own, holding its type and the
                // one field. Two properties of the same component therefore give two entries, not
                // one merged entry.
                components.push_back({{"type", number->component}, {number->field, *v}});
                continue;
            }
            if (name == "background") {
                // Tiled leaves out the type of a string property in some versions.
                if ((!type.empty() && type != "string") || !v || !v->is_string())
                    Fail("property 'background': expected a string (the name of a background "
                         "set, such as \"meadow\"), found the type " +
                         (type.empty() ? std::string("string") : type) + " with " +
                         (v ? Shown(*v) : std::string("no value")));
                background = v->get<std::string>();
                continue;
            }
            // Whatever reaches this point is named pixelsPerMetre, as the other known names have
            // been dealt with above.
            if (type != "int" || !v || !v->is_number_integer())
                Fail("property 'pixelsPerMetre': expected an int, found " +
                     (type.empty() ? std::string("a string") : "a " + type) +
                     (v ? " of " + Shown(*v) : ""));
            if (v->get<std::int64_t>() != kPixelsPerMetre)
                Fail("property 'pixelsPerMetre': the map says " + v->dump() +
                     ", but every map is drawn at " + std::to_string(kPixelsPerMetre) +
                     " px per metre, the scale of the game's art");
            scale = true;
        }
    }
    if (!scale)
        Fail("the map does not state its scale: give it the int property 'pixelsPerMetre' = " +
             std::to_string(kPixelsPerMetre) + " (Map > Map Properties)");

    // Tilesets come before layers because an object's tile number is looked up as soon as the
    // object is read. A map may have no tilesets, but it must have a list of layers.
    if (const json* ts = Member(map, "tilesets")) Tilesets(*ts);
    const json* layers = Member(map, "layers");
    if (!layers || !layers->is_array()) Fail("'layers' must be a list of layers");
    Layers(*layers, 0, 0, "");

    // The classes a level has one of (or at most one of).
    for (const ClassEntry& entry : Registered()) {
        const MapClass& c = entry.cls;
        // `missing` is both the demand and the text explaining it: a class that has it must occur
        // exactly once, while a class with just atMostOne may be absent.
        if (!c.missing && !c.atMostOne) continue;
        // Indexing adds an empty list for a class that no object used, so the size tests below
        // need no separate lookup.
        const auto& ids = counts_[c.name];
        if (ids.empty() && c.missing) Fail("the map has no " + c.name + ": " + c.missing);
        if (ids.size() > 1) {
            std::string list;
            for (std::size_t i = 0; i < ids.size(); ++i)
                list +=
                    (i == 0 ? "" : (i + 1 == ids.size() ? " and " : ", ")) + std::to_string(ids[i]);
            Fail("the map has " + std::to_string(ids.size()) + " " + c.name +
                 " objects (ids " + list + "): a level has one");
        }
    }

    // "levels/meadow.tmj" gives "Meadow". With no slash rfind returns npos, and adding 1 wraps it
    // to 0, so the whole path is taken; with no dot the name is kept to its end.
    std::string stem = map_.substr(map_.rfind('/') + 1);
    stem = stem.substr(0, stem.rfind('.'));
    if (!stem.empty())
        stem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(stem[0])));
    json root = {{"name", stem}};
    // An empty name names no set: the level scene decides.
    if (!background.empty() && !BackgroundComponent().empty())
        components.push_back({{"type", BackgroundComponent()}, {"set", background}});
    // The key is left out when there is nothing to put in it. The background component, if any,
    // comes after the number properties.
    if (!components.empty()) root["components"] = std::move(components);
    // Empties the Reader's list, so Read cannot be called a second time for the same result.
    root["children"] = std::move(children_);
    return json{{"object", std::move(root)}};
}

// Loads the tilesets, whether written in the map or in files of their own, and sorts them by their
// first tile number.
void Reader::Tilesets(const json& list) {
    if (!list.is_array()) Fail("'tilesets' must be a list, not " + Shown(list));
    for (const json& entry : list) {
        if (!entry.is_object()) Fail("a tileset entry must be an object, not " + Shown(entry));
        Tileset set;
        const json* first = Member(entry, "firstgid");
        // Numbering starts from 1 because Tiled uses tile number 0 for "no tile".
        if (!first || !first->is_number_integer() || first->get<std::int64_t>() < 1)
            Fail("a tileset entry needs its 'firstgid', a whole number from 1");
        set.firstGid = first->get<std::int64_t>();
        // Points at the JSON that describes the tiles: the entry itself when the tileset is part
        // of the map, or the outside document when the entry names a source.
        const json* doc = &entry;
        std::string file = map_;  // the file its image paths are relative to
        if (const json* source = Member(entry, "source")) {
            if (!source->is_string())
                Fail("a tileset's 'source' must be a path, not " + Shown(*source));
            std::string problem;
            // A source is relative to the map, while the images in it are relative to the
            // tileset's own file. `file` is therefore changed here, before any image path is
            // resolved.
            file = ContentPathOf(map_, source->get<std::string>(), &problem);
            if (file.empty()) Fail("the tileset '" + source->get<std::string>() + "' " + problem);
            if (!EndsWith(file, ".tsj") && !EndsWith(file, ".json"))
                Fail("the tileset '" + file +
                     "' is not a JSON tileset: save it as a .tsj (Tiled: File > Export As)");
            std::string error;
            // The document is used in place and its tiles' property lists are kept as pointers, so
            // whoever supplies it must keep it alive until the map has been read.
            doc = read_(file, &error);
            if (!doc) Fail("the tileset cannot be read: " + error);
            set.where = "the tileset '" + file + "'";
        } else {
            set.where =
                "the tileset '" + TextOf(*this, entry, "name", "a tileset") + "' in the map";
        }
        const json& ts = *doc;
        if (!ts.is_object())
            Fail(set.where + ": expected a tileset (an object), found " + Shown(ts));
        if (Member(ts, "image"))
            Fail(set.where +
                 ": the tileset is one image cut into tiles; the game draws whole images, so "
                 "levels use a collection of images (Tiled: New Tileset > Collection of Images)");
        const std::string align = TextOf(*this, ts, "objectalignment", set.where);
        // Where each alignment puts the origin, as fractions of the box with y downward: {0, 1} is
        // the bottom left and {0.5, 0} the middle of the top edge.
        static const std::map<std::string, std::array<double, 2>> kAlign = {
            {"", {0, 1}},         {"unspecified", {0, 1}}, {"bottomleft", {0, 1}},
            {"topleft", {0, 0}},  {"top", {0.5, 0}},       {"topright", {1, 0}},
            {"left", {0, 0.5}},   {"center", {0.5, 0.5}},  {"right", {1, 0.5}},
            {"bottom", {0.5, 1}}, {"bottomright", {1, 1}}};
        auto a = kAlign.find(align);
        if (a == kAlign.end())
            Fail(set.where + ": objectalignment \"" + align + "\" is not one Tiled writes");
        set.alignX = a->second[0];
        set.alignY = a->second[1];
        if (const json* tiles = Member(ts, "tiles")) {
            if (!tiles->is_array()) Fail(set.where + ": 'tiles' must be a list");
            for (const json& t : *tiles) {
                // The members are tested before they are read because operator[] on a const JSON
                // object must not be given a missing key.
                if (!t.is_object() || !Member(t, "id") || !t["id"].is_number_integer())
                    Fail(set.where + ": every tile needs a whole-number 'id'");
                const std::int64_t id = t["id"].get<std::int64_t>();
                const std::string where = set.where + ": tile " + std::to_string(id);
                Tile tile;
                tile.cls = ClassOf(*this, t, where);
                const std::string image = TextOf(*this, t, "image", where);
                if (image.empty()) Fail(where + ": the tile has no image");
                std::string problem;
                tile.image = ContentPathOf(file, image, &problem);
                if (tile.image.empty()) Fail(where + ": the image '" + image + "' " + problem);
                tile.width = NumberOf(*this, t, "imagewidth", where, 0);
                tile.height = NumberOf(*this, t, "imageheight", where, 0);
                // The size is needed later by SpriteOf, so a tile without one is refused here even
                // if no object uses it.
                if (!(tile.width > 0) || !(tile.height > 0))
                    Fail(where +
                         ": the tile needs its image's size ('imagewidth' and 'imageheight')");
                // Stored unchecked: what is allowed depends on the class of the object that uses
                // the tile, so Properties checks the list then.
                if (const json* props = Member(t, "properties")) tile.properties = props;
                // If an id occurs twice, the later tile replaces the earlier one.
                set.tiles[id] = tile;
            }
        }
        tilesets_.push_back(std::move(set));
    }
    // TilesetOf takes the last tileset that starts at or below a number, which is right only in
    // ascending order.
    std::sort(tilesets_.begin(), tilesets_.end(),
              [](const Tileset& a, const Tileset& b) { return a.firstGid < b.firstGid; });
}

// With tilesets starting at 1 and 20, tile 19 belongs to the first and tile 25 to the second. Null
// means the number lies below them all. Whether the tileset has such a tile is for the caller to
// check.
const Tileset* Reader::TilesetOf(std::int64_t gid) const {
    const Tileset* found = nullptr;
    for (const Tileset& s : tilesets_)
        if (s.firstGid <= gid) found = &s;
    return found;
}

// Walks the layers in map order and goes into groups. Offsets add up on the way down: a layer
// offset by 5 inside a group offset by 10 shifts its objects by 15. Names join up as "group/layer"
// for messages. A layer's "visible" is not looked at, so hidden layers are read too.
void Reader::Layers(const json& layers, double offsetX, double offsetY, const std::string& parent) {
    for (const json& layer : layers) {
        if (!layer.is_object()) Fail("a layer must be an object, not " + Shown(layer));
        const std::string name = parent + TextOf(*this, layer, "name", "a layer");
        const std::string where = "layer '" + name + "'";
        const std::string type = TextOf(*this, layer, "type", where);
        const double ox = offsetX + NumberOf(*this, layer, "offsetx", where, 0);
        const double oy = offsetY + NumberOf(*this, layer, "offsety", where, 0);
        if (type == "objectgroup") {
            const json* objects = Member(layer, "objects");
            // An object layer without a list counts as empty.
            if (!objects) continue;
            if (!objects->is_array()) Fail(where + ": 'objects' must be a list");
            for (const json& o : *objects) ObjectOf(o, ox, oy, name);
        } else if (type == "group") {
            if (const json* inner = Member(layer, "layers")) {
                if (!inner->is_array()) Fail(where + ": 'layers' must be a list");
                Layers(*inner, ox, oy, name + "/");
            }
        } else if (type == "imagelayer") {
            continue;  // a picture to trace over while drawing; not part of the level
        } else if (type == "tilelayer") {
            Fail(where +
                 " is a tile layer: levels are drawn with objects, so remove it or use an object "
                 "layer");
        } else {
            Fail(where + ": a layer of type " +
                 (type.empty() ? std::string("(none)") : "\"" + type + "\"") +
                 " is not one Tiled writes");
        }
    }
}

// Reads one object in steps that depend on each other: id, names, geometry, tile, shape, class,
// properties, and last the class's builder. The id comes first so that later messages can say
// which object is meant.
void Reader::ObjectOf(const json& o, double offsetX, double offsetY, const std::string& layer) {
    if (!o.is_object()) Fail("layer '" + layer + "': an object must be an object, not " + Shown(o));
    Placed p;
    p.node = &o;
    const json* id = Member(o, "id");
    if (!id || !id->is_number_integer())
        Fail("layer '" + layer + "': an object has no whole-number 'id'");
    p.id = id->get<std::int64_t>();
    const std::string where = "object " + std::to_string(p.id);
    // Reports by id alone, because the name and class that Where would print are still being read.
    auto text = [&](const char* key) {
        const json* v = Member(o, key);
        if (v && !v->is_string()) Fail(where + ": '" + key + "' must be a text, not " + Shown(*v));
        return v ? v->get<std::string>() : std::string();
    };
    p.name = text("name");
    p.cls = text("class");
    if (p.cls.empty()) p.cls = text("type");
    if (Member(o, "template"))
        Fail(p,
             "it is an instance of a template, which the game does not read: detach it (Tiled: "
             "right-click > Detach)");
    auto number = [&](const char* key, bool required) {
        const json* v = Member(o, key);
        if (!v) {
            if (required) Fail(p, std::string(key) + ": it has no '" + key + "'");
            return 0.0;
        }
        if (!v->is_number()) Fail(p, std::string(key) + ": expected a number, found " + Shown(*v));
        return v->get<double>();
    };
    // The layer offsets are added here and nowhere later, so x and y are map pixels from now on.
    p.x = number("x", true) + offsetX;
    p.y = number("y", true) + offsetY;
    p.width = number("width", false);
    p.height = number("height", false);
    p.rotation = number("rotation", false);
    if (p.width < 0 || p.height < 0) Fail(p, "its size is negative");

    // A tile number is tested before the other shapes and so decides the shape if it is present.
    if (const json* gid = Member(o, "gid")) {
        if (!gid->is_number_integer() || gid->get<std::int64_t>() < 1)
            Fail(p, "gid: expected a tile number, found " + Shown(*gid));
        const std::uint64_t raw = gid->get<std::uint64_t>();
        // The top four bits of a 32-bit tile number are flags, and the rest is the tile itself:
        // 0x80000005 is tile 5 mirrored across.
        constexpr std::uint64_t kFlipH = 0x80000000u, kFlipV = 0x40000000u, kFlipD = 0x20000000u,
                                kHex = 0x10000000u;
        if (raw & (kFlipD | kHex))
            Fail(p, "it is flipped diagonally, which a tile object cannot be in the game");
        const std::int64_t number = static_cast<std::int64_t>(raw & 0x0fffffffu);
        p.tileset = TilesetOf(number);
        if (!p.tileset)
            Fail(p, "gid: tile " + std::to_string(number) + " is in none of the map's tilesets");
        // The tileset was chosen by its first number alone, so a number in a gap or past its last
        // tile is found out here.
        auto t = p.tileset->tiles.find(number - p.tileset->firstGid);
        if (t == p.tileset->tiles.end())
            Fail(p, "gid: " + p.tileset->where + " has no tile " +
                        std::to_string(number - p.tileset->firstGid));
        p.tile = &t->second;
        p.shape = kTile;
        // A flip mirrors the image inside its box. Mirrored up and down is mirrored across and
        // turned half a turn about the box's centre.
        p.upsideDown = (raw & kFlipV) != 0;
        // The flip across is the exclusive-or of the two flags. Vertical alone gives flipX and a
        // half turn; both flags cancel the mirroring and leave the half turn; horizontal alone
        // gives flipX and no turn.
        p.flipX = ((raw & kFlipH) != 0) != p.upsideDown;
        // Done before the test for a missing class below, so an object placed from a classed tile
        // needs no class itself.
        if (p.cls.empty()) p.cls = p.tile->cls;
    } else if (const json* e = Member(o, "ellipse"); e && e->is_boolean() && e->get<bool>()) {
        p.shape = kEllipse;
    } else if (const json* pt = Member(o, "point"); pt && pt->is_boolean() && pt->get<bool>()) {
        p.shape = kPoint;
    } else if (const json* poly = Member(o, "polygon")) {
        p.shape = kPolygon;
        ReadPoints(p, *poly, "polygon");
    } else if (const json* line = Member(o, "polyline")) {
        p.shape = kPolyline;
        ReadPoints(p, *line, "polyline");
    } else if (Member(o, "text")) {
        p.shape = kText;
    }

    if (p.cls.empty())
        Fail(p,
             "it has no class: set its Type (Class from Tiled 1.9 on) to one of " + ClassNames());
    const ClassEntry* def = FindClass(p.cls);
    if (!def) Fail(p, "the class '" + p.cls + "' is not one the game knows (" + ClassNames() + ")");
    // `shapes` is a mask of the kinds a class accepts, so one bit test covers classes that allow
    // several.
    if (!(def->cls.shapes & p.shape)) {
        std::string hint;
        if (p.shape == kPolyline) hint = ": a polyline encloses nothing, draw a polygon";
        Fail(p, std::string("it is ") + ShapeName(p.shape) + ", but a " + p.cls + " is " +
                    ShapeList(def->cls.shapes) + hint);
    }
    if (p.name.find('/') != std::string::npos)
        Fail(p, "name: a name cannot hold '/' (the scene reads 'level3/" + p.name + "' as a path)");
    // Must run before the builder: Property and the typed getters read names and values without
    // checking them again.
    Properties(p, *def);
    // Counted under the registered name, the same key Read uses when it checks how many of a class
    // there are.
    counts_[def->info.name].push_back(p.id);
    // Borrows the local `p`; this is why a MapObject lasts no longer than the call below.
    const MapObject::Inside inside{*this, p, *def};
    def->cls.build(MapObject(inside));
}

// A colour as Tiled writes it (#AARRGGBB, or #RRGGBB) as the game reads it (#RRGGBB or
// #RRGGBBAA); false when it is neither.
bool GameColour(const std::string& c, std::string* out) {
    // The search starts after the first character, which is tested by itself on the next line.
    const bool hex = c.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (c.empty() || c[0] != '#' || !hex) return false;
    if (c.size() == 7) {
        *out = c;
        return true;
    }
    if (c.size() != 9) return false;
    // Tiled puts alpha first and the game puts it last: "#80FF0000" becomes "#FF000080". Full
    // alpha is dropped, so "#ffFF0000" becomes "#FF0000".
    const std::string alpha = c.substr(1, 2);
    const std::string rgb = "#" + c.substr(3);
    *out = alpha == "ff" || alpha == "FF" ? rgb : rgb + alpha;
    return true;
}

// ---- Properties ----------------------------------------------------------------------------------

bool TypeMatches(PropertyType t, const std::string& tiledType, const json& value) {
    // Both the type Tiled states and the kind of the JSON value must fit. A float may hold a whole
    // number such as 2, but an int may not hold 2.5. An absent type counts as a string.
    switch (t) {
        case PropertyType::Int:
            return tiledType == "int" && value.is_number_integer();
        case PropertyType::Float:
            return tiledType == "float" && value.is_number();
        case PropertyType::Bool:
            return tiledType == "bool" && value.is_boolean();
        case PropertyType::Color:
            return tiledType == "color" && value.is_string();
        case PropertyType::String:
            return (tiledType == "string" || tiledType.empty()) && value.is_string();
    }
    return false;
}

const char* Article(PropertyType t) {
    return t == PropertyType::Int ? "an" : "a";
}

// Checks the object's own list and its tile's against the class's declared properties. A tile's
// value is checked even where the object's own replaces it. A required property that is absent is
// not noticed here, but when the builder asks for it.
void Reader::Properties(const Placed& p, const ClassEntry& def) {
    auto check = [&](const json* list, const char* whose) {
        if (!list) return;
        if (!list->is_array())
            Fail(p, std::string(whose) + " properties must be a list, not " + Shown(*list));
        for (const json& prop : *list) {
            if (!prop.is_object() || !Member(prop, "name") || !prop["name"].is_string())
                Fail(p, std::string("a property of ") + whose + " has no name");
            const std::string name = prop["name"].get<std::string>();
            const PropertyInfo* info = nullptr;
            for (const PropertyInfo& i : def.info.properties)
                if (i.name == name) info = &i;
            if (!info) {
                std::string known;
                for (const PropertyInfo& i : def.info.properties)
                    known += (known.empty() ? "" : ", ") + i.name;
                Fail(p, "property '" + name + "': a " + p.cls + " has no such property (" +
                            (known.empty() ? "it has none" : "it has " + known) + ")");
            }
            const json* typeNode = Member(prop, "type");
            if (typeNode && !typeNode->is_string())
                Fail(p, "property '" + name + "': its type must be a text");
            const std::string type = typeNode ? typeNode->get<std::string>() : "";
            const json* value = Member(prop, "value");
            if (!value || !TypeMatches(info->type, type, *value))
                Fail(p, "property '" + name + "': expected " + Article(info->type) + " " +
                            TypeName(info->type) + ", found " +
                            (type.empty() ? std::string("a string") : "a " + type) +
                            (value ? " of " + Shown(*value) : " without a value"));
        }
    };
    check(Member(*p.node, "properties"), "the object's");
    if (p.tile) check(p.tile->properties, "its tile's");
}

// Looks in the object, then in its tile, then at the class's default, and returns a reference into
// whichever holds the value. It counts on Properties having checked both lists, as it reads "name"
// and "value" without testing that they exist.
const json& Reader::Property(const Placed& p, const ClassEntry& def, const std::string& name) {
    auto find = [&](const json* list) -> const json* {
        if (!list) return nullptr;
        for (const json& prop : *list)
            if (prop["name"] == name) return &prop["value"];
        return nullptr;
    };
    if (const json* v = find(Member(*p.node, "properties"))) return *v;
    if (p.tile)
        if (const json* v = find(p.tile->properties)) return *v;
    for (const PropertyInfo& i : def.info.properties) {
        if (i.name != name) continue;
        // A null default marks a property that must be set.
        if (i.defaultValue.is_null())
            Fail(p, "property '" + name + "' is missing: a " + p.cls + " needs " + Article(i.type) +
                        " " + TypeName(i.type) + " '" + name +
                        "' (set it in the object's Custom Properties)");
        return i.defaultValue;
    }
    // Reached when a builder asks for a name its class did not declare.
    Fail(p, "property '" + name + "' is not one of a " + p.cls + "'s");
}

std::string Reader::Colour(const Placed& p, const ClassEntry& def, const std::string& name) {
    // A class's default takes the same way as a value from the map, so it too must be written in
    // Tiled's order, alpha first.
    const std::string c = Property(p, def, name).get<std::string>();
    if (std::string game; GameColour(c, &game)) return game;
    Fail(p, "property '" + name + "': expected a colour #AARRGGBB, found " + Shown(json(c)));
}

// ---- The level's objects ---------------------------------------------------------------------------

json Reader::Object(const Placed& p, const char* name) {
    // Builds the common part of a level object and claims its id. A builder that makes several
    // objects from one map object must therefore give them different ids, or the second call
    // fails.
    const std::string id = IdOf(p);
    if (auto it = ids_.find(id); it != ids_.end())
        Fail(p, "name: object " + std::to_string(it->second) + " has the name '" + id +
                    "' too; names are the objects' ids, so each is used once");
    ids_[id] = p.id;
    // Uses the rotation without the extra half turn of an upside-down tile: that turn is about the
    // centre, so it does not move the centre.
    const auto c = Centre(p);
    json o = {{"id", id}, {"name", name}, {"position", {MetresX(c[0]), MetresY(c[1])}}};
    // An upside-down tile with no rotation of its own gets 180. A result of 0 is left out of the
    // object.
    if (const double a = GameAngle(p.upsideDown ? p.rotation + 180 : p.rotation); a != 0)
        o["rotation"] = a;
    return o;
}

void Reader::ReadPoints(Placed& p, const json& list, const char* kind) {
    if (!list.is_array()) Fail(p, std::string(kind) + ": expected a list of points, found " + Shown(list));
    for (const json& pt : list) {
        // Both coordinates are required and must be numbers; whole and fractional ones are taken
        // alike.
        if (!pt.is_object() || !Member(pt, "x") || !Member(pt, "y") || !pt["x"].is_number() || !pt["y"].is_number())
            Fail(p, std::string(kind) + ": every point needs a number 'x' and 'y'");
        p.points.push_back({pt["x"].get<double>(), pt["y"].get<double>()});
    }
}

// The result stays relative to the object's origin and is not turned; position and rotation are
// left to the pose that Object writes.
std::vector<std::array<double, 2>> Reader::PolygonMetres(const Placed& p) {
    // What the physics world (Box2D) takes: a convex outline of 3 to 8 points, no two closer than
    // a centimetre (a map pixel), enclosing an area.
    constexpr std::size_t kMaxPoints = 8;
    constexpr double kMinEdge = 0.01;
    const std::size_t n = p.points.size();
    if (n < 3 || n > kMaxPoints)
        Fail(p, "polygon: it has " + std::to_string(n) + " points; the physics engine takes 3 to " +
                    std::to_string(kMaxPoints) + " (split it into convex pieces)");
    std::vector<std::array<double, 2>> m;
    for (auto& pt : p.points) m.push_back({MetresX(pt[0]), MetresY(pt[1])});
    // The shoelace sum, with the modulo closing the outline. The corners (0,0), (1,0), (1,1),
    // (0,1) add up to 2, so the area is 1. Its sign gives the direction, positive for
    // counter-clockwise, which the corner test below needs.
    double area = 0;
    for (std::size_t i = 0; i < n; ++i)
        area += m[i][0] * m[(i + 1) % n][1] - m[(i + 1) % n][0] * m[i][1];
    area /= 2;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = m[i];
        const auto& b = m[(i + 1) % n];
        // Covers the closing edge too, and runs before the corner test so that no edge there has
        // zero length.
        if (std::hypot(b[0] - a[0], b[1] - a[1]) < kMinEdge)
            Fail(p, "polygon: points " + std::to_string(i) + " and " + std::to_string((i + 1) % n) +
                        " are closer than 1 px; the physics engine needs them a centimetre apart");
    }
    // A limit in square metres: 0.0001 is a square of one centimetre a side.
    if (std::fabs(area) < 1e-4)
        Fail(p, "polygon: it encloses no area (its points lie on one line)");
    // Convex: every corner turns the same way as the whole outline, and the outline goes round
    // once.
    double turned = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = m[(i + n - 1) % n];
        const auto& b = m[i];
        const auto& c = m[(i + 1) % n];
        // The cross product of the edges into and out of b. Its sign is the direction of the turn,
        // so a product with `area` below 0 is a corner that turns against the outline. A point on
        // a straight edge gives 0 and passes.
        const double cross = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]);
        if (cross * area < 0)
            Fail(p, "polygon: it is not convex (it bends inward at point " + std::to_string(i) +
                        "); the physics engine takes convex outlines: split it into convex pieces");
        // Adds the signed angle of this corner. A square gives four quarter turns, one full round.
        // A five-pointed star also turns one way at each corner, but by 144 degrees five times,
        // two full rounds, and the test below rejects it.
        turned += std::atan2(cross, (b[0] - a[0]) * (c[0] - b[0]) + (b[1] - a[1]) * (c[1] - b[1]));
    }
    if (std::fabs(std::fabs(turned) - 2 * 3.14159265358979323846) > 1e-6)
        Fail(p, "polygon: its outline crosses itself; the physics engine takes convex outlines");
    return m;
}

}  // namespace

// The comparison is case-sensitive, so ".TMJ" is not taken for a map.
bool IsMapPath(std::string_view path) { return EndsWith(path, ".tmj"); }

// These are the names Tiled writes as a property's "type", the same ones TypeMatches compares
// with.
const char* TypeName(PropertyType type) {
    switch (type) {
        case PropertyType::Int:
            return "int";
        case PropertyType::Float:
            return "float";
        case PropertyType::Bool:
            return "bool";
        case PropertyType::Color:
            return "color";
        case PropertyType::String:
            return "string";
    }
    return "?";
}

const std::vector<ClassInfo>& Classes() {
    // Worked out again only when a class registered since (at start-up).
    static std::vector<ClassInfo> classes;
    // Comparing sizes is enough because classes are added but not removed or changed. A rebuild
    // alters the same list, so element pointers taken from an earlier call do not survive it.
    if (classes.size() != Registered().size()) {
        classes.clear();
        for (const ClassEntry& c : Registered()) classes.push_back(c.info);
    }
    return classes;
}

bool RegisterMapClass(MapClass cls) {
    ClassEntry entry;
    entry.info.name = cls.name;
    // Copies the properties while `cls` is still whole; it is moved into the entry right after.
    for (const MapProperty& p : cls.properties)
        entry.info.properties.push_back({p.name, p.type, p.defaultValue.impl().json});
    entry.cls = std::move(cls);
    auto& all = Registered();
    // Goes in front of the first class with a greater `order`, so equal ones stay in the order
    // they registered. With 10, 20, 20 in the list, another 10 lands second and another 20 last.
    auto at = std::find_if(all.begin(), all.end(),
                           [&](const ClassEntry& c) { return c.cls.order > entry.cls.order; });
    all.insert(at, std::move(entry));
    return true;
}

// A later call replaces the type set by an earlier one.
bool SetBackgroundComponent(std::string type) {
    BackgroundComponent() = std::move(type);
    return true;
}

// From here on a map may state this property, and Read writes it as a component of the prefab.
bool RegisterMapNumberProperty(MapNumberProperty property) {
    NumberProperties().push_back(std::move(property));
    return true;
}

// Gives builders the conversion the reader itself uses, with y turned upward.
std::array<double, 2> Metres(double x, double y) { return {MetresX(x), MetresY(y)}; }

// ---- What a map class's builder sees -------------------------------------------------------------

const std::string& MapObject::name() const { return inside_.placed.name; }
std::string MapObject::LevelObjectId() const { return inside_.reader.IdOf(inside_.placed); }
std::string NumberText(double number) { return json_read::Number(number); }
Shape MapObject::shape() const { return static_cast<Shape>(inside_.placed.shape); }
double MapObject::width() const { return inside_.placed.width; }
double MapObject::height() const { return inside_.placed.height; }
bool MapObject::flipX() const { return inside_.placed.flipX; }
// The origin in map pixels, not the centre: for a tile object it is the tileset's anchor point.
double MapObject::x() const { return inside_.placed.x; }
double MapObject::y() const { return inside_.placed.y; }
// Still in map pixels with y downward, relative to (x, y) and not turned; PolygonMetres gives the
// checked version in metres.
const std::vector<std::array<double, 2>>& MapObject::points() const { return inside_.placed.points; }
Sprite MapObject::Image() const { return inside_.reader.SpriteOf(inside_.placed, inside_.cls); }

// Properties has already matched a value from the map with the declared type, so a builder should
// use the getter for the type it declared.
double MapObject::Float(const std::string& name) const {
    return inside_.reader.Property(inside_.placed, inside_.cls, name).get<double>();
}
std::int64_t MapObject::Int(const std::string& name) const {
    return inside_.reader.Property(inside_.placed, inside_.cls, name).get<std::int64_t>();
}
bool MapObject::Bool(const std::string& name) const {
    return inside_.reader.Property(inside_.placed, inside_.cls, name).get<bool>();
}
std::string MapObject::Colour(const std::string& name) const {
    return inside_.reader.Colour(inside_.placed, inside_.cls, name);
}

MapText MapObject::Text() const {
    // May be called just for an object of shape kText, since the key has to exist for this lookup.
    const json& t = (*inside_.placed.node)["text"];
    if (!t.is_object()) Fail("text: expected Tiled's text object, found " + Shown(t));
    MapText out;
    if (const json* words = Member(t, "text"); words && words->is_string()) out.words = *words;
    // A size that is not whole is reported through the flags and is not rounded, so the builder
    // can decide what to do with it.
    if (const json* pixels = Member(t, "pixelsize")) {
        out.hasPixelSize = true;
        out.pixelSizeIsWhole = pixels->is_number_integer();
        if (out.pixelSizeIsWhole) out.pixelSize = pixels->get<std::int64_t>();
    }
    if (const json* c = Member(t, "color")) {
        const std::string s = c->is_string() ? c->get<std::string>() : "";
        // A bad colour does not fail here: the builder gets the flag together with the value as
        // written, for its own message.
        out.colourIsValid = GameColour(s, &out.colour);
        out.colourAsWritten = Shown(*c);
    }
    if (const json* b = Member(t, "bold"); b && b->is_boolean() && b->get<bool>()) out.bold = true;
    return out;
}

void MapObject::Fail(const std::string& what) const { inside_.reader.Fail(inside_.placed, what); }
void MapObject::NeedSize() const { inside_.reader.NeedSize(inside_.placed); }
void MapObject::NoTurn() const { inside_.reader.NoTurn(inside_.placed); }
std::vector<std::array<double, 2>> MapObject::PolygonMetres() const {
    return inside_.reader.PolygonMetres(inside_.placed);
}

ContentValue MapObject::LevelObject(const char* objectName, const std::string& id) const {
    ContentValue o;
    // Without an id the object goes under its own name, or under class and number if it has none.
    if (id.empty()) {
        o.impl().json = inside_.reader.Object(inside_.placed, objectName);
    } else {
        // Works on a copy, so the map object keeps its name and further level objects can be made
        // from it.
        Placed named = inside_.placed;
        named.name = id;
        o.impl().json = inside_.reader.Object(named, objectName);
    }
    return o;
}

ContentValue MapObject::LevelObjectAt(const std::string& id, const char* objectName, double x,
                                      double y) const {
    // Makes an extra object at another place, given in map pixels. As an unturned point it lands
    // exactly on (x, y), with no box to centre and no half turn from a flipped tile. The copy
    // keeps the Tiled id, so messages still lead to the source object.
    Placed at = inside_.placed;
    at.shape = kPoint;
    at.rotation = 0;
    at.upsideDown = false;
    at.name = id;
    at.x = x;
    at.y = y;
    ContentValue o;
    o.impl().json = inside_.reader.Object(at, objectName);
    return o;
}

// Making a level object does not put it in the level; this does, and children appear in the order
// of these calls.
void MapObject::Add(ContentValue object) const { inside_.reader.Add(std::move(object.impl().json)); }

// Returns true with `prefab` filled, or false with `prefab` null and the reason in *error, which
// may be null if the caller does not want it. Nothing of a half-read map gets out, because Read's
// result is assigned only once it is complete.
bool ToPrefab(const Json& map, const std::string& mapPath, const ReadJson& read, Json& prefab,
              std::string* error) {
    try {
        Reader reader(mapPath, read);
        prefab = reader.Read(map);
        return true;
    } catch (const MapError& e) {
        if (error) *error = e.what();
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = mapPath + ": " + json_read::Describe(e);
    } catch (const std::exception& e) {
        if (error) *error = mapPath + ": " + e.what();
    }
    prefab = nullptr;
    return false;
}

}  // namespace sf::tiled_map
