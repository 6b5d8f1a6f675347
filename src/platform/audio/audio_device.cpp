// The OpenAL side of the sound layer: the device, clips held as OpenAL buffers each with its own
// one-shot voices, and sources with their main voices.
//
// Attaching a buffer to an OpenAL Soft source allocates (a buffer-list item), and detaching it
// frees one. So a one-shot voice is made for one clip, gets that clip's buffer once, at load, and
// keeps it until the clip goes; playing, stopping and finishing never touch the buffer.
//
// OpenAL Soft itself is loaded by the first open of the output, on the thread that opens it (the
// output opens on a thread of its own while the game loads), so its loading and that of the
// libraries it brings stay off the game's thread at start.
#include <AL/al.h>
#include <AL/alc.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/core/text.hpp"
#include <system_error>

#include "platform/audio/audio_internal.hpp"
#include "platform/audio/library_log.hpp"
#include "platform/core/log.hpp"
#include "platform/core/shared_library.hpp"

namespace sf {
namespace {

// OpenAL Soft's calls, filled when the library loads; only an open output calls them, and it
// opens after they are filled.
struct OpenAlCalls {
    LPALGENSOURCES alGenSources = nullptr;
    LPALDELETESOURCES alDeleteSources = nullptr;
    LPALSOURCEI alSourcei = nullptr;
    LPALSOURCEF alSourcef = nullptr;
    LPALSOURCE3F alSource3f = nullptr;
    LPALGETSOURCEI alGetSourcei = nullptr;
    LPALSOURCEPLAY alSourcePlay = nullptr;
    LPALSOURCESTOP alSourceStop = nullptr;
    LPALSOURCEPAUSE alSourcePause = nullptr;
    LPALSOURCEPLAYV alSourcePlayv = nullptr;
    LPALSOURCESTOPV alSourceStopv = nullptr;
    LPALGENBUFFERS alGenBuffers = nullptr;
    LPALDELETEBUFFERS alDeleteBuffers = nullptr;
    LPALBUFFERDATA alBufferData = nullptr;
    LPALGETERROR alGetError = nullptr;
    LPALCOPENDEVICE alcOpenDevice = nullptr;
    LPALCCLOSEDEVICE alcCloseDevice = nullptr;
    LPALCCREATECONTEXT alcCreateContext = nullptr;
    LPALCDESTROYCONTEXT alcDestroyContext = nullptr;
    LPALCMAKECONTEXTCURRENT alcMakeContextCurrent = nullptr;
    LPALCGETCURRENTCONTEXT alcGetCurrentContext = nullptr;
    LPALCGETSTRING alcGetString = nullptr;
    LPALCISEXTENSIONPRESENT alcIsExtensionPresent = nullptr;
    LPALCGETPROCADDRESS alcGetProcAddress = nullptr;
};
OpenAlCalls gAl;

std::string LoadLibrary() {
    SharedLibrary lib("OpenAL Soft", {"libopenal.so.1", "libopenal.so"});
    lib.Resolve("alGenSources", gAl.alGenSources);
    lib.Resolve("alDeleteSources", gAl.alDeleteSources);
    lib.Resolve("alSourcei", gAl.alSourcei);
    lib.Resolve("alSourcef", gAl.alSourcef);
    lib.Resolve("alSource3f", gAl.alSource3f);
    lib.Resolve("alGetSourcei", gAl.alGetSourcei);
    lib.Resolve("alSourcePlay", gAl.alSourcePlay);
    lib.Resolve("alSourceStop", gAl.alSourceStop);
    lib.Resolve("alSourcePause", gAl.alSourcePause);
    lib.Resolve("alSourcePlayv", gAl.alSourcePlayv);
    lib.Resolve("alSourceStopv", gAl.alSourceStopv);
    lib.Resolve("alGenBuffers", gAl.alGenBuffers);
    lib.Resolve("alDeleteBuffers", gAl.alDeleteBuffers);
    lib.Resolve("alBufferData", gAl.alBufferData);
    lib.Resolve("alGetError", gAl.alGetError);
    lib.Resolve("alcOpenDevice", gAl.alcOpenDevice);
    lib.Resolve("alcCloseDevice", gAl.alcCloseDevice);
    lib.Resolve("alcCreateContext", gAl.alcCreateContext);
    lib.Resolve("alcDestroyContext", gAl.alcDestroyContext);
    lib.Resolve("alcMakeContextCurrent", gAl.alcMakeContextCurrent);
    lib.Resolve("alcGetCurrentContext", gAl.alcGetCurrentContext);
    lib.Resolve("alcGetString", gAl.alcGetString);
    lib.Resolve("alcIsExtensionPresent", gAl.alcIsExtensionPresent);
    lib.Resolve("alcGetProcAddress", gAl.alcGetProcAddress);
    return lib.problem();
}

// Loads OpenAL Soft at the process's first open, on the thread that opens. Empty when it can be
// used, else why not. The caller holds the process's audio mutex.
const std::string& LoadOpenAl() {
    static const std::string problem = LoadLibrary();
    return problem;
}

}  // namespace

namespace audio_detail {

namespace fs = std::filesystem;

// A one-shot voice of one clip, its buffer attached for good. owner is null while the voice is
// free; a voice whose sound has ended keeps its owner until a one-shot of its clip takes it again
// (TakeVoice looks then), so no frame asks the library after every voice.
struct Voice {
    ALuint source = 0;
    const AudioClip* clip = nullptr;
    SourceState* owner = nullptr;
    float scale = 1;
    std::uint64_t serial = 0;  // start order, so the oldest can be taken over
};

struct SourceState {
    std::shared_ptr<DeviceCore> core;
    ALuint voice = 0;  // the main voice; 0 on a silent device, when OpenAL ran out, or once closed
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = true;
    bool warnedForeignClip = false;
    std::shared_ptr<MixerCore> mixer;
    AudioMixerGroup* group = nullptr;
    std::uint64_t seenRevision = 0;  // mixer revision groupGain was computed at; 0 = no mixer
    float groupGain = 1;
    bool playsWhenOpen = false;  // Play was asked for while the output was still opening
};

namespace {

bool IsPlaying(ALuint source) {
    ALint state = AL_STOPPED;
    gAl.alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// Voices sit on the listener: the game is flat, so sounds are neither panned nor attenuated.
void MakeFlat(ALuint source) {
    gAl.alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    gAl.alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    gAl.alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
}

void Silence(ALuint source) {
    gAl.alSourceStop(source);
    gAl.alSourcei(source, AL_BUFFER, 0);
}

// OpenAL Soft hands every start of a sound, and every change to a playing one, a property block
// from a free list of its context, and allocates a block when the list is empty; a block goes
// back to the list when the mixer has read it or when the next change on the same mixing slot
// replaces it. So the list runs dry whenever more sounds play at once than ever did before. At
// open, kPrimedVoices silent sounds are started together twice and stopped, which leaves a block
// for each in the list and one on each slot: up to that many sounds at once then start and
// change without an allocation.
constexpr int kPrimedVoices = 128;

void PrimeContext() {
    ALuint buffer = 0;
    gAl.alGenBuffers(1, &buffer);
    const std::int16_t silence[64] = {};
    gAl.alBufferData(buffer, AL_FORMAT_MONO16, silence, sizeof silence, 44100);
    ALuint sources[kPrimedVoices] = {};
    gAl.alGenSources(kPrimedVoices, sources);
    if (gAl.alGetError() == AL_NO_ERROR) {
        for (ALuint source : sources) {
            gAl.alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
            gAl.alSourcef(source, AL_GAIN, 0.0f);
        }
        for (int round = 0; round < 2; ++round) {
            gAl.alSourcePlayv(kPrimedVoices, sources);
            gAl.alSourceStopv(kPrimedVoices, sources);
        }
        gAl.alDeleteSources(kPrimedVoices, sources);
    }
    gAl.alDeleteBuffers(1, &buffer);
    gAl.alGetError();
}

}  // namespace

struct DeviceCore {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool open = false;
    std::string name;
    int voicesPerClip = 0;
    std::vector<Voice> pool;  // every clip's one-shot voices
    std::vector<SourceState*> sources;
    std::vector<AudioClip*> clips;
    std::uint64_t started = 0;
    std::uint64_t serial = 0;
    std::uint64_t volumeChangesSeen = 0;  // gVolumeChanges at the last update that looked
    bool paused = false;
    std::vector<ALuint> pausedVoices;  // the voices Pause stopped where they were
    // The output opening ahead on its thread, not taken yet (AudioDevice::Open): the one-shots
    // played meanwhile wait here, in order, and start when it is taken.
    bool awaitingOutput = false;
    AudioDeviceOptions awaitedOptions;
    struct WaitingOneShot {
        SourceState* source;
        const AudioClip* clip;
        float scale;
    };
    std::vector<WaitingOneShot> waitingOneShots;

