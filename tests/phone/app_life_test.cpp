// The app's life on a phone as the runtime handles it: in the background the game clock stands
// still, every sound stops where it is and plays on when the app is back, and the store is asked
// to get every change to its file; low memory lets go of clips no one plays. Events come through
// SDL's queue and a headless window, as a phone's would.
#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/render/window.hpp"
#include "platform/scene/audio_system.hpp"
#include "platform/storage/key_value_store.hpp"
#include "phone_play.hpp"

namespace sf::test {
namespace {

// Counts what the runtime tells its systems.
class Listener : public RuntimeSystem {
public:
    std::vector<bool> background;
    int lowMemory = 0;
    void ApplicationBackground(bool in) override { background.push_back(in); }
    void LowMemory() override { ++lowMemory; }
};

class AppLifeTest : public ::testing::Test {
protected:
    Runtime rt;
    SlowStore store;
    Listener listener;
    std::unique_ptr<Window> window;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(rt.OpenContent(SF_CONTENT_DIR, &error)) << error;
        rt.SetStore(&store);
        rt.AddSystem(&listener);
        rt.world().AddScene("test", "", 1);
        WindowOptions options;
        options.headless = true;
        options.width = 54;
        options.height = 96;
        window = Window::Create(options, &error);
        ASSERT_NE(window, nullptr) << error;
        std::vector<InputEvent> drain;
        window->PollEvents(drain);
    }
    // One frame of the game loop with these SDL events waiting.
    void Frame(std::initializer_list<Uint32> sdlEvents) {
        for (Uint32 type : sdlEvents) {
            SDL_Event e{};
            e.type = type;
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
        std::vector<InputEvent> events;
        window->PollEvents(events);
        for (const InputEvent& e : events) rt.QueueInput(e);
        rt.Frame(1.f / 60);
    }
};

TEST_F(AppLifeTest, TheBackgroundStopsTheClockOnceAndStoresProgress) {
    Frame({});
    const double before = rt.clock().time;
    store.Set("Level", 4);
    Frame({SDL_APP_WILLENTERBACKGROUND});
    EXPECT_TRUE(rt.InBackground());
    EXPECT_EQ(store.flushes, 1);
    EXPECT_EQ(store.onDisk.at("Level"), 4);
    Frame({SDL_APP_DIDENTERBACKGROUND});  // the second of the pair changes nothing
    rt.clock().timeScale = 3;             // nor does a game that sets the scale
    Frame({});
    EXPECT_EQ(rt.clock().time, before);
    EXPECT_EQ(store.flushes, 1);

    Frame({SDL_APP_WILLENTERFOREGROUND, SDL_APP_DIDENTERFOREGROUND});
    EXPECT_FALSE(rt.InBackground());
    EXPECT_GT(rt.clock().time, before);
    EXPECT_EQ(listener.background, (std::vector<bool>{true, false}));
}

TEST_F(AppLifeTest, TheGameSeesEachChangeInTheFrameItHappens) {
    struct Seen {
        bool went, came, low, in;
    };
    std::vector<Seen> seen;
    auto look = [&] {
        seen.push_back({Application::WentToBackground(), Application::CameToForeground(), Application::LowMemory(),
                        Application::InBackground()});
    };
    Frame({SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND});
    look();
    Frame({});
    look();
    Frame({SDL_APP_DIDENTERFOREGROUND, SDL_APP_LOWMEMORY});
    look();
    Frame({});
    look();
    const Seen expected[] = {{true, false, false, true}, {false, false, false, true}, {false, true, true, false},
                             {false, false, false, false}};
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].went, expected[i].went) << i;
        EXPECT_EQ(seen[i].came, expected[i].came) << i;
        EXPECT_EQ(seen[i].low, expected[i].low) << i;
        EXPECT_EQ(seen[i].in, expected[i].in) << i;
    }
    EXPECT_EQ(listener.lowMemory, 1);
    EXPECT_EQ(rt.LowMemoryWarnings(), 1u);
}

TEST_F(AppLifeTest, SoundsStopWhereTheyAreInTheBackgroundAndPlayOnAfter) {
    AudioSystem* audio = rt.FindSystem<AudioSystem>();
    ASSERT_NE(audio, nullptr);
    std::string error;
    auto wind = audio->Clip("sounds/wind.wav", &error);
    ASSERT_NE(wind, nullptr) << error;
    AudioDevice& device = audio->Device();
    if (device.IsSilent()) GTEST_SKIP() << "no audio output here, not even OpenAL Soft's null one";
    SoundSource source(device);
    source.SetClip(wind);
    source.SetLoop(true);
    source.Play();
    source.PlayOneShot(*wind);
    EXPECT_EQ(device.VoicesPlaying(), 2);

    Frame({SDL_APP_WILLENTERBACKGROUND});
    EXPECT_TRUE(device.Paused());
    EXPECT_EQ(device.VoicesPlaying(), 0);
    Frame({});
    Frame({});  // a paused one-shot is not handed back as finished
    Frame({SDL_APP_DIDENTERFOREGROUND});
    EXPECT_FALSE(device.Paused());
    EXPECT_EQ(device.VoicesPlaying(), 2);
}

TEST_F(AppLifeTest, LowMemoryLetsGoOfClipsNoOneHolds) {
    AudioSystem* audio = rt.FindSystem<AudioSystem>();
    std::string error;
    std::shared_ptr<AudioClip> held = audio->Clip("sounds/coin.wav", &error);
    ASSERT_NE(held, nullptr) << error;
    ASSERT_NE(audio->Clip("sounds/tap.wav", &error), nullptr) << error;
    EXPECT_EQ(audio->ClipsKept(), 2u);
    Frame({SDL_APP_LOWMEMORY});
    EXPECT_EQ(audio->ClipsKept(), 1u);
    EXPECT_EQ(audio->Clip("sounds/coin.wav", &error), held);
    EXPECT_NE(audio->Clip("sounds/tap.wav", &error), nullptr);  // loaded again when asked for
    EXPECT_EQ(audio->ClipsKept(), 2u);
}

}  // namespace
}  // namespace sf::test
