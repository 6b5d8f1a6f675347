/*
 * Binds libcurl at run time and publishes a table of its functions once that table is complete.
 * Curl runs Load under call_once and keeps the result in gLoaded, a null from a failed load
 * included, so a failure is not retried. CurlIfLoaded only reads that pointer, and gets null until
 * Load has succeeded.
 */
#include "platform/services/curl_library.hpp"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/core/log.hpp"

namespace sf::services_detail {
namespace {

// The names libcurl's library goes by: a desktop's versioned one, then an unversioned one (a
// phone's, or a developer's own build).
constexpr const char* kLibraryNames[] = {"libcurl.so.4", "libcurl.so"};

// Stored only after Load returns, so a thread that reads a non-null pointer also sees every entry
// filled and global_init done.
std::atomic<const CurlLibrary*> gLoaded{nullptr};

template <class F>
bool Resolve(void* handle, const char* name, F& out, std::string& missing) {
    // The cast takes its signature from the CurlLibrary field and nothing checks it against the
    // library, so each field must match libcurl's own declaration.
    out = reinterpret_cast<F>(dlsym(handle, name));
    if (!out && missing.empty()) missing = name;
    return out != nullptr;
}

const CurlLibrary* Load() {
    void* handle = nullptr;
    std::string why;
    for (const char* name : kLibraryNames) {
        // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL
        // keeps libcurl's symbols out of the lookup for other libraries.
        handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle) break;
        // Keeps the first failure only, the one for the versioned name.
        if (why.empty()) why = dlerror();
    }
    if (!handle) {
        Log::Error("analytics upload: libcurl cannot be loaded (" + why + ")");
        return nullptr;
    }
    // Static, because callers keep using the returned address after Load ends.
    static CurlLibrary curl;
    std::string missing;
    // Results are ignored here since missing collects the first absent name, and it is tested
    // before any pointer is called.
    Resolve(handle, "curl_global_init", curl.global_init, missing);
    Resolve(handle, "curl_easy_init", curl.easy_init, missing);
    Resolve(handle, "curl_easy_setopt", curl.easy_setopt, missing);
    Resolve(handle, "curl_easy_perform", curl.easy_perform, missing);
    Resolve(handle, "curl_easy_getinfo", curl.easy_getinfo, missing);
    Resolve(handle, "curl_easy_strerror", curl.easy_strerror, missing);
    Resolve(handle, "curl_easy_cleanup", curl.easy_cleanup, missing);
    Resolve(handle, "curl_slist_append", curl.slist_append, missing);
    Resolve(handle, "curl_slist_free_all", curl.slist_free_all, missing);
    Resolve(handle, "curl_version_info", curl.version_info, missing);
    if (!missing.empty()) {
        Log::Error("analytics upload: the libcurl found has no " + missing);
        return nullptr;  // the library stays loaded: a process loads it once
    }
    if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        Log::Error("analytics upload: libcurl could not be set up");
        return nullptr;
    }
    return &curl;
}

}  // namespace

const CurlLibrary* Curl() {
    static std::once_flag once;
    std::call_once(once, [] { gLoaded.store(Load()); });
    return gLoaded.load();
}

const CurlLibrary* CurlIfLoaded() { return gLoaded.load(); }

}  // namespace sf::services_detail