    ~DeviceCore() { Close(); }

    // Takes over the output another core opened; that core is left closed and empty.
    void AdoptOutput(DeviceCore& opened) {
        device = std::exchange(opened.device, nullptr);
        context = std::exchange(opened.context, nullptr);
        name = opened.name;
        voicesPerClip = opened.voicesPerClip;
        open = std::exchange(opened.open, false);
        pool.reserve(opened.pool.capacity());
        sources.reserve(opened.sources.capacity());
        clips.reserve(opened.clips.capacity());
    }

    // Keeps the clip's samples in an OpenAL buffer and makes its one-shot voices. Empty, else
    // what became of them ("was refused by OpenAL ...").
    std::string GiveBuffer(AudioClip& clip, const std::vector<std::int16_t>& samples) {
        gAl.alGetError();
        ALuint buffer = 0;
        gAl.alGenBuffers(1, &buffer);
        if (gAl.alGetError() != AL_NO_ERROR) return "cannot be kept: OpenAL has no buffer left";
        const ALenum format = clip.channels_ == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
        gAl.alBufferData(buffer, format, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)),
                         clip.sampleRate_);
        if (ALenum err = gAl.alGetError(); err != AL_NO_ERROR) {
            gAl.alDeleteBuffers(1, &buffer);
            char code[16];
            std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(err));
            return std::string("was refused by OpenAL (error ") + code + ")";
        }
        clip.buffer_ = buffer;
        AddVoicesFor(clip);
        return {};
    }

