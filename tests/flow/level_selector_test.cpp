// The level selector: the buttons it builds in each mode, what they open and store, its two
// content errors, and the shipped home panel's selector played by pointer presses.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "flow/level_loader.hpp"
#include "flow/level_manager.hpp"
#include "flow/level_records.hpp"
#include "flow/level_selector_ui.hpp"
#include "flow/pref_keys.hpp"
#include "platform/core/log.hpp"
#include "platform/runtime/prefs.hpp"
#include "platform/scene/ui.hpp"
#include "support/game_fixture.hpp"
#include "support/level_run.hpp"
#include "temp_content.hpp"

namespace sf::test {
namespace {

// A scene with a save store and a switched-off selector panel: its template button carries
// its label on a child, and the buttons go into `list`.
std::string SelectorScene(bool debugger, int ignoreScenes) {
    return R"({"objects": [
      {"id": "saveData", "components": [{"type": "SaveData"}]},
      {"id": "ui", "components": [{"type": "Canvas"}], "children": [
        {"id": "selector", "active": false, "components": [
           {"type": "RectTransform"},
           {"type": "LevelSelectorUI", "debugger": )" +
           std::string(debugger ? "true" : "false") + R"(, "ignoreScenes": )" + std::to_string(ignoreScenes) +
           R"(, "button": {"ref": "template"}, "c_levels": {"ref": "list"}}],
         "children": [
           {"id": "list", "components": [{"type": "RectTransform"}]},
           {"id": "template", "active": false,
            "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}],
            "children": [{"id": "label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "?"}]}]}
         ]}
      ]}
    ]})";
}

struct Selector {
    bool loadInOneScene;
    int levelsCount;
    int ignoreScenes;
    int sceneCount;  // build index 0 is the start-up scene, the rest are selector scenes
    bool debugger = true;
};

class LevelSelectorTest : public ::testing::Test, public GameFixture {
protected:
    std::vector<std::pair<LogLevel, std::string>> lines;
    std::unique_ptr<TempContent> content;

    void SetUp() override {
        Log::SetTerminalEnabled(false);
        Log::SetSink([this](LogLevel l, std::string_view t) { lines.emplace_back(l, std::string(t)); });
    }
    void TearDown() override {
        Log::SetSink({});
        Log::SetTerminalEnabled(true);
    }

    // Starts the game on the given build: the start-up scene opens build index 1 (saved level
    // 0), a selector scene.
    void Open(const Selector& s) {
        std::vector<std::string> build = {"scenes/startup.json"};
        for (int i = 1; i < s.sceneCount; ++i) build.push_back("scenes/menu.json");
        content = std::make_unique<TempContent>(
            build, std::map<std::string, std::string>{
                       {"scenes/startup.json", StartUpScene(s.loadInOneScene, s.levelsCount)},
                       {"scenes/menu.json", SelectorScene(s.debugger, s.ignoreScenes)}});
        std::string error;
        ASSERT_TRUE(rt.OpenContent(content->path(), &error)) << error;
        Prefs::SetInt(PrefKeys::LEVEL, 0);
        ASSERT_TRUE(rt.LoadScene(0, &error)) << error;
        Frames(2);
        ASSERT_EQ(rt.ActiveBuildIndex(), 1);
        lines.clear();
    }
    GameObject* Find(const char* id) { return rt.world().FindObjectByContentId(id); }
    // Shows the selector panel, as the home panel's control does.
    void ShowSelector() { Find("selector")->SetActive(true); }
    std::vector<GameObject*> Buttons() {
        std::vector<GameObject*> out;
        for (Transform* t : Find("list")->transform().children()) out.push_back(&t->gameObject());
        return out;
    }
    static std::string Label(GameObject* button) { return button->GetComponentInChildren<Text>(true)->GetText(); }
    int SavedLevel() { return Prefs::GetInt(PrefKeys::LEVEL, 1); }
};

struct ButtonCase {
    const char* what;
    Selector setup;
    std::vector<std::string> labels;
    std::vector<int> savedAfterClick;  // per button
    std::vector<int> sceneAfterClick;
};

TEST_F(LevelSelectorTest, EachButtonOpensTheLevelItsLabelNames) {
    const ButtonCase cases[] = {
        // One scene holds every level: "Level 1" stores 1, the saved number of Level 1, and
        // opens build index 2. (Before the one numbering it stored 0 at build index 1.)
        {"one scene, three levels", {true, 3, 2, 5}, {"Level 1", "Level 2", "Level 3"}, {1, 2, 3}, {2, 3, 4}},
        // A scene per level: each button opens its own scene; scene s shows saved level s - 1,
        // which the player reads as Level s - 1 (not every button opening build index 2).
        {"scene per level, two scenes skipped, five scenes", {false, 0, 2, 5}, {"Level 1", "Level 2", "Level 3"},
         {1, 2, 3}, {2, 3, 4}},
        // Build index 1 holds saved level 0, which a player meets as Level 1 at build index 2:
        // it gets no button of its own, so no label reads "Level 0".
        {"scene per level, only the start-up skipped", {false, 0, 1, 4}, {"Level 1", "Level 2"}, {1, 2}, {2, 3}},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t k = 0; k < c.labels.size(); ++k) {
            Open(c.setup);
            ShowSelector();
            std::vector<GameObject*> buttons = Buttons();
            ASSERT_EQ(buttons.size(), c.labels.size());
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                EXPECT_EQ(Label(buttons[i]), c.labels[i]);
                EXPECT_EQ(buttons[i]->name(), c.labels[i]);
                EXPECT_TRUE(buttons[i]->activeSelf());
                EXPECT_EQ(buttons[i]->transform().localScale(), Vector3::One());
            }
            buttons[k]->GetComponent<Button>()->onClick.Raise();
            Frames(2);  // the load at the end of the first frame, the new scene's starts in the second
            EXPECT_EQ(SavedLevel(), c.savedAfterClick[k]) << c.labels[k];
            EXPECT_EQ(rt.ActiveBuildIndex(), c.sceneAfterClick[k]) << c.labels[k];
        }
    }
    EXPECT_TRUE(lines.empty());
}

struct ErrorCase {
    const char* what;
    Selector setup;
    const char* message;  // written only while debugger is on
};

TEST_F(LevelSelectorTest, ContentErrorsMakeNoButtonAndSpeakOnlyWithTheDebuggerOn) {
    const ErrorCase cases[] = {
        {"one scene, no levels", {true, 0, 2, 3}, "Levels Count must be more than zero!"},
        {"one scene, negative count", {true, -4, 2, 3}, "Levels Count must be more than zero!"},
        {"scene per level, two skipped of two", {false, 0, 2, 2}, "No Scene was found to add!"},
    };
    for (const ErrorCase& c : cases) {
        for (bool debugger : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (debugger ? ", debugger on" : ", debugger off"));
            Selector s = c.setup;
            s.debugger = debugger;
            Open(s);
            ShowSelector();
            EXPECT_TRUE(Buttons().empty());
            if (debugger) {
                ASSERT_EQ(lines.size(), 1u);
                EXPECT_EQ(lines[0].first, LogLevel::Error);
                EXPECT_EQ(lines[0].second, c.message);
            } else {
                EXPECT_TRUE(lines.empty());
            }
        }
    }
}

