// The sound manager and the mixer controller: the stored sound setting, playing by name, the
// fade after a duration, overlapping one-shots and routing to the mixer's groups.
#include "audio/sfx_manager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/mixer_controller.hpp"
#include "audio_test_util.hpp"
#include "flow/save_data.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/audio_system.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

// A runtime whose sound goes to a wave file (so sources really play), a mixer laid out as the
// game expects, and two clips.
class SfxTest : public ::testing::Test {
  protected:
    SfxTest() {
        AudioSystem::SetDeviceOptions(AudioDeviceOptions::WaveFile(dir_ / "mix.wav"));
        fixture_ = std::make_unique<GameFixture>();
        effects_ = mixer_.mixer().AddGroup("Effects", nullptr);
        ambient_ = mixer_.mixer().AddGroup("Ambient", nullptr);
        WriteTone(dir_ / "long.wav", {3.0, 1, 44100, 440});
        WriteTone(dir_ / "other.wav", {3.0, 1, 44100, 660});
        audio_ = fixture_->rt.FindSystem<AudioSystem>();
        longClip_ = audio_->Clip((dir_ / "long.wav").string(), nullptr);
        otherClip_ = audio_->Clip((dir_ / "other.wav").string(), nullptr);
    }
    ~SfxTest() override {
        fixture_.reset();
        AudioSystem::SetDeviceOptions(AudioDeviceOptions::Null());
    }

    Sounds Entry(std::string name, std::shared_ptr<AudioClip> clip, float volume = 0.8f,
                 bool loop = false) {
        Sounds s;
        s.name = std::move(name);
        s.Clip = std::move(clip);
        s.Volume = volume;
        s.loop = loop;
        return s;
    }
    // A SaveData (with the sound state, when given) and a manager with these entries, started.
    SfxManager* MakeManager(std::vector<Sounds> entries, std::optional<int> soundState = 1) {
        SaveData* save = fixture_->Add<SaveData>("save");
        if (soundState) save->SaveSettingState(PrefKeys::Setting::Sound, *soundState);
        GameObject* go = fixture_->rt.world().CreateObject("sfx");
        go->SetActive(false);  // fields first, then set-up, as content does
        go->AddComponent<MixerController>()->masterMixer = &mixer_;
        SfxManager* sfx = go->AddComponent<SfxManager>();
        sfx->soundsArray = std::move(entries);
        go->SetActive(true);
        fixture_->Frames(1);
        return sfx;
    }
    float MasterDb() const {
        float db = 1;
        EXPECT_TRUE(mixer_.GetFloat("Volume", db));
        return db;
    }
    int Voices() { return audio_->Device().VoicesPlaying(); }

    TempDir dir_;
    std::unique_ptr<GameFixture> fixture_;
    AudioMixerAsset mixer_;
    AudioMixerGroup* effects_ = nullptr;
    AudioMixerGroup* ambient_ = nullptr;
    AudioSystem* audio_ = nullptr;
    std::shared_ptr<AudioClip> longClip_, otherClip_;
};

TEST_F(SfxTest, TheStoredSoundSettingSwitchesTheMixAtStart) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        float db;
    };
    const Case cases[] = {
        {"absent", std::nullopt, -80}, {"on", 1, 0}, {"two", 2, -80}, {"zero", 0, -80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mixer_.SetFloat("Volume", -33);  // neither answer
        SfxManager* sfx = MakeManager({}, c.stored);
        EXPECT_EQ(MasterDb(), c.db);
        Destroy(&sfx->gameObject());
        Destroy(&SaveData::Instance->gameObject());
        fixture_->Frames(1);
    }
}

TEST_F(SfxTest, RestrictSoundsSwitchesTheWholeMix) {
    SfxManager* sfx = MakeManager({Entry("hum", longClip_)}, std::nullopt);
    ASSERT_EQ(MasterDb(), -80);
    sfx->RestrictSounds(true);
    EXPECT_EQ(MasterDb(), 0);
    EXPECT_NEAR(mixer_.mixer().LinearGain(effects_), 1.f, 1e-6f);
    sfx->RestrictSounds(false);
    EXPECT_EQ(MasterDb(), -80);
    EXPECT_EQ(mixer_.mixer().LinearGain(effects_), 0.f);
}

