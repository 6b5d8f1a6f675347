#pragma once
// A picture the game wrote (a screenshot), read back as RGBA pixels.
#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <filesystem>

namespace sf::test {

struct Picture {
    SDL_Surface* s = nullptr;  // null when the file could not be read

    explicit Picture(const std::filesystem::path& file) {
        if (SDL_Surface* raw = IMG_Load(file.string().c_str())) {
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Picture() { SDL_FreeSurface(s); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Row y, from the top: four bytes a pixel, red first.
    const Uint8* Row(int y) const { return static_cast<const Uint8*>(s->pixels) + y * s->pitch; }
    // The colour at a fraction of the width and height, measured from the bottom-left.
    std::array<int, 3> At(float fx, float fy) const {
        const int x = static_cast<int>(fx * s->w), y = s->h - 1 - static_cast<int>(fy * s->h);
        const Uint8* p = Row(y) + x * 4;
        return {p[0], p[1], p[2]};
    }
};

}  // namespace sf::test
