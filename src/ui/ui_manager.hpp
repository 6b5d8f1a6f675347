#pragma once
// UiManager: the play screen's four panels (start, HUD, win, lose), the HUD's coin and XP
// counters with a punch of scale when they change, and the count-up on the result panels.
#include "devtools/behaviour_x.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/routine.hpp"
#include "player/value_assets.hpp"

namespace sf {

class Image;
class Text;

class UiManager : public BehaviourX {
public:
    Ref<GameObject> hudPanel;
    Ref<GameObject> startPanel;
    Ref<GameObject> winPanel;
    Ref<GameObject> losePanel;
    Ref<Image> icnCollectible;
    Ref<Text> txtCollectible;
    Ref<Image> icnXp;
    Ref<Text> txtXp;
    Ref<Text> txtWinCollectible;
    Ref<Text> _loseCollectibleTxt;
    int updateWinDialogDelay = 3;  // seconds of one whole count-up
    Ref<Score> score;
    int collectablesCount = 0;

    void Start() override;
    void OnStartBtnClicked();
    void ShowWinPanel();
    void ShowLostPanel();
    void Win() { ShowWinPanel(); }
    void AddCollectible();
    // A label that does not hold a whole number counts from 0.
    void AddXp();
    void RestartGame();

private:
    void UpdateUI();
    void ShakeScale(Transform& t, float scale, float duration);
    Routine CountUp(Ref<Text> label);
};

}  // namespace sf
