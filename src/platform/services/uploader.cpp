
/*
 * Sends outbox events to an HTTP endpoint in JSON batches, one request at a time, without blocking
 * the thread that calls Pump. StartBatch copies events into a request body and hands it to the
 * worker thread under the worker's mutex; the worker posts it and leaves a Result, which a later
 * Pump or FlushBlocking collects through TakeResult. Events leave the outbox only after a 2xx
 * answer, so a failed or interrupted batch is sent again. The outbox, the ids in flight and the
 * back-off belong to the calling thread; the two threads share only the Worker.
 */
#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/content/json_read.hpp"
#include "platform/core/log.hpp"
#include "platform/services/services.hpp"
#include "platform/services/curl_library.hpp"
#include "platform/services/services_internal.hpp"

namespace sf {
namespace {

// The wait after repeated failures runs 1, 2, 4, 8, 16, 32 and then 60 seconds, where it stays
// until a delivery succeeds.
constexpr double kFirstBackoffSeconds = 1.0;
constexpr double kMaxBackoffSeconds = 60.0;
constexpr double kRequestTimeoutSeconds = 30.0;
constexpr long kConnectTimeoutMs = 10'000;
constexpr int kMaxBatchSize = 500;

// Replaces every copy of the key in a message; libcurl never puts it there, but a message that
// reaches the log must not carry it even by mistake.
std::string Scrub(std::string text, const std::string& key) {
    // An empty key would be found at every position, and the loop would keep inserting text.
    if (key.empty()) return text;
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
        text.replace(at, key.size(), "<key>");
        // Steps over the 5 characters of "<key>", so a key such as "key" is not found again inside
        // its own replacement.
        at += 5;
    }
    return text;
}

// Without a write callback libcurl prints the answer to standard output. Returning less than size
// * count would make it fail the transfer.
std::size_t DiscardBody(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

}  // namespace


// The background thread: takes one request body at a time, posts it, leaves the result for Pump.
struct Uploader::Worker {
    struct Result {
        bool delivered = false;
        std::string what;  // "HTTP 500", or libcurl's reason
    };

    // lib, endpoint and key are filled in before the thread starts and not changed afterwards, so
    // Run reads them without the lock.
    const services_detail::CurlLibrary* lib = nullptr;  // loaded once an endpoint is set
    std::string endpoint;
    std::string key;  // only for scrubbing messages and building the header
    std::mutex mutex;
    std::condition_variable cv;
    // stop ends the wait for a job; abort, polled by Progress, breaks off a transfer that is
    // already running. Shutdown needs both.
    bool stop = false;
    std::atomic<bool> abort{false};
    bool hasJob = false;
    std::string jobBody;
    long jobTimeoutMs = 0;
    Result result;
    std::atomic<bool> resultReady{false};
    std::thread thread;

    // A nonzero return makes libcurl give up the transfer with an error.
    static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Worker*>(self)->abort.load() ? 1 : 0;
    }

    void Run() {
        CURL* curl = lib ? lib->easy_init() : nullptr;
        curl_slist* headers = nullptr;
        // libcurl keeps a pointer to this buffer, so it must live as long as the handle.
        char error[CURL_ERROR_SIZE] = {};
        if (curl) {
            headers = lib->slist_append(headers, "Content-Type: application/json");
            headers = lib->slist_append(headers, "Expect:");  // no 100-continue round trip
            if (!key.empty()) {
                headers = lib->slist_append(headers, ("Authorization: Bearer " + key).c_str());
            }
            lib->easy_setopt(curl, CURLOPT_URL, endpoint.c_str());
            lib->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
            lib->easy_setopt(curl, CURLOPT_POST, 1L);
            // Keeps libcurl from using signals for timeouts, which is not suited to a process with
            // several threads.
            lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            lib->easy_setopt(curl, CURLOPT_VERBOSE, 0L);
            lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);  // a redirect is a failure
#if LIBCURL_VERSION_NUM >= 0x075500
            lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
#else
            lib->easy_setopt(curl, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
            // This machine is always reached directly, whatever proxy the environment names.
            lib->easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
            lib->easy_setopt(curl, CURLOPT_USERAGENT, "Springfoot");
            lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
            lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, &DiscardBody);
            lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
            // The progress callback is not called while NOPROGRESS is on, and without it the
            // destructor could not cut a transfer short.
            lib->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
            lib->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Worker::Progress);
            lib->easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        }
        for (;;) {
            std::unique_lock lock(mutex);
            cv.wait(lock, [&] { return stop || hasJob; });
            // Checked before the job is taken, so a body still waiting at shutdown is not sent;
            // its events remain in the outbox.
            if (stop) break;
            std::string body = std::move(jobBody);
            const long timeoutMs = jobTimeoutMs;
            hasJob = false;
            // The transfer runs without the lock; otherwise the destructor could not set stop
            // until the request had ended.
            lock.unlock();

            Result r;
            if (!curl) {
                r.what = "libcurl could not start a transfer";
            } else {
                error[0] = '\0';
                // libcurl does not copy this data, so body has to outlive easy_perform. The size
                // is passed on its own, so the text is not measured up to a zero byte.
                lib->easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
                lib->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(body.size()));
                lib->easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
                const CURLcode rc = lib->easy_perform(curl);
                if (rc != CURLE_OK) {
                    r.what = Scrub(error[0] ? error : lib->easy_strerror(rc), key);
                } else {
                    long status = 0;
                    lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
                    // 204 counts as delivered. A 302 does not, since redirects are not followed.
                    r.delivered = status >= 200 && status < 300;
                    r.what = "HTTP " + std::to_string(status);
                }
            }
            lock.lock();
            result = std::move(r);
            // Set after the result is stored, so that Pump, which looks at the flag without the
            // lock, finds a complete result behind it.
            resultReady.store(true, std::memory_order_release);
            lock.unlock();
            cv.notify_all();
        }
        // The handle still refers to the header list, so the list is freed second.
        if (curl) lib->easy_cleanup(curl);
        if (headers) lib->slist_free_all(headers);
    }
};

