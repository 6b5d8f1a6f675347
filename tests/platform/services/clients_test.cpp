// The service clients behind the game's analytics, social and dependency-check calls.
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "platform/services/services.hpp"
#include "test_support.hpp"

namespace sf {
namespace {

using test::LogCapture;
using test::ScratchFolder;

// Puts the analytics and social clients on top of a real outbox file in a scratch folder and reads
// back what they queued, then checks the dependency checker on its own. The clients hold no
// delivery logic here: a call becomes a stored event, and the tests compare its kind and JSON
// payload. The threaded tests join before they read results.
class ClientsTest : public ::testing::Test {
  protected:
    // ASSERT_TRUE needs a function returning void, so the outbox is opened here and not in a
    // constructor. A failure here also keeps the test body from running with a null outbox.
    void SetUp() override {
        outbox_ = EventOutbox::Open(dir_ / "outbox.db", 100);
        ASSERT_TRUE(outbox_);
    }
    // Peek leaves the events in place, so this can be called repeatedly. Payloads are parsed so
    // that key order and spacing do not matter, and the limit of 100 equals the outbox bound, so
    // nothing is cut off.
    std::vector<nlohmann::json> Payloads(std::string_view kind) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : outbox_->Peek(100))
            if (e.kind == kind) out.push_back(nlohmann::json::parse(e.payloadJson));
        return out;
    }
    // Declared before the outbox so that it is destroyed after it: the database is closed before
    // its folder goes.
    ScratchFolder dir_;
    std::unique_ptr<EventOutbox> outbox_;
};

TEST_F(ClientsTest, ProgressionEventsAreQueuedWithTheirExactStrings) {
    AnalyticsClient client(*outbox_, nullptr);
    AnalyticsService& service = client;  // as the game calls it
    service.AddProgressionEvent(ProgressionStatus::Start, "Started Level: 7");
    service.AddProgressionEvent(ProgressionStatus::Complete, "Completed Level: 7", "Won");
    service.AddProgressionEvent(ProgressionStatus::Complete, "Completed Level: 8", "Lost");
    // An empty second string must leave progression2 out altogether, not store it empty, and
    // non-ASCII text has to come back unchanged.
    service.AddProgressionEvent(ProgressionStatus::Fail, "Stage é", "");

    const std::vector<nlohmann::json> expected = {
        {{"status", "Start"}, {"progression1", "Started Level: 7"}},
        {{"status", "Complete"}, {"progression1", "Completed Level: 7"}, {"progression2", "Won"}},
        {{"status", "Complete"}, {"progression1", "Completed Level: 8"}, {"progression2", "Lost"}},
        {{"status", "Fail"}, {"progression1", "Stage é"}},
    };
    EXPECT_EQ(Payloads("progression"), expected);
    // No uploader was given, so this counts events accepted into the queue, not events delivered.
    EXPECT_EQ(client.EventsSent(), 4u);
}

TEST_F(ClientsTest, AnEmptyFirstProgressionIsRefusedAndNotCounted) {
    LogCapture log;
    AnalyticsClient client(*outbox_, nullptr);
    client.AddProgressionEvent(ProgressionStatus::Start, "");
    EXPECT_EQ(outbox_->Count(), 0u);
    EXPECT_EQ(client.EventsSent(), 0u);
    // The refusal has to be visible in the log, since the call itself returns nothing.
    EXPECT_EQ(log.At(LogLevel::Error).size(), 1u);
}

TEST_F(ClientsTest, CollectionDecidesWhetherTheUploaderMaySendAndInitialiseRepeats) {
    ServiceSettings settings;
    settings.endpoint = "http://127.0.0.1:9/e";
    Uploader uploader(*outbox_, settings);
    AnalyticsClient client(*outbox_, &uploader);
    // Sending stays off until collection is switched on, even with a client attached.
    EXPECT_FALSE(uploader.SendingEnabled());
    client.AddProgressionEvent(ProgressionStatus::Start, "Started Level: 1");
    EXPECT_EQ(outbox_->Count(), 1u);  // queued even while collection is off

    // The switch may be thrown from a thread other than the one that made the client. Joining
    // first makes sure the checks below see its effect.
    std::thread other([&] { client.SetCollectionEnabled(true); });
    other.join();
    EXPECT_TRUE(client.CollectionEnabled());
    EXPECT_TRUE(uploader.SendingEnabled());

    client.Initialize();
    client.Initialize();
    EXPECT_TRUE(client.IsInitialized());
    // A repeated call is harmless to the state but is still counted.
    EXPECT_EQ(client.InitializeCount(), 2);
}