TEST_F(LevelSelectorTest, TheListIsBuiltOnceWhenThePanelFirstOpens) {
    Open({true, 4, 2, 3});
    EXPECT_TRUE(Buttons().empty());  // nothing before the panel is shown
    ShowSelector();
    Frames(1);
    Find("selector")->SetActive(false);
    ShowSelector();
    EXPECT_EQ(Buttons().size(), 4u);
}

TEST_F(LevelSelectorTest, LoadLevelStoresTheNumberAndOpensBuildIndexTwo) {
    Open({true, 4, 2, 5});
    Find("selector")->GetComponent<LevelSelectorUI>()->LoadLevel(4);
    Frames(1);
    EXPECT_EQ(SavedLevel(), 4);
    EXPECT_EQ(rt.ActiveBuildIndex(), 2);
}

TEST_F(LevelSelectorTest, ATestLevelOpensWithoutTouchingTheSavedLevelAndAMissingOneIsRefused) {
    Open({true, 2, 2, 4});
    auto* selector = Find("selector")->GetComponent<LevelSelectorUI>();
    selector->LoadTestLevel(3);
    Frames(1);
    EXPECT_EQ(rt.ActiveBuildIndex(), 3);
    EXPECT_EQ(SavedLevel(), 0);
    lines.clear();

    selector = Find("selector")->GetComponent<LevelSelectorUI>();
    for (int missing : {4, 12, -1, INT_MAX}) {
        selector->LoadTestLevel(missing);
        Frames(1);
        EXPECT_EQ(rt.ActiveBuildIndex(), 3) << missing;
    }
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].first, LogLevel::Error);
    EXPECT_NE(lines[1].second.find("no test level at build index 12 (the build has 4 scenes)"), std::string::npos)
        << lines[1].second;
}

