// The shipped start-up and level scenes, each with one thing a component needs taken away (a
// registry, the save store, a reference, a camera): the scene is refused at load with a message
// that names the component and what it lacks, or, where the game can do without it, loads and
// plays a round. Nothing calls through a missing instance: under the sanitizers a fault here
// would abort the test program.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "flow/pref_keys.hpp"
#include "platform/core/input.hpp"
#include "platform/runtime/prefs.hpp"
#include "support/content_copy.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

using Json = nlohmann::json;

// The object of that id among `objects` and their children, or null.
Json* Find(Json& objects, const std::string& id) {
    for (Json& o : objects) {
        if (o.value("id", std::string()) == id) return &o;
        if (o.contains("children"))
            if (Json* found = Find(o["children"], id)) return found;
    }
    return nullptr;
}
// The object of that id, which the change expects to find.
Json& Object(Json& objects, const std::string& id) {
    if (Json* found = Find(objects, id)) return *found;
    ADD_FAILURE() << "no object " << id;
    static Json none = Json::object();
    return none;
}
Json& ComponentOf(Json& object, const std::string& type) {
    for (Json& c : object["components"])
        if (c["type"] == type) return c;
    ADD_FAILURE() << "no " << type;
    static Json none = Json::object();
    return none;
}

// One change to the shipped files: which file (a scene or the player's prefab) and how.
struct Change {
    std::string file;
    std::function<void(Json& objects)> edit;
};
Change Without(std::string file, std::string id) {
    return {file, [id](Json& objects) {
                std::function<bool(Json&)> drop = [&](Json& list) {
                    for (auto it = list.begin(); it != list.end(); ++it) {
                        if (it->value("id", std::string()) == id) {
                            list.erase(it);
                            return true;
                        }
                        if (it->contains("children") && drop((*it)["children"])) return true;
                    }
                    return false;
                };
                EXPECT_TRUE(drop(objects)) << id;
            }};
}
Change WithoutComponent(std::string file, std::string id, std::string type) {
    return {file, [id, type](Json& objects) {
                Json& list = Object(objects, id)["components"];
                for (auto it = list.begin(); it != list.end(); ++it)
                    if ((*it)["type"] == type) {
                        list.erase(it);
                        return;
                    }
                ADD_FAILURE() << id << " has no " << type;
            }};
}
// Sets a field (null leaves a reference naming nothing; a discarded value erases the field).
Change Field(std::string file, std::string id, std::string type, std::string field, Json value) {
    return {file, [=](Json& objects) {
                Json& c = ComponentOf(Object(objects, id), type);
                if (value.is_discarded())
                    c.erase(field);
                else
                    c[field] = value;
            }};
}
Change Erase(std::string file, std::string id, std::string type, std::string field) {
    return Field(std::move(file), std::move(id), std::move(type), std::move(field), Json(Json::value_t::discarded));
}
Change SwitchedOff(std::string file, std::string id) {
    return {file, [id](Json& objects) { Object(objects, id)["active"] = false; }};
}

const std::string kLevel = "scenes/level.json", kStartUp = "scenes/startup.json", kPlayer = "prefabs/player.json";

struct Row {
    const char* what;
    int buildIndex;  // 0 the start-up scene, 2 Level 1's scene
    Change change;
    std::vector<const char*> refusal;  // parts of the load error, or none: it loads and plays
};

class SceneNeedsTest : public ::testing::Test {
protected:
    // Applies the change to a fresh copy of the shipped content and loads the scene; the error,
    // or "" when it loaded.
    std::string Load(const Row& row, ContentCopy& copy, GameFixture& game) {
        const auto file = copy.path() / row.change.file;
        Json doc = Json::parse(std::ifstream(file));
        // A prefab holds one object; a scene a list of them.
        if (doc.contains("object")) {
            Json list = Json::array({doc["object"]});
            row.change.edit(list);
            doc["object"] = list[0];
        } else {
            row.change.edit(doc["objects"]);
        }
        std::ofstream(file) << doc.dump(1);
        std::string error;
        if (!game.rt.OpenContent(copy.path(), &error)) return error;
        Prefs::SetInt(PrefKeys::LEVEL, 1);
        if (!game.rt.LoadScene(row.buildIndex, &error)) return error.empty() ? "(no message)" : error;
        return "";
    }
};