Uploader::Uploader(EventOutbox& outbox, ServiceSettings settings)
    : outbox_(outbox), settings_(std::move(settings)), worker_(std::make_unique<Worker>()) {
    // The settings may have been filled in without Load, so the key is cleaned here too.
    settings_.apiKey = services_detail::CleanKey(settings_.apiKey, "the service settings");
    if (settings_.batchSize < 1 || settings_.batchSize > kMaxBatchSize) {
        const int clamped = std::clamp(settings_.batchSize, 1, kMaxBatchSize);
        Log::Warning("analytics upload: a batch size of " + std::to_string(settings_.batchSize) +
                     " is out of range (1 to " + std::to_string(kMaxBatchSize) + "); " +
                     std::to_string(clamped) + " is used");
        settings_.batchSize = clamped;
    }
    // Must follow the clamp: a negative batch size cast to size_t would ask for an enormous
    // reserve.
    inFlightIds_.reserve(static_cast<std::size_t>(settings_.batchSize));

    if (settings_.endpoint.empty()) {
        Log::Plain("analytics upload is off: no endpoint is set; events stay in the outbox");
        return;
    }
    if (std::string problem = services_detail::EndpointProblem(settings_.endpoint);
        !problem.empty()) {
        const std::string shown = services_detail::EndpointForLog(settings_.endpoint);
        Log::Warning("analytics upload is off: the endpoint " + shown +
                     " cannot be used: " + problem + "; events stay in the outbox");
        return;
    }
    worker_->lib = services_detail::Curl();
    if (!worker_->lib) {
        Log::Warning("analytics upload is off: libcurl is missing; events stay in the outbox");
        return;
    }
    worker_->endpoint = settings_.endpoint;
    worker_->key = settings_.apiKey;
    canUpload_ = true;
    Log::Plain("analytics upload: " + settings_.Describe());
}

Uploader::~Uploader() {
    {
        // Setting stop under the lock keeps the worker from missing the wake-up between testing
        // its condition and going to sleep.
        std::lock_guard lock(worker_->mutex);
        worker_->stop = true;
    }
    worker_->abort = true;
    worker_->cv.notify_all();
    // The thread exists only once a batch has been started.
    if (worker_->thread.joinable()) worker_->thread.join();
}

// Turning sending off does not cancel a request in flight; Pump still takes its result but starts
// no new one.
void Uploader::SetSendingEnabled(bool enabled) {
    sendingEnabled_ = enabled;
}
bool Uploader::SendingEnabled() const {
    return sendingEnabled_;
}
bool Uploader::CanUpload() const {
    return canUpload_;
}
bool Uploader::RequestInFlight() const {
    return inFlight_;
}
double Uploader::BackoffSeconds() const {
    return backoff_;
}
double Uploader::NextAttemptAt() const {
    return nextAttemptAt_;
}
std::uint64_t Uploader::EventsDelivered() const {
    return delivered_;
}
std::uint64_t Uploader::FailedRequests() const {
    return failed_;
}

// Never waits for the network. One call can take a finished result and start the next batch,
// because a success sets the next attempt to the current time.
void Uploader::Pump(double nowSeconds) {
    lastNow_ = nowSeconds;
    if (inFlight_) {
        if (!worker_->resultReady.load(std::memory_order_acquire)) return;
        TakeResult();
    }
    if (!canUpload_ || !sendingEnabled_ || inFlight_) return;
    // A clock that jumped back must not push the next try further than one back-off away.
    if (nextAttemptAt_ - nowSeconds > backoff_) nextAttemptAt_ = nowSeconds + backoff_;
    if (nowSeconds < nextAttemptAt_ || outbox_.Count() == 0) return;
    StartBatch(kRequestTimeoutSeconds);
}

