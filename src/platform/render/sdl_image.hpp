#pragma once
// SDL_image, for bitmap art and screenshots (SVG art has a rasteriser of its own,
// svg_picture.hpp), loaded at its first use: a run that decodes and writes no bitmap never
// loads it, nor the image libraries it brings (TIFF, WebP, JPEG and theirs), which would cost
// every start their loading. Each call is SDL_image's own; when the library cannot be loaded it
// fails as SDL_image fails, with SDL_GetError() saying why.
#include <SDL.h>

namespace sf::sdl_image {

SDL_Surface* Load(SDL_RWops* rw, int freesrc);
int SavePng(SDL_Surface* surface, const char* file);

}  // namespace sf::sdl_image