TEST_F(SceneNeedsTest, ASceneLackingWhatAComponentNeedsIsRefusedNamingBothOrPlaysSoundly) {
    const std::vector<Row> rows = {
        // The start-up scene.
        {"start-up: no save store",
         0,
         Without(kStartUp, "saveData"),
         {"scenes/startup.json: object 'loader', component 'LevelLoader': LevelLoader needs a SaveData (switched on in "
          "this scene, or kept from an earlier one), and there is none"}},
        {"start-up: the save store switched off",
         0,
         SwitchedOff(kStartUp, "saveData"),
         {"LevelLoader needs a SaveData"}},
        {"start-up: no analytics (rounds are not reported)", 0, Without(kStartUp, "analytics"), {}},
        {"start-up: no service start-up components", 0, Without(kStartUp, "analyticsInit"), {}},
        // The level scene: registries and the store.
        {"level: no save store", 2, Without(kLevel, "saveData"), {"needs a SaveData", "and there is none"}},
        {"level: no GameFlowService",
         2,
         WithoutComponent(kLevel, "services", "GameFlowService"),
         {"needs a GameFlowService (switched on in this scene, or kept from an earlier one), and there is none"}},
        {"level: the registries switched off", 2, SwitchedOff(kLevel, "services"), {"needs a GameFlowService"}},
        {"level: GameFlowService without its GamePlayManager",
         2,
         Erase(kLevel, "services", "GameFlowService", "gamePlayManager"),
         {"component 'Collectable': Collectable needs the GameFlowService on 'services' to name a GamePlayManager in "
          "its field 'gamePlayManager', and it names nothing"}},
        {"level: GameFlowService without its GameEvents",
         2,
         Field(kLevel, "services", "GameFlowService", "gameEvents", nullptr),
         {"needs the GameFlowService on 'services' to name a GameEvents in its field 'gameEvents', and it names "
          "nothing"}},
        {"level: no UIService (the tap to start does nothing)",
         2,
         WithoutComponent(kLevel, "services", "UIService"),
         {}},
        {"level: no FxService", 2, WithoutComponent(kLevel, "services", "FxService"), {}},
        {"level: no GameEvents",
         2,
         Without(kLevel, "gameEvents"),
         {"refers to 'gameEvents', but no object has that id"}},
        {"level: no camera", 2, Without(kLevel, "mainCamera"), {}},
        // The level scene: references.
        {"level: the pause gate without the home panel",
         2,
         Erase(kLevel, "gamePlay", "GamePlayManager", "uiHome"),
         {"object 'gamePlay', component 'GamePlayManager', field 'uiHome': GamePlayManager needs a UiHomeManager here, "
          "and it names nothing"}},
        {"level: the camera manager without its soft camera",
         2,
         Field(kLevel, "cameras", "CameraManager", "cam1", nullptr),
         {"component 'CameraManager', field 'cam1': CameraManager needs a VirtualCamera here"}},
        {"level: the camera target without the level manager",
         2,
         Erase(kLevel, "cameraTarget", "CameraTarget", "levelManager"),
         {"object 'cameraTarget', component 'CameraTarget': CameraTarget needs a LevelManager in its field "
          "'levelManager'"}},
        {"level: a level of the list naming nothing",
         2,
         {kLevel,
          [](Json& objects) { ComponentOf(Object(objects, "levels"), "LevelManager")["levelList"][3] = nullptr; }},
         {"component 'LevelManager', field 'levelList': LevelManager needs an object here, and entry 3 names nothing"}},
        {"level: a particle pool without its template",
         2,
         {kLevel,
          [](Json& objects) {
              ComponentOf(Object(objects, "particles"), "ParticlePooler")["pools"][1].erase("template");
          }},
         {"component 'ParticlePooler', field 'pools[1].template': a Particle is needed here, and it names nothing"}},
        {"level: the boost bar without its fill",
         2,
         Erase(kLevel, "uiBoost", "UiBoostManager", "boostFill"),
         {"UiBoostManager needs an Image here"}},
        {"level: the HUD without its score",
         2,
         Erase(kLevel, "uiManager", "UiManager", "score"),
         {"field 'score': UiManager needs a Score here"}},
        {"level: the win panel without its bounce label",
         2,
         Field(kLevel, "win", "UiWinManager", "jumpsCount", nullptr),
         {"field 'jumpsCount': UiWinManager needs a Text here"}},
        // The player's prefab.
        {"player: no coin target",
         2,
         Erase(kPlayer, "root", "PlayerManager", "collectiblesTarget"),
         {"Collectable needs the PlayerManager on 'player' to name an object in its field 'collectiblesTarget', and it "
          "names nothing"}},
        {"player: no PlayerManager",
         2,
         WithoutComponent(kPlayer, "root", "PlayerManager"),
         {"'player' has no PlayerManager"}},
        {"player: the bounce without the keys",
         2,
         Erase(kPlayer, "root", "PlayerBounceManager", "keyboardInput"),
         {"field 'keyboardInput': PlayerBounceManager needs a KeyboardInput here"}},
        {"player: a foot without the other",
         2,
         Erase(kPlayer, "leftFoot", "LeftFoot", "otherFoot"),
         {"component 'LeftFoot', field 'otherFoot': LeftFoot needs an object here"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ContentCopy copy;
        GameFixture game;
        const std::string error = Load(row, copy, game);
        if (!row.refusal.empty()) {
            for (const char* part : row.refusal)
                EXPECT_NE(error.find(part), std::string::npos) << "got: " << (error.empty() ? "(loaded)" : error);
            continue;
        }
        ASSERT_EQ(error, "");
        // The start-up scene opens the saved level; the level waits for the tap, then plays and
        // is finished (the developer key).
        game.Frames(30);
        game.rt.QueueInput({InputEvent::Type::PointerDown, Key::Unknown, 0, 270, 480});
        game.Frames(1);
        game.rt.QueueInput({InputEvent::Type::PointerUp, Key::Unknown, 0, 270, 480});
        game.Frames(120);
        game.rt.SetDeveloperMode(true);
        game.rt.QueueInput({InputEvent::Type::KeyDown, Key::K});
        game.Frames(150);
        EXPECT_EQ(game.rt.FailedSceneLoads(), 0u) << game.rt.FirstSceneLoadError();
    }
}

}  // namespace
}  // namespace sf::test
