#include <sndfile.h>

#include <climits>
#include <system_error>

#include "platform/audio/audio_internal.hpp"

namespace sf::audio_detail {
namespace {

// Clips live in memory whole; this keeps one under OpenAL's size limit (about 3 hours of stereo).
constexpr std::int64_t kMaxSampleBytes = INT_MAX;

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

}  // namespace

bool DecodeSoundFile(const std::filesystem::path& path, DecodedSound& out, std::string& error) {
    const std::string shown = "'" + path.string() + "'";
    if (path.empty()) {
        error = "no sound file was named";
        return false;
    }
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
        error = "sound file " + shown + " was not found";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = "sound file " + shown + " is not a file";
        return false;
    }

    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        error = "sound file " + shown + " cannot be read: " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels != 1 && info.channels != 2) {
        error = "sound file " + shown + " has " + std::to_string(info.channels) +
                " channels; clips must be mono or stereo";
        return false;
    }
    if (info.samplerate <= 0) {
        error = "sound file " + shown + " has no valid sample rate";
        return false;
    }
    if (info.frames <= 0) {
        error = "sound file " + shown + " holds no audio";
        return false;
    }
    if (info.frames > kMaxSampleBytes / (2 * info.channels)) {
        error = "sound file " + shown + " is too long to keep in memory";
        return false;
    }

    out.channels = info.channels;
    out.sampleRate = info.samplerate;
    out.samples.assign(static_cast<std::size_t>(info.frames) * info.channels, 0);
    sf_count_t read = sf_readf_short(file.get(), out.samples.data(), info.frames);
    if (read <= 0) {
        error = "sound file " + shown + " cannot be decoded: " + sf_strerror(file.get());
        out.samples.clear();
        return false;
    }
    // A file cut short keeps the part that decoded.
    out.frames = read;
    out.samples.resize(static_cast<std::size_t>(read) * info.channels);
    return true;
}

}  // namespace sf::audio_detail