    // The source's main voice; false (the source stays silent) when OpenAL has none left.
    bool GiveVoice(SourceState& s) {
        gAl.alGetError();
        gAl.alGenSources(1, &s.voice);
        if (gAl.alGetError() != AL_NO_ERROR) {
            s.voice = 0;
            Log::Error("audio: OpenAL has no voice left for another sound source; it stays silent");
            return false;
        }
        MakeFlat(s.voice);
        return true;
    }

    // Plays the source's clip on its main voice, from the start.
    void StartMain(SourceState& s) {
        if (s.voice == 0 || !s.clip || s.clip->buffer_ == 0) return;
        RefreshGroupGain(s);
        gAl.alSourcef(s.voice, AL_GAIN, s.volume * s.groupGain);
        gAl.alSourcef(s.voice, AL_PITCH, s.pitch);
        gAl.alSourcei(s.voice, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
        gAl.alSourcePlay(s.voice);  // a playing voice restarts from the beginning
    }

    // Plays the clip once on one of its voices, at the source's volume, group and pitch.
    void StartOneShot(SourceState& s, const AudioClip& clip, float volumeScale) {
        if (clip.buffer_ == 0) return;
        Voice* v = TakeVoice(clip);
        if (v == nullptr) return;
        RefreshGroupGain(s);
        if (v->owner != nullptr) gAl.alSourceStop(v->source);
        v->owner = &s;
        v->scale = volumeScale;
        v->serial = ++serial;
        gAl.alSourcef(v->source, AL_GAIN, s.volume * s.groupGain * volumeScale);
        gAl.alSourcef(v->source, AL_PITCH, s.pitch);
        gAl.alSourcePlay(v->source);  // from the start, the clip's buffer already attached
    }

    // The output was taken: the clips and sources made before it get their buffers and voices,
    // and what was played meanwhile starts, in the order it was asked for.
    void GiveWaiting() {
        for (AudioClip* clip : clips) {
            std::vector<std::int16_t> samples = std::move(clip->waitingSamples_);
            if (!open || samples.empty()) continue;
            if (std::string why = GiveBuffer(*clip, samples); !why.empty())
                Log::Error("sound '" + clip->Name() + "' " + why);
        }
        for (SourceState* s : sources) {
            const bool play = std::exchange(s->playsWhenOpen, false);
            if (!open || !GiveVoice(*s)) continue;
            if (s->clip) gAl.alSourcei(s->voice, AL_BUFFER, static_cast<ALint>(s->clip->buffer_));
            gAl.alSourcef(s->voice, AL_PITCH, s->pitch);
            gAl.alSourcei(s->voice, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
            RefreshGroupGain(*s, true);
            if (play) StartMain(*s);
        }
        std::vector<WaitingOneShot> oneShots = std::move(waitingOneShots);
        if (!open) return;
        for (const WaitingOneShot& w : oneShots) StartOneShot(*w.source, *w.clip, w.scale);
    }

    // One-shots waiting for the output that a source or a clip that goes away no longer wants.
    void ForgetWaiting(const SourceState* source, const AudioClip* clip) {
        std::erase_if(waitingOneShots, [&](const WaitingOneShot& w) { return w.source == source || w.clip == clip; });
    }

    // Every sounding voice stops where it is; with OpenAL Soft's pause extension the output
    // itself stops too (a phone gets its audio back while the game is put away).
    void Pause() {
        if (!open || paused) return;
        paused = true;
        pausedVoices.clear();
        auto hold = [&](ALuint voice) {
            if (voice == 0 || !IsPlaying(voice)) return;
            gAl.alSourcePause(voice);
            pausedVoices.push_back(voice);
        };
        for (SourceState* s : sources) hold(s->voice);
        for (Voice& v : pool) hold(v.source);
        if (gAl.alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
            auto pauseDevice =
                reinterpret_cast<void(ALC_APIENTRY*)(ALCdevice*)>(gAl.alcGetProcAddress(device, "alcDevicePauseSOFT"));
            if (pauseDevice) pauseDevice(device);
        }
    }

    // The paused voices play on from where they stopped.
    void Resume() {
        if (!open || !paused) return;
        paused = false;
        if (gAl.alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
            auto resumeDevice =
                reinterpret_cast<void(ALC_APIENTRY*)(ALCdevice*)>(gAl.alcGetProcAddress(device, "alcDeviceResumeSOFT"));
            if (resumeDevice) resumeDevice(device);
        }
        for (ALuint voice : pausedVoices) {
            ALint state = AL_STOPPED;
            gAl.alGetSourcei(voice, AL_SOURCE_STATE, &state);
            if (state == AL_PAUSED) gAl.alSourcePlay(voice);
        }
        pausedVoices.clear();
    }

    // Stops everything, hands OpenAL back its sources and buffers and closes the output.
    void Close() {
        if (!open) return;
        for (SourceState* s : sources) {
            if (s->voice == 0) continue;
            Silence(s->voice);
            gAl.alDeleteSources(1, &s->voice);
            s->voice = 0;
        }
        for (Voice& v : pool) {
            Silence(v.source);
            gAl.alDeleteSources(1, &v.source);
            v = Voice{};
        }
        pool.clear();
        for (AudioClip* clip : clips) {
            if (clip->buffer_ == 0) continue;
            gAl.alDeleteBuffers(1, &clip->buffer_);
            clip->buffer_ = 0;
        }
        if (gAl.alcGetCurrentContext() == context) gAl.alcMakeContextCurrent(nullptr);
        gAl.alcDestroyContext(context);
        gAl.alcCloseDevice(device);
        context = nullptr;
        device = nullptr;
        open = false;
    }

    // Makes the clip's one-shot voices, its buffer attached to each. Fewer when OpenAL runs out.
    void AddVoicesFor(const AudioClip& clip) {
        gAl.alGetError();
        int made = 0;
        for (; made < voicesPerClip; ++made) {
            ALuint source = 0;
            gAl.alGenSources(1, &source);
            if (gAl.alGetError() != AL_NO_ERROR) break;
            MakeFlat(source);
            gAl.alSourcei(source, AL_BUFFER, static_cast<ALint>(clip.buffer_));
            gAl.alSourcei(source, AL_LOOPING, AL_FALSE);
            pool.push_back(Voice{source, &clip});
        }
        if (made < voicesPerClip) {
            Log::Warning("audio: OpenAL gave " + std::to_string(made) + " of " + std::to_string(voicesPerClip) +
                         " one-shot voices for '" + clip.Name() + "'");
        }
    }

    // A clip is going away: its voices go with it, then its buffer.
    void ForgetClip(AudioClip* clip) {
        clips.erase(std::remove(clips.begin(), clips.end(), clip), clips.end());
        ForgetWaiting(nullptr, clip);
        if (!open || clip->buffer_ == 0) return;
        for (Voice& v : pool) {
            if (v.clip != clip) continue;
            Silence(v.source);
            gAl.alDeleteSources(1, &v.source);
        }
        pool.erase(std::remove_if(pool.begin(), pool.end(), [clip](const Voice& v) { return v.clip == clip; }),
                   pool.end());
        gAl.alDeleteBuffers(1, &clip->buffer_);
        clip->buffer_ = 0;
    }

    void ReleaseVoicesOf(const SourceState* owner) {
        for (Voice& v : pool) {
            if (v.owner != owner) continue;
            if (open) gAl.alSourceStop(v.source);  // the buffer stays
            v.owner = nullptr;
        }
    }

    // One of the clip's voices: a free one, else one whose sound has ended, else the oldest.
    // Null when the clip has none.
    Voice* TakeVoice(const AudioClip& clip) {
        Voice* ended = nullptr;
        Voice* oldest = nullptr;
        for (Voice& v : pool) {
            if (v.clip != &clip) continue;
            if (v.owner == nullptr) return &v;
            if (!ended && !IsPlaying(v.source)) ended = &v;
            if (!oldest || v.serial < oldest->serial) oldest = &v;
        }
        return ended ? ended : oldest;
    }

    void ApplyGains(const SourceState& s) {
        if (!open) return;
        const float gain = s.volume * s.groupGain;
        if (s.voice != 0) gAl.alSourcef(s.voice, AL_GAIN, gain);
        for (Voice& v : pool) {
            if (v.owner == &s) gAl.alSourcef(v.source, AL_GAIN, gain * v.scale);
        }
    }

    // Recomputes the mixer gain when the mixer changed since last time, and re-applies it to the
    // source's voices when it differs.
    void RefreshGroupGain(SourceState& s, bool force = false) {
        const std::uint64_t revision = s.mixer ? s.mixer->revision : 0;
        if (revision == s.seenRevision && !force) return;
        s.seenRevision = revision;
        const float gain = s.mixer ? GroupLinearGain(s.group) : 1.0f;
        if (gain == s.groupGain && !force) return;
        s.groupGain = gain;
        ApplyGains(s);
    }
};

namespace {

// --- Choosing OpenAL Soft's output driver --------------------------------------------------------
//
// OpenAL Soft reads its configuration and picks a driver at the first ALC call of the process. We
// steer that first call with ALSOFT_DRIVERS and, for the wave writer, a config file named by
// ALSOFT_CONF whose [wave] file is a symbolic link in a private folder. The wave writer opens that
// path on every alcOpenDevice, so pointing the link elsewhere before each open gives every device
// its own file (or /dev/null).

enum class ProcessDriver : std::uint8_t { Unset, System, Null, Wave };

struct AheadOpen;

struct ProcessAudio {
    std::mutex mutex;  // the engine's first call, the driver, the wave writer's link
    ProcessDriver driver = ProcessDriver::Unset;
    fs::path folder;
    fs::path link;
    LibraryLog libraryLog;
    // A device opening on a thread of its own, until taken. Guarded by aheadMutex, not mutex,
    // which that thread holds while it opens.
    std::mutex aheadMutex;
    std::unique_ptr<AheadOpen> ahead;

    ~ProcessAudio();
};

ProcessAudio& Process() {
    static ProcessAudio process;
    return process;
}

// Sets an environment variable for the first ALC call and puts the old value back afterwards.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

const char* DriverName(ProcessDriver driver) {
    switch (driver) {
        case ProcessDriver::System:
            return "the system's sound output";
        case ProcessDriver::Null:
            return "OpenAL Soft's null output";
        case ProcessDriver::Wave:
            return "OpenAL Soft's wave writer";
        case ProcessDriver::Unset:
            break;
    }
    return "no output";
}

ProcessDriver Wanted(AudioDeviceOptions::Backend backend) {
    switch (backend) {
        case AudioDeviceOptions::Backend::Null:
            return ProcessDriver::Null;
        case AudioDeviceOptions::Backend::WaveFile:
            return ProcessDriver::Wave;
        case AudioDeviceOptions::Backend::Default:
            break;
    }
    return ProcessDriver::System;
}

bool AudioTurnedOff() {
    const char* value = getenv("SF_AUDIO");
    if (value == nullptr) return false;
    const std::string v = AsciiLower(value);
    return v == "off" || v == "0" || v == "false" || v == "none";
}

// Makes the private folder with the wave writer's config file. Returns the config path, or an
// empty path with reason filled.
fs::path PrepareWaveWriter(ProcessAudio& process, std::string& reason) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "springfoot-audio-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        reason = "cannot make a folder for the wave writer in " + base.string();
        return {};
    }
    process.folder = pattern;
    process.link = process.folder / "mix.wav";
    fs::path config = process.folder / "alsoft.conf";
    std::ofstream out(config);
    out << "[general]\n"
           "drivers = wave\n"
           "channels = stereo\n"
           "sample-type = int16\n"
           "frequency = 44100\n"
           "dither = false\n"
           "output-limiter = false\n"
           "hrtf = false\n"
           "[wave]\n"
           "file = "
        << process.link.string() << "\n";
    out.close();
    if (!out) {
        reason = "cannot write the wave writer's settings to " + config.string();
        return {};
    }
    return config;
}

// Points the wave writer's link at target, replacing the old link in one step.
bool AimWaveWriter(const ProcessAudio& process, const fs::path& target, std::string& reason) {
    std::error_code ec;
    fs::path fresh = process.link;
    fresh += ".new";
    fs::remove(fresh, ec);
    fs::create_symlink(target, fresh, ec);
    if (!ec) fs::rename(fresh, process.link, ec);
    if (ec) {
        reason = "cannot point the wave writer at " + target.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// An open in three steps. The engine reads its configuration from the environment at its first
// call, so the variables are set before it (Prepare) and put back after it (Finish) on the
// thread that asked for the device, never beside another thread's getenv; the engine's own work
// (Start) may run on a thread of its own meanwhile.
struct OutputPlan {
    std::optional<ScopedEnv> drivers;
    std::optional<ScopedEnv> config;
    fs::path configFile;
    fs::path waveTarget = "/dev/null";
};

// Checks the wave file, chooses the process's driver and, at its first open, sets the
// environment for it. Returns an empty string, else why the game runs silent. The caller holds
// the process's mutex.
std::string PrepareOutput(ProcessAudio& process, OutputPlan& plan, const AudioDeviceOptions& options) {
    const ProcessDriver wanted = Wanted(options.backend);
    if (options.backend == AudioDeviceOptions::Backend::WaveFile) {
        if (options.waveFile.empty()) return "no wave file was named for the wave writer";
        std::error_code ec;
        plan.waveTarget = fs::absolute(options.waveFile, ec);
        if (ec) return "cannot resolve the wave file path " + options.waveFile.string();
        std::ofstream probe(plan.waveTarget, std::ios::binary | std::ios::trunc);
        if (!probe) return "cannot write the wave file '" + plan.waveTarget.string() + "'";
    }
    if (process.driver == ProcessDriver::Unset) {
        process.libraryLog.BeforeFirstCall();
        if (wanted == ProcessDriver::Null) {
            plan.drivers.emplace("ALSOFT_DRIVERS", "null");
        } else if (wanted == ProcessDriver::Wave) {
            std::string reason;
            plan.configFile = PrepareWaveWriter(process, reason);
            if (plan.configFile.empty()) return reason;
            plan.drivers.emplace("ALSOFT_DRIVERS", "wave");
            plan.config.emplace("ALSOFT_CONF", plan.configFile.string());
        }
        process.driver = wanted;
    } else {
        const bool fits = wanted == process.driver ||
                          (wanted == ProcessDriver::Null && process.driver == ProcessDriver::Wave);
        if (!fits) {
            return std::string("this process already uses ") + DriverName(process.driver) +
                   ", so " + DriverName(wanted) +
                   " cannot open (OpenAL Soft picks its driver once per process)";
        }
    }
    return {};
}

// Opens OpenAL on core: the device, its context and the context's first settings. Touches no
// environment variable. Returns an empty string, else why the game runs silent. The caller
// holds the process's mutex.
std::string StartOutput(ProcessAudio& process, DeviceCore& core, const OutputPlan& plan,
                        const AudioDeviceOptions& options) {
    if (const std::string& problem = LoadOpenAl(); !problem.empty()) return problem;
    if (process.driver == ProcessDriver::Wave) {
        std::string reason;
        if (!AimWaveWriter(process, plan.waveTarget, reason)) return reason;
    }
    core.device = gAl.alcOpenDevice(nullptr);
    if (core.device == nullptr) {
        if (process.driver == ProcessDriver::System) return "OpenAL found no sound output";
        return std::string("OpenAL could not open ") + DriverName(process.driver);
    }
    core.context = gAl.alcCreateContext(core.device, nullptr);
    if (core.context == nullptr || gAl.alcMakeContextCurrent(core.context) == ALC_FALSE) {
        if (core.context) gAl.alcDestroyContext(core.context);
        gAl.alcCloseDevice(core.device);
        core.context = nullptr;
        core.device = nullptr;
        return "OpenAL could not start mixing on its output";
    }
    if (const ALCchar* name = gAl.alcGetString(core.device, ALC_DEVICE_SPECIFIER)) core.name = name;

    gAl.alGetError();
    PrimeContext();
    core.voicesPerClip = std::clamp(options.oneShotVoices, 0, 32);
    core.pool.reserve(static_cast<std::size_t>(core.voicesPerClip) * 32);
    core.sources.reserve(64);
    core.clips.reserve(64);
    core.open = true;
    return {};
}

// Puts the environment back once the engine has read it. The caller holds the process's mutex.
void FinishOutput(ProcessAudio& process, OutputPlan& plan) {
    process.libraryLog.AfterFirstCall();
    if (!plan.configFile.empty()) {
        std::error_code ec;
        fs::remove(plan.configFile, ec);  // read once, at the first open
    }
    plan.config.reset();
    plan.drivers.reset();
}

// A device opening on a thread of its own: the environment was set on the thread that asked, the
// engine's work runs on `thread`.
struct AheadOpen {
    AudioDeviceOptions options;
    std::shared_ptr<DeviceCore> core = std::make_shared<DeviceCore>();
    OutputPlan plan;
    std::string reason;  // why it runs silent, once `thread` has ended
    std::thread thread;
};

ProcessAudio::~ProcessAudio() {
    if (ahead) {  // never taken: the process ends before its first sound
        if (ahead->thread.joinable()) ahead->thread.join();
        ahead->core->Close();
    }
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
}

void OpenAhead(const AudioDeviceOptions& options) {
    if (AudioTurnedOff()) return;
    ProcessAudio& process = Process();
    std::lock_guard lock(process.mutex);
    std::lock_guard aheadLock(process.aheadMutex);
    if (process.ahead) return;
    auto ahead = std::make_unique<AheadOpen>();
    ahead->options = options;
    ahead->reason = PrepareOutput(process, ahead->plan, options);
    if (ahead->reason.empty()) {
        AheadOpen* a = ahead.get();
        a->thread = std::thread([a, &process] {
            std::lock_guard started(process.mutex);
            a->reason = StartOutput(process, *a->core, a->plan, a->options);
        });
    }
    process.ahead = std::move(ahead);
}

// The device opened ahead, once it is open and the environment is back; null if there is none.
std::unique_ptr<AheadOpen> TakeAhead() {
    ProcessAudio& process = Process();
    std::unique_ptr<AheadOpen> ahead;
    {
        std::lock_guard lock(process.aheadMutex);
        ahead = std::move(process.ahead);
    }
    if (!ahead) return nullptr;
    if (ahead->thread.joinable()) ahead->thread.join();
    std::lock_guard lock(process.mutex);
    FinishOutput(process, ahead->plan);
    return ahead;
}

// Whether a device with these options is opening ahead, not taken yet.
bool OpeningAhead(const AudioDeviceOptions& options) {
    ProcessAudio& process = Process();
    std::lock_guard lock(process.aheadMutex);
    return process.ahead && process.ahead->options == options;
}

// Opens OpenAL on core. Returns an empty string on success, else why the game runs silent.
std::string OpenOutput(DeviceCore& core, const AudioDeviceOptions& options) {
    ProcessAudio& process = Process();
    std::lock_guard lock(process.mutex);
    OutputPlan plan;
    std::string reason = PrepareOutput(process, plan, options);
    if (reason.empty()) reason = StartOutput(process, core, plan, options);
    FinishOutput(process, plan);
    return reason;
}

// Says once how the game sounds: through which output, or why it runs silent.
void ReportOutput(const DeviceCore& core, const std::string& reason) {
    if (!reason.empty()) {
        Log::Warning("no audio device: " + reason + "; the game runs silent");
    } else {
        Log::Plain("audio: playing through '" + core.name + "'");
    }
}

// Takes the output that was opening ahead for core (waiting for it if it is not open yet), then
// gives the clips and sources made meanwhile their buffers and voices and starts what was played.
void TakeOutput(DeviceCore& core) {
    core.awaitingOutput = false;
    std::string reason;
    if (auto ahead = TakeAhead()) {
        reason = std::move(ahead->reason);
        if (reason.empty()) core.AdoptOutput(*ahead->core);
    } else {  // another device took it first: this one opens its own
        reason = OpenOutput(core, core.awaitedOptions);
    }
    ReportOutput(core, reason);
    core.GiveWaiting();
}

// The device's output, taken first if it was still opening ahead.
DeviceCore& Ready(const std::shared_ptr<DeviceCore>& core) {
    if (core->awaitingOutput) TakeOutput(*core);
    return *core;
}

}  // namespace
}  // namespace audio_detail

// --- AudioDevice ---------------------------------------------------------------------------------

AudioDevice::AudioDevice(std::shared_ptr<audio_detail::DeviceCore> core) : core_(std::move(core)) {}

AudioDevice::~AudioDevice() {
    core_->Close();
}

void AudioDevice::OpenAhead(const AudioDeviceOptions& options) { audio_detail::OpenAhead(options); }

std::unique_ptr<AudioDevice> AudioDevice::Open(const AudioDeviceOptions& options) {
    std::shared_ptr<audio_detail::DeviceCore> core;
    std::string reason;
    if (audio_detail::OpeningAhead(options)) {  // taken at the first Update: start-up goes on meanwhile
        core = std::make_shared<audio_detail::DeviceCore>();
        core->awaitingOutput = true;
        core->awaitedOptions = options;
        core->waitingOneShots.reserve(16);
        return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(core)));
    }
    if (auto ahead = audio_detail::TakeAhead()) {
        if (ahead->options == options) {
            core = std::move(ahead->core);
            reason = std::move(ahead->reason);
        } else {
            ahead->core->Close();  // asked for with other options: this open makes its own
        }
    }
    if (!core) {
        core = std::make_shared<audio_detail::DeviceCore>();
        reason = audio_detail::AudioTurnedOff() ? "SF_AUDIO is off" : audio_detail::OpenOutput(*core, options);
    }
    audio_detail::ReportOutput(*core, reason);
    return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(core)));
}

