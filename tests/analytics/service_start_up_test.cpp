// The analytics and social start-up components: progression events with their exact texts, which
// copy wins when scenes bring more, app activations that wait for the social client, and the
// dependency check that switches collection on whatever it finds.
#include "analytics/service_start_up.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "analytics/ga_data_event_manager.hpp"
#include "platform/core/log.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

// Readiness comes when the test says so.
class FakeSocial : public SocialService {
  public:
    bool ready = false;
    int inits = 0;
    int activations = 0;
    bool IsInitialized() const override { return ready; }
    // Counts the request but leaves `ready` alone, so a test can keep the client in its
    // initialising state for as long as it needs.
    void Init() override { ++inits; }
    void ActivateApp() override { ++activations; }
};

// Completes on a thread of its own with the status the test sets.
class FakeDependencies : public DependencyService {
  public:
    // Read on the worker thread, so a test sets it before the check starts.
    Status status = Status::Available;
    std::thread worker;
    // Written by the worker before the callback runs. Tests read it after Join, which makes the
    // write visible to them.
    std::thread::id completedOn;
    // Destroying a std::thread that is still joinable would terminate the process.
    ~FakeDependencies() override { Join(); }
    void CheckAndFixAsync(std::function<void(Status)> done) override {
        // Assigning over a joinable std::thread also terminates, so an earlier check has to end
        // first.
        Join();
        worker = std::thread([this, done = std::move(done)] {
            completedOn = std::this_thread::get_id();
            done(status);
        });
    }
    void Join() {
        if (worker.joinable()) worker.join();
    }
};

class StartUpTest : public ::testing::Test, public GameFixture {
  protected:
    StartUpTest() {
        // Done in the constructor, so the fakes are in place before a test body adds its first
        // component.
        ServiceClients::Install(&analytics, &social, &deps);
        Log::SetTerminalEnabled(false);
        Log::SetSink([this](LogLevel, std::string_view text) { lines.emplace_back(text); });
    }
    ~StartUpTest() override {
        // The sink captures this fixture and appends to `lines`, so it must not outlive them.
        Log::SetSink({});
        Log::SetTerminalEnabled(true);
        // A check still in flight finishes before the clients are taken away, so its callback does
        // not run without them.
        deps.Join();
        ServiceClients::Install(nullptr, nullptr, nullptr);  // the fakes go before the runtime
    }
    // Objects of a new scene, as a scene load makes them: the old scene's go, survivors stay.
    void NextScene() {
        rt.world().UnloadScenes();
        rt.world().AddScene("next", "", 2);
        Frames(1);
    }

    FakeSocial social;
    FakeDependencies deps;
    std::vector<std::string> lines;
};

TEST_F(StartUpTest, ProgressionEventsCarryTheExactTexts) {
    auto* ga = Add<GADataEventManager>("analytics");
    struct Case {
        const char* name;
        std::function<void()> send;
        RecordedProgression expected;
    };
    // Start events carry an empty second text and false; complete events carry "Won" or "Lost" and
    // true. The level is passed as text, and "-2" comes through unchanged.
    const Case cases[] = {
        {"start",
         [&] { ga->GAStartEvent("7"); },
         {ProgressionStatus::Start, "Started Level: 7", "", false}},
        {"won",
         [&] { ga->GACompleteEvent("3", true); },
         {ProgressionStatus::Complete, "Completed Level: 3", "Won", true}},
        {"lost",
         [&] { ga->GACompleteEvent("7", false); },
         {ProgressionStatus::Complete, "Completed Level: 7", "Lost", true}},
        {"negative",
         [&] { ga->GAStartEvent("-2"); },
         {ProgressionStatus::Start, "Started Level: -2", "", false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one recorder, so it is emptied to let each of them expect exactly one
        // event.
        analytics.events.clear();
        c.send();
        ASSERT_EQ(analytics.events.size(), 1u);
        EXPECT_EQ(analytics.events[0], c.expected);
    }
}

TEST_F(StartUpTest, ASecondEventManagerDestroysItsOwnObjectAndTheFirstCarriesOn) {
    auto* first = Add<GADataEventManager>("analytics");
    Frames(1);
    ASSERT_EQ(GADataEventManager::instance.Get(), first);
    EXPECT_TRUE(first->gameObject().SurvivesSceneLoad());
    NextScene();
    ASSERT_TRUE(IsAlive(first));

    GameObject* later = rt.world().CreateObject("analytics again");
    // The Ref turns empty when its object is destroyed, where the raw pointer would be left
    // dangling.
    Ref<GameObject> laterRef = later;
    later->AddComponent<GADataEventManager>();
    Frames(1);
    EXPECT_FALSE(laterRef);
    EXPECT_EQ(GADataEventManager::instance.Get(), first);
    // Sending through the static instance shows that the survivor still works, and the count of 1
    // that the copy sent nothing of its own.
    GADataEventManager::instance->GAStartEvent("2");
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].p1, "Started Level: 2");
}

