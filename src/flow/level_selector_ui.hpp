#pragma once
// LevelSelectorUI: the panel that opens any level. LoadLevel is for controls in content that
// name a level number; the panel's own list of level buttons is built once, the first time the
// panel is shown, in one of two ways chosen by the start-up scene's LevelLoader:
//   - one scene holds every level (loadInOneScene): one button per level, levelsCount of them;
//   - a scene per level: one button per build scene from ignoreScenes on.
// Every button is labelled "Level " and the number the home panel shows for the level it opens.
// A button whose template carries a UiLevelButton shows that level's stars and best time, or a
// lock while the level is not reached yet: a level is open when it was won, when it is at or
// before the saved level or the highest level ever saved, or in developer mode (--dev), where
// every level is open. A locked button takes no tap.
#include <string>

#include "devtools/behaviour_x.hpp"
#include "platform/core/game_object.hpp"

namespace sf {

class LevelSelectorUI : public BehaviourX {
public:
    Ref<GameObject> button;  // template of one level button: a Button with a Text on it or below
    Ref<Transform> c_levels;  // the container that receives the buttons
    int ignoreScenes = 2;     // leading build scenes that get no button (scene-per-level mode)

    // Stores `lvl` as the saved level number and opens build index 2.
    void LoadLevel(int lvl);
    // Opens a scene of the build that is not a level (a test level) and leaves the saved level
    // number alone; a build index the build does not have is refused with an error line.
    void LoadTestLevel(int buildIndex);

    void Enabled() override;

    // Whether the button of saved level `level` opens it (`won`: the level has a record).
    static bool IsOpen(int level, bool won);

private:
    void GenerateLevelSelector();
    void AssignButtonToScene(const std::string& btnText, int sceneIndex);
    void AssignButtonToLevelGenerator(const std::string& btnText, int sceneIndex);
    // Steps 1 to 4 of making a button, then its click handler (opening `buildIndex` through the
    // loader); the copy is switched on once it is complete.
    void MakeButton(const std::string& btnText, int buildIndex);

    bool _built = false;
};

}  // namespace sf
