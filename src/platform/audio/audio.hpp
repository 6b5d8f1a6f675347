#pragma once
// The engine's sound layer: one output device, decoded clips, a mixer tree of volume groups and
// sources that play clips through it. OpenAL Soft mixes and libsndfile decodes; neither shows
// here, so game code and components include this header only.
//
// Everything runs on the main thread. Sounds never allocate once set up, in our code or inside
// OpenAL: Play, PlayOneShot, Stop and AudioDevice::Update reuse voices made when the clips and the
// sources were created, and a voice keeps its clip's buffer attached for its whole life (OpenAL
// Soft allocates whenever a buffer is attached to a source).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

namespace audio_detail {
struct DeviceCore;
struct MixerCore;
struct SourceState;
}  // namespace audio_detail

class AudioMixer;

// How the device reaches the speakers.
//
// OpenAL Soft picks its output driver once per process, at the first device opened, so the first
// Open decides: Default keeps the system's choice, Null uses OpenAL Soft's "null" driver (mixes,
// outputs nothing) and WaveFile uses its wave writer. Later opens may switch between wave files,
// and Null is also served by the wave writer (writing to /dev/null) once that is in use; any
// other mix of drivers in one process gives a silent device that says why.
struct AudioDeviceOptions {
    enum class Backend : std::uint8_t { Default, Null, WaveFile };

    Backend backend = Backend::Default;
    // WaveFile: the .wav receiving everything mixed, overwritten. It is 16-bit stereo 44.1 kHz
    // and complete once the device is destroyed.
    std::filesystem::path waveFile;
    // Voices made with each clip for its overlapping one-shots (they keep the clip's buffer);
    // when all of a clip's voices are busy the oldest of them is taken over.
    int oneShotVoices = 6;

    bool operator==(const AudioDeviceOptions&) const = default;

    static AudioDeviceOptions Null() { return {Backend::Null, {}}; }
    static AudioDeviceOptions WaveFile(std::filesystem::path path) {
        return {Backend::WaveFile, std::move(path)};
    }
};

// One per process; owns the OpenAL device and context. Destroying it stops every sound, frees the
// clips' sample memory in OpenAL and closes the output (which finishes a wave file). Clips and
// sources that outlive it keep working and stay silent.
class AudioDevice {
  public:
    // Opens the requested output. Without one (no sound card, SF_AUDIO=off in the environment, a
    // wave file that cannot be written) the game runs silent: the device says so once through
    // sf::Log::Warning("no audio device: ...; the game runs silent") and every call still works.
    // When an output with these options is opening ahead (OpenAhead), the device takes it at its
    // first Update (or first Pause, Resume or question about the mix), waiting for it then if it
    // is not open yet: clips and sources made before get their buffers and voices at that point,
    // and what was played meanwhile starts then. Never returns null.
    static std::unique_ptr<AudioDevice> Open(const AudioDeviceOptions& options = {});
    // Starts opening a device with these options on a thread of its own and returns at once, so
    // start-up goes on while the output opens. The next Open with the same options takes it
    // (see Open); an Open with other options closes it and opens its own. The environment
    // OpenAL Soft reads is set here and put back by that Open, both on the calling thread.
    static void OpenAhead(const AudioDeviceOptions& options);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool IsSilent() const;
    // OpenAL's name for the output ("Wave File Writer", "No Output", a sound card); empty if
    // silent.
    const std::string& DeviceName() const;
    // Stops every sound where it is, and the output with it (the app goes to the background);
    // Resume plays them on. Sounds started while paused play at once. A silent device ignores
    // both.
    void Pause();
    void Resume();
    bool Paused() const;
    // Once per frame: applies changed mixer volumes to playing voices. A one-shot voice whose
    // sound has ended goes back to its clip when the clip next needs a voice.
    void Update();
    // Voices sounding right now, main and one-shot together. Always 0 on a silent device.
    int VoicesPlaying() const;
    // Play and PlayOneShot calls that started a sound, silent device included.
    std::uint64_t SoundsStarted() const;

  private:
    friend class AudioClip;
    friend class SoundSource;
    explicit AudioDevice(std::shared_ptr<audio_detail::DeviceCore> core);
    std::shared_ptr<audio_detail::DeviceCore> core_;
};

// A sound decoded once at load (WAV or OGG through libsndfile) into 16-bit mono or stereo samples
// held by OpenAL.
class AudioClip {
  public:
    // Returns null on failure with a message naming the file in *error (logged as an error when
    // error is null). On a silent device the file is still decoded and checked.
    static std::shared_ptr<AudioClip> Load(AudioDevice& device, const std::filesystem::path& path,
                                           std::string* error);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    float LengthSeconds() const { return length_; }
    int Channels() const { return channels_; }
    int SampleRate() const { return sampleRate_; }
    // The file name without folders, for logs and debug views.
    const std::string& Name() const { return name_; }

  private:
    friend struct audio_detail::DeviceCore;
    friend class SoundSource;
    AudioClip() = default;

