// Parallax layers following the camera and repeating, decorations following the camera target
// once the player is activated, the background set chosen by the saved level, and the ground
// sprite's measuring line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "flow/level_manager.hpp"
#include "flow/pref_keys.hpp"
#include "flow/save_data.hpp"
#include "flow/temp_content.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/runtime/prefs.hpp"
#include "platform/scene/camera.hpp"
#include "platform/scene/sprite_renderer.hpp"
#include "player/player_manager.hpp"
#include "scenery/ground_sprite.hpp"
#include "scenery/parallax.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

// 2048 x 1024 pixels.
const std::string kWide = std::string(SF_TEST_DATA_DIR) + "/wide.svg";

class ParallaxTest : public ::testing::Test, public GameFixture {
protected:
    Transform* camera = nullptr;

    void SetUp() override {
        rt.clock().fixedDeltaTime = 0.02f;
        GameObject* cam = rt.world().CreateObject("MainCamera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();
        camera = &cam->transform();
    }
    SpriteRenderer* Sprite(GameObject* o, float ppu) {
        auto* s = o->AddComponent<SpriteRenderer>();
        s->sprite = kWide;
        s->pixelsPerUnit = ppu;
        s->SetUp();  // reads the image size now that the file is set
        return s;
    }
    Parallax* Layer(Vector3 at, Vector3 multiplier, bool horizontal = false, bool vertical = false, float ppu = 100) {
        GameObject* o = rt.world().CreateObject("layer");
        o->transform().SetPosition(at);
        Sprite(o, ppu);
        auto* p = o->AddComponent<Parallax>();
        p->parallaxEffectMultiplier = multiplier;
        p->infiniteHorizontal = horizontal;
        p->infiniteVertical = vertical;
        return p;
    }
    // One frame of exactly one fixed step (the first also runs the starts).
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) rt.Frame(rt.clock().fixedDeltaTime);
    }
    static Vector3 At(const Component* c) { return c->transform().position(); }
};

TEST_F(ParallaxTest, TheRepeatDistancesAreATenthOfTheWidthAndTheWholeHeight) {
    struct Case {
        float ppu, x, y;
    };
    for (Case c : {Case{100, 2.048f, 10.24f}, Case{25, 8.192f, 40.96f}, Case{1024, 0.2f, 1.f}}) {
        Parallax* p = Layer({0, 0, 0}, {0, 0}, true, true, c.ppu);
        Step();
        EXPECT_FLOAT_EQ(p->TextureUnitSizeX(), c.x) << c.ppu;
        EXPECT_FLOAT_EQ(p->TextureUnitSizeY(), c.y) << c.ppu;
        p->gameObject().SetActive(false);
    }
}

TEST_F(ParallaxTest, ALayerFollowsTheCameraByItsMultiplierAndSitsAtDepthTen) {
    struct Case {
        Vector3 multiplier, cameraMove, expected;
    };
    const Vector3 start{1, 2, 3};
    for (Case c : {Case{{0, 0}, {4, -3}, {1, 2, 10}},           // fixed in the world
                   Case{{1, 1}, {4, -3}, {5, -1, 10}},          // carried with the camera exactly
                   Case{{0.5f, 0.25f}, {4, -4}, {3, 1, 10}},    // each axis by its own fraction
                   Case{{0.9f, 0.9f}, {0, 0}, {1, 2, 10}}}) {   // a still camera: only z changes
        camera->SetPosition({0, 0, -10});
        Parallax* p = Layer(start, c.multiplier);
        Step();  // start, and a step with the camera still
        EXPECT_EQ(At(p), (Vector3{1, 2, 10}));
        // The camera moves in two halves, a step each: the layer follows each.
        camera->SetPosition(camera->position() + c.cameraMove * 0.5f);
        Step();
        camera->SetPosition(camera->position() + c.cameraMove * 0.5f);
        Step();
        EXPECT_NEAR(At(p).x, c.expected.x, 1e-5f);
        EXPECT_NEAR(At(p).y, c.expected.y, 1e-5f);
        EXPECT_EQ(At(p).z, 10.f);
        p->gameObject().SetActive(false);
    }
}

