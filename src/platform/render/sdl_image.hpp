#pragma once
// SDL_image, loaded at its first use: a run that decodes and writes no picture (a headless run
// draws only the frames it writes as screenshots) never loads it, nor the image libraries it
// brings (TIFF, WebP, JPEG and theirs), which would cost every start their loading. Each call is
// SDL_image's own; when the library cannot be loaded it fails as SDL_image fails, with
// SDL_GetError() saying why.
#include <SDL.h>

namespace sf::sdl_image {

SDL_Surface* Load(SDL_RWops* rw, int freesrc);
SDL_Surface* LoadSvg(SDL_RWops* rw);
SDL_Surface* LoadSizedSvg(SDL_RWops* rw, int width, int height);
int SavePng(SDL_Surface* surface, const char* file);
// Loads the library now, on the calling thread (false when it cannot be loaded), so that the
// first picture decoded does not wait for it.
bool Open();

}  // namespace sf::sdl_image