// Both callers make sure that nothing is in flight, since the ids and the job slot hold a single
// batch. Leaves inFlight_ false when there is nothing to send.
void Uploader::StartBatch(double timeoutSeconds) {
    const std::vector<StoredEvent> events = outbox_.Peek(settings_.batchSize);
    if (events.empty()) return;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    inFlightIds_.clear();
    for (const StoredEvent& e : events) {
        nlohmann::ordered_json payload;
        if (!json_read::Parse(e.payloadJson, "a stored event", payload, nullptr)) {
            // The outbox accepts only JSON objects, so this is a damaged row: send it as text
            // rather than hold up the queue behind it.
            payload = e.payloadJson;
        }
        list.push_back({{"id", e.id},
                        {"kind", e.kind},
                        {"payload", std::move(payload)},
                        {"created", e.createdUnixMs}});
        inFlightIds_.push_back(e.id);
    }
    nlohmann::ordered_json body = {{"events", std::move(list)}};
    outbox_.MarkAttempted(inFlightIds_);
    {
        std::lock_guard lock(worker_->mutex);
        // With the default error handler, dump throws on text that is not valid UTF-8; replace
        // puts a substitute character there instead.
        worker_->jobBody = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // libcurl takes a timeout of 0 as no limit, so a remainder under one millisecond, such as
        // 0.0004 s, is raised to 1.
        worker_->jobTimeoutMs = std::max(1L, static_cast<long>(timeoutSeconds * 1000.0));
        worker_->hasJob = true;
        worker_->resultReady = false;
    }
    // Started with the first batch. hasJob is already set, so the new thread finds the job even if
    // it misses the notification below.
    if (!worker_->thread.joinable())
        worker_->thread = std::thread([w = worker_.get()] { w->Run(); });
    worker_->cv.notify_all();
    inFlight_ = true;
}

// Call only when resultReady is set and the mutex is not held, as it takes the lock itself.
void Uploader::TakeResult() {
    Worker::Result r;
    {
        std::lock_guard lock(worker_->mutex);
        r = std::move(worker_->result);
        worker_->resultReady = false;
    }
    inFlight_ = false;
    if (r.delivered) {
        outbox_.Remove(inFlightIds_);
        delivered_ += inFlightIds_.size();
        if (failureStreak_ > 0) {
            Log::Plain("analytics upload: delivering again after " +
                       std::to_string(failureStreak_) + " failed attempt" +
                       (failureStreak_ == 1 ? "" : "s"));
        }
        failureStreak_ = 0;
        backoff_ = 0.0;
        nextAttemptAt_ = lastNow_;
    } else {
        ++failed_;
        backoff_ =
            backoff_ <= 0.0 ? kFirstBackoffSeconds : std::min(backoff_ * 2.0, kMaxBackoffSeconds);
        // Counted from the time given to the latest Pump; FlushBlocking does not update lastNow_.
        nextAttemptAt_ = lastNow_ + backoff_;
        // Only the first failure of a streak is logged, so a long outage does not fill the log.
        if (failureStreak_ == 0) {
            Log::Warning("analytics upload to " + services_detail::EndpointForLog(settings_.endpoint) +
                         " failed (" + r.what +
                         "); " + std::to_string(outbox_.Count()) +
                         " events stay queued and are retried with back-off up to " +
                         std::to_string(static_cast<int>(kMaxBackoffSeconds)) + " s");
        }
        ++failureStreak_;
    }
    inFlightIds_.clear();
}

// Sends batch after batch until the outbox is empty, without waiting out the back-off. Returns
// false at the first failed request or when time runs out; a request still running then stays in
// flight for a later Pump to collect.
bool Uploader::FlushBlocking(double timeoutSeconds) {
    if (!canUpload_ || !sendingEnabled_) return outbox_.Count() == 0;
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(std::max(0.0, timeoutSeconds)));
    for (;;) {
        if (inFlight_) {
            std::unique_lock lock(worker_->mutex);
            const bool ready =
                worker_->cv.wait_until(lock, deadline, [&] { return worker_->resultReady.load(); });
            // TakeResult locks the same mutex, which is not recursive, so holding it here would
            // deadlock.
            lock.unlock();
            if (!ready) return false;
            // TakeResult returns nothing, so a rise in the failure count is how a failed request
            // is noticed.
            const std::uint64_t failedBefore = failed_;
            TakeResult();
            if (failed_ != failedBefore) return false;
        }
        if (outbox_.Count() == 0) return true;
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0.0) return false;
        // Each request gets only the time that is left: after 1.2 of 5 seconds the next may take
        // 3.8, and never more than 30.
        StartBatch(std::min(left, kRequestTimeoutSeconds));
        if (!inFlight_) return outbox_.Count() == 0;
    }
}

}  // namespace sf
