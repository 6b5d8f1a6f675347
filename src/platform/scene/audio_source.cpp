/*
 * Turns content nodes into clips and mixer groups, and plays them through the AudioSource
 * component. The content fields registered at the end only hold loaded values; SetUp passes them
 * to the SoundSource, and Start or a later Enabled begins playback if play on awake is set. A
 * SoundSource is made only when an AudioSystem is current at construction. Without one, playback
 * calls do nothing and the getters that would ask it give fixed defaults, so the component still
 * works, silently.
 */
#include "platform/scene/audio_source.hpp"

#include <algorithm>
#include <filesystem>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/scene/audio_system.hpp"

namespace sf {

void ReadContent(const ContentNode& n, LoadContext& ctx, std::shared_ptr<AudioClip>& out) {
    if (n.IsNull()) {
        out = nullptr;
        return;
    }
    std::string path;
    ReadContent(n, ctx, path);
    const std::filesystem::path p(path);
    // The path is compared part by part, so "sounds/../coin.wav" is refused while
    // "sounds/a..b.wav" passes. The code below relies on ContentFail not returning.
    if (path.empty() || p.is_absolute() || std::find(p.begin(), p.end(), "..") != p.end())
        ContentFail(
            ctx, "the clip path '" + path +
                     "' must name a file inside the content folder, such as \"sounds/coin.wav\"");
    AudioSystem* audio = AudioSystem::Current();
    if (!audio) ContentFail(ctx, "the clip '" + path + "' cannot be loaded without a runtime");
    std::string error;
    out = audio->Clip(path, &error);
    // Reported as a file fault, apart from the content faults above, because the path was well
    // formed but gave no clip.
    if (!out) ContentFileFail(ctx, error);
}

void ReadContent(const ContentNode& n, LoadContext& ctx, MixerTree& out) {
    std::vector<MixerGroupDef> specs;
    ReadContent(n, ctx, specs);
    AudioMixer& mixer = out.mixer;
    std::vector<AudioMixerGroup*> all;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        ContentPathScope scope(ctx, "[" + std::to_string(i) + "]");
        const MixerGroupDef& entry = specs[i];
        // Searched again for each entry, so groups added by earlier entries can serve as parents.
        // A child listed before its parent is therefore refused: "music" must come before a "boss"
        // group that names it as parent.
        mixer.FindMatchingGroups("Master", all);
        AudioMixerGroup* parent = nullptr;
        for (AudioMixerGroup* g : all) {
            if (g->Name() == entry.name)
                ContentFail(ctx, "the group name '" + entry.name + "' is used twice");
            if (g->Name() == entry.parent) parent = g;
        }
        // Group paths use '/' as separator, so a name containing one could not be told from a
        // path.
        if (entry.name.empty() || entry.name.find('/') != std::string::npos)
            ContentFail(ctx, "a group needs a \"name\" without '/'");
        if (!parent)
            ContentFail(ctx,
                        "the parent '" + entry.parent + "' is not the master or an earlier group");
        AudioMixerGroup* group = mixer.AddGroup(entry.name, parent);
        group->SetVolumeDb(entry.volume);
    }
}

AudioSource::AudioSource() {
    if (AudioSystem* audio = AudioSystem::Current())
        sound_ = std::make_unique<SoundSource>(audio->Device());
}

AudioSource::~AudioSource() = default;

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Copied before the move below, which empties the parameter. The component keeps its clip even
    // when there is no SoundSource.
    clip_ = clip;
    if (sound_) sound_->SetClip(std::move(clip));
}

float AudioSource::volume() const {
    return sound_ ? sound_->Volume() : 1.f;
}
void AudioSource::SetVolume(float volume01) {
    if (sound_) sound_->SetVolume(volume01);
}
float AudioSource::pitch() const {
    return sound_ ? sound_->Pitch() : 1.f;
}
void AudioSource::SetPitch(float pitch) {
    if (sound_) sound_->SetPitch(pitch);
}
bool AudioSource::loop() const {
    return sound_ && sound_->Loop();
}
void AudioSource::SetLoop(bool loop) {
    if (sound_) sound_->SetLoop(loop);
}
AudioMixerGroup* AudioSource::outputAudioMixerGroup() const {
    return sound_ ? sound_->Output() : nullptr;
}
void AudioSource::SetOutputAudioMixerGroup(AudioMixerGroup* group) {
    if (sound_) sound_->SetOutput(group);
}

void AudioSource::Play() {
    if (sound_) sound_->Play();
}
void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
    if (sound_) sound_->PlayOneShot(clip, volumeScale);
}
void AudioSource::Stop() {
    if (sound_) sound_->Stop();
}
bool AudioSource::isPlaying() const {
    return sound_ && sound_->IsPlaying();
}

void AudioSource::SetUp() {
    // Content values; a source made by code keeps the defaults until its properties are set.
    if (contentClip) SetClip(contentClip);
    SetVolume(contentVolume);
    SetPitch(contentPitch);
    SetLoop(contentLoop);
    SetPlayOnAwake(contentPlayOnAwake);
    // With no mixer in the content the output is left untouched. Otherwise the master is the
    // starting choice, replaced by the first match for the named group; an unknown name is logged
    // and the sound still plays into the master.
    if (contentMixer) {
        AudioMixerGroup* group = contentMixer->mixer().Master();
        if (!contentOutputGroup.empty()) {
            std::vector<AudioMixerGroup*> found;
            contentMixer->FindMatchingGroups(contentOutputGroup, found);
            if (found.empty()) {
                Log::Error("audio source on '" + gameObject().name() +
                           "': the mixer has no group '" + contentOutputGroup +
                           "'; it plays into the master");
            } else {
                group = found.front();
            }
        }
        SetOutputAudioMixerGroup(group);
    }
}

void AudioSource::Start() {
    if (playOnAwake_) Play();
}

void AudioSource::Enabled() {
    // The first activation is followed by Start, which plays; later ones play here.
    if (IsStarted() && playOnAwake_) Play();
}

// Enabling the component again calls Play only with play on awake set, so a sound started by hand
// does not come back by itself.
void AudioSource::Disabled() {
    Stop();
}

SF_REGISTER(AudioMixerAsset) {
    t.Field("groups", &AudioMixerAsset::groups);
}

SF_REGISTER(AudioSource) {
    // These strings are the names content uses for the fields and operations, so renaming one
    // breaks content that already uses it.
    t.Field("clip", &AudioSource::contentClip)
        .Field("volume", &AudioSource::contentVolume)
        .Field("pitch", &AudioSource::contentPitch)
        .Field("playOnAwake", &AudioSource::contentPlayOnAwake)
        .Field("loop", &AudioSource::contentLoop)
        .Field("mixer", &AudioSource::contentMixer)
        .Field("outputGroup", &AudioSource::contentOutputGroup)
        .Operation<&AudioSource::Play>("Play")
        .Operation<&AudioSource::Stop>("Stop");
}

}  // namespace sf
