#include "platform/render/sdl_image.hpp"

#include <SDL_image.h>

#include <string>

#include "platform/core/shared_library.hpp"

namespace sf::sdl_image {
namespace {

struct Library {
    decltype(&IMG_Load_RW) load = nullptr;
    decltype(&IMG_SavePNG) savePng = nullptr;
    decltype(&IMG_Init) init = nullptr;
    std::string problem;  // why it cannot be used; empty when it can
};

Library LoadLibrary() {
    SharedLibrary shared("SDL_image", {"libSDL2_image-2.0.so.0", "libSDL2_image.so"});
    Library lib;
    shared.Resolve("IMG_Load_RW", lib.load);
    shared.Resolve("IMG_SavePNG", lib.savePng);
    shared.Resolve("IMG_Init", lib.init);
    lib.problem = shared.problem();
    // SDL_image starts its PNG reader on first use: here, once, not on two threads at once.
    if (lib.problem.empty()) lib.init(IMG_INIT_PNG);
    return lib;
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

int SavePng(SDL_Surface* surface, const char* file) {
    const Library* lib = Get();
    return lib ? lib->savePng(surface, file) : -1;
}

}  // namespace sf::sdl_image
