// What reaches the output: a sound played through OpenAL Soft's wave writer shows up in the
// written mix at the level its mixer groups give it, and a muted mix writes silence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "audio_test_util.hpp"
#include "platform/audio/audio.hpp"

namespace sf {
namespace {

struct LevelCase {
    const char* name;
    float masterDb;
    float effectsDb;
    float volume;
    float expectedRatio;  // peak of the mix relative to the same tone at full level
};

// Plays a 0.2 s tone once through Master/Effects and returns the mix's peak.
float PeakOfMix(const test::TempDir& dir, const LevelCase& c) {
    const auto mix = dir / (std::string(c.name) + ".wav");
    const auto tone = dir / "tone.wav";
    test::WriteTone(tone, {0.2, 1, 44100, 440, 0.5});
    {
        auto device = AudioDevice::Open(AudioDeviceOptions::WaveFile(mix));
        EXPECT_FALSE(device->IsSilent());
        std::string error;
        auto clip = AudioClip::Load(*device, tone, &error);
        EXPECT_NE(clip, nullptr) << error;
        if (!clip) return -1;
        AudioMixer mixer("Game");
        AudioMixerGroup* effects = mixer.AddGroup("Effects", nullptr);
        mixer.SetFloat("Volume", c.masterDb);
        effects->SetVolumeDb(c.effectsDb);
        SoundSource source(*device);
        source.SetClip(clip);
        source.SetVolume(c.volume);
        source.SetOutput(effects);
        source.Play();
        EXPECT_EQ(device->SoundsStarted(), 1u);
        EXPECT_TRUE(test::WaitFor([&] { return !source.IsPlaying(); }));
    }  // closing the device finishes the file
    auto samples = test::ReadSamples(mix);
    EXPECT_TRUE(samples.has_value());
    if (!samples) return -1;
    EXPECT_GT(samples->Frames(), 44100 / 10);  // the tone's time at least was written
    return samples->Peak();
}

TEST(DeviceOutput, APlayedSoundReachesTheMixAtItsGroupLevelsAndAMutedMixIsSilent) {
    test::TempDir dir;
    const float full = PeakOfMix(dir, {"full", 0, 0, 1, 1});
    ASSERT_GT(full, 0.2f) << "a played tone leaves samples in the mix";
    const LevelCase cases[] = {
        {"master_minus6", -6.02f, 0, 1, 0.5f}, {"group_minus6_volume_half", 0, -6.02f, 0.5f, 0.25f},
        {"muted_master", -80, 0, 1, 0},        {"muted_group", 0, -80, 1, 0},
        {"zero_volume", 0, 0, 0, 0},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const float peak = PeakOfMix(dir, c);
        if (c.expectedRatio == 0) {
            EXPECT_EQ(peak, 0.0f);
        } else {
            EXPECT_NEAR(peak / full, c.expectedRatio, 0.05f);
        }
    }
}

// The device's frame update re-applies the mixer only after a volume change; a change made while
// a sound plays still reaches it at the next update.
TEST(DeviceOutput, AVolumeChangeWhileASoundPlaysReachesItAtTheNextUpdate) {
    test::TempDir dir;
    const auto mix = dir / "mix.wav";
    test::WriteTone(dir / "tone.wav", {1.5, 1, 44100, 440, 0.5});
    std::int64_t changedAt = 0;
    {
        auto device = AudioDevice::Open(AudioDeviceOptions::WaveFile(mix));
        ASSERT_FALSE(device->IsSilent());
        auto clip = AudioClip::Load(*device, dir / "tone.wav", nullptr);
        ASSERT_NE(clip, nullptr);
        AudioMixer mixer("Game");
        AudioMixerGroup* effects = mixer.AddGroup("Effects", nullptr);
        SoundSource source(*device);
        source.SetClip(clip);
        source.SetOutput(effects);
        source.Play();
        for (int frame = 0; frame < 3; ++frame) device->Update();  // frames with nothing changed
        // Once the tone is heard in the mix, the group is muted between two frames.
        ASSERT_TRUE(test::WaitFor([&] {
            auto sofar = test::ReadWaveSoFar(mix);
            if (!sofar || !sofar->FirstLoud(0.2f)) return false;
            changedAt = sofar->Frames();
            return true;
        }));
        effects->SetVolumeDb(-80);
        device->Update();
        EXPECT_TRUE(test::WaitFor([&] { return !source.IsPlaying(); }));
    }
    auto samples = test::ReadSamples(mix);
    ASSERT_TRUE(samples.has_value());
    const auto toneStart = samples->FirstLoud(0.2f);
    ASSERT_TRUE(toneStart.has_value());
    const std::int64_t settled = changedAt + samples->sampleRate / 5;  // the output's own latency
    const std::int64_t toneEnd = *toneStart + samples->sampleRate * 3 / 2;
    ASSERT_LT(settled, toneEnd) << "the tone was muted too late to tell";
    EXPECT_GT(samples->Peak(0, changedAt), 0.2f);
    EXPECT_LT(samples->Peak(settled, toneEnd), 0.01f);
}

TEST(DeviceOutput, OneShotsOverlapAndPlayRestartsTheSameVoice) {
    test::TempDir dir;
    auto device = AudioDevice::Open(AudioDeviceOptions::WaveFile(dir / "mix.wav"));
    ASSERT_FALSE(device->IsSilent());
    test::WriteTone(dir / "long.wav", {2.0, 1, 44100});
    auto clip = AudioClip::Load(*device, dir / "long.wav", nullptr);
    ASSERT_NE(clip, nullptr);
    SoundSource source(*device);
    source.SetClip(clip);
    source.Play();
    source.Play();
    EXPECT_EQ(device->VoicesPlaying(), 1);
    source.PlayOneShot(*clip);
    source.PlayOneShot(*clip);
    EXPECT_EQ(device->VoicesPlaying(), 3);
    source.Stop();
    EXPECT_EQ(device->VoicesPlaying(), 0);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(device->SoundsStarted(), 4u);
}

// Each clip has its own one-shot voices: a clip played more often than it has voices takes
// over its own oldest, and never silences another clip's sound.
TEST(DeviceOutput, AClipWithAllItsVoicesBusyTakesOverItsOwnOldestOnly) {
    test::TempDir dir;
    AudioDeviceOptions options = AudioDeviceOptions::WaveFile(dir / "mix.wav");
    options.oneShotVoices = 2;
    auto device = AudioDevice::Open(options);
    ASSERT_FALSE(device->IsSilent());
    test::WriteTone(dir / "a.wav", {2.0, 1, 44100});
    test::WriteTone(dir / "b.wav", {2.0, 1, 44100, 660});
    auto a = AudioClip::Load(*device, dir / "a.wav", nullptr);
    auto b = AudioClip::Load(*device, dir / "b.wav", nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    SoundSource source(*device);
    source.PlayOneShot(*b);
    for (int i = 0; i < 5; ++i) source.PlayOneShot(*a);
    EXPECT_EQ(device->VoicesPlaying(), 3) << "two voices of a, and b's one still sounding";
    EXPECT_EQ(device->SoundsStarted(), 6u);
    a.reset();  // a clip that goes takes its voices with it; the other clip's sound plays on
    EXPECT_EQ(device->VoicesPlaying(), 1);
    source.PlayOneShot(*b);
    EXPECT_EQ(device->VoicesPlaying(), 2);
}

// A one-shot voice whose sound has ended is taken again before the clip's oldest one that still
// sounds, though no frame's Update has handed it back.
TEST(DeviceOutput, AClipTakesAVoiceWhoseSoundEndedBeforeCuttingOneThatStillSounds) {
    test::TempDir dir;
    AudioDeviceOptions options = AudioDeviceOptions::WaveFile(dir / "mix.wav");
    options.oneShotVoices = 2;
    auto device = AudioDevice::Open(options);
    ASSERT_FALSE(device->IsSilent());
    test::WriteTone(dir / "a.wav", {2.0, 1, 44100});
    auto a = AudioClip::Load(*device, dir / "a.wav", nullptr);
    ASSERT_NE(a, nullptr);
    SoundSource slow(*device), fast(*device), next(*device);
    fast.SetPitch(8);  // the same tone over a quarter of a second
    slow.PlayOneShot(*a);  // the oldest, sounding for two seconds
    fast.PlayOneShot(*a);
    ASSERT_TRUE(test::WaitFor([&] { return !fast.IsPlaying(); }));
    ASSERT_TRUE(slow.IsPlaying());
    next.PlayOneShot(*a);
    EXPECT_TRUE(slow.IsPlaying());
    EXPECT_TRUE(next.IsPlaying());
    EXPECT_EQ(device->VoicesPlaying(), 2);
}

// A device opened ahead is the one the next Open with the same options gives, playing into its
// own output; asked for with other options, Open closes it and opens what was asked. Either way
// the environment OpenAL Soft reads is as it was before.
TEST(DeviceOutput, ADeviceOpenedAheadIsTheOneOpenGivesAndTheEnvironmentIsPutBack) {
    test::TempDir dir;
    test::WriteTone(dir / "tone.wav", {0.2, 1, 44100, 440, 0.5});
    auto env = [](const char* name) {
        const char* v = getenv(name);
        return v ? std::string(v) : std::string("(unset)");
    };
    const std::string drivers = env("ALSOFT_DRIVERS"), conf = env("ALSOFT_CONF"), level = env("ALSOFT_LOGLEVEL");
    for (const bool same : {true, false}) {
        SCOPED_TRACE(same ? "the same options" : "other options");
        const auto ahead = dir / "ahead.wav", asked = dir / (same ? "ahead.wav" : "asked.wav");
        std::filesystem::remove(ahead);
        AudioDevice::OpenAhead(AudioDeviceOptions::WaveFile(ahead));
        {
            auto device = AudioDevice::Open(AudioDeviceOptions::WaveFile(asked));
            ASSERT_FALSE(device->IsSilent());
            EXPECT_EQ(env("ALSOFT_DRIVERS"), drivers);
            EXPECT_EQ(env("ALSOFT_CONF"), conf);
            EXPECT_EQ(env("ALSOFT_LOGLEVEL"), level);
            auto clip = AudioClip::Load(*device, dir / "tone.wav", nullptr);
            ASSERT_NE(clip, nullptr);
            SoundSource source(*device);
            source.SetClip(clip);
            source.Play();
            EXPECT_TRUE(test::WaitFor([&] { return !source.IsPlaying(); }));
        }
        auto samples = test::ReadSamples(asked);
        ASSERT_TRUE(samples.has_value());
        EXPECT_GT(samples->Peak(), 0.2f) << "the tone reached the output that was asked for";
    }
}

// What is made and played before the output opening ahead is taken (the game's first scenes load
// meanwhile) waits for it: at the device's first Update the clips get their buffers, the sources
// their voices, and what was played starts; what was stopped, or whose source went, does not.
TEST(DeviceOutput, WhatIsPlayedBeforeTheOutputOpeningAheadIsTakenStartsWhenItIsTaken) {
    test::TempDir dir;
    test::WriteTone(dir / "long.wav", {2.0, 1, 44100});
    test::WriteTone(dir / "other.wav", {2.0, 1, 44100, 660});
    const AudioDeviceOptions options = AudioDeviceOptions::WaveFile(dir / "mix.wav");
    AudioDevice::OpenAhead(options);
    auto device = AudioDevice::Open(options);
    auto clip = AudioClip::Load(*device, dir / "long.wav", nullptr);
    auto other = AudioClip::Load(*device, dir / "other.wav", nullptr);
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NEAR(clip->LengthSeconds(), 2.0f, 0.01f);
    SoundSource looping(*device);
    looping.SetClip(clip);
    looping.SetLoop(true);
    looping.Play();
    SoundSource shots(*device);
    shots.PlayOneShot(*clip);
    shots.PlayOneShot(*other);
    SoundSource stopped(*device);
    stopped.SetClip(clip);
    stopped.Play();
    stopped.PlayOneShot(*other);
    stopped.Stop();
    {
        SoundSource gone(*device);
        gone.PlayOneShot(*clip);
    }
    EXPECT_TRUE(looping.IsPlaying());
    EXPECT_TRUE(shots.IsPlaying());
    EXPECT_FALSE(stopped.IsPlaying());
    EXPECT_EQ(device->SoundsStarted(), 6u);

    device->Update();
    EXPECT_FALSE(device->IsSilent());
    EXPECT_EQ(device->VoicesPlaying(), 3) << "the loop and the two one-shots";
    EXPECT_TRUE(looping.IsPlaying());
    EXPECT_TRUE(shots.IsPlaying());
    EXPECT_FALSE(stopped.IsPlaying());
    stopped.Play();  // the sources made before work as any other
    EXPECT_EQ(device->VoicesPlaying(), 4);
}

TEST(DeviceOutput, WithoutADeviceTheGameRunsSilentAndSaysSoOnce) {
    test::ScopedEnvVar off("SF_AUDIO", "off");
    test::TempDir dir;
    test::WriteTone(dir / "t.wav", {0.1, 1, 44100});
    test::LogCapture log;
    auto device = AudioDevice::Open(AudioDeviceOptions::Null());
    EXPECT_TRUE(device->IsSilent());
    auto clip = AudioClip::Load(*device, dir / "t.wav", nullptr);
    ASSERT_NE(clip, nullptr);  // still decoded and checked
    SoundSource source(*device);
    source.SetClip(clip);
    source.Play();
    source.PlayOneShot(*clip);
    device->Update();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(device->SoundsStarted(), 2u);
    EXPECT_EQ(log.Count(LogLevel::Warning, {"no audio device", "runs silent"}), 1);
    EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
}  // namespace sf
