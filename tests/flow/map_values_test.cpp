// Every value a designer sets on a level map, tried at its edges in the real level scene: each
// row changes Level 1's map, then the level scene loads and plays. A value without meaning
// (a negative time or speed, a size of zero, a finish that would send the player back) is
// refused with a message that names the map, the object, the field and the allowed values; a
// value at the edge of its range plays without crashing or hanging, and the finish never stores
// a level that cannot be opened.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "flow/pref_keys.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/input.hpp"
#include "platform/runtime/prefs.hpp"
#include "support/content_copy.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

using Json = nlohmann::json;

// Tiles of the shipped tileset (springfoot.tsj, first gid 1).
constexpr int kPlatformGid = 1, kCeilingGid = 2, kBlockGid = 3, kSpikesGid = 5, kCoinGid = 6, kWanderingCoinGid = 7,
              kDecorationGid = 11;

// One entry of a Tiled `properties` list. The type is given apart from the value and nothing
// compares the two here, so a row can write a mismatch on purpose, such as type "string" with
// "fast" for a field that wants a float.
Json Prop(const char* name, const char* type, Json value) {
    return {{"name", name}, {"type", type}, {"value", std::move(value)}};
}
// A tile object at a fixed spot. Width and height are taken as given, even zero or negative,
// because those are values the rows try. The id passed in does not matter when the object goes
// through Add, which gives it a new one.
Json Tile(int id, const char* name, int gid, double w, double h, Json props = Json::array()) {
    return {{"id", id},   {"name", name}, {"gid", gid},          {"x", 700},  {"y", -300},
            {"width", w}, {"height", h},  {"rotation", 0},       {"visible", true},
            {"properties", std::move(props)}};
}

// The map's objects by class (a tile object by its tile's class), and the layer new ones join.
Json* FirstOf(Json& map, const std::string& cls) {
    // Holds the classes that the rows look up as tile objects. A row that passes another tile's
    // class to FirstOf needs an entry here first, unless the object states its class itself.
    static const std::map<int, std::string> kTileClass = {{4, "Wall"}, {6, "Coin"}, {8, "Finish"}, {9, "Spawn"}};
    for (Json& layer : map["layers"])
        for (Json& o : layer["objects"]) {
            // The object's own type wins, and the tile's class is used only when that type is
            // empty: an object with gid 6 and no type counts as "Coin". A gid with a flip bit set
            // matches no entry of the table.
            std::string c = o.value("type", std::string());
            if (c.empty() && o.contains("gid")) {
                auto it = kTileClass.find(o["gid"].get<int>());
                if (it != kTileClass.end()) c = it->second;
            }
            // The first match in layer order, then object order, is returned as a pointer into the
            // map itself, so writing through it changes the map. Adding or erasing objects can
            // make the pointer stale; the helpers use it at once and do not keep it.
            if (c == cls) return &o;
        }
    // OnFirst and FinishId dereference the result directly, so a row may name only a class that
    // the shipped Level 1 map contains.
    return nullptr;
}

// One trial: an edit to a fresh copy of the map and the outcome expected from it. The refusal is
// matched as a substring, so one row can spell out the whole message with its range while its
// neighbours quote just the part that differs.
struct Row {
    const char* what;
    std::function<void(Json&)> change;
    const char* refusal;  // a part of the load error, or null: the level loads and plays
};

