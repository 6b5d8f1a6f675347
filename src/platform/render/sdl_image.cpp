#include "platform/render/sdl_image.hpp"

#include <SDL_image.h>
#include <dlfcn.h>

#include <string>

namespace sf::sdl_image {
namespace {

// The names SDL_image's library goes by: a desktop's versioned one, then an unversioned one (a
// phone's, which the app has loaded already, or a developer's own build).
constexpr const char* kLibraryNames[] = {"libSDL2_image-2.0.so.0", "libSDL2_image.so"};

struct Library {
    decltype(&IMG_Load_RW) load = nullptr;
    decltype(&IMG_LoadSVG_RW) loadSvg = nullptr;
    decltype(&IMG_LoadSizedSVG_RW) loadSizedSvg = nullptr;
    decltype(&IMG_SavePNG) savePng = nullptr;
    decltype(&IMG_Init) init = nullptr;
    std::string problem;  // why it cannot be used; empty when it can
};

template <class F>
void Resolve(void* handle, const char* name, F& out, std::string& problem) {
    out = reinterpret_cast<F>(dlsym(handle, name));
    if (!out && problem.empty()) problem = std::string("the SDL_image found has no ") + name;
}

Library LoadLibrary() {
    Library lib;
    void* handle = nullptr;
    for (const char* name : kLibraryNames) {
        handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle) break;
        if (lib.problem.empty()) lib.problem = std::string("SDL_image cannot be loaded (") + dlerror() + ")";
    }
    if (!handle) return lib;
    lib.problem.clear();
    Resolve(handle, "IMG_Load_RW", lib.load, lib.problem);
    Resolve(handle, "IMG_LoadSVG_RW", lib.loadSvg, lib.problem);
    Resolve(handle, "IMG_LoadSizedSVG_RW", lib.loadSizedSvg, lib.problem);
    Resolve(handle, "IMG_SavePNG", lib.savePng, lib.problem);
    Resolve(handle, "IMG_Init", lib.init, lib.problem);
    // SDL_image starts its PNG reader on first use: here, once, not on two threads at once.
    if (lib.problem.empty()) lib.init(IMG_INIT_PNG);
    return lib;  // the library stays loaded: a process loads it once
}

// Loaded once for the process, by whichever thread asks first.
const Library* Get() {
    static const Library lib = LoadLibrary();
    if (lib.problem.empty()) return &lib;
    SDL_SetError("%s", lib.problem.c_str());
    return nullptr;
}

}  // namespace

SDL_Surface* Load(SDL_RWops* rw, int freesrc) {
    if (const Library* lib = Get()) return lib->load(rw, freesrc);
    if (freesrc && rw) SDL_RWclose(rw);
    return nullptr;
}

SDL_Surface* LoadSvg(SDL_RWops* rw) {
    const Library* lib = Get();
    return lib ? lib->loadSvg(rw) : nullptr;
}

SDL_Surface* LoadSizedSvg(SDL_RWops* rw, int width, int height) {
    const Library* lib = Get();
    return lib ? lib->loadSizedSvg(rw, width, height) : nullptr;
}

int SavePng(SDL_Surface* surface, const char* file) {
    const Library* lib = Get();
    return lib ? lib->savePng(surface, file) : -1;
}

}  // namespace sf::sdl_image
