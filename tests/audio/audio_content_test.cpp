// Sound in content: clips named by their path, the mixer asset's groups, and sources that content
// sets up. A broken sound file or mixer refuses the scene with a message naming what was wrong.
#include <gtest/gtest.h>

#include <fstream>

#include "audio/sfx_manager.hpp"
#include "audio_test_util.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/scene/audio_source.hpp"

namespace sf::test {
namespace {

namespace fs = std::filesystem;

// Builds a small content folder on disk for each test, opens it in a Runtime and loads scene 0,
// then checks either the audio components that came out or the error text. Write puts the text
// files in place, and Make uses it to lay out and open a whole folder on the fixture's runtime.
// Make stops short of loading the scene, so a test calls Make first and then LoadScene itself. The
// table of broken cases does not use Make: it rebuilds the same folder for each case and opens it
// in a new Runtime.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // runtime reads it.
    std::ofstream(file) << text;
}

// A content folder of one scene, the given mixer asset and one good sound.
class AudioContentTest : public ::testing::Test {
  protected:
    // sceneObjects is pasted between the brackets of the objects array, so it is one or more JSON
    // objects separated by commas, without brackets of its own. A failed ASSERT in here returns
    // from Make only; the calling test carries on to its own LoadScene.
    void Make(const std::string& sceneObjects, const std::string& mixer) {
        // copy_file without options throws if the target exists, so Make can run only once per
        // folder.
        fs::copy_file(fs::path(SF_CONTENT_DIR) / "project.json", dir_ / "project.json");
        Write(dir_ / "build.json", R"({"scenes": ["scenes/s.json"]})");
        Write(dir_ / "scenes/s.json", "{\"objects\": [" + sceneObjects + "]}");
        Write(dir_ / "assets/mixer.json", mixer);
        fs::create_directories(dir_ / "sounds");
        WriteTone(dir_ / "sounds/hum.wav", {1.0, 1, 44100});
        std::string error;
        ASSERT_TRUE(rt_.OpenContent(dir_.path(), &error)) << error;
    }
    // Declared before rt_ and so destroyed after it: the runtime is gone before its folder object.
    TempDir dir_;
    Runtime rt_;
};

// Ambient has to stand before Wind, since a parent listed after its child is refused.
const char* kMixer = R"({"type": "AudioMixerAsset", "groups": [
    {"name": "Effects"}, {"name": "Ambient", "volume": -6}, {"name": "Wind", "parent": "Ambient"}]})";

TEST_F(AudioContentTest, ASourceFromContentIsConfiguredRoutedAndPlaysOnAwake) {
    Make(
        R"({"id": "src", "components": [{"type": "AudioSource", "clip": "sounds/hum.wav", "volume": 0.5,
             "pitch": 1.25, "loop": true, "playOnAwake": true, "mixer": {"asset": "mixer"},
             "outputGroup": "Master/Ambient/Wind"}]},
         {"id": "quiet", "components": [{"type": "AudioSource", "clip": "sounds/hum.wav", "playOnAwake": false}]})",
        kMixer);
    std::string error;
    ASSERT_TRUE(rt_.LoadScene(0, &error)) << error;
    rt_.Frame(1.f / 60);
    auto* src = rt_.world().FindObjectByContentId("src")->GetComponent<AudioSource>();
    auto* quiet = rt_.world().FindObjectByContentId("quiet")->GetComponent<AudioSource>();
    ASSERT_TRUE(src && quiet);
    ASSERT_NE(src->clip(), nullptr);
    EXPECT_EQ(src->clip(), quiet->clip());  // loaded once
    EXPECT_FLOAT_EQ(src->volume(), 0.5f);
    EXPECT_FLOAT_EQ(src->pitch(), 1.25f);
    EXPECT_TRUE(src->loop());
    ASSERT_NE(src->outputAudioMixerGroup(), nullptr);
    EXPECT_EQ(src->outputAudioMixerGroup()->Name(), "Wind");
    EXPECT_EQ(src->outputAudioMixerGroup()->Parent()->Name(), "Ambient");
    // The -6 belongs to Ambient; Wind sets no volume and only hangs below it.
    EXPECT_EQ(src->outputAudioMixerGroup()->Parent()->VolumeDb(), -6.f);
    // The clip loops, so this does not depend on how much of the tone the frame used up.
    EXPECT_TRUE(src->isPlaying());
    EXPECT_FALSE(quiet->isPlaying());
    EXPECT_EQ(quiet->outputAudioMixerGroup(), nullptr);

    // Switched off it stops; switched on again it starts again.
    src->gameObject().SetActive(false);
    // No frame runs in between, so SetActive itself has to stop and start the sound.
    EXPECT_FALSE(src->isPlaying());
    src->gameObject().SetActive(true);
    EXPECT_TRUE(src->isPlaying());
}

