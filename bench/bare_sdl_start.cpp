// The floor for start-up: a bare SDL program that makes what the game's first frame needs and
// presents once, then quits. bench_startup times the game's own start against this one, at the
// same size.
//
//   bare_sdl_start WIDTH HEIGHT           an RGBA surface of that size and a software renderer
//                                         on it, as a headless run draws
//   bare_sdl_start WIDTH HEIGHT --window  a window of that size and an accelerated renderer, as
//                                         the game's window opens (needs a display)
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::atoi(argv[1]) : 540;
    const int height = argc > 2 ? std::atoi(argv[2]) : 960;
    const bool window = argc > 3 && std::strcmp(argv[3], "--window") == 0;
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "usage: bare_sdl_start WIDTH HEIGHT [--window]\n");
        return 2;
    }
    if (SDL_Init(window ? SDL_INIT_VIDEO | SDL_INIT_EVENTS : SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* win = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (window) {
        win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_ALLOW_HIGHDPI);
        renderer = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
    } else {
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    }
    if (!renderer) {
        std::fprintf(stderr, "renderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 43, 45, 66, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (win) SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
