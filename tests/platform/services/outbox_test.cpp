// The event outbox: order, durability across reopening, the bound, and refusals.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <set>

#include "platform/services/services.hpp"
#include "test_support.hpp"

namespace sf {
namespace {

using test::LogCapture;
using test::ScratchFolder;

// Exercises the outbox against real SQLite files: what is stored and in which order, what survives
// closing and reopening, what is dropped when the bound is reached, and which events or files are
// refused. Tests add events, keep the returned ids and compare them with what Peek gives, so one
// comparison covers both content and order. Log messages are checked as well, because they are how
// a drop or the reason for a refusal is reported. This clock brackets the stored creation times.
std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Keeps the order of the events, so comparing the result with expected ids also checks the queue
// order.
std::vector<std::string> Ids(const std::vector<StoredEvent>& events) {
    std::vector<std::string> ids;
    for (const auto& e : events) ids.push_back(e.id);
    return ids;
}

class OutboxTest : public ::testing::Test {
  protected:
    // Opens the same file every time. A test that reopens it lets the earlier outbox go out of
    // scope first.
    std::unique_ptr<EventOutbox> Open(std::size_t max = 100) {
        return EventOutbox::Open(dir_ / "outbox.db", max);
    }
    // Queues n events {"n": i} and returns their ids.
    std::vector<std::string> AddN(EventOutbox& outbox, int n, int first = 0) {
        // The loop uses EXPECT because ASSERT cannot be used in a function that returns a value.
        // The start number lets a later batch carry different payloads.
        std::vector<std::string> ids;
        for (int i = first; i < first + n; ++i) {
            ids.push_back(outbox.Add("test", "{\"n\":" + std::to_string(i) + "}"));
            EXPECT_FALSE(ids.back().empty());
        }
        return ids;
    }
    ScratchFolder dir_;
};

TEST_F(OutboxTest, KeepsEventsInOrderWithTheirFields) {
    auto outbox = Open();
    ASSERT_TRUE(outbox);
    // Taken on either side of the two adds, so the stored time can be checked as a range without a
    // fake clock.
    const std::int64_t before = NowMs();
    const std::string a = outbox->Add("progression", R"({"status":"Start"})");
    const std::string b = outbox->Add("app_activation", "{}");
    const std::int64_t after = NowMs();

    // The fixed 4 is the UUID version and [89ab] its variant, so an id that is merely random hex
    // in the right shape would usually fail.
    const std::regex uuid4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    EXPECT_TRUE(std::regex_match(a, uuid4)) << a;
    EXPECT_TRUE(std::regex_match(b, uuid4)) << b;
    EXPECT_NE(a, b);

    const auto events = outbox->Peek(10);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, a);
    EXPECT_EQ(events[0].kind, "progression");
    EXPECT_EQ(events[0].payloadJson, R"({"status":"Start"})");
    EXPECT_EQ(events[0].attempts, 0);
    EXPECT_GE(events[0].createdUnixMs, before);
    EXPECT_LE(events[0].createdUnixMs, after);
    EXPECT_EQ(events[1].id, b);
    EXPECT_EQ(events[1].kind, "app_activation");
    EXPECT_EQ(outbox->Count(), 2u);
}

TEST_F(OutboxTest, PeekTakesTheOldestAndRemoveTakesOnlyTheNamedEvents) {
    auto outbox = Open();
    ASSERT_TRUE(outbox);
    const auto ids = AddN(*outbox, 5);
    EXPECT_TRUE(outbox->Peek(0).empty());
    EXPECT_EQ(Ids(outbox->Peek(3)), std::vector<std::string>(ids.begin(), ids.begin() + 3));

    // The unknown id must be passed over without stopping the removal of the real ones.
    const std::vector<std::string> gone = {ids[1], ids[3], "not-an-id"};
    outbox->Remove(gone);
    EXPECT_EQ(outbox->Count(), 3u);
    EXPECT_EQ(Ids(outbox->Peek(10)), (std::vector<std::string>{ids[0], ids[2], ids[4]}));

    // A later event still goes to the back, even after the newest was removed.
    const std::vector<std::string> newest = {ids[4]};
    outbox->Remove(newest);
    const std::string late = outbox->Add("test", "{}");
    EXPECT_EQ(Ids(outbox->Peek(10)), (std::vector<std::string>{ids[0], ids[2], late}));
}

TEST_F(OutboxTest, EventsAndAttemptsSurviveReopening) {
    std::vector<std::string> ids;
    {
        auto outbox = Open();
        ASSERT_TRUE(outbox);
        ids = AddN(*outbox, 4);
        // The first id is marked twice and the second once, so the counts to expect after
        // reopening are 2, 1, 0 and 0.
        const std::vector<std::string> tried = {ids[0], ids[1]};
        outbox->MarkAttempted(tried);
        outbox->MarkAttempted(std::span(tried).first(1));
    }
    // The first outbox was destroyed at the end of the block above, so everything read from here
    // on comes from the file.
    auto outbox = Open();
    ASSERT_TRUE(outbox);
    EXPECT_EQ(outbox->Count(), 4u);
    const auto events = outbox->Peek(10);
    EXPECT_EQ(Ids(events), ids);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].attempts, 2);
    EXPECT_EQ(events[1].attempts, 1);
    EXPECT_EQ(events[2].attempts, 0);
    EXPECT_EQ(events[3].payloadJson, R"({"n":3})");
}