TEST_F(LevelSelectorTest, WithoutTheStartUpLoaderTheSelectorSaysSoInsteadOfFailing) {
    Open({true, 3, 2, 3});
    std::string error;
    // A level scene opened directly (the --scene flag): no loader came with it.
    Destroy(&LevelLoader::Instance->gameObject());
    ASSERT_TRUE(rt.LoadScene(1, &error)) << error;
    ShowSelector();
    EXPECT_TRUE(Buttons().empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, LogLevel::Error);
    EXPECT_NE(lines[0].second.find("no LevelLoader"), std::string::npos) << lines[0].second;
}

// ---- The shipped game: the home panel's Levels control, as a player uses it. ----

class ShippedSelectorTest : public ::testing::Test, public LevelRun {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(Start(0, &error)) << error;
    }
    // A touch on an element: down this frame, up the next, then one more frame.
    void Tap(GameObject* element) {
        ASSERT_NE(element, nullptr);
        ASSERT_TRUE(element->activeInHierarchy()) << element->name();
        const ScreenRect r = element->GetComponent<RectTransform>()->Rect();
        const float x = r.x + r.w / 2, y = r.y + r.h / 2;
        Send({InputEvent::Type::PointerDown, sf::Key::Unknown, 1, x, y});
        Step();
        Send({InputEvent::Type::PointerUp, sf::Key::Unknown, 1, x, y});
        Step();
        Step();
    }
    GameObject* Named(const char* name) { return rt.world().FindObjectByName(name); }
    // The first tap releases the held clock, switches the tap surface off and reports the start.
    bool RoundStarted() { return !Find("tapSurface")->activeSelf() || !rt.clock().held || !analytics.events.empty(); }
};

TEST_F(ShippedSelectorTest, TheLevelsControlOpensTheSelectorWithoutStartingTheRound) {
    GameObject* levels = Find("levelSelect/levelsButton");
    const ScreenRect button = levels->GetComponent<RectTransform>()->Rect();
    // A thumb-sized target (48 dp is 144 pixels at the 1080 x 1920 reference), clear of the
    // level number.
    EXPECT_GE(button.h, 144.f);
    EXPECT_GE(button.w, 144.f);
    const ScreenRect number = Find("levelNumber")->GetComponent<RectTransform>()->Rect();
    EXPECT_TRUE(button.y + button.h < number.y || button.y > number.y + number.h);

    Tap(levels);
    EXPECT_TRUE(Find("levelSelect/selectorPanel")->activeSelf());
    EXPECT_FALSE(RoundStarted());
    EXPECT_TRUE(Find("homePanel")->activeSelf());
    EXPECT_EQ(Named("Level 1")->GetComponentInChildren<Text>()->GetText(), "Level 1");

    // Taps on the panel, between its buttons, do not reach the tap surface under it.
    Tap(Find("levelSelect/selectorTitle"));
    EXPECT_FALSE(RoundStarted());

    // Closed again, the next touch starts play as before.
    Tap(Find("levelSelect/closeButton"));
    EXPECT_FALSE(Find("levelSelect/selectorPanel")->activeSelf());
    EXPECT_FALSE(RoundStarted());
    Tap(Find("levelNumber"));
    EXPECT_TRUE(RoundStarted());
    EXPECT_FALSE(Find("levelSelect/levelsButton")->activeInHierarchy());
}

struct PickCase {
    int level;          // the level index chosen
    const char* label;  // the button's label: the number the home panel shows
    int nextPages;      // presses on the next-page arrow first
};

