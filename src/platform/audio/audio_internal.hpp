#pragma once
// Shared between the mixer and the OpenAL side of the sound layer. Plain C++: OpenAL and
// libsndfile stay inside the .cpp files.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio.hpp"

namespace sf::audio_detail {

struct MixerCore : std::enable_shared_from_this<MixerCore> {
    std::string name;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups;  // groups[0] is the master
    std::vector<std::pair<std::string, AudioMixerGroup*>> parameters;
    // Bumped on every volume change so sources notice without comparing gains each frame.
    std::uint64_t revision = 1;
};

// Bumped with every mixer's revision: a device whose sources have seen this count has nothing
// to re-apply, and its frame update looks at none of them.
inline std::uint64_t gVolumeChanges = 0;

// 10^(dB/20) multiplied from the group up to the root; 0 once any of them is at -80 dB or below.
float GroupLinearGain(const AudioMixerGroup* group);

// A sound file decoded to interleaved 16-bit samples.
struct DecodedSound {
    std::vector<std::int16_t> samples;
    std::int64_t frames = 0;
    int channels = 0;
    int sampleRate = 0;
};

// Decodes a WAV or OGG file (a plain 16-bit WAV file by the game's own reader, anything else by
// libsndfile, loaded then). On failure returns false with a message naming the file.
bool DecodeSoundFile(const std::filesystem::path& path, DecodedSound& out, std::string& error);

}  // namespace sf::audio_detail
