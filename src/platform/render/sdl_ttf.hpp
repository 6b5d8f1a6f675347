#pragma once
// SDL_ttf, loaded when a font is first opened: a run that draws and measures no text (a headless
// run draws only the frames it writes as screenshots) never loads it, nor FreeType, HarfBuzz,
// GLib and the libraries they bring, which would cost every start their loading. Each call is
// SDL_ttf's own (TTF_ and its name; RenderBlended is TTF_RenderUTF8_Blended); when the library
// cannot be loaded, Init fails as TTF_Init fails, with SDL_GetError() saying why. The content's
// font check reads the font file itself (font_file.hpp).
#include <SDL.h>
#include <SDL_ttf.h>

namespace sf::sdl_ttf {

// Loads the library and nothing more, so that a thread can load it ahead of the first font
// (a window's start does, while the window opens); Init loads it when no one did.
void Load();
int Init();
void Quit();
TTF_Font* OpenFontRW(SDL_RWops* rw, int freesrc, int pixelSize);
// The calls below take a font OpenFontRW gave, so the library is loaded by then.
void CloseFont(TTF_Font* font);
void SetFontWrappedAlign(TTF_Font* font, int align);
SDL_Surface* RenderBlended(TTF_Font* font, const char* text, SDL_Color colour);
SDL_Surface* RenderBlendedWrapped(TTF_Font* font, const char* text, SDL_Color colour, Uint32 wrapWidth);
int SizeUTF8(TTF_Font* font, const char* text, int* w, int* h);
int FontLineSkip(const TTF_Font* font);

}  // namespace sf::sdl_ttf