TEST_F(AudioContentTest, SoundEntriesReadTheirClipsAndDefaults) {
    Make(
        R"({"id": "sfx", "components": [{"type": "MixerController", "masterMixer": {"asset": "mixer"}},
             {"type": "SfxManager", "soundsArray": [{"name": "hum", "Clip": "sounds/hum.wav"}]}]})",
        kMixer);
    std::string error;
    ASSERT_TRUE(rt_.LoadScene(0, &error)) << error;
    auto* sfx = rt_.world().FindObjectByContentId("sfx")->GetComponent<SfxManager>();
    ASSERT_EQ(sfx->soundsArray.size(), 1u);
    const Sounds& hum = sfx->soundsArray[0];
    EXPECT_NE(hum.Clip, nullptr);
    EXPECT_EQ(hum.Volume, 0.f);  // 0 unless content sets it
    EXPECT_EQ(hum.Pitch, 1.f);
    EXPECT_FALSE(hum.loop);
    EXPECT_FALSE(hum.PlayOnAwake);
    // The entry names no group and content may not set Source (the table below has it refused as
    // an unknown field), so both come from the manager. No frame has run: LoadScene alone must
    // have set them up.
    EXPECT_EQ(hum.Source->outputAudioMixerGroup()->Name(), "Effects");
}

TEST_F(AudioContentTest, BrokenSoundsAndMixersRefuseTheSceneNamingTheFault) {
    struct Case {
        const char* name;
        std::string objects;
        std::string mixer;
        std::vector<std::string> pieces;
    };
    // Ends inside the open clip text, so a case adds the file name, the closing quote and the
    // brackets: gone.wav"}]} gives the clip sounds/gone.wav.
    const std::string source =
        R"({"id": "src", "components": [{"type": "AudioSource", "clip": "sounds/)";
    // A faultless scene that refers to the mixer, so the fault lies in the mixer asset alone.
    const std::string routed =
        R"({"id": "src", "components": [{"type": "AudioSource", "mixer": {"asset": "mixer"}}]})";
    // In "clip outside the content" the first .. goes from sounds back to the content root and the
    // second leaves it. A duplicated group is reported at its second use, hence groups[1].
    const Case cases[] = {
        {"missing clip",
         source + R"(gone.wav"}]})",
         kMixer,
         {"scenes/s.json", "object 'src'", "field 'clip'", "gone.wav", "not found"}},
        {"clip that is not a sound",
         R"({"id": "src", "components": [{"type": "AudioSource", "clip": "build.json"}]})",
         kMixer,
         {"field 'clip'", "build.json", "cannot be read"}},
        {"clip outside the content",
         source + R"(../../etc/passwd"}]})",
         kMixer,
         {"field 'clip'", "inside the content folder"}},
        {"absolute clip",
         R"({"id": "src", "components": [{"type": "AudioSource", "clip": "/etc/passwd"}]})",
         kMixer,
         {"field 'clip'", "inside the content folder"}},
        {"clip not a text",
         R"({"id": "src", "components": [{"type": "AudioSource", "clip": 3}]})",
         kMixer,
         {"field 'clip'", "expected a text"}},
        {"entry clip missing",
         R"({"id": "sfx", "components": [{"type": "SfxManager", "soundsArray": [{"name": "a", "Clip": "sounds/no.wav"}]}]})",
         kMixer,
         {"object 'sfx'", "soundsArray[0].Clip", "no.wav"}},
        {"unknown entry field",
         R"({"id": "sfx", "components": [{"type": "SfxManager", "soundsArray": [{"name": "a", "Source": 1}]}]})",
         kMixer,
         {"soundsArray[0].Source", "unknown field"}},
        {"unknown parent",
         routed,
         R"({"type": "AudioMixerAsset", "groups": [{"name": "Effects", "parent": "Music"}]})",
         {"assets/mixer.json", "groups[0]", "'Music'"}},
        {"parent named later",
         routed,
         R"({"type": "AudioMixerAsset", "groups": [{"name": "A", "parent": "B"}, {"name": "B"}]})",
         {"assets/mixer.json", "groups[0]", "'B'"}},
        {"group twice",
         routed,
         R"({"type": "AudioMixerAsset", "groups": [{"name": "Effects"}, {"name": "Effects"}]})",
         {"groups[1]", "used twice"}},
        {"group with a slash",
         routed,
         R"({"type": "AudioMixerAsset", "groups": [{"name": "A/B"}]})",
         {"groups[0]", "'/'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the copy of project.json would throw from the second case on. No sound file
        // is written here, so a case cannot count on hum.wav.
        fs::remove_all(dir_.path());
        fs::create_directories(dir_.path());
        Runtime rt;
        fs::copy_file(fs::path(SF_CONTENT_DIR) / "project.json", dir_ / "project.json");
        Write(dir_ / "build.json", R"({"scenes": ["scenes/s.json"]})");
        Write(dir_ / "scenes/s.json", "{\"objects\": [" + c.objects + "]}");
        Write(dir_ / "assets/mixer.json", c.mixer);
        std::string error;
        // A broken clip or mixer must not stop the content from opening; the fault comes up when
        // the scene is loaded.
        ASSERT_TRUE(rt.OpenContent(dir_.path(), &error)) << error;
        EXPECT_FALSE(rt.LoadScene(0, &error));
        // Each piece must occur somewhere in the one message; their order is not checked.
        for (const std::string& piece : c.pieces)
            EXPECT_NE(error.find(piece), std::string::npos) << error;
        // A refused scene leaves no half-built objects in the world.
        EXPECT_EQ(rt.world().ObjectCount(), 0u);
    }
}

}  // namespace
}  // namespace sf::test
