// Panels that stand over the play screen (the level selector, the settings, the pause panel and
// the round's result) take every press: a touch on the place of the gear, of the LEVELS button,
// of a hold button or of a bar while one of them is open reaches nothing below it, and the
// panel is drawn over everything it hides.
#include <gtest/gtest.h>

#include <string>

#include "flow/game_events.hpp"
#include "platform/core/component.hpp"
#include "platform/scene/event_system.hpp"
#include "phone_play.hpp"
#include "player/rotation_input.hpp"

namespace sf::test {
namespace {

// Counts the presses that reach the element it is put on.
class PressProbe : public Component {
public:
    int downs = 0;
    void PointerDown(const PointerEvent&) override { ++downs; }
};

bool Inside(const GameObject* obj, const GameObject* panel) {
    for (const Transform* t = obj ? &obj->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == panel) return true;
    return false;
}

enum class Open { Levels, Settings, WinBeforeTheFirstTap, Lose, Pause };

struct Case {
    Open open;
    const char* panel;    // what must be over everything
    const char* pressed;  // what lies underneath and must not hear the press
    bool closes = false;  // the press is the panel's own: it closes (the pause panel resumes, a level opens)
};

struct Play : PhonePlay {
    void OpenPanel(Open open) {
        switch (open) {
            case Open::Levels: Tap("levelSelect/levelsButton"); break;
            case Open::Settings: Tap("settingsMenu/settingsButton"); break;
            case Open::WinBeforeTheFirstTap:
                Key(sf::Key::K, true);
                StepSdl();
                Key(sf::Key::K, false);
                Steps(200);  // the finish's draw-in, then the win
                break;
            case Open::Lose:
                Tap("levelNumber");
                Steps(30);
                rt.world().FindComponent<GameEvents>()->EndRound(false);
                Steps(2);
                break;
            case Open::Pause:
                Tap("levelNumber");
                Steps(30);
                PushBackKey();
                Steps(2);
                break;
        }
    }
};

TEST(ModalPanel, APressWhileAPanelIsOpenReachesNothingBelowIt) {
    const Case cases[] = {
        {Open::Levels, "levelSelect/selectorPanel", "settingsMenu/settingsButton"},
        {Open::Levels, "levelSelect/selectorPanel", "leftButton"},
        // The sound button's place is a level button's on the selector: that level opens.
        {Open::Levels, "levelSelect/selectorPanel", "settingsMenu/homeSound", true},
        {Open::Settings, "settingsMenu/settingsPanel", "levelSelect/levelsButton"},
        {Open::Settings, "settingsMenu/settingsPanel", "rightButton"},
        {Open::WinBeforeTheFirstTap, "winPanel", "settingsMenu/settingsButton"},
        {Open::WinBeforeTheFirstTap, "winPanel", "levelSelect/levelsButton"},
        {Open::WinBeforeTheFirstTap, "winPanel", "settingsMenu/homeSound"},
        {Open::Lose, "losePanel", "leftButton"},
        {Open::Lose, "losePanel", "boostBar"},
        {Open::Pause, "pausePanel", "rightButton", true},
        {Open::Pause, "pausePanel", "restartButton", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + " over " + c.pressed);
        Play run;
        std::string error;
        ASSERT_TRUE(run.OpenWindow(&error)) << error;
        run.rt.SetDeveloperMode(true);  // K finishes the level
        ASSERT_TRUE(run.Start(1, &error)) << error;
        run.OpenPanel(c.open);
        GameObject* panel = run.Find(c.panel);
        ASSERT_TRUE(panel && panel->activeInHierarchy());
        GameObject* pressed = run.Find(c.pressed);
        ASSERT_NE(pressed, nullptr);
        // Held by a liveness handle: a press the panel takes may open a level, which frees it.
        Ref<PressProbe> probe = pressed->AddComponent<PressProbe>();
        int holds = 0;
        if (auto* b = pressed->GetComponent<_Button>()) b->OnButtonDown.Add(probe.Get(), [&holds] { ++holds; });
        const bool settingsShown = run.Shown("settingsMenu/settingsPanel");
        const bool selectorShown = run.Shown("levelSelect/selectorPanel");
        run.Step();  // the probe starts

        // What a touch there hits is the panel's (its dimmed backdrop), and it is drawn on top.
        const Vector3 at = run.ScreenFraction(c.pressed);
        GameObject* hit = UiEventSystem::Current()->Raycast(at.x * Screen::Width(), at.y * Screen::Height());
        EXPECT_TRUE(Inside(hit, panel)) << "hit " << (hit ? hit->name() : "nothing");

        run.TapDown(c.pressed);
        run.Steps(5);
        run.TapUp(c.pressed);
        run.Steps(3);
        EXPECT_EQ(probe ? probe->downs : 0, 0);
        EXPECT_EQ(holds, 0);
        EXPECT_EQ(run.Shown(c.panel), !c.closes);
        // Nothing under the panel opened.
        EXPECT_TRUE(settingsShown || !run.Shown("settingsMenu/settingsPanel"));
        EXPECT_TRUE(selectorShown || !run.Shown("levelSelect/selectorPanel"));
        if (!c.closes) {
            EXPECT_EQ(run.Shown("settingsMenu/settingsPanel"), settingsShown);
            EXPECT_EQ(run.Shown("levelSelect/selectorPanel"), selectorShown);
        }
    }
}

}  // namespace
}  // namespace sf::test