TEST_F(ParallaxTest, ARepeatingLayerJumpsByTheRemainderOnceTheCameraIsARepeatAway) {
    // Fixed layers (multiplier 0) with the 2048 x 1024 image at 100 px per unit: repeats of
    // 2.048 across and 10.24 up.
    struct Case {
        const char* what;
        Vector3 cameraAt, layerAt, expected;
    };
    const float u = 2048.f / 100.f * 0.1f;
    for (Case c : {Case{"camera ahead", {3.0f, 0}, {0.9f, 0}, {3.052f, 0}},
                   Case{"camera behind", {1.0f, 0}, {3.5f, 0}, {0.548f, 0}},
                   Case{"exactly one repeat ahead", {u, 0}, {0, 0}, {u, 0}},
                   Case{"exactly one repeat behind", {-u, 0}, {0, 0}, {-u, 0}},
                   Case{"just short of a repeat", {u - 0.01f, 0}, {0, 0}, {0, 0}},
                   Case{"several repeats ahead", {10, 0}, {0, 0}, {10 + 1.808f, 0}},
                   Case{"up", {0, 12}, {0, 1}, {0, 12.76f}},
                   Case{"exactly one repeat up", {0, 10.24f}, {0, 0}, {0, 10.24f}},
                   Case{"both ways", {3.0f, 12}, {0.9f, 1}, {3.052f, 12.76f}}}) {
        camera->SetPosition(c.cameraAt);
        Parallax* p = Layer(c.layerAt, {0, 0}, true, true);
        Step();
        EXPECT_NEAR(At(p).x, c.expected.x, 1e-4f) << c.what;
        EXPECT_NEAR(At(p).y, c.expected.y, 1e-4f) << c.what;
        EXPECT_EQ(At(p).z, 10.f) << c.what;
        p->gameObject().SetActive(false);
    }
}

TEST_F(ParallaxTest, ALayerThatDoesNotRepeatNeverJumps) {
    Parallax* across = Layer({0, 0}, {0, 0}, false, true);
    Parallax* up = Layer({0, 0}, {0, 0}, true, false);
    Step();
    for (int i = 1; i <= 50; ++i) {
        camera->SetPosition({i * 2.f, 0});
        Step();
        ASSERT_EQ(At(across).x, 0.f) << "step " << i;
    }
    for (int i = 1; i <= 50; ++i) {
        camera->SetPosition({100, i * 2.f});
        Step();
        ASSERT_EQ(At(up).y, 0.f) << "step " << i;
    }
    // The repeating axis did jump, and stayed within a repeat of the camera.
    EXPECT_LT(std::abs(At(up).x - 100.f), 2.048f);
    EXPECT_LT(std::abs(At(across).y - 100.f), 10.24f);
}

TEST_F(ParallaxTest, AWideRepeatingLayerStaysWithinARepeatOfAMovingCamera) {
    // The shipped layers' case: the camera travels far; the layer never falls more than one
    // repeat behind and never runs ahead by more than a step's drift.
    Parallax* p = Layer({0, 0}, {0.75f, 0}, true);
    Step();
    const float u = p->TextureUnitSizeX();
    for (int i = 1; i <= 500; ++i) {
        camera->SetPosition({i * 0.1f, 0});
        Step();
        const float behind = camera->position().x - At(p).x;
        ASSERT_LT(behind, u) << "step " << i;
        ASSERT_GT(behind, -0.1f) << "step " << i;
    }
}

TEST_F(ParallaxTest, ALayerOfASwitchedOffSetDoesNothing) {
    GameObject* set = rt.world().CreateObject("set");
    Parallax* p = Layer({1, 1, 0}, {1, 1});
    p->transform().SetParent(&set->transform());
    set->SetActive(false);
    Step();
    camera->SetPosition({5, 5});
    Step();
    EXPECT_EQ(At(p), (Vector3{1, 1, 0}));
}