TEST_F(ClientsTest, SocialReadinessArrivesAfterTheRequestAndHeldActivationsAreKept) {
    SocialClient social(*outbox_);
    social.SetInitDelayPumps(3);
    EXPECT_FALSE(social.IsInitialized());
    social.Init();
    // Called before the client is ready, so the activation is held back and must not be lost.
    social.ActivateApp();
    for (int pump = 1; pump <= 3; ++pump) {
        SCOPED_TRACE(pump);
        // Checked before each pump, so readiness is seen to be missing after 0, 1 and 2 pumps. The
        // third pump makes the client ready and queues the held activation.
        EXPECT_FALSE(social.IsInitialized());
        EXPECT_EQ(social.ActivationsQueued(), 0);
        social.Pump();
    }
    EXPECT_TRUE(social.IsInitialized());
    EXPECT_EQ(social.ActivationsQueued(), 1);
    social.ActivateApp();
    // Once ready, an activation is queued straight away without another pump.
    EXPECT_EQ(social.ActivationsQueued(), 2);
    EXPECT_EQ(Payloads("app_activation").size(), 2u);
    social.Init();  // ready already: counted, nothing else
    EXPECT_EQ(social.InitCalls(), 2);
}

TEST(DependencyCheck, CompletesOnAnotherThreadWhateverTheCheckGives) {
    struct Case {
        const char* name;
        DependencyChecker::Check check;
        DependencyChecker::Status status;
    };
    const Case cases[] = {
        {"available", [] { return DependencyChecker::Status::Available; },
         DependencyChecker::Status::Available},
        {"unavailable", [] { return DependencyChecker::Status::Unavailable; },
         DependencyChecker::Status::Unavailable},
        {"throws", []() -> DependencyChecker::Status { throw std::runtime_error("no TLS"); },
         DependencyChecker::Status::Unavailable},
    };
    // A check that throws must end like one that reports Unavailable: the callback still runs
    // once, and the exception does not escape the worker thread.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        DependencyChecker checker;
        checker.SetCheckForTests(c.check);
        std::atomic<int> calls{0};
        // Plain variables are enough here: the callback writes them on the worker thread and they
        // are read only after Join. Join is also what keeps these captured locals alive for as
        // long as the callback needs them.
        std::optional<DependencyChecker::Status> got;
        std::thread::id where;
        DependencyService& service = checker;
        service.CheckAndFixAsync([&](DependencyService::Status s) {
            got = s;
            where = std::this_thread::get_id();
            ++calls;
        });
        checker.Join();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got, c.status);
        EXPECT_NE(where, std::this_thread::get_id());
        EXPECT_EQ(checker.LastStatus(), c.status);
    }
}

TEST(DependencyCheck, ACallWhileRunningJoinsThatCheck) {
    DependencyChecker checker;
    // Holds the first check open until both calls are made. Without it the check could finish
    // early and the second call would rightly start another one, making the count 2.
    std::atomic<bool> release{false};
    std::atomic<int> checks{0};
    checker.SetCheckForTests([&] {
        ++checks;
        while (!release) std::this_thread::yield();
        return DependencyChecker::Status::Available;
    });
    std::atomic<int> done{0};
    checker.CheckAndFixAsync([&](DependencyService::Status) { ++done; });
    checker.CheckAndFixAsync([&](DependencyService::Status) { ++done; });
    // Has to come before Join, which would otherwise wait forever on the spinning check.
    release = true;
    checker.Join();
    EXPECT_EQ(checks, 1);
    // Sharing one check must not cost the second caller its callback.
    EXPECT_EQ(done, 2);
}

}  // namespace
}  // namespace sf
