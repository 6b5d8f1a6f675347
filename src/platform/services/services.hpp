#pragma once
// The game's service clients: analytics progression events, the social service's app-activation
// events and the dependency check that switches analytics collection on.
//
// Every event goes first into a durable outbox (an SQLite file in the save folder), and an
// Uploader sends batches of it to the collector over HTTP(S) on one background thread. An event
// leaves the outbox only once the collector has answered 2xx, so a crash, a kill or a dead network
// loses nothing; an event keeps its id for every resend, so the collector can drop duplicates.
//
// The collector's address and key come from the environment or from services.json in the save
// folder, never from the code. The key is sent only as an Authorization header and never appears
// in the log.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/runtime/service_clients.hpp"

namespace sf {

// "Start", "Complete" or "Fail": the name sent in the event.
std::string_view ToString(ProgressionStatus status);

struct ServiceSettings {
    // Where batches are posted, e.g. https://collector.example/v1/events. Empty means no upload:
    // events stay in the outbox for a later run. Plain http:// is accepted only for this machine
    // (127.0.0.1, localhost, [::1]), since the key must not cross a network in the clear.
    std::string endpoint;
    // Sent as "Authorization: Bearer <key>". Never printed or logged; Describe() says
    // <set>/<unset>.
    std::string apiKey;
    std::size_t maxOutboxEvents = 10000;
    int batchSize = 50;

    // Each field from the environment when set there (SF_ANALYTICS_ENDPOINT, SF_ANALYTICS_KEY),
    // else from "services.json" in the save folder: {"endpoint": "...", "apiKey": "..."} with the
    // optional "maxOutboxEvents" and "batchSize". A missing file is normal (no upload). A file that
    // is not valid JSON, or has a field of the wrong type, gives a warning that names the file and
    // the fault, and then nothing is uploaded this run.
    static ServiceSettings Load(const std::filesystem::path& saveFolder);

    // For the log: "endpoint https://... , key <set>". Never contains the key.
    std::string Describe() const;
};

struct StoredEvent {
    std::string id;  // v4 UUID, stable across resends
    std::string kind;
    std::string payloadJson;
    std::int64_t createdUnixMs = 0;
    int attempts = 0;  // upload attempts so far
};

// A durable queue of events in an SQLite file (outbox.db in the save folder). Safe to use from
// several threads.
class EventOutbox {
  public:
    // Opens or creates the file (and its folder). Returns null, with an error naming the file,
    // when it cannot be used; a damaged file is left as it is.
    static std::unique_ptr<EventOutbox> Open(const std::filesystem::path& file,
                                             std::size_t maxEvents);
    ~EventOutbox();
    EventOutbox(const EventOutbox&) = delete;
    EventOutbox& operator=(const EventOutbox&) = delete;

    // Queues an event; it is on disk before this returns. Returns its id, or an empty string
    // (with an error naming the fault) when the kind is empty, the payload is not a JSON object,
    // or the file cannot be written. When the outbox is full the oldest events are dropped to make
    // room: a warning names how many, once when a run of drops begins and once more with the
    // total when it ends (the outbox has room again, or is closed).
    std::string Add(std::string_view kind, std::string_view payloadJson);
    // Up to max events, oldest first.
    std::vector<StoredEvent> Peek(int max) const;
    void Remove(std::span<const std::string> ids);
    // Counts one more upload attempt for each of these events.
    void MarkAttempted(std::span<const std::string> ids);
    std::size_t Count() const;
    std::size_t MaxEvents() const;
    // Events dropped to keep within the bound since this outbox was opened.
    std::uint64_t DroppedCount() const;
    const std::filesystem::path& File() const;

    struct Impl;