// Changes a field of the map itself, adding it if absent. The value is captured by copy because
// the lambda is kept in the row list and runs long after this call has returned; the same goes for
// the helpers below.
auto Set(const char* key, Json value) {
    return [key, value](Json& map) { map[key] = value; };
}
// Overwrites one field of an object already in the map, so the object's other fields stay as
// shipped and the refusal can be put down to the field that was changed.
auto OnFirst(const char* cls, const char* key, Json value) {
    return [cls, key, value](Json& map) { (*FirstOf(map, cls))[key] = value; };
}
// Puts a new object into the map's first layer. Rows that go on to edit the object rely on it
// being the last one in that layer.
auto Add(Json object) {
    return [object](Json& map) {
        // Captures are read-only inside this lambda, so the id is written to a copy.
        Json o = object;
        // Object ids must be unique in a Tiled map. The object takes the map's next free id and
        // the counter moves on: with nextobjectid at 40, the object gets 40 and the map then says
        // 41.
        o["id"] = map["nextobjectid"];
        map["nextobjectid"] = map["nextobjectid"].get<int>() + 1;
        map["layers"][0]["objects"].push_back(o);
    };
}
// The coin carries the one property under test and no other, so a message about a property can
// only concern that one.
auto Wanderer(const char* field, const char* type, Json value) {
    return Add(Tile(0, "wanderer", kWanderingCoinGid, 64, 64, Json::array({Prop(field, type, value)})));
}
// Replaces the finish's whole property list, so the shipped levelId cannot remain beside the new
// one. The default type suits the range rows: -1 as an "int" gets past the type check and is
// refused for its range, while 2.5 as a "float" is refused for its type.
auto FinishId(Json value, const char* type = "int") {
    return [value, type](Json& map) {
        (*FirstOf(map, "Finish"))["properties"] = Json::array({Prop("levelId", type, value)});
    };
}
// The order is Json so that a row can pass 4294967296, which does not fit in 32 bits, or text such
// as "front".
auto Decoration(Json order, const char* type = "int") {
    return Add(Tile(0, "balloon", kDecorationGid, 40, 56, Json::array({Prop("orderInLayer", type, order)})));
}
// A drawn object of a class (no tile): a rectangle, or a shape given by `extra` (polygon, ellipse,
// polyline, point).
auto Shape(const char* cls, Json extra = Json::object(), double w = 200, double h = 40) {
    // The object has no gid, so its class comes from `type` alone. Its name is the class with
    // "Drawn" added, such as "GroundDrawn", which tells it apart from shipped objects in a
    // message.
    Json o = {{"id", 0},      {"name", std::string(cls) + "Drawn"}, {"type", cls}, {"x", 900}, {"y", -400},
              {"width", w},   {"height", h}, {"rotation", 0}, {"visible", true}};
    // The extra keys are written over the defaults, so one argument can add an outline or replace
    // a field set above. With no extra keys the object is a plain rectangle.
    for (auto& [k, v] : extra.items()) o[k] = v;
    return Add(o);
}
// Offsets in pixels from the object's own x and y, with y pointing down as in Tiled, so {100, -80}
// lies above the origin. Load errors give the converted value: the row with a point at 1e12
// expects 1e10 in its message, a hundred pixels to the unit.
Json Points(std::initializer_list<std::pair<double, double>> points) {
    // Starting from an array makes an empty list come out as [] and not as null.
    Json list = Json::array();
    for (auto [x, y] : points) list.push_back({{"x", x}, {"y", y}});
    return list;
}
// Takes the whole `text` member and not just the words, so a row decides which of its keys exist
// and what kind of value each one has.
auto HintWith(Json text) {
    return Add({{"id", 0}, {"name", "hint"}, {"type", "Hint"}, {"x", 600}, {"y", -500}, {"width", 300},
                {"height", 60}, {"rotation", 0}, {"text", std::move(text)}});
}
// Compares the object's own type only and does not consult the tile table, so it suits drawn
// objects such as CameraBounds and Path. A tile object that leaves its type empty is not removed.
auto Without(const char* cls) {
    return [cls](Json& map) {
        for (Json& layer : map["layers"]) {
            Json& objects = layer["objects"];
            // The loop header has no increment: erase returns the element after the removed one,
            // and stepping again would skip it.
            for (auto it = objects.begin(); it != objects.end();)
                it = it->value("type", std::string()) == cls ? objects.erase(it) : it + 1;
        }
    };
}
// The par time is a property of the map, not of an object. Any entry already there is removed
// before the new one is added, so the loader does not find two values under one name.
auto ParTime(Json seconds, const char* type = "float") {
    return [seconds, type](Json& map) {
        Json& props = map["properties"];
        for (auto it = props.begin(); it != props.end(); ++it)
            if ((*it)["name"] == "parTime") {
                // Erasing makes `it` invalid, so the loop must end here.
                props.erase(it);
                break;
            }
        props.push_back(Prop("parTime", type, seconds));
    };
}
// The hint has words to show, so a refusal must come from the pixel size and not from an empty
// text.
auto HintSized(Json pixels) {
    return Add({{"id", 0}, {"name", "hint"}, {"type", "Hint"}, {"x", 600}, {"y", -500}, {"width", 300},
                {"height", 60}, {"rotation", 0}, {"text", {{"text", "Hold"}, {"pixelsize", pixels}}}});
}