bool AudioDevice::IsSilent() const { return !audio_detail::Ready(core_).open; }

const std::string& AudioDevice::DeviceName() const {
    static const std::string kNone;
    const audio_detail::DeviceCore& core = audio_detail::Ready(core_);
    return core.open ? core.name : kNone;
}

void AudioDevice::Pause() { audio_detail::Ready(core_).Pause(); }
void AudioDevice::Resume() { audio_detail::Ready(core_).Resume(); }
bool AudioDevice::Paused() const { return core_->paused; }

void AudioDevice::Update() {
    audio_detail::DeviceCore& core = audio_detail::Ready(core_);
    if (!core.open || core.paused) return;
    // A source is stale only after a volume change: setting its output refreshes it at once.
    if (core.volumeChangesSeen == audio_detail::gVolumeChanges) return;
    core.volumeChangesSeen = audio_detail::gVolumeChanges;
    for (audio_detail::SourceState* s : core.sources) core.RefreshGroupGain(*s);
}

int AudioDevice::VoicesPlaying() const {
    const audio_detail::DeviceCore& core = audio_detail::Ready(core_);
    if (!core.open) return 0;
    int playing = 0;
    for (const audio_detail::SourceState* s : core.sources) {
        if (s->voice != 0 && audio_detail::IsPlaying(s->voice)) ++playing;
    }
    for (const audio_detail::Voice& v : core.pool) {
        if (audio_detail::IsPlaying(v.source)) ++playing;
    }
    return playing;
}

