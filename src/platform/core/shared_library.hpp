#pragma once
// A shared library the game loads at its first use instead of at start: a run that never needs
// it never pays its loading (its own relocation and that of the libraries it brings). Opened
// once by whoever asks first and never closed: a process loads it once.
#include <initializer_list>
#include <string>

namespace sf {

class SharedLibrary {
public:
    // Opens the first of `names` that loads (a desktop's versioned name first, then an
    // unversioned one: a phone's, which the app has loaded already, or a developer's own build).
    // `shown` names the library in problem().
    SharedLibrary(const char* shown, std::initializer_list<const char*> names);

    // Fills `out` with the library's `symbol`; when it has none, problem() names the first one
    // missing and `out` stays null.
    template <class F>
    void Resolve(const char* symbol, F& out) {
        out = reinterpret_cast<F>(Find(symbol));
    }

    // Empty when the library loaded and had every symbol asked for; else why it cannot be used.
    const std::string& problem() const { return problem_; }

private:
    void* Find(const char* symbol);

    const char* shown_;
    void* handle_ = nullptr;
    std::string problem_;
};

}  // namespace sf
