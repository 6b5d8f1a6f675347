#pragma once
// The screens that frame a level: the home panel with the level number, whose tap target starts
// play; the win panel's labels; and the tap surface that starts the round once.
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

// Takes exactly one touch: it starts the round and switches itself off.
class UiTapToStart : public Component {
public:
    void PointerDown(const PointerEvent& e) override;
};

}  // namespace sf