TEST_F(OutboxTest, WhenFullDropsTheOldestAndSaysSoOncePerRun) {
    auto outbox = Open(3);
    ASSERT_TRUE(outbox);
    LogCapture log;
    // With room for three, the fourth, fifth and sixth adds each push out the oldest event,
    // leaving the last three. Each add still returns an id, as the new event is the one kept.
    const auto ids = AddN(*outbox, 6);
    EXPECT_EQ(outbox->Count(), 3u);
    EXPECT_EQ(outbox->DroppedCount(), 3u);
    EXPECT_EQ(Ids(outbox->Peek(10)), std::vector<std::string>(ids.begin() + 3, ids.end()));
    auto warnings = log.At(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u) << "one warning when the drops begin, not one per event";
    // The warning is written at the first drop, when only one event is gone, so it says 1 and not
    // 3.
    EXPECT_NE(warnings[0].find("dropped the 1 oldest event"), std::string::npos) << warnings[0];

    // Room again: the run ends with its total.
    const std::vector<std::string> delivered = {ids[3]};
    outbox->Remove(delivered);
    // Removing a delivered event leaves two of three places taken. That ends the run of drops, and
    // the closing message carries the total the first one could not know.
    warnings = log.At(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[1].find("3 oldest events were dropped"), std::string::npos) << warnings[1];

    // Filling up again is a new run with its own warning.
    AddN(*outbox, 2, 100);
    // The first of the two new events fills the free place and the second drops one. That makes
    // one more warning and a total of 4, as the count carries on across runs.
    EXPECT_EQ(log.At(LogLevel::Warning).size(), 3u);
    EXPECT_EQ(outbox->DroppedCount(), 4u);
}

TEST_F(OutboxTest, ASmallerBoundOnReopeningKeepsTheNewest) {
    std::vector<std::string> ids;
    {
        auto outbox = Open(10);
        ASSERT_TRUE(outbox);
        ids = AddN(*outbox, 5);
    }
    LogCapture log;
    auto outbox = Open(2);
    ASSERT_TRUE(outbox);
    // The bound is applied while opening, before any add: of five stored events the 3 oldest go
    // and the 2 newest stay.
    EXPECT_EQ(Ids(outbox->Peek(10)), (std::vector<std::string>{ids[3], ids[4]}));
    EXPECT_EQ(log.CountContaining("dropped the 3 oldest events"), 1u);
}

// One bad event and a fragment of the error it must cause. The name becomes part of the test's
// name, so it may hold only letters and digits.
struct RefusedCase {
    const char* name;
    std::string kind;
    std::string payload;
    std::string says;
};

class OutboxRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(OutboxRefuses, BadEventsWithAClearErrorAndKeepsTheRest) {
    ScratchFolder dir;
    auto outbox = EventOutbox::Open(dir / "outbox.db", 10);
    ASSERT_TRUE(outbox);
    const std::string kept = outbox->Add("test", "{}");
    // Started after the good event is stored, so the single error counted below can only come from
    // the refused one.
    LogCapture log;
    // An empty id is how Add reports a refusal to its caller.
    EXPECT_EQ(outbox->Add(GetParam().kind, GetParam().payload), "");
    EXPECT_EQ(outbox->Count(), 1u);
    EXPECT_EQ(Ids(outbox->Peek(10)), std::vector<std::string>{kept});
    const auto errors = log.At(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(GetParam().says), std::string::npos) << errors[0];
}

// The payload has to be a JSON object: valid JSON of another type, such as an array or a string,
// is refused just like broken or empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutboxRefuses,
    ::testing::Values(RefusedCase{"NoKind", "", "{}", "without a kind"},
                      RefusedCase{"NotJson", "progression", "{status:", "not a JSON object"},
                      RefusedCase{"JsonArray", "progression", "[1,2]", "not a JSON object"},
                      RefusedCase{"JsonString", "progression", "\"x\"", "not a JSON object"},
                      RefusedCase{"Empty", "progression", "", "not a JSON object"}),
    [](const auto& info) { return std::string(info.param.name); });

std::string ReadAll(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as they are, which the comparison with the original content
    // relies on.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(OutboxTest, RefusesADamagedFileAndLeavesItAsItIs) {
    const auto file = dir_ / "outbox.db";
    const std::string garbage = std::string(4096, 'x') + "not a database";
    // The temporary stream is closed at the end of this statement, so the whole content is on file
    // before the outbox tries to open it.
    std::ofstream(file, std::ios::binary) << garbage;
    LogCapture log;
    EXPECT_EQ(EventOutbox::Open(file, 10), nullptr);
    const auto errors = log.At(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
    // A refused file must stay byte for byte the same, neither repaired nor replaced by a new
    // database, so its content can still be looked at.
    EXPECT_EQ(ReadAll(file), garbage);
}

TEST_F(OutboxTest, RefusesAnotherProgramsDatabase) {
    const auto file = dir_ / "outbox.db";
    sqlite3* db = nullptr;
    // Makes a perfectly valid database with a table that is not the outbox's. Being readable by
    // SQLite is therefore not enough for a file to be accepted.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('mine')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed first, so the refusal comes from what the file holds and not from a connection still
    // open on it.
    sqlite3_close(db);
    LogCapture log;
    EXPECT_EQ(EventOutbox::Open(file, 10), nullptr);
    EXPECT_EQ(log.CountContaining("some other program"), 1u);
}

}  // namespace
}  // namespace sf