TEST_F(ParallaxTest, ALayerFollowsEveryMoveOfTheCameraBetweenStillSpells) {
    // Each path is a camera position per step; the layer ends where following every step puts
    // it: its start plus its share of the whole way.
    struct Case {
        const char* what;
        std::vector<Vector3> path;
    };
    const Vector3 m{0.5f, 0.25f};
    for (const Case& c : {Case{"still, then a jump", {{0, 0}, {0, 0}, {0, 0}, {8, -4}}},
                          Case{"a jump, then still", {{8, -4}, {8, -4}, {8, -4}}},
                          Case{"away and back to where it stood", {{0, 0}, {3, 3}, {0, 0}, {0, 0}, {3, 3}}},
                          Case{"small moves after a long rest",
                               {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0.001f, 0}, {0.002f, 0}, {0.002f, 0.001f}}}}) {
        camera->SetPosition({0, 0, -10});
        Parallax* p = Layer({1, 2, 0}, m);
        Step();
        for (Vector3 at : c.path) {
            camera->SetPosition({at.x, at.y, -10});
            Step();
        }
        const Vector3 end = c.path.back();
        EXPECT_NEAR(At(p).x, 1 + end.x * m.x, 1e-5f) << c.what;
        EXPECT_NEAR(At(p).y, 2 + end.y * m.y, 1e-5f) << c.what;
        EXPECT_EQ(At(p).z, 10.f) << c.what;
        p->gameObject().SetActive(false);
    }
}

TEST_F(ParallaxTest, AStillCameraStillBringsBackALayerMovedAwayByAnythingElse) {
    // A repeating layer fixed in the world (the camera stands still and it has nothing to
    // follow) that something else puts three repeats away comes back within a repeat of it.
    Parallax* p = Layer({0, 0}, {0, 0}, true);
    Step(3);
    p->transform().SetPosition({3 * p->TextureUnitSizeX() + 0.5f, 0, 10});
    Step();
    EXPECT_LT(std::abs(At(p).x), p->TextureUnitSizeX());
}

TEST_F(ParallaxTest, ALayerMovedByItsSetOrAnythingElseFollowsOnFromWhereItWasPut) {
    struct Case {
        const char* what;
        void (*change)(Transform& set, Transform& otherSet, Transform& layer);
    };
    for (Case c : {Case{"nothing", [](Transform&, Transform&, Transform&) {}},
                   Case{"its set moved", [](Transform& set, Transform&, Transform&) { set.SetPosition({5, 1, 0}); }},
                   Case{"its set turned",
                        [](Transform& set, Transform&, Transform&) { set.SetRotation(Quaternion::AngleAxis(90, {0, 0, 1})); }},
                   Case{"its set grew", [](Transform& set, Transform&, Transform&) { set.SetLocalScale({2, 2, 1}); }},
                   Case{"put in another set", [](Transform&, Transform& other, Transform& layer) { layer.SetParent(&other); }},
                   Case{"put elsewhere", [](Transform&, Transform&, Transform& layer) { layer.SetPosition({7, 7, 10}); }},
                   Case{"its set moved, then moved back",
                        [](Transform& set, Transform&, Transform&) {
                            set.SetPosition({5, 1, 0});
                            set.SetPosition({0, 0, 0});
                        }}}) {
        camera->SetPosition({0, 0, -10});
        Transform& set = rt.world().CreateObject("set")->transform();
        Transform& other = rt.world().CreateObject("other set")->transform();
        other.SetPosition({-3, 0, 0});
        Parallax* p = Layer({1, 2, 0}, {0.5f, 0.5f});
        p->transform().SetParent(&set);
        Step();
        camera->SetPosition({1, 0, -10});
        Step();
        c.change(set, other, p->transform());
        const Vector3 from = At(p);
        for (float x : {2.f, 3.f}) {  // two more units to the right, a step each
            camera->SetPosition({x, 0, -10});
            Step();
        }
        EXPECT_NEAR(At(p).x, from.x + 1, 1e-4f) << c.what;
        EXPECT_NEAR(At(p).y, from.y, 1e-4f) << c.what;
        EXPECT_NEAR(At(p).z, 10, 1e-4f) << c.what;
        set.gameObject().SetActive(false);
        other.gameObject().SetActive(false);
    }
}

