// The windowed game's error panel as a designer meets it: in developer mode F5 after saving a
// map with a fault shows that fault, naming the file and the object, with what to do next; the
// panel always shows the newest fault, and F5 after the map is mended clears it. A player who
// meets broken content is told what mends it instead.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "flow/pref_keys.hpp"
#include "platform/core/random.hpp"
#include "platform/scene/screen.hpp"
#include "run_report.hpp"
#include "support/content_copy.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

using Json = nlohmann::json;

class ReloadNotice : public ::testing::Test, public GameFixture {
  protected:
    ContentCopy copy;
    std::unique_ptr<PlayerNotices> notices;
    std::string shipped;  // level 4's map as shipped

    bool Start(bool developer, std::string* error) {
        Random::Seed(1);
        Screen::SetSize(1080, 1920);
        rt.SetDeveloperMode(developer);
        if (!rt.OpenContent(copy.path(), error)) return false;
        store.Set(PrefKeys::LEVEL, 4);
        if (!rt.LoadScene(0, error)) return false;
        Frames(2);  // the start-up scene opens the level scene
        notices = std::make_unique<PlayerNotices>(rt, store);
        rt.AddSystem(notices.get());
        std::ifstream in(copy.Map(4));
        shipped.assign(std::istreambuf_iterator<char>(in), {});
        return true;
    }
    // Saves level 4's map with one change, as Tiled would.
    void Save(void (*change)(Json&)) {
        Json map = Json::parse(shipped);
        change(map);
        std::ofstream(copy.Map(4)) << map.dump(1);
    }
    void Press(Key k) {
        rt.QueueInput({InputEvent::Type::KeyDown, k});
        Frames(1);
        rt.QueueInput({InputEvent::Type::KeyUp, k});
        Frames(1);
    }
    std::string Shown() {
        std::string all;
        for (const std::string& line : notices->ErrorShown()) all += line + "\n";
        return all;
    }
};

void UnknownClass(Json& map) { map["layers"][0]["objects"][0]["type"] = "Trampoline"; }
void NoScale(Json& map) {
    Json& props = map["properties"];
    for (auto it = props.begin(); it != props.end(); ++it)
        if ((*it)["name"] == "pixelsPerMetre") {
            props.erase(it);
            break;
        }
}

TEST_F(ReloadNotice, F5ShowsTheNewestFaultOfTheSavedMapAndClearsItOnceMended) {
    std::string error;
    ASSERT_TRUE(Start(true, &error)) << error;
    ASSERT_EQ(Shown(), "");

    Save(UnknownClass);
    Press(Key::F5);
    std::string shown = Shown();
    EXPECT_NE(shown.find("levels/level4.tmj"), std::string::npos) << shown;
    EXPECT_NE(shown.find("'ground0'"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Trampoline"), std::string::npos) << shown;
    EXPECT_NE(shown.find("press F5"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Reinstall"), std::string::npos) << "a designer is not told to reinstall: " << shown;

    // Another fault saved over the first: the panel shows the new one only.
    Save(NoScale);
    Press(Key::F5);
    shown = Shown();
    EXPECT_NE(shown.find("pixelsPerMetre"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Trampoline"), std::string::npos) << "the old fault is still shown: " << shown;

    // Mended: F5 plays the saved map and the panel goes.
    std::ofstream(copy.Map(4)) << shipped;
    const auto loads = rt.SceneLoads();
    Press(Key::F5);
    EXPECT_EQ(rt.SceneLoads(), loads + 1);
    EXPECT_EQ(Shown(), "");
}

TEST_F(ReloadNotice, APlayerIsToldWhatMendsBrokenContent) {
    std::string error;
    ASSERT_TRUE(Start(false, &error)) << error;
    Save(UnknownClass);
    rt.content().ForgetFiles();
    rt.RequestSceneLoad(rt.ActiveBuildIndex());
    Frames(1);
    const std::string shown = Shown();
    EXPECT_NE(shown.find("levels/level4.tmj"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Reinstalling"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("F5"), std::string::npos) << shown;
}

}  // namespace
}  // namespace sf::test
