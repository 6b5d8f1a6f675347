#pragma once
// Sound on game objects: the AudioSource component, the mixer asset that content shares
// ({"asset": "mixer"}), and clips named in content by their path ("sounds/coin.wav").
//
// A clip field in content is a text, the clip's path in the content folder. The clip is decoded
// when the content is read, so a missing or broken sound file refuses the scene with a message
// naming the file, the object and the field.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/core/component.hpp"
#include "platform/content/reflect.hpp"

namespace sf {

// Reads a clip path and loads the clip through the runtime's AudioSystem.
void ReadContent(const ContentNode& n, LoadContext& ctx, std::shared_ptr<AudioClip>& out);

// One group of a mixer asset, as content writes it: {"name": "Effects", "parent": "Master",
// "volume": 0}. The parent names an earlier group (the master when left out); volume is in dB.
struct MixerGroupDef {
    std::string name;
    std::string parent = "Master";
    float volume = 0;
    static void Describe(RecordBuilder<MixerGroupDef>& b) {
        b.Field("name", &MixerGroupDef::name)
            .Field("parent", &MixerGroupDef::parent)
            .Field("volume", &MixerGroupDef::volume);
    }
};

// The tree a mixer asset holds, built while its "groups" field is read.
struct MixerTree {
    AudioMixer mixer{"mixer"};
};
void ReadContent(const ContentNode& n, LoadContext& ctx, MixerTree& out);

// A mixer shared by every scene: "Master" at the root with the exposed "Volume" parameter, and the
// groups that content lists below it, in order.
class AudioMixerAsset : public Asset {
  public:
    MixerTree groups;

    AudioMixer& mixer() { return groups.mixer; }
    // As AudioMixer::FindMatchingGroups: the group at the path, then every group below it.
    void FindMatchingGroups(std::string_view path, std::vector<AudioMixerGroup*>& out) const {
        groups.mixer.FindMatchingGroups(path, out);
    }
    bool SetFloat(std::string_view name, float db) { return groups.mixer.SetFloat(name, db); }
    bool GetFloat(std::string_view name, float& db) const {
        return groups.mixer.GetFloat(name, db);
    }
};

// Plays clips from a game object. Content sets "clip", "volume", "pitch", "playOnAwake", "loop"
// and the output ("mixer", an asset reference, with "outputGroup", a group path such as
// "Master/Effects"); they are applied at set-up, and the properties below change them later.
//
// A source with playOnAwake starts its clip at its start and each time its object is activated
// again; deactivating the object stops it. Play and PlayOneShot allocate nothing. Sources made
// by code (AddComponent) start from a volume of 1, a pitch of 1, playOnAwake on and no loop.
class AudioSource : public Component {
  public:
    AudioSource();
    ~AudioSource() override;

    // Content values.
    std::shared_ptr<AudioClip> contentClip;
    float contentVolume = 1;
    float contentPitch = 1;
    bool contentPlayOnAwake = true;
    bool contentLoop = false;
    Ref<AudioMixerAsset> contentMixer;
    std::string contentOutputGroup;

    AudioClip* clip() const { return clip_.get(); }
    void SetClip(std::shared_ptr<AudioClip> clip);
    float volume() const;
    void SetVolume(float volume01);  // clamped to [0, 1]
    float pitch() const;
    void SetPitch(float pitch);
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool playOnAwake) { playOnAwake_ = playOnAwake; }
    bool loop() const;
    void SetLoop(bool loop);
    AudioMixerGroup* outputAudioMixerGroup() const;
    void SetOutputAudioMixerGroup(AudioMixerGroup* group);

    // Starts the clip from its beginning, replacing what this source played.
    void Play();
    // Plays clip once beside whatever this source plays.
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1);
    void Stop();
    bool isPlaying() const;

    void SetUp() override;
    void Start() override;
    void Enabled() override;
    void Disabled() override;

  private:
    std::unique_ptr<SoundSource> sound_;  // null only without a runtime
    std::shared_ptr<AudioClip> clip_;
    bool playOnAwake_ = true;
};

}  // namespace sf
