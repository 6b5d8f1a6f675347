// Uploading the outbox to a collector on this machine: order, the key, a collector that is down,
// and a process killed before or during an upload.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/services/services.hpp"
#include "test_http_server.hpp"
#include "test_support.hpp"

namespace sf {
namespace {

using test::LogCapture;
using test::PumpUntil;
using test::ScratchFolder;
using test::TestHttpServer;

constexpr const char* kKey = "sk-upload-7f3a91c2e5";

struct Received {
    std::string id;
    std::string kind;
    nlohmann::json payload;
};

// Every event of every request the collector answered 2xx (or, with all, every request), in the
// order they arrived.
std::vector<Received> EventsReceived(const TestHttpServer& server, bool all = false) {
    std::vector<Received> out;
    for (const auto& r : server.Requests()) {
        if (!all && (r.answeredStatus < 200 || r.answeredStatus > 299)) continue;
        const auto body = nlohmann::json::parse(r.body);
        for (const auto& e : body.at("events"))
            out.push_back(
                {e.at("id").get<std::string>(), e.at("kind").get<std::string>(), e.at("payload")});
    }
    return out;
}

std::vector<std::string> IdsOf(const std::vector<Received>& events) {
    std::vector<std::string> ids;
    for (const auto& e : events) ids.push_back(e.id);
    return ids;
}

class UploaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Start());
        outbox_ = EventOutbox::Open(dir_ / "outbox.db", 1000);
        ASSERT_TRUE(outbox_);
    }
    ServiceSettings Settings(int batch = 2) const {
        ServiceSettings s;
        s.endpoint = server_.Url();
        s.apiKey = kKey;
        s.batchSize = batch;
        return s;
    }
    std::vector<std::string> Queue(int n, int first = 0) {
        std::vector<std::string> ids;
        for (int i = first; i < first + n; ++i)
            ids.push_back(outbox_->Add("progression", "{\"n\":" + std::to_string(i) + "}"));
        return ids;
    }
    void ExpectKeyNeverLogged(const LogCapture& log) const {
        for (const auto& line : log.Lines())
            EXPECT_EQ(line.text.find(kKey), std::string::npos) << line.text;
    }

    ScratchFolder dir_;
    TestHttpServer server_;
    std::unique_ptr<EventOutbox> outbox_;
};

TEST_F(UploaderTest, EventsArriveInOrderInBatchesWithTheKeyAsAuthorization) {
    LogCapture log;
    const auto ids = Queue(5);
    Uploader uploader(*outbox_, Settings(2));
    ASSERT_TRUE(uploader.CanUpload());
    double now = 0;
    ASSERT_TRUE(PumpUntil(uploader, now,
                          [&] { return outbox_->Count() == 0 && !uploader.RequestInFlight(); }));

    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 3u);  // 2 + 2 + 1
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/v1/events");
        EXPECT_EQ(r.headers.at("authorization"), std::string("Bearer ") + kKey);
        EXPECT_EQ(r.headers.at("content-type"), "application/json");
        EXPECT_EQ(r.body.find(kKey), std::string::npos);
    }
    const auto received = EventsReceived(server_);
    EXPECT_EQ(IdsOf(received), ids);
    for (std::size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i].kind, "progression");
        EXPECT_EQ(received[i].payload, nlohmann::json({{"n", i}}));
    }
    EXPECT_EQ(uploader.EventsDelivered(), 5u);
    ExpectKeyNeverLogged(log);
}