TEST_F(SfxTest, EachEntryGetsItsOwnConfiguredSourceInTheEffectsGroup) {
    Sounds pitched = Entry("hum", longClip_, 0.3f, true);
    pitched.Pitch = 1.5f;
    SfxManager* sfx = MakeManager({pitched, Entry("ping", otherClip_)});
    ASSERT_EQ(sfx->soundsArray.size(), 2u);
    std::vector<AudioSource*> sources;
    sfx->gameObject().GetComponentsInChildren(sources);
    EXPECT_EQ(sources.size(), 2u);
    const AudioSource* a = sfx->soundsArray[0].Source.Get();
    const AudioSource* b = sfx->soundsArray[1].Source.Get();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->clip(), longClip_.get());
    EXPECT_FLOAT_EQ(a->volume(), 0.3f);
    EXPECT_FLOAT_EQ(a->pitch(), 1.5f);
    EXPECT_TRUE(a->loop());
    EXPECT_FALSE(a->playOnAwake());
    EXPECT_EQ(a->outputAudioMixerGroup(), effects_);
    EXPECT_EQ(b->clip(), otherClip_.get());
    EXPECT_FALSE(b->loop());
    EXPECT_EQ(b->outputAudioMixerGroup(), effects_);
    EXPECT_EQ(sfx->mixerController.Get(), sfx->gameObject().GetComponent<MixerController>());
    EXPECT_EQ(Voices(), 0);  // nothing plays on its own
}

TEST_F(SfxTest, PlayOnAwakeEntriesStartWithTheScene) {
    Sounds wind = Entry("wind", longClip_, 0.4f, true);
    wind.PlayOnAwake = true;
    SfxManager* sfx = MakeManager({wind, Entry("ping", otherClip_)});
    EXPECT_TRUE(sfx->soundsArray[0].Source->isPlaying());
    EXPECT_FALSE(sfx->soundsArray[1].Source->isPlaying());
}

TEST_F(SfxTest, TheFirstEntryOfADuplicatedNameIsTheOnePlayed) {
    SfxManager* sfx = MakeManager({Entry("coin", longClip_), Entry("coin", otherClip_)});
    sfx->Play("coin");
    EXPECT_TRUE(sfx->soundsArray[0].Source->isPlaying());
    EXPECT_FALSE(sfx->soundsArray[1].Source->isPlaying());
    sfx->PlayOneShot("coin");
    EXPECT_FALSE(sfx->soundsArray[1].Source->isPlaying());
    EXPECT_EQ(Voices(), 2);
}

TEST_F(SfxTest, NamesAreMatchedExactlyAndAMissIsReported) {
    SfxManager* sfx = MakeManager({Entry("coin", longClip_)});
    LogCapture log;
    for (const char* name : {"Coin", "coin ", "", "coins"}) {
        sfx->Play(name);
        sfx->Play(name, 1.f);
        sfx->PlayOneShot(name);
    }
    EXPECT_EQ(Voices(), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning, {"no sound is named"}), 12);
}

TEST_F(SfxTest, OneShotsOverlapWhilePlayReplacesWhatTheSourcePlayed) {
    SfxManager* sfx = MakeManager({Entry("hum", longClip_, 0.8f, true)});
    sfx->Play("hum");
    sfx->Play("hum");
    EXPECT_EQ(Voices(), 1);
    sfx->PlayOneShot("hum");
    EXPECT_EQ(Voices(), 2);
    sfx->PlayOneShot("hum");
    EXPECT_EQ(Voices(), 3);
    EXPECT_TRUE(sfx->soundsArray[0].Source->isPlaying());
}

