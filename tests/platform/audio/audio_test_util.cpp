/*
 * Gives the audio tests their inputs, their view of the results and their clean surroundings. A
 * test writes a tone or raw bytes to a path, runs its code, then reads sound back as interleaved
 * floats in Samples, whose queries take and return frame numbers. Finished files are read through
 * libsndfile; a WAV whose header sizes may not be final is parsed by hand. The temporary folder,
 * log capture and environment variable work by scope: the constructor makes the change and the
 * destructor undoes it, so they must outlive the code under test.
 */
#include "audio_test_util.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace sf::test {

TempDir::TempDir() {
    // mkdtemp overwrites the six X's in place, so the pattern needs a writable string, which then
    // holds the real folder name.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "sf-audio-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary folder";
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void WriteTone(const std::filesystem::path& path, const ToneDef& tone) {
    SF_INFO info{};
    info.channels = tone.channels;
    info.samplerate = tone.sampleRate;
    info.format = tone.format ? tone.format : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << "cannot write " << path << ": " << sf_strerror(nullptr);
    // Rounds to whole frames: 0.1 seconds at 44100 gives 4410, and two channels then need 8820
    // floats.
    const auto frames = static_cast<std::int64_t>(std::lround(tone.seconds * tone.sampleRate));
    std::vector<float> data(static_cast<std::size_t>(frames * tone.channels));
    for (std::int64_t i = 0; i < frames; ++i) {
        // The phase comes from the frame index, not a running sum, so rounding errors do not build
        // up; every channel gets the same sample.
        const double phase = 2.0 * M_PI * tone.frequency * static_cast<double>(i) / tone.sampleRate;
        for (int c = 0; c < tone.channels; ++c) {
            data[static_cast<std::size_t>(i * tone.channels + c)] =
                static_cast<float>(tone.amplitude * std::sin(phase));
        }
    }
    EXPECT_EQ(sf_writef_float(file, data.data(), frames), frames);
    sf_close(file);
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// The range is in frames and excludes last; a negative last means the end. In stereo, frames 10 to
// 20 cover samples 20 to 39. An empty range gives 0.
float Samples::Peak(std::int64_t first, std::int64_t last) const {
    if (last < 0 || last > Frames()) last = Frames();
    if (first < 0) first = 0;
    float peak = 0;
    for (std::int64_t i = first * channels; i < last * channels; ++i) {
        peak = std::max(peak, std::fabs(data[static_cast<std::size_t>(i)]));
    }
    return peak;
}

std::optional<std::int64_t> Samples::FirstLoud(float threshold) const {
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Turns a sample index into its frame: stereo sample 7 lies in frame 3. A sample exactly
        // at the threshold is not loud.
        if (std::fabs(data[i]) > threshold) return static_cast<std::int64_t>(i) / channels;
    }
    return std::nullopt;
}

std::optional<std::int64_t> Samples::LastLoud(float threshold) const {
    // Testing before decrementing lets the unsigned index reach 0 without wrapping, and skips
    // empty data.
    for (std::size_t i = data.size(); i-- > 0;) {
        if (std::fabs(data[i]) > threshold) return static_cast<std::int64_t>(i) / channels;
    }
    return std::nullopt;
}

std::optional<Samples> ReadSamples(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return std::nullopt;
    Samples out;
    out.channels = info.channels;
    out.sampleRate = info.samplerate;
    out.data.resize(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_float(file, out.data.data(), info.frames);
    // Cuts the buffer to the frames really decoded, so a short read leaves no trailing zeros that
    // look like silence.
    out.data.resize(static_cast<std::size_t>(read * info.channels));
    sf_close(file);
    return out;
}

namespace {

std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    // Starts at the highest byte: 44 AC in hex becomes AC44, or 44100. The unsigned cast stops
    // bytes from 80 up being sign-extended. The caller checks the bounds.
    for (int i = bytes; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

}  // namespace

// Walks the RIFF chunks and returns at the first data chunk, taking what is there even if the
// header promises more. The format chunk must come first, since without it channels is still 0 and
// the result is nullopt.
std::optional<Samples> ReadWaveSoFar(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    int channels = 0, rate = 0, bits = 0;
    bool isFloat = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::uint32_t size = Le(b, at + 4, 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + size > b.size()) return std::nullopt;
            std::uint32_t tag = Le(b, body, 2);
            // The extensible format keeps its real tag in the first two bytes of the sub-format,
            // 24 bytes into the chunk.
            if (tag == 0xFFFE && size >= 40) tag = Le(b, body + 24, 2);  // the sub-format's tag
            if (tag != 1 && tag != 3) return std::nullopt;
            isFloat = tag == 3;
            channels = static_cast<int>(Le(b, body + 2, 2));
            rate = static_cast<int>(Le(b, body + 4, 4));
            bits = static_cast<int>(Le(b, body + 14, 2));
        } else if (id == "data") {
            const bool known = isFloat ? bits == 32 : (bits == 16 || bits == 32);
            if (channels <= 0 || !known) return std::nullopt;
            const std::size_t frameBytes = static_cast<std::size_t>(channels * bits / 8);
            std::size_t bytes = b.size() - body;
            if (size != 0xFFFFFFFFu) bytes = std::min<std::size_t>(bytes, size);
            Samples out;
            out.channels = channels;
            out.sampleRate = rate;
            // Dividing first drops a half-written last frame: 10 bytes of 16-bit stereo give 2
            // frames, so 4 samples.
            const std::size_t count = bytes / frameBytes * static_cast<std::size_t>(channels);
            out.data.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t p = body + i * static_cast<std::size_t>(bits / 8);
                const std::uint32_t raw = Le(b, p, bits / 8);
                float v = 0;
                if (isFloat) {
                    std::memcpy(&v, &raw, sizeof v);
                } else if (bits == 16) {
                    // Narrowing to int16_t brings the sign back: 8000 in hex becomes -32768, so
                    // -1.0, not +1.0.
                    v = static_cast<float>(static_cast<std::int16_t>(raw)) / 32768.0f;
                } else {
                    v = static_cast<float>(static_cast<std::int32_t>(raw)) / 2147483648.0f;
                }
                out.data[i] = v;
            }
            return out;
        }
        // RIFF chunks are padded to an even length, so a 5-byte body moves on by 6.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

bool WaitFor(const std::function<bool()>& done, double deadlineSeconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(deadlineSeconds);
    // The condition is tested before the deadline, so it runs at least once even with a deadline
    // of zero.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

LogCapture::LogCapture() {
    // The sink holds this object's address, so the capture must stay where it is until its
    // destructor clears the sink.
    Log::SetSink(
        [this](LogLevel level, std::string_view text) { lines_.emplace_back(level, text); });
}

LogCapture::~LogCapture() {
    Log::SetSink({});
}

// A line counts when it has the given level and contains every piece, in whatever order; with no
// pieces, each line of that level counts.
int LogCapture::Count(LogLevel level, const std::vector<std::string>& pieces) const {
    int count = 0;
    for (const auto& [lineLevel, text] : lines_) {
        if (lineLevel != level) continue;
        bool all = true;
        for (const std::string& piece : pieces) all = all && text.find(piece) != std::string::npos;
        if (all) ++count;
    }
    return count;
}

ScopedEnvVar::ScopedEnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    // Copies the old value before the change, because setenv may invalidate the pointer getenv
    // returned.
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

ScopedEnvVar::~ScopedEnvVar() {
    // A variable that was unset before is removed again, not left set to an empty string.
    if (old_) {
        setenv(name_, old_->c_str(), 1);
    } else {
        unsetenv(name_);
    }
}

}  // namespace sf::test
