#include "audio/sfx_manager.hpp"

#include <algorithm>

#include "flow/save_data.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/reflect.hpp"
#include "platform/core/time.hpp"

namespace sf {

void SfxManager::SetUp() {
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
    _fades.assign(soundsArray.size(), Fade{});
}

void SfxManager::Start() {
    int state = 0;
    if (SaveData* save = SaveData::Instance.Get()) {
        state = save->GetSettingState(PrefKeys::Setting::Sound);
    } else {
        Log::Error("SfxManager on '" + gameObject().name() +
                   "': no SaveData is registered; the sound stays off");
    }
    mixerController->RestrictMaster(state == 1);
}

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
    StartRoutine(StopAudio(static_cast<std::size_t>(s - soundsArray.data()), duration));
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

Routine SfxManager::StopAudio(std::size_t entry, float duration) {
    co_await WaitSeconds{duration};
    AudioSource* source = soundsArray[entry].Source.Get();
    Fade& fade = _fades[entry];
    if (fade.running++ == 0) fade.restVolume = source->volume();
    const float defaultVol = fade.restVolume;
    float t = 0;
    while (t <= 1) {
        source->SetVolume(defaultVol + std::clamp(t, 0.f, 1.f) * (0 - defaultVol));
        t += Time::DeltaTime();
        co_await WaitNextFrame{};
    }
    source->Stop();
    source->SetVolume(defaultVol);
    --fade.running;
}

void SfxManager::Disabled() {
    // Deactivation ends the fades where they are: their sources go back to their level.
    for (std::size_t i = 0; i < _fades.size(); ++i) {
        if (_fades[i].running == 0) continue;
        if (AudioSource* source = soundsArray[i].Source.Get())
            source->SetVolume(_fades[i].restVolume);
        _fades[i].running = 0;
    }
}

SF_REGISTER(SfxManager) {
    t.Field("soundsArray", &SfxManager::soundsArray)
        .Operation<static_cast<void (SfxManager::*)(const std::string&)>(&SfxManager::Play)>("Play")
        .Operation<static_cast<void (SfxManager::*)(const std::string&)>(&SfxManager::PlayOneShot)>(
            "PlayOneShot")
        .Operation<&SfxManager::RestrictSounds>("RestrictSounds");
}

}  // namespace sf
