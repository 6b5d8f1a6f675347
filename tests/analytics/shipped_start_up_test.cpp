// The shipped start-up scene with the real service clients: its service components survive the
// level loads, and a round's start and end land in the outbox with their exact texts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "analytics/ga_data_event_manager.hpp"
#include "analytics/service_start_up.hpp"
#include "flow/game_events.hpp"
#include "flow/pref_keys.hpp"
#include "flow/services.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/services/services.hpp"
#include "platform/storage/key_value_store.hpp"

namespace sf {
namespace {

namespace fs = std::filesystem;

// Runs the start-up scene and the level scenes in a real Runtime, with analytics and social
// clients that both write to one outbox database in a temporary folder. The constructor installs
// the clients globally before the runtime exists, Frames drives the game, and Progressions reads
// back what reached the outbox. The destructor undoes this in reverse, since the installed
// pointers refer to members of the fixture.
class ShippedStartUp : public ::testing::Test {
  protected:
    ShippedStartUp() {
        // The process id keeps test processes running side by side out of each other's folder; the
        // removal clears what an earlier process with the same id left.
        dir_ = fs::temp_directory_path() / ("sf-startup-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        outbox_ = EventOutbox::Open(dir_ / "outbox.db", 100);
        analytics_ = std::make_unique<AnalyticsClient>(*outbox_, nullptr);
        social_ = std::make_unique<SocialClient>(*outbox_);
        ServiceClients::Install(analytics_.get(), social_.get(), &checker_);
        rt_ = std::make_unique<Runtime>();
        rt_->SetStore(&store_);
    }
    ~ShippedStartUp() override {
        // The runtime goes first, while the clients and the store it was given still exist; the
        // checker is joined before its pointer is withdrawn.
        rt_.reset();
        checker_.Join();
        ServiceClients::Install(nullptr, nullptr, nullptr);
        outbox_.reset();
        fs::remove_all(dir_);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            rt_->Frame(1.f / 60);
            social_->Pump();
        }
    }
    // Keeps only the progression events, in the order Peek gives them, so other kinds in the
    // outbox don't disturb an exact comparison.
    std::vector<nlohmann::json> Progressions() const {
        std::vector<nlohmann::json> out;
        for (const auto& e : outbox_->Peek(100))
            if (e.kind == "progression") out.push_back(nlohmann::json::parse(e.payloadJson));
        return out;
    }

    fs::path dir_;
    std::unique_ptr<EventOutbox> outbox_;
    std::unique_ptr<AnalyticsClient> analytics_;
    std::unique_ptr<SocialClient> social_;
    DependencyChecker checker_;
    MemoryKeyValueStore store_;
    std::unique_ptr<Runtime> rt_;
};

TEST_F(ShippedStartUp, ServicesSurviveLevelLoadsAndARoundIsKeptInTheOutbox) {
    // Must be stored before scene 0 runs, because the saved level picks the scene: level 2 leads
    // to build index 3.
    store_.Set(PrefKeys::LEVEL, 2);
    std::string error;
    ASSERT_TRUE(rt_->OpenContent(SF_CONTENT_DIR, &error)) << error;
    ASSERT_TRUE(rt_->LoadScene(0, &error)) << error;
    Frames(3);
    ASSERT_EQ(rt_->ActiveBuildIndex(), 3) << "the loader opens the saved level's scene";
    // Waits for the checker, so the expectations below don't depend on timing.
    checker_.Join();

    EXPECT_TRUE(analytics_->IsInitialized());
    EXPECT_TRUE(analytics_->CollectionEnabled());
    EXPECT_TRUE(social_->IsInitialized());
    // Taken before the next load, so the comparisons after it catch an instance that was replaced
    // or cleared.
    const Ref<GAInitializer> ga = GAInitializer::instance;
    const Ref<GADataEventManager> events = GADataEventManager::instance;
    const Ref<FacebookTracker> facebook = FacebookTracker::instance;
    const Ref<FirebaseInitializer> firebase = FirebaseInitializer::instance;
    ASSERT_TRUE(ga && events && facebook && firebase);

    rt_->RequestSceneLoad(2);
    Frames(2);
    EXPECT_EQ(GAInitializer::instance, ga);
    EXPECT_EQ(GADataEventManager::instance, events);
    EXPECT_EQ(FacebookTracker::instance, facebook);
    EXPECT_EQ(FirebaseInitializer::instance, firebase);

    GameEvents* round = GameFlowService::Instance->gameEvents.Get();
    ASSERT_NE(round, nullptr);
    round->StartRound();
    round->EndRound(true);
    // Whole vectors are compared: a third progression, another order or an extra field, such as a
    // progression2 on the start, fails.
    const std::vector<nlohmann::json> expected = {
        {{"status", "Start"}, {"progression1", "Started Level: 2"}},
        {{"status", "Complete"}, {"progression1", "Completed Level: 2"}, {"progression2", "Won"}},
    };
    EXPECT_EQ(Progressions(), expected);

    rt_->NotifyApplicationPause(false);
    // The count covers the whole test, so start-up, loads and resume together may queue just one.
    EXPECT_EQ(social_->ActivationsQueued(), 1);
}

}  // namespace
}  // namespace sf
