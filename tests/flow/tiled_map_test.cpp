// Tiled maps read as level prefabs: where each kind of Tiled object lands in the game's units,
// and the faults a designer can make in Tiled, each refused with a message that names the map,
// the object and what is wrong.
#include "platform/content/tiled_map.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace sf::test {
namespace {

using Json = nlohmann::json;
using namespace tiled_map;

// The path does more than name the map. ToPrefab gets it as the map's place in the content, so
// "../art/coin.svg" comes out as "art/coin.svg", the prefab is called "Test", and refusals start
// with "levels/test.tmj: ".
constexpr const char* kMap = "levels/test.tmj";

// A tileset of the game's art, inside the map, its tile objects placed by their centre.
Json Tiles(const char* alignment = "center") {
    // The ids here are local to the tileset. With firstgid 1, an object's gid is the id plus one:
    // gid 1 is the Platform, 2 the Coin, 3 the Finish, 4 the Spikes, 5 the wall, 6 the Decoration
    // and 7 the WanderingCoin. Changing the order or the ids breaks the gids written out in the
    // tests below.
    Json tiles = Json::array();
    // The sizes are those of the art in pixels, and the scales expected below are the object's
    // size over these. The wall has an empty class, so an object that uses it must bring its own.
    const std::vector<std::tuple<int, const char*, const char*, int, int>> t = {
        {0, "Platform", "../art/platform.svg", 200, 40},
        {1, "Coin", "../art/coin.svg", 64, 64},
        {2, "Finish", "../art/finish.svg", 120, 200},
        {3, "Spikes", "../art/spikes.svg", 200, 40},
        {4, "", "../art/wall.svg", 40, 200},
        {5, "Decoration", "../art/parallax/balloon.svg", 40, 56},
        {6, "WanderingCoin", "../art/coin.svg", 64, 64}};
    for (auto& [id, cls, image, w, h] : t)
        tiles.push_back(
            {{"id", id}, {"type", cls}, {"image", image}, {"imagewidth", w}, {"imageheight", h}});
    Json set = {{"firstgid", 1}, {"name", "art"}, {"columns", 0}, {"tiles", tiles}};
    // A null alignment leaves the key out altogether, as Tiled does for a tileset nobody aligned.
    // Tile objects of an orthogonal map are then placed by their bottom-left corner.
    if (alignment) set["objectalignment"] = alignment;
    return set;
}

// Position and size are in Tiled's pixels with y down, so things above the origin have a negative
// y. For a rectangle x and y are the top-left corner. Points, polygons, ellipses and polylines
// start from the same object and get their extra key afterwards.
Json Obj(int id, const char* name, const char* cls, double x, double y, double w = 0,
         double h = 0) {
    return {{"id", id},   {"name", name}, {"type", cls},   {"x", x},         {"y", y},
            {"width", w}, {"height", h},  {"rotation", 0}, {"visible", true}};
}
// The object's own class stays empty, so the class has to come from the tileset's tile that the
// gid names.
Json TileObj(int id, const char* name, int gid, double x, double y, double w, double h) {
    Json o = Obj(id, name, "", x, y, w, h);
    o["gid"] = gid;
    return o;
}
Json IntProp(const char* name, int v) {
    return {{"name", name}, {"type", "int"}, {"value", v}};
}

// The smallest level: a spawn point, a finish and the camera's area, in a layer "Start".
Json Level(Json objects = Json::array()) {
    // The fault cases reach into this layer by index: 0 is the spawn, 1 the finish, 2 the camera's
    // area. Ids 1 to 3 are taken here, so objects that tests add start at 9 or higher. Keep the
    // order and the ids when adding to it.
    Json start = Json::array();
    Json spawn = Obj(1, "spawn", "Spawn", 300, -220);
    spawn["point"] = true;
    start.push_back(spawn);
    Json finish = TileObj(2, "finish", 3, 2500, -100, 120, 200);
    // A Finish is refused without an int levelId, so even the smallest level has to carry one.
    finish["properties"] = Json::array({IntProp("levelId", 4)});
    start.push_back(finish);
    // This rectangle becomes two marker objects, "min" and "max". It spans x 520 to 3080 and y
    // -800 to -700 in pixels, which gives min [5.2, 7.0] and max [30.8, 8.0] in metres once y
    // points up.
    start.push_back(Obj(3, "", "CameraBounds", 520, -800, 2560, 100));
    // The caller's objects go into the second layer, so tests find them under layers[1]. The
    // property pixelsPerMetre is needed: a map that leaves it out or gives another number than 100
    // is refused.
    return {{"type", "map"},
            {"orientation", "orthogonal"},
            {"infinite", true},
            {"tilewidth", 100},
            {"tileheight", 100},
            {"properties", Json::array({IntProp("pixelsPerMetre", 100)})},
            {"tilesets", Json::array({Tiles()})},
            {"layers",
             Json::array(
                 {{{"id", 1}, {"name", "Start"}, {"type", "objectgroup"}, {"objects", start}},
                  {{"id", 2}, {"name", "Level"}, {"type", "objectgroup"}, {"objects", objects}}})}};
}

// Content held in memory for the converter to read outside tilesets from. It also keeps the paths
// it was asked for, so a test can check how a tileset's source was resolved.
struct Read {
    std::map<std::string, Json> files;
    std::vector<std::string> asked;
    ReadJson Fn() {
        // The function holds a pointer to this Read, and what it returns points into `files`. The
        // Read must therefore outlive the conversion, and `files` must not lose entries while it
        // runs.
        return [this](const std::string& path, std::string* error) -> const Json* {
            // The path is noted before the lookup, so a request for a file that is not there is
            // recorded too.
            asked.push_back(path);
            auto it = files.find(path);
            if (it != files.end()) return &it->second;
            *error = path + ": no such file";
            return nullptr;
        };
    }
};

// Runs the conversion in one of two ways. Without `error` the map is meant to be good, and a
// refusal fails the test with its message. With `error` the caller expects a refusal and judges
// the message itself.
Json Convert(const Json& map, Read* files = nullptr, std::string* error = nullptr) {
    // An empty reader for maps that carry their tileset inside. It is declared here, not in the
    // expression below, so that it lives as long as the function made from it.
    Read none;
    Read& r = files ? *files : none;
    Json prefab;
    std::string e;
    const bool ok = ToPrefab(map, kMap, r.Fn(), prefab, &e);
    if (error) *error = e;
    if (!ok && !error) ADD_FAILURE() << e;
    // A refusal comes back as a null Json, even if the converter had already put something into
    // `prefab`. The fault test relies on this to tell a refusal from a level.
    return ok ? prefab : Json();
}

// Looks among the direct children of the level's root, not deeper. It returns a copy, so a `const
// Json&` bound to the result stays valid after the prefab it came from is gone.
Json Child(const Json& prefab, const std::string& id) {
    for (const Json& c : prefab["object"]["children"])
        if (c["id"] == id) return c;
    // A missing object fails the test here with the whole prefab printed, and the empty object
    // lets the function return a value of the expected kind.
    ADD_FAILURE() << "no object " << id << " in " << prefab.dump();
    return Json::object();
}
// Gives the first component of the type. As a missing one is recorded as a failure, calling this
// is itself a check that the component is there.
Json Component(const Json& object, const std::string& type) {
    for (const Json& c : object["components"])
        if (c["type"] == type) return c;
    ADD_FAILURE() << "no " << type << " on " << object.dump();
    return Json::object();
}

// The numbers a level written by hand holds: whole map pixels come out as the decimal metres.
TEST(TiledMap, GroundIsABoxWithItsGrassTopAndKeepsTheNumbersOfALevelWrittenByHand) {
    const Json prefab =
        Convert(Level(Json::array({Obj(10, "ground0", "Ground", 0, -260, 1800, 860)})));
    // The level's name comes from the map's file name, "test", with a capital.
    EXPECT_EQ(prefab["object"]["name"], "Test");
    const Json& g = Child(prefab, "ground0");
    EXPECT_EQ(g["name"], "Ground");
    EXPECT_EQ(g["tag"], "Ground");
    EXPECT_EQ(g["layer"], "Ground");
    // The rectangle's centre is at x 0 + 900 and y -260 + 430 = 170 pixels. Divided by 100 and
    // with y turned up, that is [9.0, -1.7].
    EXPECT_EQ(g["position"], Json::parse("[9.0, -1.7]"));
    // An object that is not turned has no rotation key at all, rather than a zero.
    EXPECT_FALSE(g.contains("rotation"));
    EXPECT_EQ(Component(g, "BoxCollider")["size"], Json::parse("[18.0, 8.6]"));
    // The colour a Ground gets when the map sets none; the second half of the test sets one.
    EXPECT_EQ(Component(g, "ShapeRenderer")["color"], "#935a34");
    ASSERT_EQ(g["children"].size(), 1u);
    const Json& top = g["children"][0];
    EXPECT_EQ(top["id"], "ground0Top");
    // The grass strip's top edge lies level with the ground's. Half the ground's height is 4.3 and
    // half the 0.4 high strip is 0.2, so the strip's centre sits 4.1 above the ground's.
    EXPECT_EQ(top["position"], Json::parse("[0, 4.1]"));
    // The platform art is 2 m wide, so covering 18 m takes a scale of 9. The height is left as it
    // is.
    EXPECT_EQ(top["scale"], Json::parse("[9.0, 1]"));
    EXPECT_EQ(Component(top, "SpriteRenderer")["sprite"], "art/platform.svg");

    Json noTop = Obj(10, "ground0", "Ground", 0, -260, 1800, 860);
    // Two optional Ground properties: `top` set to false leaves out the grass child, and `color`
    // replaces the default brown.
    noTop["properties"] =
        Json::array({{{"name", "top"}, {"type", "bool"}, {"value", false}},
                     {{"name", "color"}, {"type", "color"}, {"value", "#80102030"}}});
    const Json& plain = Child(Convert(Level(Json::array({noTop}))), "ground0");
    EXPECT_FALSE(plain.contains("children"));
    EXPECT_EQ(Component(plain, "ShapeRenderer")["color"], "#10203080");  // Tiled's #AARRGGBB
}

// Where an object's centre lands: rectangles turn about their top-left corner, tile objects about
// their tileset's alignment; Tiled turns clockwise with y down, the game counter-clockwise with y
// up.
TEST(TiledMap, CentresAndTurnsComeOutInTheGamesAxes) {
    // Every case is an object called "plat" that ends up as a Platform, so one set of checks fits
    // them all. The tileset is part of the case because its alignment decides where a tile
    // object's centre lies.
    struct Case {
        const char* what;
        Json object;
        Json tileset;
        Json position;
        double rotation;  // 0: none written
        Json scale;
    };
    // From the corner to the centre is (100, 50) pixels. A quarter turn clockwise with y down
    // takes that to (-50, 100), so the centre lands on [-0.5, -1.0] in metres and the rotation
    // becomes -90.
    Json turned = Obj(10, "plat", "Platform", 0, 0, 200, 100);
    turned["rotation"] = 90;  // the box swings down-left about its top-left corner
    // The tileset is aligned to the centre, so the turn leaves the position alone: (2500, -740) is
    // [25.0, 7.4]. The half turn is written as 180, not -180, although other angles change sign.
    Json upside = TileObj(10, "plat", 1, 2500, -740, 300, 40);
    upside["rotation"] = 180;
    Json slanted = Obj(10, "plat", "Platform", 100, 100, 200, 40);
    slanted["rotation"] = 30;
    // The slanted rectangle's centre is worked out here independently of the converter: the offset
    // (100, 20) from corner to centre is turned by 30 degrees, added to the corner (100, 100),
    // divided by 100, and y is negated.
    const double c = std::cos(30 * M_PI / 180), s = std::sin(30 * M_PI / 180);
    // The scale is the drawn size over the platform art's 200 x 40 pixels: 800 x 40 gives [4.0,
    // 1.0]. The unaligned tile is placed by its bottom-left corner, so (100, -300) with a size of
    // 200 x 40 has its centre at (200, -320), which is [2.0, 3.2].
    const std::vector<Case> cases = {
        {"a rectangle", Obj(10, "plat", "Platform", 100, -300, 800, 40), Tiles(),
         Json::parse("[5.0, 2.8]"), 0, Json::parse("[4.0, 1.0]")},
        {"a rectangle turned a quarter", turned, Tiles(), Json::parse("[-0.5, -1.0]"), -90,
         Json::parse("[1.0, 2.5]")},
        {"a tile by its centre, turned half", upside, Tiles(), Json::parse("[25.0, 7.4]"), 180,
         Json::parse("[1.5, 1.0]")},
        {"a tile of a tileset left unaligned (bottom-left)",
         TileObj(10, "plat", 1, 100, -300, 200, 40), Tiles(nullptr), Json::parse("[2.0, 3.2]"), 0,
         Json::parse("[1.0, 1.0]")},
        {"a rectangle at a slant", slanted, Tiles(),
         Json::array({(100 + 100 * c - 20 * s) / 100, -(100 + 100 * s + 20 * c) / 100}), -30,
         Json::parse("[1.0, 1.0]")},
    };
    for (const Case& k : cases) {
        Json map = Level(Json::array({k.object}));
        // Replaces the tileset that Level put in, so the case's alignment is the one that counts.
        map["tilesets"] = Json::array({k.tileset});
        const Json& p = Child(Convert(map), "plat");
        ASSERT_EQ(p["position"].size(), 2u) << k.what;
        // The coordinates are compared as doubles with a tolerance of a few units in the last
        // place, since the slanted case goes through sines and cosines and may round differently.
        EXPECT_DOUBLE_EQ(p["position"][0].get<double>(), k.position[0].get<double>()) << k.what;
        EXPECT_DOUBLE_EQ(p["position"][1].get<double>(), k.position[1].get<double>()) << k.what;
        if (k.rotation == 0) {
            EXPECT_FALSE(p.contains("rotation")) << k.what;
        } else {
            EXPECT_DOUBLE_EQ(p["rotation"].get<double>(), k.rotation) << k.what;
        }
        EXPECT_EQ(p["scale"], k.scale) << k.what;
        // The collider has the size of the art, 2.0 x 0.4 m, in every case. The object's scale
        // stretches it, so a collider that already had the drawn size would be stretched twice.
        EXPECT_EQ(Component(p, "BoxCollider")["size"], Json::parse("[2.0, 0.4]")) << k.what;
    }
}

TEST(TiledMap, NothingLandsOnMinusZero) {
    const Json& p =
        Child(Convert(Level(Json::array({TileObj(10, "coin", 2, 0, 0, 64, 64)}))), "coin");
    // Turning y up negates it, and negating 0.0 gives -0.0. The two compare equal, so a check of
    // the value would not notice; the sign bit has to be looked at.
    EXPECT_FALSE(std::signbit(p["position"][0].get<double>()));
    EXPECT_FALSE(std::signbit(p["position"][1].get<double>()));
}

TEST(TiledMap, FlippedTilesAreMirroredSprites) {
    // Tiled keeps the flips in the top bits of the 32-bit gid: 0x80000000 is across, 0x40000000 up
    // and down. The parameter is 64 bits wide because the first does not fit a signed 32-bit int.
    auto flipped = [](std::uint64_t flags) {
        Json o = TileObj(10, "wall", 5, 0, -600, 120, 1600);
        o["gid"] = 5 | flags;
        Json map = Level(Json::array({o}));
        // The wall's tile has no class, so the object gets one here; without it the map would be
        // refused for having no class.
        map["layers"][1]["objects"][0]["type"] = "Wall";
        return Child(Convert(map), "wall");
    };
    const Json across = flipped(0x80000000u);
    // A flip across is a mirrored sprite and nothing else, so no rotation appears.
    EXPECT_TRUE(Component(across, "SpriteRenderer")["flipX"]);
    EXPECT_FALSE(across.contains("rotation"));
    const Json upDown = flipped(0x40000000u);  // mirrored across and turned half a turn
    EXPECT_TRUE(Component(upDown, "SpriteRenderer")["flipX"]);
    EXPECT_EQ(upDown["rotation"], 180.0);
    // The turn of half a circle is about the centre the tile is placed by, so the position stays
    // where the map has it.
    EXPECT_EQ(upDown["position"], Json::parse("[0.0, 6.0]"));
    // Flipping both ways is the same as half a turn, so the two mirrorings cancel out and just the
    // rotation is left.
    const Json both = flipped(0xC0000000u);
    EXPECT_FALSE(Component(both, "SpriteRenderer").contains("flipX"));
    EXPECT_EQ(both["rotation"], 180.0);
}

TEST(TiledMap, PolygonsAndCirclesBecomeTheirOwnShapes) {
    // A polygon's points are relative to the object's x and y, and they stay so in the prefab. The
    // object's position is therefore that origin, [1.0, -1.0], and not the middle of the shape.
    // The point (0, -100) becomes [0.0, 1.0].
    Json poly = Obj(10, "slope", "Ground", 100, 100);
    poly["polygon"] = Json::parse(R"([{"x": 0, "y": 0}, {"x": 300, "y": 0}, {"x": 0, "y": -100}])");
    // Tiled stores a circle as its bounding box with `ellipse` set. The box from (0, -200) with a
    // side of 100 has its centre at (50, -150), which gives [0.5, 1.5] and a radius of 0.5.
    Json circle = Obj(11, "ball", "Block", 0, -200, 100, 100);
    circle["ellipse"] = true;
    Json pit = Obj(12, "pit", "KillZone", 0, 400);
    pit["polygon"] = Json::parse(R"([{"x": 0, "y": 0}, {"x": 100, "y": 0}, {"x": 50, "y": 50}])");
    const Json prefab = Convert(Level(Json::array({poly, circle, pit})));

    const Json& slope = Child(prefab, "slope");
    EXPECT_EQ(slope["position"], Json::parse("[1.0, -1.0]"));
    EXPECT_EQ(Component(slope, "PolygonCollider")["points"],
              Json::parse("[[0.0, 0.0], [3.0, 0.0], [0.0, 1.0]]"));
    EXPECT_EQ(Component(slope, "ShapeRenderer")["shape"], "Polygon");
    // The drawn outline and the one the player touches must be the same points.
    EXPECT_EQ(Component(slope, "ShapeRenderer")["points"],
              Component(slope, "PolygonCollider")["points"]);

    const Json& ball = Child(prefab, "ball");
    EXPECT_EQ(ball["position"], Json::parse("[0.5, 1.5]"));
    EXPECT_EQ(Component(ball, "SphereCollider")["radius"], 0.5);
    EXPECT_EQ(Component(ball, "ShapeRenderer")["shape"], "Circle");

    const Json& zone = Child(prefab, "pit");
    EXPECT_EQ(zone["layer"], "Hazard");
    EXPECT_TRUE(Component(zone, "PolygonCollider")["isTrigger"]);
    const Json lose = Component(zone, "CollisionHandler")["triggers"][0]["onTriggerEnter"][0];
    EXPECT_EQ(lose["call"], "LoseBy");
    EXPECT_EQ(lose["arg"], "pit");
}

TEST(TiledMap, EachClassMakesTheObjectsOfTheLevelScene) {
    Json wander = TileObj(11, "wander0", 7, 2900, -500, 64, 64);
    // One of the three properties is set and the other two are left out, so the checks below cover
    // both a value from the map and the class's defaults.
    wander["properties"] =
        Json::array({{{"name", "objectSpeed"}, {"type", "float"}, {"value", 2.5}}});
    // A hint is a rectangle with a `text` block, and its position is the rectangle's centre: (100
    // + 150, -400 + 50) pixels is [2.5, 3.5].
    Json hint = Obj(14, "hint", "Hint", 100, -400, 300, 100);
    hint["text"] = {
        {"text", "Hold to turn"}, {"pixelsize", 40}, {"color", "#ffffffff"}, {"bold", true}};
    Json spikes = TileObj(12, "spikes0", 4, 2500, -700, 300, 40);
    spikes["rotation"] = 180;
    const Json prefab =
        Convert(Level(Json::array({TileObj(10, "coin0", 2, 600, -400, 64, 64), wander, spikes,
                                   TileObj(13, "", 6, 100, -100, 80, 112), hint})));

    const Json& finish = Child(prefab, "finish");
    EXPECT_EQ(finish["layer"], "Finish");
    EXPECT_EQ(finish["position"], Json::parse("[25.0, 1.0]"));
    // The finish is drawn at the size of its art, 120 x 200 pixels, so no scale is written. A
    // Platform differs: it carries its scale even when that is [1.0, 1.0].
    EXPECT_FALSE(finish.contains("scale"));
    EXPECT_EQ(Component(finish, "EndGame")["levelId"], 4);
    EXPECT_EQ(Component(finish, "BoxCollider")["size"], Json::parse("[1.2, 2.0]"));
    EXPECT_EQ(finish["children"][0]["id"], "confetti");
    EXPECT_EQ(finish["children"][0]["position"], Json::parse("[0, 1.2]"));

    const Json& spawn = Child(prefab, "spawn");
    EXPECT_EQ(spawn["position"], Json::parse("[3.0, 2.2]"));
    EXPECT_EQ(Component(spawn, "PlayerSpawner")["player"]["ref"], "player");
    // The corners of the camera's area in the game's axes. Because y is turned up, the bottom edge
    // of Tiled's rectangle, y -700, supplies min's 7.0 and the top edge, y -800, supplies max's
    // 8.0.
    EXPECT_EQ(Child(prefab, "min")["position"], Json::parse("[5.2, 7.0]"));
    EXPECT_EQ(Child(prefab, "max")["position"], Json::parse("[30.8, 8.0]"));

    const Json& coin = Child(prefab, "coin0");
    EXPECT_EQ(coin["tag"], "Coin");
    EXPECT_EQ(coin["layer"], "Collectable");
    // Half of the 64 pixel width, in metres.
    EXPECT_EQ(Component(coin, "SphereCollider")["radius"], 0.32);
    // A plain coin makes two calls when it is entered. The wandering coin has a third, AddXp,
    // which is why its check below looks at index 2.
    EXPECT_EQ(Component(coin, "CollisionHandler")["triggers"][0]["onTriggerEnter"].size(), 2u);
    EXPECT_EQ(Component(coin, "Collectable")["type"], "Collectable");
    const Json& wandering = Child(prefab, "wander0");
    EXPECT_EQ(Component(wandering, "CollisionHandler")["triggers"][0]["onTriggerEnter"][2]["call"],
              "AddXp");
    const Json& wanders = Component(wandering, "CollectableDynamic");
    EXPECT_EQ(wanders["objectSpeed"], 2.5);      // set on the object
    EXPECT_EQ(wanders["updatePathTimer"], 1.5);  // the class's defaults
    EXPECT_EQ(wanders["maxDistance"], 1.5);

    const Json& spike = Child(prefab, "spikes0");
    EXPECT_EQ(spike["layer"], "Hazard");
    EXPECT_EQ(spike["position"], Json::parse("[25.0, 7.0]"));
    EXPECT_EQ(spike["rotation"], 180.0);
    // The collider is a little smaller than the 2.0 x 0.4 m art, and its centre lies 0.02 lower.
    // Both are in the object's own axes, so they turn with spikes hung upside down.
    EXPECT_EQ(Component(spike, "BoxCollider")["size"], Json::parse("[1.9, 0.3]"));
    EXPECT_EQ(Component(spike, "BoxCollider")["center"], Json::parse("[0, -0.02]"));
    EXPECT_EQ(Component(spike, "CollisionHandler")["triggers"][0]["onTriggerEnter"][0]["arg"], "spikes");

    // The id is made from the class and the Tiled id, which keeps unnamed objects apart.
    const Json& balloon = Child(prefab, "Decoration#13");  // an object without a name
    EXPECT_EQ(Component(balloon, "SpriteRenderer")["sprite"], "art/parallax/balloon.svg");
    // Drawn at 80 x 112 pixels from art of 40 x 56, so twice the size both ways.
    EXPECT_EQ(balloon["scale"], Json::parse("[2.0, 2.0]"));
    EXPECT_EQ(balloon["components"].size(), 1u);  // drawn, never touched

    const Json& label = Component(Child(prefab, "hint"), "TextLabel");
    EXPECT_EQ(label["text"], "Hold to turn");
    // The pixel size of the text turns into metres like any other length: 40 / 100.
    EXPECT_EQ(label["size"], 0.4);
    // Tiled's #ffffffff has full alpha in front; a colour that is fully opaque comes out without
    // its alpha part.
    EXPECT_EQ(label["color"], "#ffffff");
    EXPECT_EQ(Child(prefab, "hint")["position"], Json::parse("[2.5, 3.5]"));
}

TEST(TiledMap, ObjectsKeepTheMapsOrderAcrossLayersGroupsAndOffsets) {
    // The offsets of a group and of the layer inside it add up. Here they give (100 + 10, -50 + 0)
    // pixels, so the coin at (0, 0) lands on [1.1, 0.5]; the layer's missing offsety counts as 0.
    Json map = Level();
    Json group = {
        {"id", 3},
        {"name", "Back"},
        {"type", "group"},
        {"offsetx", 100},
        {"offsety", -50},
        {"layers",
         Json::array({{{"id", 4},
                       {"name", "Coins"},
                       {"type", "objectgroup"},
                       {"offsetx", 10},
                       {"objects", Json::array({TileObj(20, "c1", 2, 0, 0, 64, 64)})}}})}};
    map["layers"].push_back(group);
    // An image layer, such as a sketch to draw over, is passed over without a message and adds no
    // object. A tile layer, by contrast, is refused.
    map["layers"].push_back(
        {{"id", 5}, {"name", "sketch"}, {"type", "imagelayer"}, {"image", "sketch.png"}});
    map["layers"].push_back({{"id", 6},
                             {"name", "More"},
                             {"type", "objectgroup"},
                             {"objects", Json::array({TileObj(21, "c2", 2, 0, 0, 64, 64)})}});
    const Json prefab = Convert(map);
    std::vector<std::string> ids;
    for (const Json& c : prefab["object"]["children"]) ids.push_back(c["id"]);
    // The ids come out in the order of the map, with a group's objects at the place of the group.
    // The camera's area gives two entries, min and max, where it stood.
    EXPECT_EQ(ids, (std::vector<std::string>{"spawn", "finish", "min", "max", "c1", "c2"}));
    EXPECT_EQ(Child(prefab, "c1")["position"], Json::parse("[1.1, 0.5]"));
}

TEST(TiledMap, AnOutsideTilesetIsReadAsContentBesideTheMap) {
    Read files;
    Json set = Tiles();
    // In an outside tileset the first gid belongs to the map, which gives it next to `source`, and
    // not to the tileset file.
    set.erase("firstgid");
    files.files["levels/art.tsj"] = set;
    Json map = Level(Json::array({TileObj(10, "coin0", 2, 600, -400, 64, 64)}));
    map["tilesets"] = Json::array({{{"firstgid", 1}, {"source", "art.tsj"}}});
    const Json prefab = Convert(map, &files);
    // The source "art.tsj" is resolved from the map's folder, and the file is asked for exactly
    // once. The tileset's own image paths are then resolved from "levels/" as well, so
    // "../art/coin.svg" is "art/coin.svg".
    EXPECT_EQ(files.asked, std::vector<std::string>{"levels/art.tsj"});
    EXPECT_EQ(Component(Child(prefab, "coin0"), "SpriteRenderer")["sprite"], "art/coin.svg");
}

// The faults a designer can make in Tiled. Each message names the map, the object (Tiled id,
// name, class) and what is wrong.
// The map property "background" names the level's background set on the level's root; a map
// without it, or with it empty, names none.
TEST(TiledMap, TheMapsBackgroundNameIsOnTheLevelsRoot) {
    Json map = Level();
    map["properties"].push_back({{"name", "background"}, {"type", "string"}, {"value", "dusk"}});
    const Json prefab = Convert(map);
    EXPECT_EQ(Component(prefab["object"], "LevelBackground"),
              (Json{{"type", "LevelBackground"}, {"set", "dusk"}}));
    EXPECT_EQ(prefab["object"]["components"].size(), 1u);
    // The background adds a component to the root and no object: the level has as many children as
    // one without it.
    EXPECT_EQ(prefab["object"]["children"].size(), Convert(Level())["object"]["children"].size());
    // The empty string stands for a property that is there but blank, and the null pointer for a
    // map without the property.
    for (const char* name : std::initializer_list<const char*>{"", nullptr}) {
        Json plain = Level();
        if (name)
            plain["properties"].push_back(
                {{"name", "background"}, {"type", "string"}, {"value", name}});
        // The root has no `components` key at all when nothing is on it, rather than an empty
        // list.
        EXPECT_FALSE(Convert(plain)["object"].contains("components")) << (name ? "empty" : "none");
    }
}

// The map property "parTime" is the level's par in seconds, on the level's root beside its
// background; a whole number is a number too, and a map without it has no par.
TEST(TiledMap, TheMapsParTimeIsOnTheLevelsRoot) {
    // One par with a fraction and one whole number. Tiled writes the second as an int, so the
    // property's type below follows the value, and both types have to be accepted.
    for (const Json& value : {Json(42.5), Json(40)}) {
        Json map = Level();
        map["properties"].push_back({{"name", "background"}, {"type", "string"}, {"value", "dusk"}});
        map["properties"].push_back({{"name", "parTime"}, {"type", value.is_number_integer() ? "int" : "float"}, {"value", value}});
        const Json root = Convert(map)["object"];
        EXPECT_EQ(Component(root, "LevelPar"), (Json{{"type", "LevelPar"}, {"parTime", value}}));
        EXPECT_EQ(Component(root, "LevelBackground")["set"], "dusk");
    }
    EXPECT_FALSE(Convert(Level())["object"].contains("components"));
}

// The way a designer means through the level: a polyline whose points become markers in metres,
// relative to the object, under the name "path" unless the map names it; it builds nothing that
// is drawn or touched.
TEST(TiledMap, APathIsItsPointsAsMarkersInMetres) {
    Json line = Obj(10, "", "Path", 300, -220);
    // The points are relative to the object's position, which is why the first marker is at zero.
    // The second, (1000, -150) pixels, becomes [10.0, 1.5].
    line["polyline"] = Json::parse(R"([{"x": 0, "y": 0}, {"x": 1000, "y": -150}, {"x": 2200, "y": 120}])");
    const Json path = Child(Convert(Level(Json::array({line}))), "path");
    EXPECT_EQ(path["position"], Json::parse("[3.0, 2.2]"));
    EXPECT_FALSE(path.contains("components"));
    ASSERT_EQ(path["children"].size(), 3u);
    const std::vector<std::pair<const char*, Json>> markers = {
        {"path.0", Json::parse("[0.0, 0]")}, {"path.1", Json::parse("[10.0, 1.5]")}, {"path.2", Json::parse("[22.0, -1.2]")}};
    for (std::size_t i = 0; i < markers.size(); ++i) {
        EXPECT_EQ(path["children"][i]["id"], markers[i].first);
        EXPECT_EQ(path["children"][i]["position"], markers[i].second) << markers[i].first;
        EXPECT_FALSE(path["children"][i].contains("components"));
    }
    // A name given in the map replaces "path" both for the object and as the start of its markers'
    // ids.
    line["name"] = "way";
    EXPECT_EQ(Child(Convert(Level(Json::array({line}))), "way")["children"][1]["id"], "way.1");
}

// Each case takes the good level, spoils one thing in it and expects a refusal. Since the level
// converts without the change, the message can be put down to that change.
TEST(TiledMap, MapFaultsAreRefusedWithAClearMessage) {
    // `what` labels the case in a failure, `make` spoils the map in place, and `message` is a part
    // of the text that must be found, not all of it.
    struct Fault {
        const char* what;
        std::function<void(Json&)> make;
        const char* message;
    };
    // Gives back a function that holds its own copy of the object and puts it at the end of the
    // "Level" layer.
    auto add = [](Json o) { return [o](Json& m) { m["layers"][1]["objects"].push_back(o); }; };
    auto polygon = [](const char* cls, const char* points) {
        Json o = Obj(10, "shape", cls, 0, 0);
        o["polygon"] = Json::parse(points);
        return o;
    };
    // Replaces the finish's whole property list, so an empty array is the way to leave levelId
    // out.
    auto finishWith = [](Json props) {
        return [props](Json& m) { m["layers"][0]["objects"][1]["properties"] = props; };
    };
    Json ellipse = Obj(10, "ball", "Block", 0, 0, 100, 50);
    ellipse["ellipse"] = true;
    Json line = Obj(10, "rail", "Platform", 0, 0);
    line["polyline"] = Json::parse(R"([{"x": 0, "y": 0}, {"x": 100, "y": 0}])");
    Json templated = Obj(10, "coin9", "Coin", 0, 0);
    templated["template"] = "coin.tx";
    // The same rectangle as in Level with the same id, turned; it replaces the original, so that
    // the turn is the one thing wrong.
    Json turnedBounds = Obj(3, "", "CameraBounds", 520, -800, 2560, 100);
    turnedBounds["rotation"] = 45;
    Json diagonal = TileObj(10, "coin9", 2, 0, 0, 64, 64);
    // 0x20000000 is Tiled's bit for a diagonal flip, which swaps x and y. Unlike the other two
    // flips it is refused.
    diagonal["gid"] = 2 | 0x20000000u;
    Json stretchedCoin = TileObj(10, "coin9", 2, 0, 0, 64, 128);
    Json badColour = Obj(10, "g", "Ground", 0, 0, 100, 100);
    badColour["properties"] =
        Json::array({{{"name", "color"}, {"type", "color"}, {"value", "brown"}}});
    // The name `speed` is close to the real `objectSpeed`. An unknown name is an error, so a
    // typing mistake does not quietly leave the default in place.
    Json wanderTypo = TileObj(10, "wander0", 7, 0, 0, 64, 64);
    wanderTypo["properties"] = Json::array({{{"name", "speed"}, {"type", "float"}, {"value", 2}}});
    Json pointSpawn = Obj(9, "spawn2", "Spawn", 0, 0);
    pointSpawn["point"] = true;
    // The path is left unnamed, so messages call it "object 10 (Path)" without a name in quotes.
    auto path = [](int id, const char* points) {
        Json o = Obj(id, "", "Path", 0, 0);
        o["polyline"] = Json::parse(points);
        return o;
    };
    Json turnedPath = path(10, R"([{"x": 0, "y": 0}, {"x": 100, "y": 0}])");
    turnedPath["rotation"] = 30;
    // This is a second CameraBounds as well as a wrong shape. The message expected is the one
    // about the shape, so shapes have to be judged before the objects of a class are counted.
    Json pointBounds = Obj(10, "b", "CameraBounds", 0, 0);
    pointBounds["point"] = true;

    // Polygon points are counted from 0 in the messages: the dent at (50, -20) is point 2. The
    // crossing polygon is a five-pointed star whose corners all bend the same way, so a test of
    // the bends alone would take it for convex. Gid 40 is tile 39, because firstgid is 1.
    const std::vector<Fault> faults = {
        {"an unknown class", add(Obj(10, "tramp", "Trampoline", 0, 0, 100, 10)),
         "levels/test.tmj: object 10 'tramp' (Trampoline): the class 'Trampoline' is not one the "
         "game knows (Ground, Platform"},
        {"no class", add(Obj(10, "thing", "", 0, 0, 100, 10)),
         "object 10 'thing': it has no class: set its Type"},
        {"a text where an int belongs",
         finishWith(Json::array({{{"name", "levelId"}, {"type", "string"}, {"value", "4"}}})),
         "object 2 'finish' (Finish): property 'levelId': expected an int, found a string of the "
         "text \"4\""},
        {"a float where an int belongs",
         finishWith(Json::array({{{"name", "levelId"}, {"type", "float"}, {"value", 4.5}}})),
         "property 'levelId': expected an int, found a float of the number 4.5"},
        {"a required property left out", finishWith(Json::array()),
         "object 2 'finish' (Finish): property 'levelId' is missing: a Finish needs an int "
         "'levelId'"},
        {"a property the class does not have", add(wanderTypo),
         "object 10 'wander0' (WanderingCoin): property 'speed': a WanderingCoin has no such "
         "property (it has "
         "updatePathTimer, maxDistance, objectSpeed)"},
        {"a colour Tiled would not write", add(badColour),
         "property 'color': expected a colour #AARRGGBB, found the text \"brown\""},
        {"a polygon of nine points",
         add(polygon(
             "Ground",
             R"([{"x":0,"y":0},{"x":10,"y":-5},{"x":20,"y":-8},{"x":30,"y":-9},{"x":40,"y":-8},
                                  {"x":50,"y":-5},{"x":60,"y":0},{"x":50,"y":5},{"x":10,"y":5}])")),
         "object 10 'shape' (Ground): polygon: it has 9 points; the physics engine takes 3 to 8"},
        {"a polygon with a dent",
         add(polygon(
             "Ground",
             R"([{"x":0,"y":0},{"x":100,"y":0},{"x":50,"y":-20},{"x":100,"y":-100},{"x":0,"y":-100}])")),
         "polygon: it is not convex (it bends inward at point 2)"},
        {"a polygon that crosses itself",
         add(polygon(
             "KillZone",
             R"([{"x":0,"y":0},{"x":60,"y":-180},{"x":120,"y":0},{"x":-30,"y":-110},{"x":150,"y":-110}])")),
         "polygon: its outline crosses itself"},
        {"a polygon on one line",
         add(polygon("Platform", R"([{"x":0,"y":0},{"x":100,"y":0},{"x":200,"y":0}])")),
         "polygon: it encloses no area"},
        {"a polygon with points closer than a pixel",
         add(polygon("Platform",
                     R"([{"x":0,"y":0},{"x":100,"y":0},{"x":100.5,"y":0},{"x":0,"y":-100}])")),
         "polygon: points 1 and 2 are closer than 1 px"},
        {"an ellipse that is not a circle", add(ellipse),
         "object 10 'ball' (Block): it is an ellipse of 100 x 50 px; the physics engine takes "
         "circles"},
        {"a polyline", add(line),
         "it is a polyline, but a Platform is a rectangle, an ellipse, a polygon or a tile: a "
         "polyline encloses nothing, draw a polygon"},
        {"a path of one point", add(path(10, R"([{"x": 0, "y": 0}])")),
         "object 10 (Path): polyline: it has 1 point(s); a path needs at least 2"},
        {"two paths",
         [&](Json& m) {
             add(path(10, R"([{"x": 0, "y": 0}, {"x": 100, "y": 0}])"))(m);
             Json second = path(11, R"([{"x": 0, "y": 0}, {"x": 100, "y": 0}])");
             // Without a name both paths would be called "path". The second gets its own, so that
             // the names do not clash and the number of paths is what is wrong.
             second["name"] = "path2";
             add(second)(m);
         },
         "the map has 2 Path objects (ids 10 and 11): a level has one"},
        {"a turned path", add(turnedPath), "object 10 (Path): rotation: it cannot be turned"},
        {"a path drawn as a rectangle", add(Obj(10, "way", "Path", 0, 0, 100, 100)),
         "it is a rectangle, but a Path is a polyline"},
        {"a polyline with a broken point", add(path(10, R"([{"x": 0}, {"x": 100, "y": 0}])")),
         "polyline: every point needs a number 'x' and 'y'"},
        {"a point for an area", add(pointBounds),
         "it is a point, but a CameraBounds is a rectangle"},
        {"a platform without a size", add(Obj(10, "plat", "Platform", 0, 0, 0, 40)),
         "object 10 'plat' (Platform): it has no size"},
        {"a coin stretched out of round", add(stretchedCoin), "a coin is round"},
        {"no finish", [](Json& m) { m["layers"][0]["objects"].erase(1); },
         "levels/test.tmj: the map has no Finish"},
        {"no spawn", [](Json& m) { m["layers"][0]["objects"].erase(0); },
         "levels/test.tmj: the map has no Spawn"},
        {"two spawns", add(pointSpawn),
         "the map has 2 Spawn objects (ids 1 and 9): a level has one"},
        {"no camera bounds", [](Json& m) { m["layers"][0]["objects"].erase(2); },
         "the map has no CameraBounds"},
        {"turned camera bounds", [&](Json& m) { m["layers"][0]["objects"][2] = turnedBounds; },
         "object 3 (CameraBounds): rotation: it cannot be turned"},
        {"two objects of one name", add(TileObj(10, "spawn", 2, 0, 0, 64, 64)),
         "object 10 'spawn' (Coin): name: object 1 has the name 'spawn' too"},
        {"a name with a slash", add(TileObj(10, "a/b", 2, 0, 0, 64, 64)),
         "name: a name cannot hold '/'"},
        {"a template instance", add(templated),
         "object 10 'coin9' (Coin): it is an instance of a template"},
        {"a tile of no tileset", add(TileObj(10, "coin9", 40, 0, 0, 64, 64)),
         "gid: the tileset 'art' in the map has no tile 39"},
        {"a diagonally flipped tile", add(diagonal), "it is flipped diagonally"},
        {"another scale", [](Json& m) { m["properties"][0]["value"] = 32; },
         "levels/test.tmj: property 'pixelsPerMetre': the map says 32, but every map is drawn at "
         "100 px per metre"},
        {"no scale", [](Json& m) { m.erase("properties"); }, "the map does not state its scale"},
        {"a background that is a number",
         [](Json& m) { m["properties"].push_back(IntProp("background", 1)); },
         "levels/test.tmj: property 'background': expected a string (the name of a background "
         "set, such as \"meadow\"), found the type int with the number 1"},
        {"a background with no value",
         [](Json& m) { m["properties"].push_back({{"name", "background"}, {"type", "string"}}); },
         "levels/test.tmj: property 'background': expected a string (the name of a background "
         "set, such as \"meadow\"), found the type string with no value"},
        {"a par time that is text",
         [](Json& m) { m["properties"].push_back({{"name", "parTime"}, {"type", "string"}, {"value", "40"}}); },
         "levels/test.tmj: property 'parTime': expected a number (of type float), found the type string with the text \"40\""},
        {"a par time with no value",
         [](Json& m) { m["properties"].push_back({{"name", "parTime"}, {"type", "float"}}); },
         "property 'parTime': expected a number (of type float), found the type float with no value"},
        {"a map property the game does not read",
         [](Json& m) { m["properties"].push_back(IntProp("gravity", 3)); },
         "levels/test.tmj: the map's property 'gravity' is not known"},
        {"an isometric map", [](Json& m) { m["orientation"] = "isometric"; },
         "orientation: the map is \"isometric\"; levels are orthogonal maps"},
        {"a tile layer",
         [](Json& m) {
             m["layers"].push_back({{"name", "Tiles"}, {"type", "tilelayer"}});
         },
         "layer 'Tiles' is a tile layer: levels are drawn with objects"},
        {"a tileset outside the content folder",
         [](Json& m) {
             // From "levels/" the first ".." reaches the content folder and the second goes above
             // it.
             m["tilesets"] = Json::array({{{"firstgid", 1}, {"source", "../../art.tsj"}}});
         },
         "the tileset '../../art.tsj' leaves the content folder"},
        {"an XML tileset",
         [](Json& m) {
             // The reader in this test holds no files, yet the message is not "no such file": an
             // XML tileset is refused for what it is, whether or not the file exists.
             m["tilesets"] = Json::array({{{"firstgid", 1}, {"source", "art.tsx"}}});
         },
         "the tileset 'levels/art.tsx' is not a JSON tileset"},
        {"a tileset of one image cut into tiles",
         [](Json& m) { m["tilesets"][0]["image"] = "sheet.png"; },
         "the tileset is one image cut into tiles"},
        {"a tileset that is missing",
         [](Json& m) {
             // The reader's own message is passed on after the converter's, so the designer sees
             // which file was looked for.
             m["tilesets"] = Json::array({{{"firstgid", 1}, {"source", "gone.tsj"}}});
         },
         "the tileset cannot be read: levels/gone.tsj: no such file"},
        {"an object without a position", [](Json& m) { m["layers"][0]["objects"][0].erase("x"); },
         "object 1 'spawn' (Spawn): x: it has no 'x'"},
        {"a tileset instead of a map", [](Json& m) { m["type"] = "tileset"; },
         "expected a Tiled map, found \"type\""},
    };
    for (const Fault& f : faults) {
        // A new level for each fault, since `make` changes the map in place and one fault must not
        // carry over to the next.
        Json map = Level();
        f.make(map);
        std::string error;
        Read files;
        // Passing `error` tells Convert that a refusal is expected; without it the refusal itself
        // would fail the test.
        const Json prefab = Convert(map, &files, &error);
        EXPECT_TRUE(prefab.is_null()) << f.what;
        EXPECT_NE(error.find(f.message), std::string::npos) << f.what << "\n  got: " << error;
        // Searching backwards from position 0 can match just at the start, so this checks that the
        // message begins with the map's path. It covers the cases whose expected part does not
        // include it.
        EXPECT_EQ(error.rfind("levels/test.tmj: ", 0), 0u) << f.what << ": " << error;
    }
}

}  // namespace
}  // namespace sf::test