TEST_F(UploaderTest, RefusedBatchesStayQueuedAndGoAgainUnderTheSameIds) {
    LogCapture log;
    const auto ids = Queue(3);
    Uploader uploader(*outbox_, Settings(10));
    double now = 0;
    const int refusals[] = {500, 401, 429};
    for (int status : refusals) {
        SCOPED_TRACE(status);
        server_.SetStatus(status);
        const auto failedBefore = uploader.FailedRequests();
        ASSERT_TRUE(PumpUntil(
            uploader, now, [&] { return uploader.FailedRequests() > failedBefore; }, 0.5));
        EXPECT_EQ(outbox_->Count(), 3u);
    }
    // Back-off doubled with each failure in a row.
    EXPECT_EQ(uploader.BackoffSeconds(), 4.0);
    server_.SetStatus(200);
    ASSERT_TRUE(PumpUntil(
        uploader, now, [&] { return outbox_->Count() == 0; }, 0.5));
    EXPECT_EQ(uploader.BackoffSeconds(), 0.0);

    const auto all = server_.Requests();
    ASSERT_EQ(all.size(), 4u);
    for (const auto& r : all)
        EXPECT_EQ(r.headers.at("authorization"), std::string("Bearer ") + kKey);
    // Each attempt carried the same events under the same ids.
    const auto every = IdsOf(EventsReceived(server_, true));
    ASSERT_EQ(every.size(), 12u);
    for (std::size_t attempt = 0; attempt < 4; ++attempt)
        EXPECT_EQ(
            std::vector<std::string>(every.begin() + attempt * 3, every.begin() + attempt * 3 + 3),
            ids);
    EXPECT_EQ(log.At(LogLevel::Warning).size(), 1u);  // the first failure of the run, not every one
    ExpectKeyNeverLogged(log);
}

TEST_F(UploaderTest, WithTheCollectorDownEventsWaitAndArriveOnceItIsBack) {
    LogCapture log;
    const std::uint16_t port = server_.Port();
    server_.Stop();
    Uploader uploader(*outbox_, Settings(10));
    const auto early = Queue(2);
    double now = 0;
    ASSERT_TRUE(PumpUntil(
        uploader, now, [&] { return uploader.FailedRequests() >= 2; }, 0.5));
    const auto late = Queue(2, 2);
    EXPECT_EQ(outbox_->Count(), 4u);
    EXPECT_GE(uploader.BackoffSeconds(), 2.0);
    // Nothing is tried again before the back-off has passed.
    const auto failed = uploader.FailedRequests();
    uploader.Pump(uploader.NextAttemptAt() - 0.25);
    EXPECT_FALSE(uploader.RequestInFlight());
    EXPECT_EQ(uploader.FailedRequests(), failed);

    ASSERT_TRUE(server_.Start(port));
    ASSERT_TRUE(PumpUntil(
        uploader, now, [&] { return outbox_->Count() == 0; }, 0.5));
    std::vector<std::string> expected = early;
    expected.insert(expected.end(), late.begin(), late.end());
    EXPECT_EQ(IdsOf(EventsReceived(server_)), expected);
    ExpectKeyNeverLogged(log);
}

TEST_F(UploaderTest, NothingIsSentWhileSendingIsOff) {
    Queue(2);
    Uploader uploader(*outbox_, Settings());
    uploader.SetSendingEnabled(false);
    for (int i = 0; i < 20; ++i) uploader.Pump(i);
    EXPECT_FALSE(uploader.RequestInFlight());
    EXPECT_EQ(server_.RequestCount(), 0u);
    uploader.SetSendingEnabled(true);
    double now = 20;
    ASSERT_TRUE(PumpUntil(uploader, now, [&] { return outbox_->Count() == 0; }));
}

