// The mixer tree: decibels to gain, group search order and exposed parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio_test_util.hpp"
#include "platform/audio/audio.hpp"

namespace sf {
namespace {

// Turns groups into their names in the same order, so a failed comparison prints something
// readable. The pointers must not be null.
std::vector<std::string> Names(const std::vector<AudioMixerGroup*>& groups) {
    std::vector<std::string> names;
    for (const AudioMixerGroup* g : groups) names.push_back(g->Name());
    return names;
}

// The expected gain is 10 to the power of db / 20, except from -80 dB down, where it is exactly
// zero.
struct GainCase {
    float db;
    float gain;
};

class MixerGainTest : public ::testing::TestWithParam<GainCase> {};

// "Volume" works without a call to ExposeParameter: a new mixer already has that name, and it
// drives the master group.
TEST_P(MixerGainTest, ExposedVolumeGivesLinearGain) {
    AudioMixer mixer("Game");
    ASSERT_TRUE(mixer.SetFloat("Volume", GetParam().db));
    EXPECT_NEAR(mixer.LinearGain(mixer.Master()), GetParam().gain, 1e-3f);
}

// For -6.02 dB the exponent is -0.301, which gives 0.5, and +6.02 dB gives 2, so a group may
// amplify. The cases at -79.9 and -80 lie on either side of the step to silence, where the formula
// alone would still give 0.0001.
INSTANTIATE_TEST_SUITE_P(Decibels, MixerGainTest,
                         ::testing::Values(GainCase{0.0f, 1.0f}, GainCase{-6.02f, 0.5f},
                                           GainCase{-20.0f, 0.1f}, GainCase{-79.9f, 1.0116e-4f},
                                           GainCase{-80.0f, 0.0f}, GainCase{-200.0f, 0.0f},
                                           GainCase{6.02f, 2.0f}));

TEST(MixerGain, MultipliesUpTheTreeAndSilenceWins) {
    AudioMixer mixer("Game");
    AudioMixerGroup* effects = mixer.AddGroup("Effects", mixer.Master());
    AudioMixerGroup* jumps = mixer.AddGroup("Jumps", effects);
    // A null parent means the master, so this group ends up beside Effects, which named the master
    // itself.
    AudioMixerGroup* music = mixer.AddGroup("Music", nullptr);
    ASSERT_NE(jumps, nullptr);
    ASSERT_EQ(music->Parent(), mixer.Master());

    // Two halvings lie on the path from Jumps to the root, 0.5 * 0.5 = 0.25, with Jumps itself at
    // 0 dB. Music passes only the master and stays at 0.5.
    mixer.Master()->SetVolumeDb(-6.02f);
    effects->SetVolumeDb(-6.02f);
    EXPECT_NEAR(mixer.LinearGain(jumps), 0.25f, 1e-3f);
    EXPECT_NEAR(mixer.LinearGain(music), 0.5f, 1e-3f);

    // A silent group in the middle brings the groups below it to exactly zero, whatever their own
    // level, and leaves its sibling Music alone.
    effects->SetVolumeDb(-80.0f);
    EXPECT_EQ(mixer.LinearGain(jumps), 0.0f);
    EXPECT_NEAR(mixer.LinearGain(music), 0.5f, 1e-3f);

    // Effects goes back to 0 dB first, so the silence checked next can come only from the master.
    effects->SetVolumeDb(0.0f);
    mixer.SetFloat("Volume", -80.0f);
    EXPECT_EQ(mixer.LinearGain(jumps), 0.0f);
    // No group means a gain of 1 even while the master is silent: a null group lies outside the
    // tree and is not treated as the master.
    EXPECT_EQ(mixer.LinearGain(nullptr), 1.0f);
}

TEST(MixerGain, VolumeIsClampedAndNaNIgnored) {
    AudioMixer mixer("Game");
    AudioMixerGroup* master = mixer.Master();
    master->SetVolumeDb(-300.0f);
    EXPECT_EQ(master->VolumeDb(), AudioMixerGroup::kSilentDb);
    master->SetVolumeDb(90.0f);
    EXPECT_EQ(master->VolumeDb(), AudioMixerGroup::kMaxDb);
    // A level inside the range is set first, so that ignoring the NaN can be told apart from
    // clamping or resetting it.
    master->SetVolumeDb(-3.0f);
    master->SetVolumeDb(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(master->VolumeDb(), -3.0f);
    // Through the parameter the refusal is also reported to the caller, and the level stays as it
    // was.
    EXPECT_FALSE(mixer.SetFloat("Volume", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(master->VolumeDb(), -3.0f);
}

// Groups added out of tree order, so depth-first order differs from the order of adding.
class MixerSearchTest : public ::testing::Test {
  protected:
    // The tree built here is Master with Music, Effects and UI; Music holds Menu; Effects holds
    // Jumps and Coins; Jumps holds Boost. The expected lists below depend on this order of adding,
    // since siblings are returned in it.
    MixerSearchTest() {
        AudioMixerGroup* music = mixer.AddGroup("Music", mixer.Master());
        AudioMixerGroup* effects = mixer.AddGroup("Effects", mixer.Master());
        AudioMixerGroup* jumps = mixer.AddGroup("Jumps", effects);
        mixer.AddGroup("UI", mixer.Master());
        mixer.AddGroup("Menu", music);
        mixer.AddGroup("Boost", jumps);
        mixer.AddGroup("Coins", effects);
    }
    // Declared below the constructor but built before its body runs, so the groups can be added
    // there.
    AudioMixer mixer{"Game"};
};

TEST_F(MixerSearchTest, PathReturnsGroupThenItsSubtreeDepthFirst) {
    struct Case {
        const char* path;
        std::vector<std::string> expected;
    };
    // A trailing slash makes no difference. A path that matches nothing gives an empty list, not
    // the nearest group above it.
    const Case cases[] = {
        {"Master", {"Master", "Music", "Menu", "Effects", "Jumps", "Boost", "Coins", "UI"}},
        {"Master/", {"Master", "Music", "Menu", "Effects", "Jumps", "Boost", "Coins", "UI"}},
        {"Master/Effects", {"Effects", "Jumps", "Boost", "Coins"}},
        {"Master/Effects/Jumps", {"Jumps", "Boost"}},
        {"Master/Music/Menu", {"Menu"}},
        {"Master/Nothing", {}},
        {"Effects", {}},  // paths start at the master
        {"", {}},
    };
    // Filled beforehand: the search must replace, not append.
    std::vector<AudioMixerGroup*> found{mixer.Master(), mixer.Master()};
    // The same vector goes through each search, so the cases expecting nothing also show that the
    // groups left by the case before are cleared.
    for (const Case& c : cases) {
        mixer.FindMatchingGroups(c.path, found);
        EXPECT_EQ(Names(found), c.expected) << "path '" << c.path << "'";
    }
}

TEST_F(MixerSearchTest, GroupsKnowTheirPlace) {
    std::vector<AudioMixerGroup*> found;
    mixer.FindMatchingGroups("Master/Effects/Jumps/Boost", found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->Parent()->Name(), "Jumps");
    EXPECT_EQ(found[0]->Parent()->Parent()->Name(), "Effects");
    // Only direct children are listed, in the order they were added; Menu, Jumps and the deeper
    // groups are missing from it.
    EXPECT_EQ(Names(mixer.Master()->Children()),
              (std::vector<std::string>{"Music", "Effects", "UI"}));
}

// A name may not be empty or contain a slash, which separates the groups in a search path, and a
// parent must belong to the same mixer. A refusal returns null and leaves both trees unchanged.
TEST(MixerGroups, BadGroupsAreRefusedWithAnError) {
    AudioMixer mixer("Game");
    AudioMixer other("Other");
    test::LogCapture log;
    EXPECT_EQ(mixer.AddGroup("", nullptr), nullptr);
    EXPECT_EQ(mixer.AddGroup("Effects/Jumps", nullptr), nullptr);
    EXPECT_EQ(mixer.AddGroup("Effects", other.Master()), nullptr);
    // Each message names the mixer that refused, so the count includes the case where the parent
    // came from the other one.
    EXPECT_EQ(log.Count(LogLevel::Error, {"Game"}), 3);
    EXPECT_TRUE(mixer.Master()->Children().empty());
    EXPECT_TRUE(other.Master()->Children().empty());
}

TEST(MixerParameters, ExposedNamesDriveTheirGroup) {
    AudioMixer mixer("Game");
    AudioMixerGroup* music = mixer.AddGroup("Music", nullptr);
    AudioMixerGroup* effects = mixer.AddGroup("Effects", nullptr);
    mixer.ExposeParameter("MusicVolume", music);

    // Starts at a value other than the expected 0, so the check fails if GetFloat returns true
    // without writing.
    float db = 1;
    EXPECT_TRUE(mixer.GetFloat("Volume", db));
    EXPECT_EQ(db, 0.0f);

    EXPECT_TRUE(mixer.SetFloat("MusicVolume", -12.0f));
    EXPECT_EQ(music->VolumeDb(), -12.0f);
    EXPECT_EQ(mixer.Master()->VolumeDb(), 0.0f);
    // The exponent is -0.6, a gain of about 0.251. The master is still at 0 dB and adds nothing.
    EXPECT_NEAR(mixer.LinearGain(music), std::pow(10.0f, -12.0f / 20.0f), 1e-5f);
    EXPECT_TRUE(mixer.GetFloat("MusicVolume", db));
    EXPECT_EQ(db, -12.0f);

    // An unknown name must leave the caller's variable untouched, and 7 is a value no group here
    // has.
    db = 7;
    EXPECT_FALSE(mixer.SetFloat("SfxVolume", -3.0f));
    EXPECT_FALSE(mixer.GetFloat("SfxVolume", db));
    EXPECT_EQ(db, 7.0f);

    // Exposing the name again moves it.
    mixer.ExposeParameter("MusicVolume", effects);
    // The name now drives Effects alone, while Music keeps the -12 dB it was given before the
    // move.
    EXPECT_TRUE(mixer.SetFloat("MusicVolume", -6.0f));
    EXPECT_EQ(effects->VolumeDb(), -6.0f);
    EXPECT_EQ(music->VolumeDb(), -12.0f);

    AudioMixer other("Other");
    test::LogCapture log;
    // A mixer exposes only its own groups. The refusal logs one error and does not register the
    // name, so the SetFloat that follows finds nothing to set.
    other.ExposeParameter("Stolen", music);
    EXPECT_FALSE(other.SetFloat("Stolen", 0.0f));
    EXPECT_EQ(log.Count(LogLevel::Error, {"Stolen"}), 1);
}

}  // namespace
}  // namespace sf