TEST_F(ParallaxTest, ALayerSwitchedOffAndOnIsWhereFollowingAllAlongWouldHavePutIt) {
    GameObject* set = rt.world().CreateObject("set");
    Parallax* p = Layer({1, 1, 0}, {0.5f, 0.5f});
    p->transform().SetParent(&set->transform());
    Step();
    EXPECT_TRUE(p->Following());
    set->SetActive(false);
    EXPECT_FALSE(p->Following());
    camera->SetPosition({4, 2, -10});
    Step();
    EXPECT_EQ(At(p), (Vector3{1, 1, 10}));  // still while off
    set->SetActive(true);
    EXPECT_TRUE(p->Following());
    Step();
    EXPECT_NEAR(At(p).x, 3, 1e-5f);
    EXPECT_NEAR(At(p).y, 2, 1e-5f);
}

TEST_F(ParallaxTest, WhileTheClockIsHeldLayersFollowInTheFrameAndDecorationsWait) {
    GameObject* body = rt.world().CreateObject("player");
    body->SetActive(false);
    auto* player = body->AddComponent<PlayerManager>();
    Transform* target = &rt.world().CreateObject("cameraTarget")->transform();
    GameObject* d = rt.world().CreateObject("balloon");
    auto* deco = d->AddComponent<ParallaxAssets>();
    deco->playerManager = player;
    deco->cameraTarget = target;
    deco->parallaxEffectMultiplier = {1, 1};
    Parallax* p = Layer({0, 0}, {1, 1});
    Step();
    player->OnPlayerActivated.Raise();
    Time::SetHeld(true);
    camera->SetPosition({2, 1, -10});
    target->SetPosition({2, 1, 0});
    Step(3);  // frames with no fixed step
    EXPECT_EQ(At(p), (Vector3{2, 1, 10}));
    EXPECT_EQ(At(deco), (Vector3{0, 0, 10}));
    Time::SetHeld(false);
    Step();
    EXPECT_EQ(At(deco), (Vector3{2, 1, 10}));
}

TEST_F(ParallaxTest, LayersMadeAfterOthersWentFollowAndOnesWithoutACameraStayPut) {
    // The scenery of a level played again: the old layers go, new ones start.
    Parallax* old = Layer({0, 0}, {1, 1});
    Step();
    rt.world().Destroy(&old->gameObject());
    Step();  // freed at the end of the frame
    Parallax* fresh = Layer({1, 0}, {1, 1});
    Step();
    camera->SetPosition({3, 0, -10});
    Step();
    EXPECT_NEAR(At(fresh).x, 4, 1e-5f);
    // A camera that goes leaves its layers where they are.
    rt.world().Destroy(&camera->gameObject());
    Step(2);
    EXPECT_NEAR(At(fresh).x, 4, 1e-5f);
}

// ---- decorations ----

class ParallaxAssetsTest : public ParallaxTest {
protected:
    PlayerManager* player = nullptr;
    Transform* target = nullptr;
    GameObject* parent = nullptr;
    ParallaxAssets* deco = nullptr;