std::uint64_t AudioDevice::SoundsStarted() const {
    return core_->started;
}

// --- AudioClip -----------------------------------------------------------------------------------

std::shared_ptr<AudioClip> AudioClip::Load(AudioDevice& device, const std::filesystem::path& path,
                                           std::string* error) {
    auto fail = [&](std::string message) -> std::shared_ptr<AudioClip> {
        if (error) {
            *error = std::move(message);
        } else {
            Log::Error(message);
        }
        return nullptr;
    };
    audio_detail::DecodedSound sound;
    std::string message;
    if (!audio_detail::DecodeSoundFile(path, sound, message)) return fail(std::move(message));

    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->channels_ = sound.channels;
    clip->sampleRate_ = sound.sampleRate;
    clip->length_ = static_cast<float>(static_cast<double>(sound.frames) / sound.sampleRate);
    clip->name_ = path.filename().string();

    audio_detail::DeviceCore& core = *device.core_;
    if (core.open) {
        if (std::string why = core.GiveBuffer(*clip, sound.samples); !why.empty())
            return fail("sound file '" + path.string() + "' " + why);
    } else if (core.awaitingOutput) {
        clip->waitingSamples_ = std::move(sound.samples);  // its buffer is made when the output is taken
    }
    clip->core_ = device.core_;
    core.clips.push_back(clip.get());
    return clip;
}

