// The shipped levels are Tiled maps: the Tiled project declares the classes the game reads, the
// tileset draws them with the game's art, Tiled itself opens every map and writes it back
// unchanged (the export loads in the game as the same level), and in developer mode F5 reads an
// edited map from disk without restarting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "flow/pref_keys.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/random.hpp"
#include "platform/content/reflect.hpp"
#include "platform/content/tiled_map.hpp"
#include "platform/scene/physics.hpp"
#include "platform/scene/screen.hpp"
#include "platform/scene/sprite_renderer.hpp"
#include "platform/storage/key_value_store.hpp"
#include "support/content_copy.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The first two tests compare the project and tileset JSON with tiled_map::Classes(), the game's
// own list, without starting a game. The export test runs Tiled on a copy of the content, puts the
// exports in place of the copied maps and compares the objects that LevelObjects builds from both
// folders. The reload tests play on a copy too: Start opens a level, Move edits its map file,
// Press sends the key and X reads where an object ended up. The shipped folder is only read;
// everything written goes into a copy.
const fs::path kContent = SF_CONTENT_DIR;

// Parsing runs with exceptions off, so a missing or broken file gives a discarded value and a
// failed expectation that names the file, and the caller still runs on.
Json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    Json j = Json::parse(in, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << file;
    return j;
}

TEST(TiledProject, DeclaresEveryClassAMapMayUseWithTheGamesPropertiesAndDefaults) {
    const Json project = ReadJson(kContent / "levels/springfoot.tiled-project");
    // The entry is a path relative to the levels folder. Without this ASSERT a missing entry would
    // make get throw below.
    ASSERT_TRUE(project["objectTypesFile"].is_string());
    const Json types =
        ReadJson(kContent / "levels" / project["objectTypesFile"].get<std::string>());
    ASSERT_TRUE(types.is_array());
    std::vector<std::string> declared, read;
    for (const Json& t : types) declared.push_back(t["name"]);
    for (const tiled_map::ClassInfo& c : tiled_map::Classes()) read.push_back(c.name);
    // Compares names and order, so a class missing on either side, or one out of place, fails
    // here.
    EXPECT_EQ(declared, read);
    for (const tiled_map::ClassInfo& c : tiled_map::Classes()) {
        const Json* type = nullptr;
        for (const Json& t : types)
            if (t["name"] == c.name) type = &t;
        // A missing class has already failed the comparison of names, so it is passed over to let
        // the others be checked.
        if (!type) continue;
        const Json& props = (*type)["properties"];
        // Must stop the test on a mismatch, because the loop uses one index for both lists.
        // Properties therefore have to stand in the same order on both sides.
        ASSERT_EQ(props.size(), c.properties.size()) << c.name;
        for (std::size_t i = 0; i < props.size(); ++i) {
            const tiled_map::PropertyInfo& p = c.properties[i];
            EXPECT_EQ(props[i]["name"], p.name) << c.name;
            EXPECT_EQ(props[i]["type"], tiled_map::TypeName(p.type)) << c.name << "." << p.name;
            // A property the game needs set has no default in the game; Tiled shows one anyway.
            if (!p.defaultValue.is_null()) {
                EXPECT_EQ(props[i]["value"], p.defaultValue) << c.name << "." << p.name;
            }
        }
    }
}

TEST(TiledTileset, EveryTileIsAClassOfTheGameDrawnWithItsArtAtTheGamesSize) {
    const Json set = ReadJson(kContent / "levels/springfoot.tsj");
    EXPECT_EQ(set["objectalignment"],
              "center");  // a tile object's x, y is its centre, as in the game
    // With no tiles the loop below would check nothing and the test would pass.
    ASSERT_FALSE(set["tiles"].empty());
    std::vector<std::string> classes;
    for (const tiled_map::ClassInfo& c : tiled_map::Classes()) classes.push_back(c.name);
    for (const Json& tile : set["tiles"]) {
        const std::string image = tile["image"];
        EXPECT_NE(std::find(classes.begin(), classes.end(), tile["type"].get<std::string>()),
                  classes.end())
            << image;
        // Image paths in the tileset are relative to the levels folder.
        const fs::path file = kContent / "levels" / image;
        ASSERT_TRUE(fs::is_regular_file(file)) << image;
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        std::smatch m;
        // Needs a name of its own: the match results point into this string and are read further
        // down.
        const std::string svg = text.str();
        // Takes the size from the opening svg tag, where width must come before height and both
        // must be whole numbers without a unit. An image with width="12.5" or "12px" fails here.
        ASSERT_TRUE(std::regex_search(
            svg, m, std::regex(R"re(<svg[^>]*width="(\d+)"[^>]*height="(\d+)")re")))
            << image;
        EXPECT_EQ(tile["imagewidth"], std::stoi(m[1])) << image;
        EXPECT_EQ(tile["imageheight"], std::stoi(m[2])) << image;
    }
}

// ---- Tiled's own export --------------------------------------------------------------------------

std::string FindTiled() {
    // PATH may be unset, which is treated as an empty list of folders. The first folder with an
    // executable tiled wins, as in a shell, and an empty result makes the export test skip.
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((fs::path(dir) / "tiled").c_str(), X_OK) == 0)
            return (fs::path(dir) / "tiled").string();
    return {};
}

