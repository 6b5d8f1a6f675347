#include "platform/audio/library_log.hpp"

#include <stdlib.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/core/log.hpp"

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

namespace sf::audio_detail {
namespace {

#if defined(__linux__) && !defined(__ANDROID__)
// ALSA's error handler: ALSA's own format and arguments, told to the log as finished text.
void AlsaSays(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n > 0) Log::Detail(std::string("ALSA: ") + text);
}

// OpenAL Soft loads libasound itself; opening it here gives the same library, whose error
// handler is one per process. It stays loaded, pointing at AlsaSays, for the whole process.
void RouteAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;  // no ALSA here: nothing to route
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&AlsaSays);
}
#else
void RouteAlsa() {}
#endif

bool Set(const char* name) {
    const char* value = getenv(name);
    return value && *value;
}

}  // namespace

void LibraryLog::BeforeFirstCall() {
    RouteAlsa();
    if (Set("ALSOFT_LOGFILE") || Set("ALSOFT_LOGLEVEL")) return;  // the user's choice
    setenv("ALSOFT_LOGLEVEL", "0", 1);
    quietened_ = true;
}

void LibraryLog::AfterFirstCall() {
    if (quietened_) unsetenv("ALSOFT_LOGLEVEL");
    quietened_ = false;
}

}  // namespace sf::audio_detail