    void SetUp() override {
        ParallaxTest::SetUp();
        // A player root that never starts: the test raises its event itself.
        GameObject* body = rt.world().CreateObject("player");
        body->SetActive(false);
        player = body->AddComponent<PlayerManager>();
        target = &rt.world().CreateObject("cameraTarget")->transform();
        target->SetPosition({2, 3, 10});
        parent = rt.world().CreateObject("level");
        parent->transform().SetPosition({10, 0});
        GameObject* o = rt.world().CreateObject("balloon");
        o->transform().SetParent(&parent->transform(), false);
        o->transform().SetLocalPosition({1, 2, 0});
        deco = o->AddComponent<ParallaxAssets>();
        deco->playerManager = player;
        deco->cameraTarget = target;
        deco->parallaxEffectMultiplier = {0.5f, 0.25f};
    }
};

TEST_F(ParallaxAssetsTest, ItStaysStillUntilThePlayerIsActivatedThenFollowsFromTheTargetThere) {
    Step();
    EXPECT_EQ(At(deco), (Vector3{11, 2, 10}));  // z is 10 from the first step on
    target->SetPosition({8, 7, 10});
    Step(3);
    EXPECT_EQ(At(deco), (Vector3{11, 2, 10}));
    EXPECT_EQ(deco->EffectMultiplier(), (Vector3{}));
    EXPECT_EQ(deco->transform().parent(), &parent->transform());

    player->OnPlayerActivated.Raise();
    EXPECT_EQ(deco->EffectMultiplier(), (Vector3{0.5f, 0.25f}));
    EXPECT_EQ(deco->transform().parent(), nullptr);  // left the level, where it was
    EXPECT_EQ(At(deco), (Vector3{11, 2, 10}));
    Step();  // the target has not moved since the activation: nothing moves
    EXPECT_EQ(At(deco), (Vector3{11, 2, 10}));
    target->SetPosition({12, 3, 10});  // (+4, -4) from where it was at the activation
    Step();
    EXPECT_NEAR(At(deco).x, 13, 1e-5f);
    EXPECT_NEAR(At(deco).y, 1, 1e-5f);
    // The level it came from moving no longer carries it.
    parent->transform().SetPosition({-50, 0});
    Step();
    EXPECT_NEAR(At(deco).x, 13, 1e-5f);
}

TEST_F(ParallaxAssetsTest, EachActivationStartsAgainFromTheTargetThen) {
    Step();
    player->OnPlayerActivated.Raise();
    target->SetPosition({4, 3, 10});  // +2 in x
    Step();
    EXPECT_NEAR(At(deco).x, 12, 1e-5f);
    target->SetPosition({20, 3, 10});  // moved while nothing stepped
    player->OnPlayerActivated.Raise();
    Step();
    EXPECT_NEAR(At(deco).x, 12, 1e-5f);
}

// ---- the background set of the saved level ----

// The index of the one set shown after start (-1: none, -2: several), in a runtime of its own.
// `saved` below -100: nothing stored.
int ShownSet(int saved, int entries) {
    GameFixture f;
    f.rt.clock().fixedDeltaTime = 0.02f;
    if (saved > -100) Prefs::SetInt(PrefKeys::LEVEL, saved);
    f.Add<SaveData>("save");
    auto* manager = f.Add<ParallaxManager>("parallax");
    std::vector<GameObject*> sets;
    for (int i = 0; i < entries; ++i) {
        sets.push_back(f.rt.world().CreateObject("set" + std::to_string(i)));
        manager->parallaxes.push_back(sets.back());
    }
    f.Frames(1, 0.02f);
    int shown = -1, count = 0;
    for (std::size_t i = 0; i < sets.size(); ++i)
        if (sets[i]->activeSelf()) {
            shown = static_cast<int>(i);
            ++count;
        }
    return count > 1 ? -2 : shown;
}