TEST_F(ShippedSelectorTest, PressingALevelButtonStartsThatLevelAndSavesIt) {
    // Each label opens the level of that saved number (before the one numbering, "Level 6"
    // stored 5); entries 0 and 1 are the same level, so Level 1 shows the root they share.
    const PickCase cases[] = {{6, "Level 6", 0}, {9, "Level 9", 1}, {10, "Level 10", 1}, {1, "Level 1", 0}};
    // A player who has come through every level: each button is open.
    Prefs::SetInt(LevelRecords::ReachedKey(), 10);
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.label);
        Tap(Find("levelSelect/levelsButton"));
        for (int i = 0; i < c.nextPages; ++i) Tap(Find("levelSelect/nextPage"));
        Tap(Named(c.label));
        EXPECT_EQ(SavedLevel(), c.level);
        EXPECT_EQ(rt.ActiveBuildIndex(), c.level + 1);
        Step();
        // The level scene shows the chosen level's geometry, and only it, under its number.
        auto* manager = rt.world().FindComponent<LevelManager>();
        ASSERT_NE(manager, nullptr);
        for (std::size_t i = 0; i < manager->levelList.size(); ++i)
            EXPECT_EQ(manager->levelList[i]->gameObject().activeSelf(),
                      manager->levelList[i].Get() == manager->levelList[c.level].Get())
                << i;
        EXPECT_EQ(Find("levelNumber")->GetComponent<Text>()->GetText(), std::string(c.label).substr(6));
        EXPECT_FALSE(RoundStarted());
    }
}

TEST_F(ShippedSelectorTest, APlayerSeesOnlyTheLevelsNotTheTestLevels) {
    Tap(Find("levelSelect/levelsButton"));
    ASSERT_TRUE(Find("levelSelect/selectorPanel")->activeSelf());
    for (const char* id : {"levelSelect/testLevels", "levelSelect/testLevelsTitle", "levelSelect/testMechanic",
                           "levelSelect/testLegBounce", "levelSelect/testJoystick"})
        EXPECT_FALSE(Find(id)->activeInHierarchy()) << id;
    // Where a test button would be, a press reaches none of them: the scene stays.
    const ScreenRect r = Find("levelSelect/testMechanic")->GetComponent<RectTransform>()->Rect();
    Send({InputEvent::Type::PointerDown, sf::Key::Unknown, 1, r.x + r.w / 2, r.y + r.h / 2});
    Step();
    Send({InputEvent::Type::PointerUp, sf::Key::Unknown, 1, r.x + r.w / 2, r.y + r.h / 2});
    Step();
    Step();
    EXPECT_EQ(rt.ActiveBuildIndex(), 1);
    EXPECT_NE(Named("Level 1"), nullptr);
}

TEST_F(ShippedSelectorTest, InDeveloperModeTheTestLevelButtonsOpenTheTestScenesAndKeepTheSavedLevel) {
    rt.SetDeveloperMode(true);
    std::vector<std::pair<LogLevel, std::string>> lines;
    Log::SetSink([&](LogLevel l, std::string_view t) { lines.emplace_back(l, std::string(t)); });
    const std::pair<const char*, int> cases[] = {{"levelSelect/testMechanic", 12},
                                                 {"levelSelect/testLegBounce", 13},
                                                 {"levelSelect/testJoystick", 14}};
    for (auto [id, index] : cases) {
        SCOPED_TRACE(id);
        std::string error;
        ASSERT_TRUE(rt.LoadScene(1, &error)) << error;
        Step();
        Tap(Find("levelSelect/levelsButton"));
        lines.clear();
        Tap(Find(id));
        EXPECT_EQ(SavedLevel(), 0);
        if (index < rt.content().SceneCount()) {
            EXPECT_EQ(rt.ActiveBuildIndex(), index);
        } else {
            // A test level missing from the build: one error line, and the selector stays open.
            EXPECT_EQ(rt.ActiveBuildIndex(), 1);
            EXPECT_TRUE(Find("levelSelect/selectorPanel")->activeSelf());
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines[0].first, LogLevel::Error);
            EXPECT_NE(lines[0].second.find("no test level at build index " + std::to_string(index)), std::string::npos);
        }
    }
    Log::SetSink({});
    rt.SetDeveloperMode(false);
}

}  // namespace
}  // namespace sf::test