// Keeps the unchanged Level 1 map in memory and writes a changed version of it to the content copy
// for each row. Load goes as far as the running level scene and returns its error as text, which
// the test compares with the row's expectation.
class MapValuesTest : public ::testing::Test {
protected:
    ContentCopy copy;
    Json shipped;
    void SetUp() override {
        // The map is read here, before a row has run, because Load writes to this same file.
        // Reading it later would pick up the previous row's change.
        std::ifstream in(copy.Map(1));
        shipped = Json::parse(in);
    }
    // Writes the changed map and loads Level 1's scene in `game`; the load error, or "" when it
    // loaded.
    std::string Load(const Row& row, GameFixture& game) {
        // Each row edits its own copy of the shipped map, so changes do not pile up and the order
        // of the rows does not matter.
        Json map = shipped;
        row.change(map);
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file. A named stream still open at OpenContent could leave the map partly
        // unwritten.
        std::ofstream(copy.Map(1)) << map.dump(1);
        std::string error;
        // A bad map may be refused while the content is opened or while the scene is loaded. Both
        // errors are returned the same way, so a row need not say which step finds the problem.
        if (!game.rt.OpenContent(copy.path(), &error)) return error;
        // Level 1 is loaded at build index 2, so the saved number and the scene must be set as a
        // pair. Writing it for each row also undoes what the previous row's finish stored.
        Prefs::SetInt(PrefKeys::LEVEL, 1);
        // An empty string means success to the caller, so a failure that gives no message is
        // turned into visible text.
        if (!game.rt.LoadScene(2, &error)) return error.empty() ? "(no message)" : error;
        return "";
    }
};