TEST_F(SfxTest, PlayForADurationFadesLinearlyOverOneSecondThenStopsAndRestoresTheVolume) {
    SfxManager* sfx = MakeManager({Entry("hum", longClip_, 0.8f, true)});
    AudioSource* source = sfx->soundsArray[0].Source.Get();
    const float dt = 0.05f;
    const double start = Time::Now();
    sfx->Play("hum", 2.f);

    struct Sample {
        double t;
        float volume;
        bool playing;
    };
    std::vector<Sample> samples;
    for (int i = 0; i < 80; ++i) {
        fixture_->Frames(1, dt);
        samples.push_back({Time::Now() - start, source->volume(), source->isPlaying()});
    }
    double stoppedAt = -1;
    float previous = 0.8f;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.t);
        if (s.t < 2.0 - 1e-3) {
            EXPECT_FLOAT_EQ(s.volume, 0.8f);
            EXPECT_TRUE(s.playing);
        } else if (s.playing) {
            // On the line from 0.8 down to 0, a frame's worth lower each frame.
            EXPECT_LE(s.volume, previous);
            EXPECT_NEAR(previous - s.volume, s.volume == previous ? 0.f : 0.8f * dt, 1e-3f);
            EXPECT_NEAR(s.volume, 0.8f * (1.f - static_cast<float>(s.t - 2.0)), 0.8f * dt + 1e-3f);
        } else {
            if (stoppedAt < 0) stoppedAt = s.t;
            EXPECT_FLOAT_EQ(s.volume, 0.8f);
        }
        previous = s.volume;
    }
    EXPECT_GE(stoppedAt, 3.0 - 1e-3);
    EXPECT_LE(stoppedAt, 3.0 + 2 * dt + 1e-3);
    // The next play is at the configured level.
    sfx->Play("hum");
    EXPECT_FLOAT_EQ(source->volume(), 0.8f);
    EXPECT_TRUE(source->isPlaying());
}

// Two fades of one sound side by side: each stops the source at its own end and puts back the
// volume it read when its own wait ended. A fade whose wait ends during the first fade reads a
// partly faded volume and leaves the sound at it; one whose wait ends after it reads the
// configured volume. Frames of 1/16 s keep the clock exact.
TEST_F(SfxTest, OverlappingFadesEachPutBackTheVolumeTheyReadWhenTheirWaitEnded) {
    struct Case {
        const char* name;
        double secondAfter;  // the second Play(hum, 2) this long after the first
        float read;          // the volume the second fade reads
    };
    const Case cases[] = {
        {"wait ends half-way into the first fade", 0.5, 0.4f},
        {"wait ends a quarter into the first fade", 0.25, 0.6f},
        {"wait ends after the first fade", 1.5, 0.8f},
    };
    const float dt = 1.f / 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SfxManager* sfx = MakeManager({Entry("hum", longClip_, 0.8f, true)});
        AudioSource* source = sfx->soundsArray[0].Source.Get();
        const double start = Time::Now();
        sfx->Play("hum", 2.f);
        fixture_->Frames(static_cast<int>(c.secondAfter / dt), dt);
        sfx->Play("hum", 2.f);
        const double second = Time::Now();

        std::vector<float> atWaitEnd, later;  // the volume after each frame, by the second's wait
        double stoppedAt = -1;
        for (int i = 0; i < 80; ++i) {
            fixture_->Frames(1, dt);
            const double since = Time::Now() - second;
            if (since > 2.0 - dt / 2 && since < 2.0 + 1.5 * dt) atWaitEnd.push_back(source->volume());
            if (since > 2.0 + 1.5 * dt) later.push_back(source->volume());
            if (stoppedAt < 0 && !source->isPlaying()) stoppedAt = Time::Now() - start;
        }
        // The first fade stops the sound at its own end, a frame after its line reaches 0 at 3 s.
        EXPECT_GE(stoppedAt, 3.0 - 1e-3);
        EXPECT_LE(stoppedAt, 3.0 + 2 * dt + 1e-3);
        // After its stop the sound is back at the volume the second fade read when its wait ended
        // (the clock's rounding decides which of the two frames by 2 s that is): a point of the
        // first fade's line, or the configured level once the first fade has ended.
        EXPECT_FALSE(source->isPlaying());
        const float read = source->volume();
        EXPECT_NEAR(read, c.read, 0.8f * dt + 1e-4f);
        EXPECT_NE(std::find(atWaitEnd.begin(), atWaitEnd.end(), read), atWaitEnd.end());
        // Its line starts there and never climbs back above it.
        ASSERT_FALSE(later.empty());
        EXPECT_LE(*std::max_element(later.begin(), later.end()), read);
        // The next play is at that level: a fade that read part-way keeps the sound quieter.
        sfx->Play("hum");
        EXPECT_FLOAT_EQ(source->volume(), read);
        Destroy(&sfx->gameObject());
        Destroy(&SaveData::Instance->gameObject());
        fixture_->Frames(1, dt);
    }
}

