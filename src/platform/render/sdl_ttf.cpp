/*
 * Forwards SDL_ttf calls to functions looked up at run time. The first call to reach Get runs
 * LoadLibrary, whose result is kept in a static and shared by all later calls. Init, Quit and
 * OpenFontRW cope with a library that did not load; the font calls go through Loaded, which
 * dereferences Get's result unchecked, so they need a font from a successful OpenFontRW.
 */
#include "platform/render/sdl_ttf.hpp"

#include "platform/core/shared_library.hpp"

namespace sf::sdl_ttf {
namespace {

// decltype takes each pointer's type from the header without evaluating the call, so nothing here
// links against SDL_ttf.
struct Library {
    decltype(&TTF_Init) init = nullptr;
    decltype(&TTF_Quit) quit = nullptr;
    decltype(&TTF_OpenFontRW) openFontRw = nullptr;
    decltype(&TTF_CloseFont) closeFont = nullptr;
    decltype(&TTF_SetFontWrappedAlign) setFontWrappedAlign = nullptr;
    decltype(&TTF_RenderUTF8_Blended) renderBlended = nullptr;
    decltype(&TTF_RenderUTF8_Blended_Wrapped) renderBlendedWrapped = nullptr;
    decltype(&TTF_SizeUTF8) sizeUtf8 = nullptr;
    decltype(&TTF_FontLineSkip) fontLineSkip = nullptr;
    std::string problem;  // why it cannot be used; empty when it can
};

Library LoadLibrary() {
    SharedLibrary shared("SDL_ttf", {"libSDL2_ttf-2.0.so.0", "libSDL2_ttf.so"});
    Library lib;
    shared.Resolve("TTF_Init", lib.init);
    shared.Resolve("TTF_Quit", lib.quit);
    shared.Resolve("TTF_OpenFontRW", lib.openFontRw);
    shared.Resolve("TTF_CloseFont", lib.closeFont);
    shared.Resolve("TTF_SetFontWrappedAlign", lib.setFontWrappedAlign);
    shared.Resolve("TTF_RenderUTF8_Blended", lib.renderBlended);
    shared.Resolve("TTF_RenderUTF8_Blended_Wrapped", lib.renderBlendedWrapped);
    shared.Resolve("TTF_SizeUTF8", lib.sizeUtf8);
    shared.Resolve("TTF_FontLineSkip", lib.fontLineSkip);
    // Read after the last Resolve, so that whatever the lookups record is included.
    lib.problem = shared.problem();
    return lib;
}

// Loaded once for the process, by whichever thread asks first.
const Library* Get() {
    // A thread that arrives during loading waits for it to end. A failure is kept too, so loading
    // is not tried again.
    static const Library lib = LoadLibrary();
    if (lib.problem.empty()) return &lib;
    // Set on every failed call, since SDL keeps its error per thread and later errors replace it.
    SDL_SetError("%s", lib.problem.c_str());
    return nullptr;
}

// Only a font OpenFontRW made reaches the calls below, so the library is there.
const Library& Loaded() { return *Get(); }

}  // namespace

// The result is dropped: after a failure, Init on any thread sets the error again.
void Load() { Get(); }

int Init() {
    const Library* lib = Get();
    return lib ? lib->init() : -1;
}

// The pointers stay resolved, so a later Init uses the same library.
void Quit() {
    if (const Library* lib = Get()) lib->quit();
}

TTF_Font* OpenFontRW(SDL_RWops* rw, int freesrc, int pixelSize) {
    if (const Library* lib = Get()) return lib->openFontRw(rw, freesrc, pixelSize);
    // A nonzero freesrc hands over the stream even on failure, so it is closed here and the caller
    // must not close it again.
    if (freesrc && rw) SDL_RWclose(rw);
    return nullptr;
}

void CloseFont(TTF_Font* font) { Loaded().closeFont(font); }

void SetFontWrappedAlign(TTF_Font* font, int align) { Loaded().setFontWrappedAlign(font, align); }

SDL_Surface* RenderBlended(TTF_Font* font, const char* text, SDL_Color colour) {
    return Loaded().renderBlended(font, text, colour);
}

SDL_Surface* RenderBlendedWrapped(TTF_Font* font, const char* text, SDL_Color colour, Uint32 wrapWidth) {
    return Loaded().renderBlendedWrapped(font, text, colour, wrapWidth);
}

int SizeUTF8(TTF_Font* font, const char* text, int* w, int* h) { return Loaded().sizeUtf8(font, text, w, h); }

int FontLineSkip(const TTF_Font* font) { return Loaded().fontLineSkip(font); }

}  // namespace sf::sdl_ttf
