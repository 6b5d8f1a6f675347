#pragma once
// UiSettingsManager: the settings panel opened from the home panel. Its two switches write the
// stored sound and vibration settings through SaveData and take effect at once (the sound
// switch sets the mixer's master volume through the sound manager; the ghost switch shows or hides
// the ghost of the level's best win); the home panel's own sound
// control is the same sound switch, one tap away, and shows the same state; "reset progress" forgets
// the saved level after a confirmation and opens the game afresh.
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/math.hpp"

namespace sf {

class SfxManager;
class Text;
class Image;

class UiSettingsManager : public Component {
public:
    Ref<GameObject> settingsPanel;
    Ref<GameObject> confirmPanel;  // "reset progress?" with its two answers
    Ref<SfxManager> sfxManager;
    Ref<Text> soundState;          // shows onText or offText
    Ref<Text> vibrationState;
    Ref<Image> soundSwitch;        // coloured onColor or offColor
    Ref<Image> vibrationSwitch;
    Ref<Text> ghostsState;         // the ghost switch: onText while ghosts show
    Ref<Image> ghostsSwitch;
    Ref<Text> homeSoundState;      // the home panel's sound control: onText or offText...
    Ref<Image> homeSoundSwitch;    // ...coloured onColor or offColor
    std::string onText = "ON";
    std::string offText = "OFF";
    Color onColor{0.24f, 0.72f, 0.45f, 1};
    Color offColor{0.55f, 0.57f, 0.62f, 1};
    // A short pulse when vibration is switched on, so the player feels what was chosen.
    float confirmPulseStrength = 0.5f;
    int confirmPulseMilliseconds = 40;

    void Start() override;

    void OpenSettings();
    void CloseSettings();
    void ToggleSound();
    void ToggleVibration();
    void ToggleGhosts();  // shows or hides the ghost of the best win, at once
    void AskResetProgress();     // shows the confirmation
    void CancelResetProgress();  // hides it; nothing changes
    void ResetProgress();        // forgets the saved level and opens the start-up scene

    static bool SoundOn();
    static bool VibrationOn();
    static bool GhostsOn();

private:
    void ShowStates();
};

}  // namespace sf