// Deactivating the manager ends its fades where they are: the volume stays where the fade had
// brought it, and the ended fade neither restores it nor comes back to stop a later play.
TEST_F(SfxTest, DeactivatingTheManagerEndsItsFadesAndRestoresNothing) {
    SfxManager* sfx = MakeManager({Entry("hum", longClip_, 0.8f, true)});
    AudioSource* source = sfx->soundsArray[0].Source.Get();
    sfx->Play("hum", 0.5f);
    fixture_->Frames(16, 1.f / 16);  // 1 s: half-way into the fade
    const float midFade = source->volume();
    ASSERT_NEAR(midFade, 0.4f, 0.8f / 16 + 1e-6f);
    sfx->gameObject().SetActive(false);
    EXPECT_FLOAT_EQ(source->volume(), midFade);
    sfx->gameObject().SetActive(true);
    EXPECT_FLOAT_EQ(source->volume(), midFade);
    sfx->Play("hum");
    EXPECT_TRUE(source->isPlaying());
    fixture_->Frames(40, 1.f / 16);  // past where the fade would have stopped and restored
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->volume(), midFade);
}

TEST_F(SfxTest, WithTheClockStoppedTheFadeWaits) {
    SfxManager* sfx = MakeManager({Entry("hum", longClip_, 0.8f, true)});
    AudioSource* source = sfx->soundsArray[0].Source.Get();
    sfx->Play("hum", 0.5f);
    fixture_->Frames(20, 0.05f);  // 1 s: half-way into the fade
    Time::SetTimeScale(0);
    fixture_->Frames(1, 0.05f);  // the fade applies the step the last running frame owed
    const float midFade = source->volume();
    EXPECT_LT(midFade, 0.8f);
    EXPECT_GT(midFade, 0.f);
    fixture_->Frames(100, 0.05f);
    EXPECT_FLOAT_EQ(source->volume(), midFade);
    EXPECT_TRUE(source->isPlaying());
    Time::SetTimeScale(1);
    fixture_->Frames(30, 0.05f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->volume(), 0.8f);
}

TEST_F(SfxTest, SetMixerRoutesByTheMasterSearchAndIgnoresOtherValues) {
    SfxManager* sfx = MakeManager({Entry("hum", longClip_)});
    MixerController* mc = sfx->mixerController.Get();
    AudioSource* source = sfx->soundsArray[0].Source.Get();
    struct Case {
        int soundType;
        AudioMixerGroup* expected;
    };
    const Case cases[] = {
        {1, ambient_}, {5, ambient_}, {-1, ambient_}, {0, effects_}, {5, effects_}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soundType);
        mc->SetMixer(static_cast<MixerController::SoundType>(c.soundType), source);
        EXPECT_EQ(source->outputAudioMixerGroup(), c.expected);
    }
}

TEST_F(SfxTest, SetMixerWithTooFewGroupsKeepsTheSourceWhereItIs) {
    AudioMixerAsset small;
    small.mixer().AddGroup("Effects", nullptr);
    SfxManager* sfx = MakeManager({Entry("hum", longClip_)});
    MixerController* mc = sfx->mixerController.Get();
    mc->masterMixer = &small;
    AudioSource* source = sfx->soundsArray[0].Source.Get();
    LogCapture log;
    mc->SetMixer(MixerController::SoundType::ambient, source);
    EXPECT_EQ(source->outputAudioMixerGroup(), effects_);
    EXPECT_EQ(log.Count(LogLevel::Error, {"MixerController"}), 1);
}

