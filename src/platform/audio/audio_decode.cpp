#include <sndfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/audio/audio_internal.hpp"
#include "platform/content/files.hpp"

namespace sf::audio_detail {
namespace {

// Clips live in memory whole; this keeps one under OpenAL's size limit (about 3 hours of stereo).
constexpr std::int64_t kMaxSampleBytes = INT_MAX;

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

// A whole sound file in memory, read by libsndfile through its virtual I/O.
struct MemoryFile {
    std::string data;
    sf_count_t at = 0;

    static MemoryFile& Of(void* user) { return *static_cast<MemoryFile*>(user); }
    static SF_VIRTUAL_IO Io() {
        SF_VIRTUAL_IO io{};
        io.get_filelen = [](void* u) -> sf_count_t { return static_cast<sf_count_t>(Of(u).data.size()); };
        io.seek = [](sf_count_t offset, int whence, void* u) -> sf_count_t {
            MemoryFile& f = Of(u);
            const sf_count_t size = static_cast<sf_count_t>(f.data.size());
            sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? f.at + offset : size + offset;
            f.at = std::clamp<sf_count_t>(to, 0, size);
            return f.at;
        };
        io.read = [](void* ptr, sf_count_t count, void* u) -> sf_count_t {
            MemoryFile& f = Of(u);
            const sf_count_t n = std::clamp<sf_count_t>(static_cast<sf_count_t>(f.data.size()) - f.at, 0, count);
            std::memcpy(ptr, f.data.data() + f.at, static_cast<std::size_t>(n));
            f.at += n;
            return n;
        };
        io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
        io.tell = [](void* u) -> sf_count_t { return Of(u).at; };
        return io;
    }
};

}  // namespace

bool DecodeSoundFile(const std::filesystem::path& path, DecodedSound& out, std::string& error) {
    const std::string shown = "'" + path.string() + "'";
    if (path.empty()) {
        error = "no sound file was named";
        return false;
    }
    // Read whole through the game's one file reader (SDL_RWops: disk, APK assets or memory),
    // then decoded from memory.
    const files::Status status = files::Stat(path);
    if (status.kind == files::Kind::Missing) {
        error = "sound file " + shown + " was not found";
        return false;
    }
    if (status.kind != files::Kind::File) {
        error = "sound file " + shown + " is not a file";
        return false;
    }
    MemoryFile bytes;
    std::string why;
    if (!files::Read(path, bytes.data, &why)) {
        error = "sound file " + shown + " cannot be read: " + why;
        return false;
    }

    SF_VIRTUAL_IO io = MemoryFile::Io();
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open_virtual(&io, SFM_READ, &info, &bytes));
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
