#include <sqlite3.h>

#include <exception>

#include "platform/core/log.hpp"
#include "platform/services/curl_library.hpp"
#include "platform/services/services.hpp"
#include "platform/services/services_internal.hpp"

namespace sf {

DependencyChecker::Status DependencyChecker::CheckLibraries() {
    // libcurl only where this run uploads: the uploader loaded it (and set it up) because an
    // endpoint is set. A run without one never needs it, so the check loads nothing.
    if (const services_detail::CurlLibrary* lib = services_detail::CurlIfLoaded()) {
        const curl_version_info_data* curl = lib->version_info(CURLVERSION_NOW);
        if (curl == nullptr || (curl->features & CURL_VERSION_SSL) == 0) {
            Log::Warning("services dependency check: libcurl " + std::string(curl ? curl->version : "?") +
                         " has no TLS support, so https uploads cannot work");
            return Status::Unavailable;
        }
    }
    if (sqlite3_threadsafe() == 0) {
        Log::Warning("services dependency check: SQLite " + std::string(sqlite3_libversion()) +
                     " was built without thread safety, which the upload thread needs");
        return Status::Unavailable;
    }
    return Status::Available;
}

DependencyChecker::~DependencyChecker() {
    Join();
}

void DependencyChecker::SetCheckForTests(Check check) {
    std::lock_guard lock(mutex_);
    check_ = std::move(check);
}

std::optional<DependencyChecker::Status> DependencyChecker::LastStatus() const {
    std::lock_guard lock(mutex_);
    return last_;
}

void DependencyChecker::CheckAndFixAsync(std::function<void(Status)> done) {
    std::unique_lock lock(mutex_);
    if (accepting_) {
        callbacks_.push_back(std::move(done));  // the running check answers this caller too
        return;
    }
    // The previous check, if any, has handed out its result: its thread is ending.
    std::thread finished = std::move(thread_);
    lock.unlock();
    if (finished.joinable()) {
        // A completion handler that starts the next check runs on the ending thread itself.
        if (finished.get_id() == std::this_thread::get_id()) {
            finished.detach();
        } else {
            finished.join();
        }
    }
    lock.lock();

    accepting_ = true;
    callbacks_.clear();
    callbacks_.push_back(std::move(done));
    Check check = check_ ? check_ : Check(&DependencyChecker::CheckLibraries);
    thread_ = std::thread([this, check = std::move(check)] {
        Status status = Status::Unavailable;
        try {
            status = check();
        } catch (const std::exception& e) {
            Log::Error(std::string("services dependency check failed: ") + e.what());
        } catch (...) {
            Log::Error("services dependency check failed with an unknown error");
        }
        std::vector<std::function<void(Status)>> callbacks;
        {
            std::lock_guard guard(mutex_);
            accepting_ = false;
            last_ = status;
            callbacks.swap(callbacks_);
        }
        Log::Plain(status == Status::Available ? "services dependency check: available"
                                               : "services dependency check: unavailable");
        for (auto& callback : callbacks) {
            if (!callback) continue;
            try {
                callback(status);
            } catch (const std::exception& e) {
                Log::Error(std::string("services dependency check: a completion handler threw: ") +
                           e.what());
            } catch (...) {
                Log::Error("services dependency check: a completion handler threw");
            }
        }
    });
}

void DependencyChecker::Join() {
    std::thread worker;
    {
        std::lock_guard lock(mutex_);
        worker = std::move(thread_);
    }
    if (!worker.joinable()) return;
    if (worker.get_id() == std::this_thread::get_id()) {
        worker.detach();  // Join from a completion handler: the thread is ending anyway
    } else {
        worker.join();
    }
}

}  // namespace sf