AudioClip::~AudioClip() {
    if (core_) core_->ForgetClip(this);
}

// --- SoundSource ---------------------------------------------------------------------------------

SoundSource::SoundSource(AudioDevice& device)
    : state_(std::make_unique<audio_detail::SourceState>()) {
    audio_detail::DeviceCore& core = *device.core_;
    state_->core = device.core_;
    if (core.open) core.GiveVoice(*state_);
    core.sources.push_back(state_.get());
}

SoundSource::~SoundSource() {
    audio_detail::DeviceCore& core = *state_->core;
    core.ForgetWaiting(state_.get(), nullptr);
    core.ReleaseVoicesOf(state_.get());
    if (core.open && state_->voice != 0) {
        audio_detail::Silence(state_->voice);
        gAl.alDeleteSources(1, &state_->voice);
    }
    auto& sources = core.sources;
    sources.erase(std::remove(sources.begin(), sources.end(), state_.get()), sources.end());
}

void SoundSource::SetClip(std::shared_ptr<AudioClip> clip) {
    audio_detail::SourceState& s = *state_;
    if (clip && clip->core_ != s.core) {
        Log::Error("audio: clip '" + clip->Name() +
                   "' was loaded on another audio device; the source keeps its clip");
        return;
    }
    if (s.core->open && s.voice != 0) {
        gAl.alSourceStop(s.voice);
        gAl.alSourcei(s.voice, AL_BUFFER, clip ? static_cast<ALint>(clip->buffer_) : 0);
    }
    s.clip = std::move(clip);
}

