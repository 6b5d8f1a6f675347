#include "audio_test_util.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

namespace sf::test {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "sf-audio-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary folder";
    }
    path_ = pattern;
}

TempDir::~TempDir() {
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
    const auto frames = static_cast<std::int64_t>(std::lround(tone.seconds * tone.sampleRate));
    std::vector<float> data(static_cast<std::size_t>(frames * tone.channels));
    for (std::int64_t i = 0; i < frames; ++i) {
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
        if (std::fabs(data[i]) > threshold) return static_cast<std::int64_t>(i) / channels;
    }
    return std::nullopt;
}

std::optional<std::int64_t> Samples::LastLoud(float threshold) const {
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
    out.data.resize(static_cast<std::size_t>(read * info.channels));
    sf_close(file);
    return out;
}

bool WaitFor(const std::function<bool()>& done, double deadlineSeconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(deadlineSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

LogCapture::LogCapture() {
    Log::SetSink(
        [this](LogLevel level, std::string_view text) { lines_.emplace_back(level, text); });
}

LogCapture::~LogCapture() {
    Log::SetSink({});
}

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
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

ScopedEnvVar::~ScopedEnvVar() {
    if (old_) {
        setenv(name_, old_->c_str(), 1);
    } else {
        unsetenv(name_);
    }
}

}  // namespace sf::test