// Writes the float's bit pattern as a whole number, so 1.0 becomes 1065353216. Equal text then
// means exactly equal values, while std::to_string of the float itself would round to six decimals
// and hide small differences.
std::string Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return std::to_string(u);
}
std::string Bits(const Vector3& v) {
    return Bits(v.x) + " " + Bits(v.y) + " " + Bits(v.z);
}

// Every object of the ten levels as the game built it: id, pose and what physics and drawing get.
// The level scene builds the level it shows, so it is built once with each level saved.
std::vector<std::string> LevelObjects(const fs::path& content) {
    Runtime rt;
    MemoryKeyValueStore store;
    rt.SetStore(&store);
    std::string error;
    EXPECT_TRUE(rt.OpenContent(content, &error)) << error;
    std::vector<std::string> out;
    for (int level = 1; level <= 10; ++level) {
        store.Set(PrefKeys::LEVEL, level);
        // Owns the objects of one level and frees them at the end of the pass, before the next
        // level is built.
        std::vector<std::unique_ptr<GameObject>> objects;
        EXPECT_TRUE(rt.content().BuildScene("scenes/level.json", rt.world(), objects, &error)) << error;
        // The slash matters: "level1" alone would also match the ids of level 10.
        const std::string inside = "level" + std::to_string(level) + "/";
        for (auto& o : objects) {
            const std::string& id = o->contentId();
            // Searching backwards from position 0 can match only at the start of the id, so this
            // keeps the level's own objects and drops the rest of the scene.
            if (id.rfind(inside, 0) != 0) continue;
            const Transform& t = o->transform();
            // z and w describe a turn about the z axis completely, since x and y are 0 for it.
            std::string d = id + " " + o->name() + " " + o->tag() + " " + std::to_string(o->layer()) +
                            " p " + Bits(t.position()) + " r " + Bits(t.localRotation().z) + " " +
                            Bits(t.localRotation().w) + " s " + Bits(t.localScale());
            for (auto& c : o->components()) {
                // typeid of the object behind the pointer gives its real class. Components are
                // written in their order, so a changed order counts as a difference.
                d += " | " + RegisteredName(typeid(*c));
                if (auto* box = dynamic_cast<BoxCollider*>(c.get()))
                    d += " " + Bits(box->size) + " " + Bits(box->center);
                if (auto* circle = dynamic_cast<SphereCollider*>(c.get()))
                    d += " " + Bits(circle->radius);
                if (auto* sprite = dynamic_cast<SpriteRenderer*>(c.get())) d += " " + sprite->sprite;
            }
            out.push_back(d);
        }
    }
    return out;
}

TEST(TiledExport, TiledOpensEveryShippedMapAndWritesItBackUnchangedAndTheGameLoadsTheExport) {
    const std::string tiled = FindTiled();
    if (tiled.empty())
        GTEST_SKIP() << "tiled is not installed (scripts/setup installs it from deps/debian.txt)";
    // The exports replace maps further down, so the test must work on a copy.
    ContentCopy copy;
    const fs::path home = copy.path() / "tiled-home";
    fs::create_directories(home / "run");
    // The XDG rules ask for a runtime folder that only its owner can enter, and Qt checks this.
    fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
    for (int level = 1; level <= 10; ++level) {
        const fs::path map = copy.Map(level);
        // Written beside the map, so that relative paths inside it, such as the one to the
        // tileset, come out the same.
        const fs::path exported =
            map.parent_path() / ("level" + std::to_string(level) + ".export.tmj");
        const fs::path log = home / "tiled.log";
        // Headless: Qt's offscreen platform, Tiled's settings kept out of the user's home.
        const std::string command = "env QT_QPA_PLATFORM=offscreen HOME='" + home.string() +
                                    "' XDG_CONFIG_HOME='" + home.string() + "' XDG_RUNTIME_DIR='" +
                                    (home / "run").string() + "' '" + tiled +
                                    "' --export-map json '" + map.string() + "' '" +
                                    exported.string() + "' >'" + log.string() + "' 2>&1";
        // The log is overwritten for each level, so the text read back for a failure message
        // belongs to this export.
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        std::stringstream said;
        said << in.rdbuf();
        ASSERT_EQ(status, 0) << "tiled could not export level " << level << ":\n" << said.str();
        ASSERT_TRUE(fs::is_regular_file(exported)) << said.str();
        Json before = ReadJson(map), after = ReadJson(exported);
        for (const char* stamp : {"tiledversion", "version"}) {  // which Tiled wrote it
            before.erase(stamp);
            after.erase(stamp);
        }
        // Compares parsed values, so the order of keys, the spacing and 1 against 1.0 make no
        // difference.
        EXPECT_EQ(after, before) << "Tiled changes level" << level << ".tmj when it saves it";
        // Takes the map's place in the copy, which is how LevelObjects comes to load the export
        // below.
        fs::rename(exported, map);
    }
    const std::vector<std::string> shipped = LevelObjects(kContent);
    const std::vector<std::string> exported = LevelObjects(copy.path());
    // Two empty lists would also be equal, so this makes sure that the levels were really built.
    EXPECT_GT(shipped.size(), 150u);
    EXPECT_EQ(exported, shipped);
}