AudioClip* SoundSource::Clip() const {
    return state_->clip.get();
}

void SoundSource::SetVolume(float volume01) {
    if (std::isnan(volume01)) return;
    state_->volume = std::clamp(volume01, 0.0f, 1.0f);
    state_->core->ApplyGains(*state_);
}

float SoundSource::Volume() const {
    return state_->volume;
}

void SoundSource::SetPitch(float pitch) {
    if (std::isnan(pitch)) return;
    audio_detail::SourceState& s = *state_;
    s.pitch = std::clamp(pitch, 0.05f, 8.0f);
    if (!s.core->open) return;
    if (s.voice != 0) gAl.alSourcef(s.voice, AL_PITCH, s.pitch);
    for (audio_detail::Voice& v : s.core->pool) {
        if (v.owner == &s) gAl.alSourcef(v.source, AL_PITCH, s.pitch);
    }
}

float SoundSource::Pitch() const {
    return state_->pitch;
}

void SoundSource::SetLoop(bool loop) {
    state_->loop = loop;
    if (state_->core->open && state_->voice != 0) {
        gAl.alSourcei(state_->voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
}

bool SoundSource::Loop() const {
    return state_->loop;
}
void SoundSource::SetPlayOnAwake(bool playOnAwake) {
    state_->playOnAwake = playOnAwake;
}
bool SoundSource::PlayOnAwake() const {
    return state_->playOnAwake;
}

void SoundSource::SetOutput(AudioMixer* mixer, AudioMixerGroup* group) {
    audio_detail::SourceState& s = *state_;
    if (mixer == nullptr) {
        s.mixer.reset();
        s.group = nullptr;
    } else {
        if (group == nullptr) {
            group = mixer->Master();
        } else if (group->mixer_ != mixer->core_.get()) {
            Log::Error("audio: group '" + group->Name() + "' is not part of mixer '" +
                       mixer->Name() + "'; the source plays into its master");
            group = mixer->Master();
        }
        s.mixer = mixer->core_;
        s.group = group;
    }
    s.core->RefreshGroupGain(s, true);
}

void SoundSource::SetOutput(AudioMixerGroup* group) {
    audio_detail::SourceState& s = *state_;
    if (group == nullptr) {
        s.mixer.reset();
        s.group = nullptr;
    } else {
        s.mixer = group->mixer_->shared_from_this();
        s.group = group;
    }
    s.core->RefreshGroupGain(s, true);
}

AudioMixerGroup* SoundSource::Output() const {
    return state_->group;
}

void SoundSource::Play() {
    audio_detail::SourceState& s = *state_;
    if (!s.clip) return;
    audio_detail::DeviceCore& core = *s.core;
    ++core.started;
    if (core.awaitingOutput) s.playsWhenOpen = true;
    if (core.open) core.StartMain(s);
}

void SoundSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
    audio_detail::SourceState& s = *state_;
    audio_detail::DeviceCore& core = *s.core;
    if (clip.core_ != s.core) {
        if (!s.warnedForeignClip) {
            s.warnedForeignClip = true;
            Log::Error("audio: one-shot clip '" + clip.Name() +
                       "' was loaded on another audio device");
        }
        return;
    }
    ++core.started;
    if (!(volumeScale >= 0.0f)) volumeScale = 0.0f;  // also catches NaN
    if (core.awaitingOutput) core.waitingOneShots.push_back({&s, &clip, volumeScale});
    if (core.open) core.StartOneShot(s, clip, volumeScale);
}

void SoundSource::Stop() {
    audio_detail::SourceState& s = *state_;
    s.playsWhenOpen = false;
    s.core->ForgetWaiting(&s, nullptr);
    if (s.core->open && s.voice != 0) gAl.alSourceStop(s.voice);
    s.core->ReleaseVoicesOf(&s);
}

bool SoundSource::IsPlaying() const {
    const audio_detail::SourceState& s = *state_;
    if (s.core->awaitingOutput) {  // what was played waits for the output, so it still sounds
        if (s.playsWhenOpen) return true;
        return std::any_of(s.core->waitingOneShots.begin(), s.core->waitingOneShots.end(),
                           [&](const audio_detail::DeviceCore::WaitingOneShot& w) { return w.source == &s; });
    }
    if (!s.core->open) return false;
    if (s.voice != 0 && audio_detail::IsPlaying(s.voice)) return true;
    for (const audio_detail::Voice& v : s.core->pool) {
        if (v.owner == &s && audio_detail::IsPlaying(v.source)) return true;
    }
    return false;
}

}  // namespace sf