TEST(ParallaxManager, OnlyTheSetOfTheSavedLevelIsShownComingRoundPastTheEnd) {
    struct Case {
        int saved, entries, shown;
    };
    for (Case c : {Case{-1000, 3, 1},  // nothing stored: level 1
                   Case{0, 3, 0}, Case{2, 3, 2},
                   // Past the end: round again from entry 1, with the geometry (entry 0 is the
                   // level of saved number 0 only; before the one numbering it came round too).
                   Case{3, 3, 1}, Case{4, 3, 2}, Case{5, 3, 1},
                   Case{7, 10, 7}, Case{10, 10, 1}, Case{14, 10, 5}, Case{25, 10, 7},
                   Case{-1, 10, 0},    // a negative number shows the first, as the levels do
                   Case{5, 0, -1}})    // no sets: nothing to show, nothing breaks
        EXPECT_EQ(ShownSet(c.saved, c.entries), c.shown) << "saved " << c.saved << " of " << c.entries;
}

TEST(ParallaxManager, TheChoiceFollowsTheLevelManagersWrap) {
    GameFixture f;
    auto* levels = f.Add<LevelManager>("levels");
    for (int i = 0; i < 10; ++i) levels->levelList.push_back(&f.rt.world().CreateObject("level")->transform());
    for (int saved : {-3, 0, 1, 9, 10, 11, 19, 20, 123})
        EXPECT_EQ(ParallaxManager::EntryFor(saved, 10), static_cast<int>(levels->EntryFor(saved))) << saved;
}

// ---- the background set a level's map names ----

// A level scene of one map (level 0) with a meadow and a dusk set, whose own list says meadow;
// the sound player the finish calls and the registry through which it ends the round.
std::string SmallLevelScene() {
    return R"({"objects": [
      {"id": "saveData", "components": [{"type": "SaveData"}]},
      {"id": "gameEvents", "components": [{"type": "GameEvents"}]},
      {"id": "services", "components": [{"type": "GameFlowService", "gameEvents": {"ref": "gameEvents"}}]},
      {"id": "player"}, {"id": "sfx", "components": [{"type": "SfxManager"}]},
      {"id": "levels", "components": [{"type": "LevelManager", "levelList": [{"ref": "level0"}]}]},
      {"id": "backgrounds", "components": [{"type": "ParallaxManager", "levelManager": {"ref": "levels"},
        "sets": [{"ref": "bg0"}, {"ref": "bg1"}], "parallaxes": [{"ref": "bg0"}]}],
       "children": [{"id": "bg0", "name": "Meadow", "active": false},
                    {"id": "bg1", "name": "Dusk", "active": false}]},
      {"id": "level0", "prefab": "levels/level0.tmj"}]})";
}

// The smallest map: a spawn point, a finish and the camera's area, and its map properties.
std::string SmallMap(const std::string& properties) {
    return R"({"type": "map", "orientation": "orthogonal", "infinite": true,
      "tilewidth": 100, "tileheight": 100, "properties": [)" + properties + R"(],
      "layers": [{"id": 1, "name": "Start", "type": "objectgroup", "objects": [
        {"id": 1, "name": "spawn", "type": "Spawn", "point": true, "x": 300, "y": -220, "width": 0, "height": 0, "rotation": 0},
        {"id": 2, "name": "finish", "type": "Finish", "x": 2500, "y": -300, "width": 120, "height": 200, "rotation": 0,
         "properties": [{"name": "levelId", "type": "int", "value": 1}]},
        {"id": 3, "name": "", "type": "CameraBounds", "x": 520, "y": -800, "width": 2560, "height": 100, "rotation": 0}]}]})";
}