    std::shared_ptr<audio_detail::DeviceCore> core_;
    unsigned buffer_ = 0;  // OpenAL buffer; 0 on a silent device or once the device is gone
    // The decoded samples, kept only while the output is still opening (see AudioDevice::Open).
    std::vector<std::int16_t> waitingSamples_;
    float length_ = 0;
    int channels_ = 0;
    int sampleRate_ = 0;
    std::string name_;
};

// A node of a mixer's tree. Its volume is in decibels: 0 is full, -80 or below is silent.
class AudioMixerGroup {
  public:
    static constexpr float kSilentDb = -80.0f;
    static constexpr float kMaxDb = 20.0f;

    ~AudioMixerGroup() = default;
    AudioMixerGroup(const AudioMixerGroup&) = delete;
    AudioMixerGroup& operator=(const AudioMixerGroup&) = delete;

    const std::string& Name() const { return name_; }
    AudioMixerGroup* Parent() const { return parent_; }
    const std::vector<AudioMixerGroup*>& Children() const { return children_; }
    float VolumeDb() const { return volumeDb_; }
    // Clamped to [-80, 20]; a value that is not a number is ignored. Playing voices follow at the
    // next AudioDevice::Update.
    void SetVolumeDb(float db);

  private:
    friend class AudioMixer;
    friend class SoundSource;
    AudioMixerGroup(audio_detail::MixerCore* mixer, std::string name, AudioMixerGroup* parent)
        : mixer_(mixer), name_(std::move(name)), parent_(parent) {}

    audio_detail::MixerCore* mixer_;
    std::string name_;
    AudioMixerGroup* parent_;
    std::vector<AudioMixerGroup*> children_;
    float volumeDb_ = 0;
};

// A tree of groups with "Master" at the root. Groups live as long as the mixer or any source routed
// into it, whichever is longer.
class AudioMixer {
  public:
    explicit AudioMixer(std::string name);
    ~AudioMixer();
    AudioMixer(AudioMixer&&) noexcept;
    AudioMixer& operator=(AudioMixer&&) noexcept;

    const std::string& Name() const;
    AudioMixerGroup* Master();
    const AudioMixerGroup* Master() const;
    // A new group under parent (the master when null). Returns null, and logs why, when the name
    // is empty or holds '/', or when parent belongs to another mixer.
    AudioMixerGroup* AddGroup(std::string name, AudioMixerGroup* parent);
    // A path names groups from the master down, e.g. "Master/Effects". Clears out, then adds every
    // matching group followed by the groups below it, depth first with children in the order
    // added. A path that matches nothing leaves out empty.
    void FindMatchingGroups(std::string_view path, std::vector<AudioMixerGroup*>& out) const;

    // Exposed parameters set a group's volume by name. "Volume" is exposed on the master group from
    // the start. Exposing a name again moves it to the new group.
    void ExposeParameter(std::string name, AudioMixerGroup* group);
    // Decibels as for AudioMixerGroup::SetVolumeDb; false for an unknown name or NaN.
    bool SetFloat(std::string_view name, float db);
    bool GetFloat(std::string_view name, float& db) const;
    // The product of 10^(dB/20) from the group up to the master; 0 as soon as one of them is at
    // -80 dB or below. 1 for null.
    float LinearGain(const AudioMixerGroup* group) const;

  private:
    friend class SoundSource;
    std::shared_ptr<audio_detail::MixerCore> core_;
};

// Plays clips on one device: one main voice for Play, plus voices borrowed from the device's pool
// for overlapping one-shots (the scene's AudioSource component wraps one). Voice gain = Volume() x
// the output group's LinearGain (x the one-shot's volumeScale).
class SoundSource {
  public:
    explicit SoundSource(AudioDevice& device);
    ~SoundSource();
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;

    // Stops the main voice. A clip loaded on another device is refused with an error.
    void SetClip(std::shared_ptr<AudioClip> clip);
    AudioClip* Clip() const;
    void SetVolume(float volume01);  // clamped to [0, 1]
    float Volume() const;
    void SetPitch(float pitch);  // clamped to [0.05, 8]; 1 is the clip's own speed
    float Pitch() const;
    void SetLoop(bool loop);  // also changes a main voice that is playing
    bool Loop() const;
    // Kept for the component that starts the source when its object wakes.
    void SetPlayOnAwake(bool playOnAwake);
    bool PlayOnAwake() const;
    // Routes the source into a group of mixer (its master when group is null). A null mixer
    // removes the routing.
    void SetOutput(AudioMixer* mixer, AudioMixerGroup* group);
    // Routes the source into group, whichever mixer holds it; null removes the routing.
    void SetOutput(AudioMixerGroup* group);
    AudioMixerGroup* Output() const;

    // Starts the clip from the beginning on the main voice, replacing whatever it played.
    void Play();
    // Plays clip once on a pool voice, overlapping the main voice and earlier one-shots.
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1);
    // Stops the main voice and this source's one-shots.
    void Stop();
    // True while the main voice or one of this source's one-shots sounds; false on a silent device.
    bool IsPlaying() const;

  private:
    std::unique_ptr<audio_detail::SourceState> state_;
};

}  // namespace sf
