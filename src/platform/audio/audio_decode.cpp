#include <sndfile.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/audio/audio_internal.hpp"
#include "platform/content/files.hpp"
#include "platform/core/shared_library.hpp"

namespace sf::audio_detail {
namespace {

// Clips live in memory whole; this keeps one under OpenAL's size limit (about 3 hours of stereo).
constexpr std::int64_t kMaxSampleBytes = INT_MAX;

// libsndfile and the seven codec libraries it brings (FLAC, Vorbis, Opus, Ogg, MPEG) load at the
// first sound file that is not a plain 16-bit WAV file: the game ships only those, so a run
// that plays its own sounds never loads them.
struct SndFile {
    decltype(&sf_open_virtual) openVirtual = nullptr;
    decltype(&sf_close) close = nullptr;
    decltype(&sf_strerror) strerror = nullptr;
    decltype(&sf_readf_short) readfShort = nullptr;
    std::string problem;  // why it cannot be used; empty when it can
};

SndFile LoadSndFile() {
    SharedLibrary shared("libsndfile", {"libsndfile.so.1", "libsndfile.so"});
    SndFile lib;
    shared.Resolve("sf_open_virtual", lib.openVirtual);
    shared.Resolve("sf_close", lib.close);
    shared.Resolve("sf_strerror", lib.strerror);
    shared.Resolve("sf_readf_short", lib.readfShort);
    lib.problem = shared.problem();
    return lib;
}

// Loaded once for the process, by whichever thread decodes first.
const SndFile& Library() {
    static const SndFile lib = LoadSndFile();
    return lib;
}

struct SndFileCloser {
    void operator()(SNDFILE* file) const { Library().close(file); }
};

std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// A WAV file of the one shape the game's sounds have, decoded without libsndfile to the samples
// it gives: a RIFF header that counts the whole file, a 16-byte format chunk of 16-bit PCM
// (mono or stereo, a usual sample rate, consistent byte rate and frame size), then a data chunk
// of whole frames that ends the file. Anything else (other chunks, other sample formats, a file
// cut short or with bytes after its data) returns false untouched, for libsndfile to read or
// refuse with its own account.
bool ReadPlainWave(const std::string& bytes, DecodedSound& out) {
    constexpr std::size_t kHeader = 44;
    if (bytes.size() <= kHeader) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVEfmt ", 8) != 0 || std::memcmp(b + 36, "data", 4) != 0)
        return false;
    if (Le32(b + 4) != bytes.size() - 8 || Le32(b + 16) != 16) return false;
    const unsigned format = Le16(b + 20), channels = Le16(b + 22), bits = Le16(b + 34), frameBytes = Le16(b + 32);
    const std::uint32_t rate = Le32(b + 24), byteRate = Le32(b + 28), dataBytes = Le32(b + 40);
    if (format != 1 || bits != 16 || (channels != 1 && channels != 2) || frameBytes != 2 * channels) return false;
    if (rate < 8000 || rate > 192000 || byteRate != rate * frameBytes) return false;
    if (dataBytes != bytes.size() - kHeader || dataBytes % frameBytes != 0 || dataBytes > kMaxSampleBytes / 2) return false;
    out.channels = static_cast<int>(channels);
    out.sampleRate = static_cast<int>(rate);
    out.frames = dataBytes / frameBytes;
    out.samples.resize(dataBytes / 2);
    const unsigned char* data = b + kHeader;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out.samples.data(), data, dataBytes);
    } else {
        for (std::size_t i = 0; i < out.samples.size(); ++i)
            out.samples[i] = static_cast<std::int16_t>(Le16(data + 2 * i));
    }
    return true;
}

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

    if (ReadPlainWave(bytes.data, out)) return true;

    const SndFile& lib = Library();
    if (!lib.problem.empty()) {
        error = "sound file " + shown + " cannot be decoded: " + lib.problem;
        return false;
    }
    SF_VIRTUAL_IO io = MemoryFile::Io();
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> file(lib.openVirtual(&io, SFM_READ, &info, &bytes));
    if (!file) {
        error = "sound file " + shown + " cannot be read: " + lib.strerror(nullptr);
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
    sf_count_t read = lib.readfShort(file.get(), out.samples.data(), info.frames);
    if (read <= 0) {
        error = "sound file " + shown + " cannot be decoded: " + lib.strerror(file.get());
        out.samples.clear();
        return false;
    }
    // A file cut short keeps the part that decoded.
    out.frames = read;
    out.samples.resize(static_cast<std::size_t>(read) * info.channels);
    return true;
}

}  // namespace sf::audio_detail