TEST(ParallaxManager, TheSetTheShownLevelsMapNamesIsShownElseTheScenesList) {
    struct Case {
        const char* what;
        const char* background;  // the map's property; null: none
        int saved;
        const char* shown;
        const char* error;  // a piece of the error logged; null: none
    };
    const std::string scale = R"({"name": "pixelsPerMetre", "type": "int", "value": 100})";
    for (Case c : {Case{"the map names dusk", "dusk", 0, "bg1", nullptr},
                   Case{"in any case", "DUSK", 0, "bg1", nullptr},
                   Case{"past the last level: level 0's map", "dusk", 3, "bg1", nullptr},
                   Case{"the map names none", nullptr, 0, "bg0", nullptr},
                   Case{"an empty name names none", "", 0, "bg0", nullptr},
                   Case{"an unknown name", "lava", 0, "bg0",
                        "ParallaxManager on 'backgrounds': level 'level0' names the background "
                        "'lava', which is none of the sets ('Meadow', 'Dusk')"}}) {
        std::string properties = scale;
        if (c.background)
            properties += std::string(R"(, {"name": "background", "type": "string", "value": ")") +
                          c.background + "\"}";
        TempContent content(
            {"scenes/level.json"},
            {{"project.json", R"({"layers": ["Default", "", "", "", "", "UI", "", "", "Player", "Ground",
                 "Collectable", "Finish", "PlayerSensor", "Hazard"], "tags": ["Player", "Ground", "Finish"]})"},
             {"scenes/level.json", SmallLevelScene()},
             {"levels/level0.tmj", SmallMap(properties)},
             {"art/finish.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="200"/>)"}});
        std::vector<std::string> errors;
        Log::SetTerminalEnabled(false);
        Log::SetSink([&](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) errors.emplace_back(text);
        });
        GameFixture f;
        std::string error;
        ASSERT_TRUE(f.rt.OpenContent(content.path(), &error)) << error;
        Prefs::SetInt(PrefKeys::LEVEL, c.saved);
        ASSERT_TRUE(f.rt.LoadScene(0, &error)) << c.what << ": " << error;
        f.Frames(1, 0.02f);
        Log::SetSink({});
        Log::SetTerminalEnabled(true);
        std::string shown;
        for (const char* id : {"bg0", "bg1"}) {
            GameObject* set = f.rt.world().FindObjectByContentId(id);
            ASSERT_NE(set, nullptr) << id;
            if (set->activeSelf()) shown += id;
        }
        EXPECT_EQ(shown, c.shown) << c.what;
        std::string backgroundErrors;
        for (const std::string& e : errors)
            if (e.find("ParallaxManager") != std::string::npos) backgroundErrors += e + "\n";
        if (c.error)
            EXPECT_NE(backgroundErrors.find(c.error), std::string::npos)
                << c.what << ": " << backgroundErrors;
        else
            EXPECT_EQ(backgroundErrors, "") << c.what;
    }
}

// ---- the camera target no longer picks a background in the shipped level ----

TEST_F(ParallaxTest, ACameraTargetWithNoBackgroundsStartsAndFollows) {
    Add<SaveData>("save");
    GameObject* body = rt.world().CreateObject("body");
    auto* t = Add<CameraTarget>("target");
    t->player = &body->transform();
    t->levelManager = Add<LevelManager>("levels");
    t->mechanicScene = true;
    Step();
    body->transform().SetPosition({3, 4, 0});
    Step();
    EXPECT_EQ(At(t), (Vector3{3, 4, 0}));
}

// ---- the ground sprite's measuring line ----

TEST_F(ParallaxTest, AGroundSpriteWritesItsWorldWidth) {
    struct Case {
        float ppu, scaleX;
        const char* line;
    };
    for (Case c : {Case{1024, 1, "2"}, Case{1024, 1.25f, "2.5"}, Case{100, 1, "20.48"}, Case{512, -3, "12"}}) {
        std::vector<std::string> lines;
        Log::SetSink([&](LogLevel level, std::string_view text) {
            if (level == LogLevel::Plain) lines.emplace_back(text);
        });
        GameObject* o = rt.world().CreateObject("ground");
        o->transform().SetLocalScale({c.scaleX, 1, 1});
        auto* g = o->AddComponent<GroundSprite>();
        g->spriteRenderer = Sprite(o, c.ppu);
        Step();
        Log::SetSink({});
        ASSERT_EQ(lines.size(), 1u) << c.ppu << " x " << c.scaleX;
        EXPECT_EQ(lines[0], c.line);
        o->SetActive(false);
    }
}

}  // namespace
}  // namespace sf::test