TEST_F(SfxTest, PlayOneShotOnAGivenSourceUsesTheEntrysClipAndKeepsThatSourcesOutput) {
    SfxManager* sfx = MakeManager({Entry("hum", longClip_), Entry("ping", otherClip_)});
    AudioSource* other = fixture_->Add<AudioSource>("music");
    other->SetOutputAudioMixerGroup(ambient_);
    sfx->PlayOneShot(other, 1);
    EXPECT_TRUE(other->isPlaying());
    EXPECT_EQ(other->outputAudioMixerGroup(), ambient_);
    EXPECT_FALSE(sfx->soundsArray[1].Source->isPlaying());
    EXPECT_EQ(Voices(), 1);

    LogCapture log;
    sfx->PlayOneShot(other, 2);
    sfx->PlayOneShot(other, -1);
    EXPECT_EQ(Voices(), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, {"there is no sound"}), 2);
}

TEST_F(SfxTest, AManagerWithoutAControllerGetsOneAndSaysItHasNoMixer) {
    LogCapture log;
    fixture_->Add<SaveData>("save");
    GameObject* go = fixture_->rt.world().CreateObject("sfx");
    go->SetActive(false);
    SfxManager* sfx = go->AddComponent<SfxManager>();
    sfx->soundsArray = {Entry("hum", longClip_)};
    go->SetActive(true);
    fixture_->Frames(1);
    ASSERT_NE(go->GetComponent<MixerController>(), nullptr);
    EXPECT_EQ(sfx->mixerController.Get(), go->GetComponent<MixerController>());
    sfx->Play("hum");
    EXPECT_TRUE(sfx->soundsArray[0].Source->isPlaying());
    EXPECT_EQ(log.Count(LogLevel::Error, {"no masterMixer"}), 1);
}

// What reaches the output: the stored setting decides whether a played sound is heard.
TEST(SfxOutput, APlayedSoundLeavesSamplesInTheMixAndAMutedMixIsSilent) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        bool heard;
    };
    const Case cases[] = {{"on", 1, true}, {"absent", std::nullopt, false}, {"two", 2, false}};
    TempDir dir;
    WriteTone(dir / "ping.wav", {0.15, 1, 44100, 880, 0.5});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto wave = dir / (std::string(c.name) + ".wav");
        AudioSystem::SetDeviceOptions(AudioDeviceOptions::WaveFile(wave));
        {
            GameFixture game;
            AudioMixerAsset mixer;
            mixer.mixer().AddGroup("Effects", nullptr);
            mixer.mixer().AddGroup("Ambient", nullptr);
            SaveData* save = game.Add<SaveData>("save");
            if (c.stored) save->SaveSettingState(PrefKeys::Setting::Sound, *c.stored);
            GameObject* go = game.rt.world().CreateObject("sfx");
            go->SetActive(false);
            go->AddComponent<MixerController>()->masterMixer = &mixer;
            SfxManager* sfx = go->AddComponent<SfxManager>();
            Sounds ping;
            ping.name = "ping";
            ping.Volume = 1;
            ping.Clip =
                game.rt.FindSystem<AudioSystem>()->Clip((dir / "ping.wav").string(), nullptr);
            ASSERT_TRUE(ping.Clip);
            sfx->soundsArray = {ping};
            go->SetActive(true);
            game.Frames(1);
            sfx->Play("ping");
            AudioSource* source = sfx->soundsArray[0].Source.Get();
            ASSERT_TRUE(source->isPlaying());
            // The wave writer mixes in real time; this only bounds the wait.
            ASSERT_TRUE(WaitFor([&] {
                game.Frames(1);
                return !source->isPlaying();
            }));
        }  // the runtime closes the device, which finishes the file
        auto samples = ReadSamples(wave);
        ASSERT_TRUE(samples.has_value());
        ASSERT_GT(samples->Frames(), 44100 / 10);
        if (c.heard) {
            EXPECT_GT(samples->Peak(), 0.2f);
        } else {
            EXPECT_EQ(samples->Peak(), 0.0f);
        }
    }
    AudioSystem::SetDeviceOptions(AudioDeviceOptions::Null());
}

