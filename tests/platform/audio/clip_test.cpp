// Loading clips: the formats the game ships, the shipped effects themselves, and files that are
// missing or broken.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <functional>

#include "audio_test_util.hpp"
#include "platform/audio/audio.hpp"

namespace sf {
namespace {

// Clips decode the same with or without sound output; a silent device keeps OpenAL out of these.
class ClipTest : public ::testing::Test {
  protected:
    // Members are built in the order they are declared, so the variable is already "off" when
    // device_ is opened on the next line. They go in reverse, so the device closes before the
    // variable gets its old value back. Keep this member above device_.
    test::ScopedEnvVar off_{"SF_AUDIO", "off"};
    std::unique_ptr<AudioDevice> device_ = AudioDevice::Open();
    test::TempDir dir_;
};

// The name serves three times: as the file written, as the name the loaded clip must report, and,
// up to its first dot, as the suffix of the test's name. Two cases may therefore not share the
// part before the dot.
struct FormatCase {
    const char* name;
    test::ToneDef tone;
};

class ClipFormatTest : public ::testing::TestWithParam<FormatCase> {};

// Loaded on the wave writer so the samples really go into OpenAL buffers.
TEST_P(ClipFormatTest, DecodesLengthChannelsAndRate) {
    test::TempDir dir;
    // The device is declared after dir and the clip after the device, so the clip goes first, then
    // the device closes mix.wav, and only then does the folder go.
    auto device = AudioDevice::Open(AudioDeviceOptions::WaveFile(dir / "mix.wav"));
    ASSERT_FALSE(device->IsSilent());
    const FormatCase& c = GetParam();
    const auto path = dir / c.name;
    // A fatal failure inside a helper only leaves the helper. The wrapper ends the test here too,
    // so a tone that could not be written is not reported again as a loading failure.
    ASSERT_NO_FATAL_FAILURE(test::WriteTone(path, c.tone));

    std::string error;
    auto clip = AudioClip::Load(*device, path, &error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->Channels(), c.tone.channels);
    EXPECT_EQ(clip->SampleRate(), c.tone.sampleRate);
    // The length may be off by a millisecond, about 44 frames at 44100 Hz, because a duration need
    // not fall on a whole frame.
    EXPECT_NEAR(clip->LengthSeconds(), c.tone.seconds, 1e-3);
    EXPECT_EQ(clip->Name(), c.name);
}

// The braces fill ToneDef in order: seconds, channels, rate, frequency, amplitude, format. The
// first two cases stop after the rate and take the defaults, 16-bit WAV among them.
INSTANTIATE_TEST_SUITE_P(
    Formats, ClipFormatTest,
    ::testing::Values(
        FormatCase{"mono16.wav", {0.25, 1, 44100}}, FormatCase{"stereo22k.wav", {0.5, 2, 22050}},
        FormatCase{"float.wav", {0.1, 1, 48000, 440, 0.5, SF_FORMAT_WAV | SF_FORMAT_FLOAT}},
        FormatCase{"music.ogg", {1.0, 2, 44100, 440, 0.5, SF_FORMAT_OGG | SF_FORMAT_VORBIS}}),
    [](const ::testing::TestParamInfo<FormatCase>& info) {
        std::string name = info.param.name;
        // GoogleTest does not accept a dot in a parameter name, so "mono16.wav" becomes "mono16".
        return name.substr(0, name.find('.'));
    });

TEST_F(ClipTest, ShippedEffectsAreSmallMonoAndAudible) {
    const std::filesystem::path sounds = std::filesystem::path(SF_CONTENT_DIR) / "sounds";
    for (const char* name : {"bounce", "boost", "lift", "coin", "win", "tap", "wind"}) {
        SCOPED_TRACE(name);
        const auto path = sounds / (std::string(name) + ".wav");
        std::string error;
        auto clip = AudioClip::Load(*device_, path, &error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_EQ(clip->SampleRate(), 44100);
        EXPECT_GT(clip->LengthSeconds(), 0.02f);
        EXPECT_LT(clip->LengthSeconds(), 1.1f);
        // At 44100 Hz in 16-bit mono a second takes 88,200 bytes, so even 1.1 s, at 97,020 bytes,
        // fits under this limit of 102,400 with its header.
        EXPECT_LT(std::filesystem::file_size(path), 100u * 1024u);
        auto samples = test::ReadSamples(path);
        ASSERT_TRUE(samples.has_value());
        EXPECT_GT(samples->Peak(), 0.25f);
        EXPECT_LE(samples->Peak(), 1.0f);
    }
}

// The maker receives the full path and puts something there, or nothing for the missing file. The
// last field is a piece of the message that tells this refusal from the others.
struct BrokenCase {
    const char* label;
    const char* file;
    std::function<void(const std::filesystem::path&)> make;
    const char* why;
};

TEST_F(ClipTest, BrokenFilesGiveAnErrorNamingTheFile) {
    const BrokenCase cases[] = {
        {"missing", "nothing-here.wav", [](const auto&) {}, "not found"},
        {"empty", "empty.wav", [](const auto& p) { test::WriteBytes(p, ""); }, "cannot be read"},
        {"garbage", "garbage.wav",
         [](const auto& p) { test::WriteBytes(p, "RIFF\x10\0\0\0WAVEjunkjunkjunkjunk"); },
         "cannot be read"},
        {"text as ogg", "notes.ogg",
         [](const auto& p) { test::WriteBytes(p, "this is not a sound at all\n"); },
         "cannot be read"},
        {"six channels", "surround.wav",
         [](const auto& p) {
             // A properly written file with too many channels, so the refusal has to come from the
             // channel count and not from a failed read.
             test::WriteTone(p, {0.1, 6, 44100});
         },
         "6 channels"},
        {"no frames", "silent.wav",
         [](const auto& p) {
             // Zero seconds gives a file with a header and no samples: it opens, yet there is
             // nothing to play.
             test::WriteTone(p, {0.0, 1, 44100});
         },
         "no audio"},
        {"a folder", "folder.wav", [](const auto& p) { std::filesystem::create_directory(p); },
         "not a file"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.label);
        const auto path = dir_ / c.file;
        ASSERT_NO_FATAL_FAILURE(c.make(path));
        std::string error;
        EXPECT_EQ(AudioClip::Load(*device_, path, &error), nullptr);
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST_F(ClipTest, WithoutAnErrorStringTheFailureIsLogged) {
    test::LogCapture log;
    const auto path = dir_ / "gone.ogg";
    EXPECT_EQ(AudioClip::Load(*device_, path, nullptr), nullptr);
    // Exactly one error line must hold both the path and the reason, so a failure logged twice
    // fails as well.
    EXPECT_EQ(log.Count(LogLevel::Error, {path.string(), "not found"}), 1);
}

}  // namespace
}  // namespace sf