// The child's ids come back through a pipe, one per line.
std::vector<std::string> ReadLines(int fd) {
    std::string text;
    char buf[512];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

TEST_F(UploaderTest, AProcessKilledAfterQueueingLosesNothing) {
    const auto file = dir_ / "killed.db";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        auto outbox = EventOutbox::Open(file, 100);
        if (!outbox) _exit(3);
        for (int i = 0; i < 4; ++i) {
            std::string line =
                outbox->Add("progression", "{\"n\":" + std::to_string(i) + "}") + "\n";
            if (write(fds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                _exit(4);
        }
        kill(getpid(), SIGKILL);  // no destructor, no close: as if the phone ended the game
        _exit(5);
    }
    close(fds[1]);
    const auto ids = ReadLines(fds[0]);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_EQ(ids.size(), 4u);

    auto outbox = EventOutbox::Open(file, 100);
    ASSERT_TRUE(outbox);
    EXPECT_EQ(outbox->Count(), 4u);
    Uploader uploader(*outbox, Settings(10));
    double now = 0;
    ASSERT_TRUE(PumpUntil(uploader, now, [&] { return outbox->Count() == 0; }));
    EXPECT_EQ(IdsOf(EventsReceived(server_)), ids);
}

TEST_F(UploaderTest, AProcessKilledDuringAnUploadResendsUnderTheFirstIds) {
    const auto file = dir_ / "killed.db";
    {
        auto outbox = EventOutbox::Open(file, 100);
        ASSERT_TRUE(outbox);
        for (int i = 0; i < 3; ++i) outbox->Add("progression", "{\"n\":" + std::to_string(i) + "}");
    }
    server_.SetHolding(true);  // the request arrives but is never answered
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto outbox = EventOutbox::Open(file, 100);
        if (!outbox) _exit(3);
        Uploader uploader(*outbox, Settings(10));
        for (double now = 0;; now += 0.01) {
            uploader.Pump(now);
            usleep(2000);
        }
    }
    const bool arrived = server_.WaitForRequests(1);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(arrived);
    server_.SetHolding(false);
    const auto first = IdsOf(EventsReceived(server_, true));
    ASSERT_EQ(first.size(), 3u);

    auto outbox = EventOutbox::Open(file, 100);
    ASSERT_TRUE(outbox);
    EXPECT_EQ(outbox->Count(), 3u);
    EXPECT_EQ(outbox->Peek(3)[0].attempts, 1);
    Uploader uploader(*outbox, Settings(10));
    double now = 0;
    ASSERT_TRUE(PumpUntil(uploader, now, [&] { return outbox->Count() == 0; }));
    const auto requests = server_.Requests();
    ASSERT_GE(requests.size(), 2u);
    const auto resent = nlohmann::json::parse(requests.back().body).at("events");
    std::vector<std::string> resentIds;
    for (const auto& e : resent) resentIds.push_back(e.at("id").get<std::string>());
    EXPECT_EQ(resentIds, first);
}

TEST(UploaderEndpoints, OnlyHttpsOrThisMachineIsUsedAndCredentialsAndQueriesAreHidden) {
    struct Case {
        const char* endpoint;
        bool usable;
    };
    const Case cases[] = {
        {"https://collector.example/v1/events", true},
        {"http://127.0.0.1:9/v1/events", true},
        {"http://localhost:9/e", true},
        {"http://collector.example/v1/events", false},
        {"ftp://collector.example/e", false},
        {"https://user:hunter2@collector.example/e", false},
        {"collector.example", false},
        {"", false},
        // A key in the query string or fragment is never logged, usable address or not.
        {"https://collector.example/v1/events?key=hunter2", true},
        {"https://collector.example/v1/events#hunter2", true},
        {"http://collector.example/v1/events?key=hunter2", false},
        {"ftp://collector.example/e?token=hunter2", false},
        {"hunter2", false},
    };
    ScratchFolder dir;
    auto outbox = EventOutbox::Open(dir / "o.db", 10);
    ASSERT_TRUE(outbox);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint);
        LogCapture log;
        ServiceSettings s;
        s.endpoint = c.endpoint;
        s.apiKey = kKey;
        Uploader uploader(*outbox, s);
        EXPECT_EQ(uploader.CanUpload(), c.usable);
        EXPECT_EQ(log.CountContaining("hunter2"), 0u);
        EXPECT_EQ(log.CountContaining(kKey), 0u);
    }
}

}  // namespace
}  // namespace sf