  private:
    explicit EventOutbox(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Sends outbox batches to the collector with libcurl, one request at a time on one background
// thread, and retries failures with exponential back-off (1 s, 2 s, 4 s ... at most 60 s).
// Request body: {"events":[{"id":..., "kind":..., "payload":{...}, "created":<unix ms>}, ...]}.
// A 2xx answer removes the batch from the outbox; anything else keeps it for the retry.
class Uploader {
  public:
    Uploader(EventOutbox& outbox, ServiceSettings settings);
    ~Uploader();  // aborts a request under way (its events stay queued) and joins the thread
    Uploader(const Uploader&) = delete;
    Uploader& operator=(const Uploader&) = delete;

    // Called each frame on the main thread with the game clock; never blocks. Takes back the
    // result of a finished request, and hands the next batch to the worker when one is due.
    void Pump(double nowSeconds);
    // At exit: sends what is queued, batch after batch, until the outbox is empty (true), a
    // request fails, or the time is up (false). Whatever was not delivered stays queued.
    bool FlushBlocking(double timeoutSeconds);

    // While off, nothing is sent (events keep queuing). Any thread may call it.
    void SetSendingEnabled(bool enabled);
    bool SendingEnabled() const;
    // False when there is no endpoint, or it was refused; the reason was logged once.
    bool CanUpload() const;

    bool RequestInFlight() const;
    // The wait after the last failure (0 after a success), and when the next try may start.
    double BackoffSeconds() const;
    double NextAttemptAt() const;
    std::uint64_t EventsDelivered() const;
    std::uint64_t FailedRequests() const;

    struct Worker;

  private:
    void StartBatch(double timeoutSeconds);
    void TakeResult();

    EventOutbox& outbox_;
    ServiceSettings settings_;
    bool canUpload_ = false;
    std::atomic<bool> sendingEnabled_{true};
    std::unique_ptr<Worker> worker_;  // the thread starts with the first request
    bool inFlight_ = false;
    std::vector<std::string> inFlightIds_;
    double lastNow_ = 0.0;
    double backoff_ = 0.0;
    double nextAttemptAt_ = 0.0;
    int failureStreak_ = 0;
    std::uint64_t delivered_ = 0;
    std::uint64_t failed_ = 0;
};

struct ProgressionEvent {
    ProgressionStatus status = ProgressionStatus::Start;
    std::string progression1;
    std::optional<std::string> progression2;
};

// Progression events (a level started, completed or failed). Events are always queued in the
// outbox; the collection switch decides whether the uploader may send them, so nothing recorded
// before the dependency check finishes is lost. Collection starts off.
class AnalyticsClient : public AnalyticsService {
  public:
    // uploader may be null (no upload this run). The client sets the uploader's sending switch
    // to its own collection switch.
    AnalyticsClient(EventOutbox& outbox, Uploader* uploader);

    // Sets the client up once; later calls do nothing but are counted.
    void Initialize() override;
    bool IsInitialized() const;
    int InitializeCount() const;  // calls to Initialize()

    // The payload: {"status":"Start"|"Complete"|"Fail","progression1":"...","progression2":"..."},
    // progression2 only when given and not empty. An empty progression1 is refused with an error.
    void AddProgressionEvent(ProgressionStatus status, std::string_view progression1) override;
    void AddProgressionEvent(ProgressionStatus status, std::string_view progression1,
                             std::string_view progression2) override;

    // Any thread may switch collection (the dependency check's completion runs on its own thread).
    void SetCollectionEnabled(bool enabled) override;
    bool CollectionEnabled() const;

    // Progression events queued this run (for the run summary).
    std::uint64_t EventsSent() const;

    // Sees every queued progression event (tests, the developer overlay).
    using Observer = std::function<void(const ProgressionEvent&)>;
    void SetObserver(Observer observer);

  private:
    void Record(ProgressionStatus status, std::string_view p1, std::optional<std::string_view> p2);

    EventOutbox& outbox_;
    Uploader* uploader_;
    std::atomic<bool> collectionEnabled_{false};
    std::atomic<std::uint64_t> eventsSent_{0};
    bool initialized_ = false;
    int initializeCount_ = 0;
    Observer observer_;
};

// The social service: app-activation events. Its readiness arrives a few frames after Init.
class SocialClient : public SocialService {
  public:
    explicit SocialClient(EventOutbox& outbox);

    bool IsInitialized() const override;
    // Requests initialisation; IsInitialized becomes true on a later Pump. Repeated calls while
    // pending or ready change nothing but are counted.
    void Init() override;
    // Finishes a pending Init after the set number of pumps (1: the first Pump after Init).
    void Pump();
    void SetInitDelayPumps(int pumps);  // at least 1

    // Queues an "app_activation" event. Before the service is ready the activation is held and
    // queued by the Pump that makes it ready.
    void ActivateApp() override;
    int InitCalls() const;
    int ActivationsQueued() const;

  private:
    void QueueActivation();

    EventOutbox& outbox_;
    bool initialized_ = false;
    bool pending_ = false;
    int delayPumps_ = 1;
    int pumpsLeft_ = 0;
    int initCalls_ = 0;
    int heldActivations_ = 0;
    int activationsQueued_ = 0;
};

// Checks, on a worker thread, that the services' libraries can work here (TLS in libcurl, a
// thread-safe SQLite) and sets them up. done(status) runs on that worker thread.
class DependencyChecker : public DependencyService {
  public:
    using Status = DependencyService::Status;
    using Check = std::function<Status()>;

    DependencyChecker() = default;
    ~DependencyChecker() override;  // joins
    DependencyChecker(const DependencyChecker&) = delete;
    DependencyChecker& operator=(const DependencyChecker&) = delete;

    // Starts the check on a std::thread and calls done(status) from it. A check that throws gives
    // Unavailable, and done is still called. A call while a check is running adds done to
    // that check instead of starting another.
    void CheckAndFixAsync(std::function<void(Status)> done) override;
    void Join();
    std::optional<Status> LastStatus() const;

    // Replaces the real check (tests: a forced result, or a throwing check for a failure).
    void SetCheckForTests(Check check);

    // The real check.
    static Status CheckLibraries();

  private:
    mutable std::mutex mutex_;
    std::thread thread_;
    bool accepting_ = false;  // a running check still takes more callbacks
    std::vector<std::function<void(Status)>> callbacks_;
    std::optional<Status> last_;
    Check check_;
};

}  // namespace sf
