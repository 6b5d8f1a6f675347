/*
 * Runs the settings panel and its reset confirmation, with SaveData as the one source for what the
 * labels show. A toggle reads the stored value, writes its opposite, applies any immediate effect
 * and calls ShowStates, which reads the settings back and repaints. Sound and vibration go through
 * IsOn and Store, while ghosts use SaveData's own calls. Where there is no SaveData, a toggle logs
 * an error and changes nothing.
 */
#include "ui/ui_settings_manager.hpp"

#include "audio/sfx_manager.hpp"
#include "flow/ghost_manager.hpp"
#include "flow/pref_keys.hpp"
#include "flow/save_data.hpp"
#include "platform/render/haptics.hpp"
#include "platform/core/log.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/scene/ui.hpp"

namespace sf {

namespace {
using Setting = PrefKeys::Setting;

// Only the stored value 1 is on (as the sound manager reads it at start).
bool IsOn(Setting setting) {
    // Without SaveData a setting reads as off.
    SaveData* save = SaveData::Instance.Get();
    return save && save->GetSettingState(setting) == 1;
}

// Returns false when nothing could be stored, so that the caller stops before the effect and the
// labels go out of step with the saved value.
bool Store(Setting setting, bool on) {
    SaveData* save = SaveData::Instance.Get();
    if (!save) {
        Log::Error("the settings panel has no SaveData to store the setting in");
        return false;
    }
    save->SaveSettingState(setting, on ? 1 : 0);
    return true;
}
}  // namespace

bool UiSettingsManager::SoundOn() { return IsOn(Setting::Sound); }
bool UiSettingsManager::VibrationOn() { return IsOn(Setting::Vibration); }
// Unlike sound and vibration, ghosts count as on when there is no SaveData to ask.
bool UiSettingsManager::GhostsOn() {
    SaveData* save = SaveData::Instance.Get();
    return !save || save->GhostsShown();
}

void UiSettingsManager::Start() { ShowStates(); }

void UiSettingsManager::OpenSettings() {
    // Repainting on each opening picks up a setting that changed while the panel was closed.
    ShowStates();
    // A reset question left open earlier is hidden, so the panel opens on the switches.
    if (confirmPanel) confirmPanel->SetActive(false);
    if (settingsPanel) settingsPanel->SetActive(true);
}

void UiSettingsManager::CloseSettings() {
    if (confirmPanel) confirmPanel->SetActive(false);
    if (settingsPanel) settingsPanel->SetActive(false);
}

void UiSettingsManager::ToggleSound() {
    const bool on = !SoundOn();
    // Storing comes first: ShowStates reads the saved value back, so it would repaint the old
    // state if it ran before this.
    if (!Store(Setting::Sound, on)) return;
    if (sfxManager) sfxManager->RestrictSounds(on);  // the master volume follows at once
    ShowStates();
}

void UiSettingsManager::ToggleVibration() {
    const bool on = !VibrationOn();
    if (!Store(Setting::Vibration, on)) return;
    if (on) Haptics::Pulse(confirmPulseStrength, confirmPulseMilliseconds);
    ShowStates();
}

void UiSettingsManager::ToggleGhosts() {
    SaveData* save = SaveData::Instance.Get();
    if (!save) {
        Log::Error("the settings panel has no SaveData to store the setting in");
        return;
    }
    const bool on = !save->GhostsShown();
    save->SetGhostsShown(on);
    // The choice is already saved at this point; a ghost manager, if there is one, is told as well
    // so that the change shows in the current level.
    if (GhostManager* ghost = GhostManager::Instance.Get()) ghost->SetShown(on);
    ShowStates();
}

// Only asks. Nothing is erased until ResetProgress is called.
void UiSettingsManager::AskResetProgress() {
    if (confirmPanel) confirmPanel->SetActive(true);
}

void UiSettingsManager::CancelResetProgress() {
    if (confirmPanel) confirmPanel->SetActive(false);
}

void UiSettingsManager::ResetProgress() {
    SaveData* save = SaveData::Instance.Get();
    // Stops before the scene load, so the confirmation stays open and the player remains where
    // they were.
    if (!save) {
        Log::Error("the settings panel has no SaveData; progress was not reset");
        return;
    }
    // Progress is cleared before the load, so the start-up scene reads the reset data and not the
    // old level.
    save->ResetProgress();
    CloseSettings();
    Scenes::Load(0);  // the start-up scene opens the level a fresh install opens
}

void UiSettingsManager::ShowStates() {
    // Sound is read once and painted in two places, so the settings panel and the home panel's
    // control agree. Each widget is optional and checked on its own.
    const bool sound = SoundOn(), vibration = VibrationOn();
    if (soundState) soundState->SetText(sound ? onText : offText);
    if (vibrationState) vibrationState->SetText(vibration ? onText : offText);
    if (soundSwitch) soundSwitch->SetColor(sound ? onColor : offColor);
    if (homeSoundState) homeSoundState->SetText(sound ? onText : offText);
    if (homeSoundSwitch) homeSoundSwitch->SetColor(sound ? onColor : offColor);
    if (vibrationSwitch) vibrationSwitch->SetColor(vibration ? onColor : offColor);
    const bool ghosts = GhostsOn();
    if (ghostsState) ghostsState->SetText(ghosts ? onText : offText);
    if (ghostsSwitch) ghostsSwitch->SetColor(ghosts ? onColor : offColor);
}

SF_REGISTER(UiSettingsManager) {
    // The object references are plain fields, not Required ones, which matches the null check
    // before each use above.
    t.Field("settingsPanel", &UiSettingsManager::settingsPanel)
        .Field("confirmPanel", &UiSettingsManager::confirmPanel)
        .Field("sfxManager", &UiSettingsManager::sfxManager)
        .Field("soundState", &UiSettingsManager::soundState)
        .Field("vibrationState", &UiSettingsManager::vibrationState)
        .Field("soundSwitch", &UiSettingsManager::soundSwitch)
        .Field("vibrationSwitch", &UiSettingsManager::vibrationSwitch)
        .Field("ghostsState", &UiSettingsManager::ghostsState)
        .Field("ghostsSwitch", &UiSettingsManager::ghostsSwitch)
        .Field("homeSoundState", &UiSettingsManager::homeSoundState)
        .Field("homeSoundSwitch", &UiSettingsManager::homeSoundSwitch)
        .Field("onText", &UiSettingsManager::onText)
        .Field("offText", &UiSettingsManager::offText)
        .Field("onColor", &UiSettingsManager::onColor)
        .Field("offColor", &UiSettingsManager::offColor)
        .Field("confirmPulseStrength", &UiSettingsManager::confirmPulseStrength).Range(0, 1)
        .Field("confirmPulseMilliseconds", &UiSettingsManager::confirmPulseMilliseconds).Range(0, 5000);
    t.Operation<&UiSettingsManager::OpenSettings>("OpenSettings")
        .Operation<&UiSettingsManager::CloseSettings>("CloseSettings")
        .Operation<&UiSettingsManager::ToggleSound>("ToggleSound")
        .Operation<&UiSettingsManager::ToggleVibration>("ToggleVibration")
        .Operation<&UiSettingsManager::ToggleGhosts>("ToggleGhosts")
        .Operation<&UiSettingsManager::AskResetProgress>("AskResetProgress")
        .Operation<&UiSettingsManager::CancelResetProgress>("CancelResetProgress")
        .Operation<&UiSettingsManager::ResetProgress>("ResetProgress");
}

}  // namespace sf
