#pragma once
// The game's named sound effects. Each entry gets an audio source of its own at set-up, routed to
// the mixer's effects group; at start the stored sound setting switches the mix on or off.
#include <string>
#include <vector>

#include "audio/mixer_controller.hpp"
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"
#include "platform/scene/audio_source.hpp"

namespace sf {

// One entry of the sound list, authored in content.
class Sounds {
  public:
    std::string name;
    std::shared_ptr<AudioClip> Clip;
    float Volume = 0;
    float Pitch = 1;
    Ref<AudioSource> Source;  // made at set-up; not authored
    bool PlayOnAwake = false;
    bool loop = false;

    static void Describe(RecordBuilder<Sounds>& b) {
        b.Field("name", &Sounds::name)
            .Field("Clip", &Sounds::Clip)
            .Field("Volume", &Sounds::Volume)
            .Field("Pitch", &Sounds::Pitch)
            .Field("PlayOnAwake", &Sounds::PlayOnAwake)
            .Field("loop", &Sounds::loop);
    }
};

// Its object always carries a MixerController: one is added at set-up when content gave none.
class SfxManager : public Component {
  public:
    std::vector<Sounds> soundsArray;
    Ref<MixerController> mixerController;

    // Plays the named sound on its own source (the first entry of that name).
    void Play(const std::string& clipName);
    // Plays it, and after duration seconds fades it out over one second and stops it.
    void Play(const std::string& clipName, float duration);
    // Plays the named sound's clip once beside whatever its source plays.
    void PlayOneShot(const std::string& clipName);
    // Plays entry soundIndex's clip once on the given source, which keeps its own output.
    void PlayOneShot(AudioSource* source, int soundIndex);
    // True: the mix at 0 dB; false: at -80 dB.
    void RestrictSounds(bool active);

    void SetUp() override;
    void Start() override;

  private:
    Sounds* Find(const std::string& clipName);
    // Waits, fades the source from the volume it has then down to 0 over one second, stops it
    // and puts that volume back. Fades of one source run side by side, each putting back what it
    // read (a second fade begun during the first keeps the partly faded level). Deactivating the
    // manager ends them where they are, restoring nothing.
    Routine StopAudio(AudioSource* source, float duration);
};

}  // namespace sf
