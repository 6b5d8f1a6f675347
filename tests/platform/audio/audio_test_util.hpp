#pragma once
// Helpers for the sound tests: temporary folders, tone files written with libsndfile, reading a
// mix back, watching the log and waiting on the wave writer.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.hpp"

namespace sf::test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

struct ToneDef {
    double seconds = 0.2;
    int channels = 1;
    int sampleRate = 44100;
    double frequency = 440;
    double amplitude = 0.5;
    int format = 0;  // libsndfile format; 0 = 16-bit PCM WAV
};

// Writes a sine tone; fails the current test when libsndfile cannot.
void WriteTone(const std::filesystem::path& path, const ToneDef& tone);
// Writes the bytes as they are.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// Interleaved samples of a sound file, scaled to [-1, 1].
struct Samples {
    std::vector<float> data;
    int channels = 0;
    int sampleRate = 0;

    std::int64_t Frames() const {
        return channels ? static_cast<std::int64_t>(data.size()) / channels : 0;
    }
    // Largest magnitude over frames [first, last).
    float Peak(std::int64_t first = 0, std::int64_t last = -1) const;
    // First and last frame louder than threshold, if any.
    std::optional<std::int64_t> FirstLoud(float threshold) const;
    std::optional<std::int64_t> LastLoud(float threshold) const;
};
std::optional<Samples> ReadSamples(const std::filesystem::path& path);
// The samples a wave file holds so far, read while OpenAL Soft's wave writer is still writing it:
// the layout comes from the file's own header (the writer's is 68 bytes, WAVE_FORMAT_EXTENSIBLE,
// with the chunk sizes left at 0xFFFFFFFF until the device closes) and the samples run to the
// last whole frame on disk. 16-bit, 32-bit and float PCM are read; nothing until the header is
// complete, or when the file is not such a wave.
std::optional<Samples> ReadWaveSoFar(const std::filesystem::path& path);

// Polls until done() or the deadline; only a safety net against hangs, never a measurement.
bool WaitFor(const std::function<bool()>& done, double deadlineSeconds = 30);

// Collects every log line while alive.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // Lines of that level containing every one of the given pieces.
    int Count(LogLevel level, const std::vector<std::string>& pieces) const;
    const std::vector<std::pair<LogLevel, std::string>>& Lines() const { return lines_; }

  private:
    std::vector<std::pair<LogLevel, std::string>> lines_;
};

// Sets (or with no value, removes) an environment variable for the scope.
class ScopedEnvVar {
  public:
    ScopedEnvVar(const char* name, std::optional<std::string> value);
    ~ScopedEnvVar();
    ScopedEnvVar(const ScopedEnvVar&) = delete;
    ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace sf::test