TEST_F(MapValuesTest, EachValueAtItsEdgesIsRefusedWithItsRangeOrPlaysSoundly) {
    // The quoted parts include numbers as the messages print them, so the format matters as well
    // as the value: 2147483647 is expected as "2.14748e9", while the grid's 1e300 is expected as
    // "1e+300". A changed number format or reworded message shows up as failing rows.
    const std::vector<Row> rows = {
        // The map's grid.
        {"tile width 0", Set("tilewidth", 0), "levels/level1.tmj: the map's 'tilewidth' is the number 0: it must be a whole number of pixels from 1 to 10000"},
        {"tile width -1", Set("tilewidth", -1), "'tilewidth' is the number -1"},
        {"tile height 0", Set("tileheight", 0), "'tileheight' is the number 0"},
        {"tile width as text", Set("tilewidth", "100"), "'tilewidth' is the text \"100\""},
        {"tile width 1e300", Set("tilewidth", 1e300), "'tilewidth' is the number 1e+300"},
        {"tile width of a fraction", Set("tilewidth", 99.5), "'tilewidth' is the number 99.5"},
        {"width -5", Set("width", -5), "the map's 'width' is the number -5: it must be a whole number of tiles from 0 to 100000"},
        {"height -1", Set("height", -1), "'height' is the number -1"},
        {"width null (NaN written by a tool)", Set("width", nullptr), "'width' is nothing"},
        {"width 0 (an infinite map)", Set("width", 0), nullptr},
        {"tile size 1", [](Json& m) { m["tilewidth"] = 1; m["tileheight"] = 1; }, nullptr},
        // WanderingCoin.
        {"a leg of -1e-30 s", Wanderer("updatePathTimer", "float", -1e-30),
         "levels/level1.tmj: object 'level1/wanderer', component 'CollectableDynamic', field 'updatePathTimer': the number -1e-30 is out of range: it must be from 0.001 to 1e6"},
        {"a leg of 0 s", Wanderer("updatePathTimer", "float", 0), "field 'updatePathTimer': the number 0 is out of range"},
        {"a leg of -1 s", Wanderer("updatePathTimer", "float", -1), "field 'updatePathTimer': the number -1"},
        {"a leg of 1e30 s", Wanderer("updatePathTimer", "float", 1e30), "field 'updatePathTimer'"},
        {"a leg as text", Wanderer("updatePathTimer", "string", "fast"), "property 'updatePathTimer': expected a float"},
        {"the shortest leg", Wanderer("updatePathTimer", "float", 0.001), nullptr},
        {"the longest leg", Wanderer("updatePathTimer", "float", 1e6), nullptr},
        {"speed -5", Wanderer("objectSpeed", "float", -5),
         "object 'level1/wanderer', component 'CollectableDynamic', field 'objectSpeed': the number -5 is out of range: it must be from 0 to 100000"},
        {"speed 1e30", Wanderer("objectSpeed", "float", 1e30), "field 'objectSpeed'"},
        {"speed 0", Wanderer("objectSpeed", "float", 0), nullptr},
        {"speed 100000", Wanderer("objectSpeed", "float", 100000), nullptr},
        {"reach -1", Wanderer("maxDistance", "float", -1),
         "field 'maxDistance': the number -1 is out of range: it must be from 0 to 100000"},
        {"reach 0", Wanderer("maxDistance", "float", 0), nullptr},
        {"reach 100000", Wanderer("maxDistance", "float", 100000), nullptr},
        {"reach as a bool", Wanderer("maxDistance", "bool", true), "property 'maxDistance': expected a float"},
        // Finish.
        {"levelId -1", FinishId(-1),
         "levels/level1.tmj: object 'level1/finish', component 'EndGame', field 'levelId': the number -1 is out of range: it must be from 1 to 1e6"},
        {"levelId 0", FinishId(0), "field 'levelId': the number 0 is out of range"},
        {"levelId below 32 bits", FinishId(std::int64_t{-2147483649}), "levelId"},
        {"levelId 2147483647", FinishId(2147483647), "field 'levelId': the number 2.14748e9"},
        {"levelId as a float", FinishId(2.5, "float"), "property 'levelId': expected an int"},
        {"levelId past the last level", FinishId(12), nullptr},
        {"levelId 1 in Level 1 (stores 2 instead, with an error)", FinishId(1), nullptr},
        // Decoration.
        {"drawn order the highest", Decoration(2147483647), nullptr},
        {"drawn order the lowest", Decoration(std::int64_t{-2147483648}), nullptr},
        {"drawn order beyond 32 bits", Decoration(std::int64_t{4294967296}), "orderInLayer"},
        {"drawn order as text", Decoration("front", "string"), "property 'orderInLayer': expected an int"},
        // Hint.
        {"hint of 0 px", HintSized(0), "pixelsize must be a whole number of pixels from 1 to 10000"},
        {"hint of 10001 px", HintSized(10001), "pixelsize must be a whole number"},
        {"hint of 1 px", HintSized(1), nullptr},
        // Spikes: the image decides the trigger; a stretched box is fine, a squashed one too small.
        {"spikes of no size", Add(Tile(0, "spikes", kSpikesGid, 0, 0)), "spikes"},
        {"spikes of negative size", Add(Tile(0, "spikes", kSpikesGid, -200, 40)), "its size is negative"},
        {"spikes stretched far", Add(Tile(0, "spikes", kSpikesGid, 20000, 40)), nullptr},
        // The level's par time (seconds).
        {"par 0 s", ParTime(0), "component 'LevelPar', field 'parTime': the number 0 is out of range: it must be from 0.01 to 3600"},
        {"par -1 s", ParTime(-1), "field 'parTime': the number -1 is out of range"},
        {"par 1e30 s", ParTime(1e30), "field 'parTime'"},
        {"par null (NaN written by a tool)", ParTime(nullptr), "property 'parTime': expected a number"},
        {"par as text", ParTime("fast", "string"), "property 'parTime': expected a number"},
        {"the shortest par", ParTime(0.01), nullptr},
        {"the longest par", ParTime(3600), nullptr},
        {"a par in whole seconds", ParTime(40, "int"), nullptr},
        // Any object: where it is, how big, how turned.
        {"a coin far away", OnFirst("Coin", "x", 1e300), "position"},
        {"a coin at x null", OnFirst("Coin", "x", nullptr), "x: expected a number, found nothing"},
        {"a coin of negative width", OnFirst("Coin", "width", -64), "its size is negative"},
        {"a coin turned 1e9 degrees (many turns)", OnFirst("Coin", "rotation", 1e9), nullptr},
        {"a kill zone of no height", OnFirst("KillZone", "height", 0), "KillZone"},
        {"a spawn far away", OnFirst("Spawn", "y", -1e12), "position"},
        {"camera bounds of no width (the camera keeps to a line)", OnFirst("CameraBounds", "width", 0), nullptr},
        {"ground colour as a number", [](Json& m) {
             (*FirstOf(m, "Ground"))["properties"] = Json::array({Prop("color", "color", 7)});
         }, "property 'color'"},
        {"ground top as text", [](Json& m) {
             (*FirstOf(m, "Ground"))["properties"] = Json::array({Prop("top", "string", "yes")});
         }, "property 'top': expected a bool"},
        // Ground.
        {"ground colour not a colour", [](Json& m) {
             (*FirstOf(m, "Ground"))["properties"] = Json::array({Prop("color", "color", "#12")});
         }, "property 'color'"},
        {"ground of no width", OnFirst("Ground", "width", 0), "it has no size"},
        {"ground of width as text", OnFirst("Ground", "width", "800"), "width: expected a number, found the text \"800\""},
        {"ground turned null (NaN written by a tool)", OnFirst("Ground", "rotation", nullptr), "rotation: expected a number, found nothing"},
        {"ground as a round hill", Shape("Ground", {{"ellipse", true}}, 300, 300), nullptr},
        {"ground as an oval", Shape("Ground", {{"ellipse", true}}, 300, 100), "the physics engine takes circles"},
        {"ground as a triangle", Shape("Ground", {{"polygon", Points({{0, 0}, {200, 0}, {100, -80}})}}), nullptr},
        {"ground as a polygon of two points", Shape("Ground", {{"polygon", Points({{0, 0}, {200, 0}})}}), "polygon"},
        {"ground as a polygon far away", Shape("Ground", {{"polygon", Points({{0, 0}, {1e12, 0}, {0, -80}})}}), "field 'points[1]': the number 1e10 is out of range"},
        // Platform, Ceiling, Block, Wall.
        {"a platform", Add(Tile(0, "plank", kPlatformGid, 200, 40)), nullptr},
        {"a platform of no width", Add(Tile(0, "plank", kPlatformGid, 0, 40)), "it has no size"},
        {"a platform of negative height", Add(Tile(0, "plank", kPlatformGid, 200, -40)), "its size is negative"},
        {"a platform stretched 1e6 times", Add(Tile(0, "plank", kPlatformGid, 2e8, 40)), "scale"},
        {"a platform turned 1e9 degrees", [](Json& m) {
             // Add only builds the edit, and the second pair of parentheses runs it on this map at
             // once. The new object is then the last in the first layer, where the next line turns
             // it.
             Add(Tile(0, "plank", kPlatformGid, 200, 40))(m);
             m["layers"][0]["objects"].back()["rotation"] = 1e9;
         }, nullptr},
        {"a platform flipped", [](Json& m) {
             // The plank has to be in the map before its gid can be changed, so the edit is
             // applied here and back() then refers to it.
             Add(Tile(0, "plank", kPlatformGid, 200, 40))(m);
             // The u suffix makes the result unsigned: 1 | 0x80000000u is 2147483649, which JSON
             // stores as a positive number. As a signed 32-bit value it would turn negative.
             m["layers"][0]["objects"].back()["gid"] = kPlatformGid | 0x80000000u;  // Tiled's flip bit
         }, nullptr},
        {"a platform as a pentagon", Shape("Platform", {{"polygon", Points({{0, 0}, {80, 0}, {100, -40}, {40, -70}, {-20, -40}})}}), nullptr},
        {"a ceiling of no height", Add(Tile(0, "roof", kCeilingGid, 200, 0)), "it has no size"},
        {"a ceiling as a circle", Shape("Ceiling", {{"ellipse", true}}, 80, 80), nullptr},
        {"a block of negative width", Add(Tile(0, "stone", kBlockGid, -40, 200)), "its size is negative"},
        {"a wall of no width", OnFirst("Wall", "width", 0), "it has no size"},
        {"a wall turned 45 degrees", OnFirst("Wall", "rotation", 45), nullptr},
        {"a wall at y null", OnFirst("Wall", "y", nullptr), "y: expected a number, found nothing"},
        // KillZone.
        {"a kill zone of negative width", OnFirst("KillZone", "width", -100), "its size is negative"},
        {"a kill zone as a polygon", Shape("KillZone", {{"polygon", Points({{0, 0}, {300, 0}, {150, 100}})}}), nullptr},
        {"a kill zone as a line", Shape("KillZone", {{"polyline", Points({{0, 0}, {300, 0}})}}), "KillZone"},
        // Coin.
        {"a coin stretched across only", OnFirst("Coin", "width", 128), "a coin is round"},
        {"a coin as a point", Shape("Coin", {{"point", true}}, 0, 0), nullptr},
        {"a coin 1e5 px wide", [](Json& m) { Add(Tile(0, "big", kCoinGid, 1e5, 1e5))(m); }, nullptr},
        // WanderingCoin, a value written as nothing.
        {"a leg of null", Wanderer("updatePathTimer", "float", nullptr), "property 'updatePathTimer': expected a float"},
        {"speed null", Wanderer("objectSpeed", "float", nullptr), "property 'objectSpeed'"},
        // Finish.
        {"a finish without levelId", [](Json& m) { (*FirstOf(m, "Finish"))["properties"] = Json::array(); }, "levelId"},
        {"levelId as text", FinishId("2", "string"), "property 'levelId': expected an int"},
        {"levelId null", FinishId(nullptr), "property 'levelId'"},
        {"no finish", [](Json& m) {
             // Finds the finish by its tile, since Without looks only at an object's own type.
             // Drawn objects have no gid, read as 0 and stay in the map.
             for (Json& layer : m["layers"]) {
                 Json& objects = layer["objects"];
                 for (auto it = objects.begin(); it != objects.end();)
                     it = it->value("gid", 0) == 8 ? objects.erase(it) : it + 1;
             }
         }, "the map has no Finish"},
        // Spawn.
        {"a spawn drawn as a rectangle", Shape("Spawn"), "Spawn"},
        {"a spawn at x null", OnFirst("Spawn", "x", nullptr), "x: expected a number, found nothing"},
        // CameraBounds.
        {"camera bounds of negative height", OnFirst("CameraBounds", "height", -10), "its size is negative"},
        {"camera bounds turned", OnFirst("CameraBounds", "rotation", 10), "rotation: it cannot be turned"},
        {"no camera bounds", Without("CameraBounds"), "the map has no CameraBounds"},
        // Path.
        {"a path of one point", OnFirst("Path", "polyline", Points({{0, 0}})), "a path needs at least 2"},
        {"a path of no points", OnFirst("Path", "polyline", Json::array()), "a path needs at least 2"},
        {"a path's points as text", OnFirst("Path", "polyline", "0,0 100,0"), "polyline"},
        {"two paths", Shape("Path", {{"polyline", Points({{0, 0}, {500, 0}})}}), "Path"},
        {"no path", Without("Path"), nullptr},
        // Hint.
        {"a hint that says nothing", HintWith({{"text", ""}}), "the hint says nothing"},
        {"a hint's text as a number", HintWith({{"text", 7}}), "text"},
        {"a hint's colour not a colour", HintWith({{"text", "Hold"}, {"color", "green"}}), "color must be #AARRGGBB"},
        {"a hint in bold", HintWith({{"text", "Hold"}, {"bold", true}}), nullptr},
        // The map itself.
        {"an isometric map", Set("orientation", "isometric"), "orientation: the map is \"isometric\""},
        {"layers as text", Set("layers", "Ground"), "'layers' must be a list of layers"},
        {"the scale property missing", Set("properties", Json::array()), "the map does not state its scale"},
    };
    // The checks in this loop are EXPECTs, so one failing row does not stop the rest, and the
    // trace names the row that failed.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new game for each row keeps objects and settings of one level from reaching the next.
        // Prefs are reached through static calls and not through this object, which is why Load
        // sets the saved level itself.
        GameFixture game;
        const std::string error = Load(row, game);
        if (row.refusal) {
            // A map that loads although it should be refused gives an empty error, in which no
            // refusal text can be found, so the row fails and prints "(loaded)".
            EXPECT_NE(error.find(row.refusal), std::string::npos) << "got: " << (error.empty() ? "(loaded)" : error);
            continue;
        }
        EXPECT_EQ(error, "");
        // After an unexpected refusal there is no level to play, so the row ends with the one
        // failure above.
        if (!error.empty()) continue;
        // Some values pass the load and matter only once the scene runs, such as a leg of 0.001 s
        // or a speed of 100000. These frames give them time to take effect.
        game.Frames(120);
        // The finish, reached now (the developer key), stores a level that lies ahead.
        game.rt.SetDeveloperMode(true);
        // Developer mode is switched on before the key is queued, so it is already in force in the
        // frame that handles the key.
        game.rt.QueueInput({InputEvent::Type::KeyDown, Key::K});
        game.Frames(5);
        // Load stored 1, and a missing value also reads as 1, so at least 2 shows that the finish
        // stored something new. It is only a lower bound: it does not pin down what a levelId of
        // 12 ends up storing.
        EXPECT_GE(Prefs::GetInt(PrefKeys::LEVEL, 1), 2);
    }
}

}  // namespace
}  // namespace sf::test