// ---- Reloading a map in developer mode -----------------------------------------------------------

class MapReload : public ::testing::Test, public GameFixture {
  public:
    ContentCopy copy;

    // Opens the copied content and goes through the start-up scene to the saved level. On failure
    // it returns false with the reason in error. The number must be stored before scene 0 is
    // loaded, as the start-up scene chooses the level by it.
    bool Start(int savedLevel, bool developer, std::string* error) {
        // A fixed seed and screen size keep the runs alike.
        Random::Seed(1);
        Screen::SetSize(1080, 1920);
        rt.SetDeveloperMode(developer);
        if (!rt.OpenContent(copy.path(), error)) return false;
        store.Set(PrefKeys::LEVEL, savedLevel);
        if (!rt.LoadScene(0, error)) return false;
        Frames(2);  // the start-up scene opens the level scene
        return true;
    }
    // Down and up go into separate frames, so the game sees the key held for one frame and a later
    // press counts as new. Each call therefore moves the game on by two frames.
    void Press(Key k) {
        rt.QueueInput({InputEvent::Type::KeyDown, k});
        Frames(1);
        rt.QueueInput({InputEvent::Type::KeyUp, k});
        Frames(1);
    }
    // An unknown id gives a position far outside the levels, so the comparison fails instead of
    // the test crashing on a null object.
    float X(const char* id) {
        GameObject* o = rt.world().FindObjectByContentId(id);
        return o ? o->transform().position().x : -1e9f;
    }
    // Moves a named object of a map by whole map pixels, as saving it in Tiled would.
    void Move(int level, const std::string& name, double dx) {
        Json map = ReadJson(copy.Map(level));
        for (Json& layer : map["layers"])
            for (Json& o : layer["objects"])
                if (o["name"] == name) o["x"] = o["x"].get<double>() + dx;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the next frame can read it.
        std::ofstream(copy.Map(level)) << map.dump(1);
    }
};

// Moving the platform by 150 map pixels shifts it from 22 to 23.5, so 100 pixels make one unit.
TEST_F(MapReload, InDeveloperModeF5ShowsTheSavedMapOnTheSameLevel) {
    std::string error;
    ASSERT_TRUE(Start(4, true, &error)) << error;
    ASSERT_FLOAT_EQ(X("level4/plat0"), 22.f);
    Move(4, "plat0", 150);
    Frames(3);
    EXPECT_FLOAT_EQ(X("level4/plat0"), 22.f) << "the map is read again only when asked";
    // Taken after the edit and the idle frames, so the check below counts just the load made by
    // the key.
    const auto loads = rt.SceneLoads();
    Press(Key::F5);
    EXPECT_EQ(rt.SceneLoads(), loads + 1);
    EXPECT_EQ(rt.FailedSceneLoads(), 0u) << rt.FirstSceneLoadError();
    EXPECT_FLOAT_EQ(X("level4/plat0"), 23.5f);
    EXPECT_TRUE(rt.world().FindObjectByContentId("level4")->activeSelf());
    EXPECT_EQ(store.Get(PrefKeys::LEVEL, -1), 4);
}

// Makes the same edit and key press as the test above, with developer mode as the only difference
// in the set-up.
TEST_F(MapReload, WithoutDeveloperModeF5DoesNothing) {
    std::string error;
    ASSERT_TRUE(Start(4, false, &error)) << error;
    Move(4, "plat0", 150);
    const auto loads = rt.SceneLoads();
    Press(Key::F5);
    EXPECT_EQ(rt.SceneLoads(), loads);
    EXPECT_FLOAT_EQ(X("level4/plat0"), 22.f);
}

TEST_F(MapReload, AMapSavedWithAFaultKeepsTheLevelAndSaysWhatIsWrong) {
    std::string error;
    ASSERT_TRUE(Start(4, true, &error)) << error;
    Json map = ReadJson(copy.Map(4));
    // Gives the first object a class that the game does not know, so the map is still valid JSON
    // and must be refused by the map reader.
    map["layers"][0]["objects"][0]["type"] = "Trampoline";
    std::ofstream(copy.Map(4)) << map.dump();
    const auto loads = rt.SceneLoads();
    Press(Key::F5);
    // A refused map counts as a failed load and not as a scene load, so the two counters are
    // checked apart.
    EXPECT_EQ(rt.SceneLoads(), loads);
    EXPECT_EQ(rt.FailedSceneLoads(), 1u);
    // The message must name the file, the object's number and name, and the class. Only this part
    // is compared, so the wording after it may change.
    EXPECT_NE(rt.FirstSceneLoadError().find(
                  "levels/level4.tmj: object 1 'ground0' (Trampoline): the class 'Trampoline'"),
              std::string::npos)
        << rt.FirstSceneLoadError();
    EXPECT_FLOAT_EQ(X("level4/plat0"), 22.f);  // still playing the level as it was
}

}  // namespace
}  // namespace sf::test
