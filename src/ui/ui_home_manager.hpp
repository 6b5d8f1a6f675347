#pragma once
// The screens that frame a level: the home panel with the level number, whose tap target starts
// play; the win panel's labels; the "all levels done" moment; a label with the level number for
// other panels; and the tap surface that starts the round once.
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/game_object.hpp"
#include "player/value_assets.hpp"

namespace sf {

class LevelManager;
class Text;
class TutorialButton;
class GameEvents;

class UiHomeManager : public Component {
public:
    Ref<LevelManager> levelManager;
    Ref<GameObject> homePanel;
    Ref<Text> currentLevelNumber;
    Ref<TutorialButton> tutorialButton;
    Event<> OnTapToPlay;

    void Start() override;
    void TapToPlay();
};

class UiWinManager : public Component {
public:
    Ref<GameEvents> gameEvents;
    Ref<Text> jumpsCount;
    Ref<Text> scoreText;
    Ref<Text> currentLevelText;
    Ref<LevelManager> levelManager;
    Ref<JumpsCount> jumpsCountData;
    Ref<Score> score;

    void Start() override;

private:
    void UpdateUI();
};

// A short moment when the last level of the table is won: `banner` is shown over the win panel
// for `seconds` of game time, then hidden. It comes only when the level played was the last
// one of the level manager's lists (Level 10), not when a level comes round past the end.
class UiAllLevelsDone : public Component {
public:
    Ref<GameEvents> gameEvents;
    Ref<LevelManager> levelManager;
    Ref<GameObject> banner;
    float seconds = 3;

    void Start() override;
    void Update() override;

    bool showing() const { return _left > 0; }

private:
    void Show();
    bool _lastLevel = false;
    float _left = 0;
};

// Writes `prefix` and the number the player sees for the shown level into `label` at start
// (the lose panel's "Level 5").
class UiLevelLabel : public Component {
public:
    Ref<LevelManager> levelManager;
    Ref<Text> label;
    std::string prefix = "Level ";

    void Start() override;
};

// Takes exactly one touch: it starts the round and switches itself off.
class UiTapToStart : public Component {
public:
    void PointerDown(const PointerEvent& e) override;
};

}  // namespace sf
