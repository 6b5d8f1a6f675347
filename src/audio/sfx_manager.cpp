/*
 * Plays sounds by name, each entry of the list through an audio source made for it in SetUp. SetUp
 * has to run before Start and before a named sound is played, because it fills in the sources and
 * the mixer controller that they use unchecked. A name that is not in the list logs a warning and
 * plays nothing.
 */
#include "audio/sfx_manager.hpp"

#include <algorithm>

#include "flow/save_data.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/content/reflect.hpp"
#include "platform/core/time.hpp"

namespace sf {

void SfxManager::SetUp() {
    // A controller already on the object is kept with its mixer. One added here has none, so the
    // SetMixer calls below leave the sources' output alone.
    mixerController = gameObject().GetComponent<MixerController>();
    if (!mixerController) mixerController = gameObject().AddComponent<MixerController>();
    for (Sounds& s : soundsArray) {
        AudioSource* source = gameObject().AddComponent<AudioSource>();
        s.Source = source;
        source->SetClip(s.Clip);
        source->SetVolume(s.Volume);
        source->SetPitch(s.Pitch);
        source->SetPlayOnAwake(s.PlayOnAwake);
        source->SetLoop(s.loop);
        mixerController->SetMixer(MixerController::SoundType::effect, source);
    }
}

void SfxManager::Start() {
    int state = 0;
    if (SaveData* save = SaveData::Instance.Get()) {
        state = save->GetSettingState(PrefKeys::Setting::Sound);
    } else {
        Log::Error("SfxManager on '" + gameObject().name() +
                   "': no SaveData is registered; the sound stays off");
    }
    // Only a stored 1 turns the mix on; without SaveData the state stays 0 and the mix is muted.
    mixerController->RestrictMaster(state == 1);
}

// The result points into soundsArray, so it is good only until that vector changes size.
Sounds* SfxManager::Find(const std::string& clipName) {
    auto it = std::find_if(soundsArray.begin(), soundsArray.end(),
                           [&](const Sounds& s) { return s.name == clipName; });
    if (it != soundsArray.end()) return &*it;
    Log::Warning("SfxManager on '" + gameObject().name() + "': no sound is named '" + clipName +
                 "'");
    return nullptr;
}

void SfxManager::Play(const std::string& clipName) {
    if (Sounds* s = Find(clipName)) s->Source->Play();
}

void SfxManager::Play(const std::string& clipName, float duration) {
    Sounds* s = Find(clipName);
    if (!s) return;
    s->Source->Play();
    // The routine is given the source, not the list entry, so it holds no pointer into soundsArray
    // while it waits.
    StartRoutine(StopAudio(s->Source.Get(), duration));
}

void SfxManager::PlayOneShot(const std::string& clipName) {
    Sounds* s = Find(clipName);
    if (s && s->Source->clip()) s->Source->PlayOneShot(*s->Source->clip());
}

void SfxManager::PlayOneShot(AudioSource* source, int soundIndex) {
    if (soundIndex < 0 || soundIndex >= static_cast<int>(soundsArray.size())) {
        Log::Error("SfxManager on '" + gameObject().name() + "': there is no sound " +
                   std::to_string(soundIndex) + " (the list has " +
                   std::to_string(soundsArray.size()) + ")");
        return;
    }
    if (const auto& clip = soundsArray[static_cast<std::size_t>(soundIndex)].Clip)
        source->PlayOneShot(*clip);
}

void SfxManager::RestrictSounds(bool active) {
    mixerController->RestrictMaster(active);
}

Routine SfxManager::StopAudio(AudioSource* source, float duration) {
    co_await WaitSeconds{duration};
    // Read after the wait, so a volume set while the sound was playing is the one that is faded
    // and put back.
    const float defaultVol = source->volume();
    float t = 0;
    while (t <= 1) {
        // From a volume of 0.8, t = 0.25 gives 0.8 + 0.25 * (0 - 0.8) = 0.6.
        source->SetVolume(defaultVol + std::clamp(t, 0.f, 1.f) * (0 - defaultVol));
        t += Time::DeltaTime();
        co_await WaitNextFrame{};
    }
    source->Stop();
    // Comes after Stop, since restoring the volume earlier would let the sound be heard again.
    source->SetVolume(defaultVol);
}

SF_REGISTER(SfxManager) {
    // The casts pick the overloads that take only a name.
    t.Field("soundsArray", &SfxManager::soundsArray)
        .Operation<static_cast<void (SfxManager::*)(const std::string&)>(&SfxManager::Play)>("Play")
        .Operation<static_cast<void (SfxManager::*)(const std::string&)>(&SfxManager::PlayOneShot)>(
            "PlayOneShot")
        .Operation<&SfxManager::RestrictSounds>("RestrictSounds");
}

}  // namespace sf