TEST_F(StartUpTest, ASecondInitializerReplacesTheFirstAndInitialisesAgain) {
    auto* first = Add<GAInitializer>("ga");
    Ref<GameObject> firstObject = &first->gameObject();
    Ref<GAInitializer> firstRef = first;
    // Checked before any Frames call: initialisation is expected by the time Add returns.
    EXPECT_EQ(analytics.initializations, 1);
    EXPECT_TRUE(first->gameObject().SurvivesSceneLoad());
    NextScene();

    auto* second = Add<GAInitializer>("ga again");
    EXPECT_FALSE(firstRef);    // the earlier component went
    EXPECT_TRUE(firstObject);  // its object stays
    EXPECT_EQ(GAInitializer::instance.Get(), second);
    // The count runs over both components: one for the first and one more for its replacement.
    EXPECT_EQ(analytics.initializations, 2);
}

TEST_F(StartUpTest, AResumeBeforeTheSocialClientIsReadyLogsTheActivationOnceItIs) {
    auto* tracker = Add<FacebookTracker>("facebook");
    EXPECT_TRUE(tracker->initCalled);
    EXPECT_EQ(social.inits, 1);
    Frames(1);

    rt.NotifyApplicationPause(false);
    rt.NotifyApplicationPause(false);  // two resumes while it initialises: two activations later
    Frames(5);
    EXPECT_EQ(social.activations, 0);
    EXPECT_EQ(social.inits, 1);  // already asked
    // Readiness alone triggers nothing in the fake; the tracker has to notice it during the next
    // frame.
    social.ready = true;
    Frames(1);
    EXPECT_EQ(social.activations, 2);
    // More frames must not send the waiting activations again.
    Frames(5);
    EXPECT_EQ(social.activations, 2);

    rt.NotifyApplicationPause(false);  // ready: at once
    EXPECT_EQ(social.activations, 3);
    // The line reports the pause flag, so "False" is a resume. All three resumes log it, including
    // the two that had to wait for the client.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "OnApplicationPause: False"), 3);
}

TEST_F(StartUpTest, APauseLogsOnlyItsConsoleLine) {
    Add<FacebookTracker>("facebook");
    Frames(1);
    // Ready from the start, so the 0 activations below come from the pause itself and not from a
    // client still being waited for.
    social.ready = true;
    // Drops whatever set-up logged, so the comparison below covers the pause alone.
    lines.clear();
    rt.NotifyApplicationPause(true);
    Frames(3);
    EXPECT_EQ(social.activations, 0);
    EXPECT_EQ(lines, std::vector<std::string>{"OnApplicationPause: True"});
}

TEST_F(StartUpTest, ACopyOfTheTrackerStillAsksForInitialisationThenGoes) {
    struct Case {
        const char* name;
        bool readyBeforeCopy;
        int inits;
    };
    // With the client still initialising, the first tracker asks once and the copy asks again,
    // which makes 2. Once the client is ready the copy has no need to ask, and the count stays at
    // 1.
    for (const Case& c : {Case{"client initialising", false, 2}, Case{"client ready", true, 1}}) {
        SCOPED_TRACE(c.name);
        social = FakeSocial{};
        // The tracker of the previous case may still be registered; without this the new first one
        // would be treated as the copy.
        FacebookTracker::instance = nullptr;
        auto* first = Add<FacebookTracker>("facebook");
        social.ready = c.readyBeforeCopy;
        GameObject* copy = rt.world().CreateObject("facebook again");
        Ref<GameObject> copyRef = copy;
        copy->AddComponent<FacebookTracker>();
        // No frame runs in between: the copy's object is gone as soon as AddComponent returns.
        EXPECT_FALSE(copyRef);
        EXPECT_EQ(FacebookTracker::instance.Get(), first);
        EXPECT_EQ(social.inits, c.inits);
    }
}

TEST_F(StartUpTest, TheDependencyCheckSwitchesCollectionOnWhateverItFinds) {
    for (auto status :
         {DependencyService::Status::Unavailable, DependencyService::Status::Available}) {
        SCOPED_TRACE(static_cast<int>(status));
        // Switched off for each status, so a true below comes from this pass and not from the one
        // before.
        analytics.collection = false;
        deps.status = status;
        FirebaseInitializer::instance = nullptr;
        Add<FirebaseInitializer>("firebase");
        Frames(1);  // start begins the check
        // Waits for the callback to finish; reading `collection` earlier would race with the
        // worker.
        deps.Join();
        EXPECT_TRUE(analytics.collection);
        // Confirms that the check completed away from the test's thread, so the switch was made
        // from a worker.
        EXPECT_NE(deps.completedOn, std::this_thread::get_id());
    }
}

TEST_F(StartUpTest, TheNewestFirebaseInitializerReplacesTheEarlierComponent) {
    auto* first = Add<FirebaseInitializer>("firebase");
    Ref<FirebaseInitializer> firstRef = first;
    Ref<GameObject> firstObject = &first->gameObject();
    Frames(1);
    // The first check ends before its component is replaced, so its callback does not run against
    // a destroyed one.
    deps.Join();
    auto* second = Add<FirebaseInitializer>("firebase again");
    EXPECT_FALSE(firstRef);
    // Only the component goes and its object stays, the reverse of the event manager, where the
    // later copy loses its whole object.
    EXPECT_TRUE(firstObject);
    EXPECT_EQ(FirebaseInitializer::instance.Get(), second);
    EXPECT_TRUE(second->gameObject().SurvivesSceneLoad());
}

}  // namespace
}  // namespace sf::test