// A settings toggle during play: the sound goes quiet at once, not at its next play and not when
// it ends. Every wait is on what the wave writer has written, never on the clock, so a slow or
// emulated machine changes how long the test takes and not what it sees: a looping hum is heard
// in the mix, the sound is switched off, and from a short stretch after that point on (the
// writer's buffers and OpenAL Soft's gain ramp, counted in samples) the mix is silent while the
// hum still plays.
TEST(SfxOutput, SwitchingTheSoundOffSilencesWhatIsPlaying) {
    constexpr float kLoud = 0.01f;
    constexpr std::int64_t kLatency = 44100 / 4;  // frames mixed before the switch reaches the mix
    constexpr std::int64_t kHeld = 44100 / 4;     // silent frames seen while the hum still plays
    TempDir dir;
    WriteTone(dir / "long.wav", {1.0, 1, 44100, 440, 0.5});
    const auto wave = dir / "mix.wav";
    auto framesSoFar = [&] {
        auto mix = ReadWaveSoFar(wave);
        return mix ? mix->Frames() : 0;
    };
    std::int64_t switchedAt = 0;
    AudioSystem::SetDeviceOptions(AudioDeviceOptions::WaveFile(wave));
    {
        GameFixture game;
        AudioMixerAsset mixer;
        mixer.mixer().AddGroup("Effects", nullptr);
        game.Add<SaveData>("save")->SaveSettingState(PrefKeys::Setting::Sound, 1);
        GameObject* go = game.rt.world().CreateObject("sfx");
        go->SetActive(false);
        go->AddComponent<MixerController>()->masterMixer = &mixer;
        SfxManager* sfx = go->AddComponent<SfxManager>();
        Sounds hum;
        hum.name = "hum";
        hum.Volume = 1;
        hum.loop = true;
        hum.Clip = game.rt.FindSystem<AudioSystem>()->Clip((dir / "long.wav").string(), nullptr);
        ASSERT_TRUE(hum.Clip);
        sfx->soundsArray = {hum};
        go->SetActive(true);
        game.Frames(1);
        sfx->Play("hum");
        AudioSource* source = sfx->soundsArray[0].Source.Get();
        ASSERT_TRUE(WaitFor([&] {
            game.Frames(1);
            auto mix = ReadWaveSoFar(wave);
            return mix && mix->FirstLoud(kLoud).has_value();
        })) << "the hum never reached the mix";
        sfx->RestrictSounds(false);
        game.Frames(1);
        switchedAt = framesSoFar();
        ASSERT_TRUE(WaitFor([&] {
            game.Frames(1);
            return framesSoFar() >= switchedAt + kLatency + kHeld;
        }));
        EXPECT_TRUE(source->isPlaying()) << "the hum loops: only the switch can quiet it";
    }  // the runtime closes the device, which finishes the file
    AudioSystem::SetDeviceOptions(AudioDeviceOptions::Null());
    auto samples = ReadSamples(wave);
    ASSERT_TRUE(samples.has_value());
    ASSERT_GE(samples->Frames(), switchedAt + kLatency + kHeld);
    const auto first = samples->FirstLoud(kLoud);
    ASSERT_TRUE(first.has_value());
    EXPECT_LT(*first, switchedAt) << "heard before the switch";
    EXPECT_LT(samples->Peak(switchedAt + kLatency), kLoud) << "silent from just after it on";
}

TEST(ShippedMixer, TheMasterSearchGivesMasterThenEffectsThenAmbient) {
    Runtime rt;
    std::string error;
    ASSERT_TRUE(rt.OpenContent(SF_CONTENT_DIR, &error)) << error;
    auto* mixer = dynamic_cast<AudioMixerAsset*>(rt.content().GetAsset("mixer", &error));
    ASSERT_NE(mixer, nullptr) << error;
    std::vector<AudioMixerGroup*> groups;
    mixer->FindMatchingGroups("Master", groups);
    std::vector<std::string> names;
    for (auto* g : groups) names.push_back(g->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Master", "Effects", "Ambient"}));
    float db = 1;
    EXPECT_TRUE(mixer->GetFloat("Volume", db));
    EXPECT_EQ(db, 0.f);
}

}  // namespace
}  // namespace sf::test
