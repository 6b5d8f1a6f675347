// The SVG rasteriser on the first start's longest picture, the meadow's mountains at the
// width a 1080-wide phone draws them (2378 x 624): the whole picture on one thread, and one
// band of it when it is cut into N (the first, a middle and the last band: a band's own rows
// are its fill, and every band also walks the shapes' edges from the picture's top).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/render/svg_picture.hpp"

namespace {

const std::string& Mountains() {
    static const std::string text = [] {
        std::ifstream in(std::string(SF_CONTENT_DIR) + "/art/parallax/mountains_meadow.svg", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    return text;
}
constexpr int kWidth = 2378;

void BM_SvgWhole(benchmark::State& state) {
    for (auto _ : state) {
        SDL_Surface* s = sf::RasteriseSvg(Mountains(), kWidth, nullptr);
        benchmark::DoNotOptimize(s);
        SDL_FreeSurface(s);
    }
}
BENCHMARK(BM_SvgWhole)->Unit(benchmark::kMillisecond);

// Args: bands, which band (0: first, 1: middle, 2: last).
void BM_SvgBand(benchmark::State& state) {
    const int bands = static_cast<int>(state.range(0));
    const int which = static_cast<int>(state.range(1));
    std::unique_ptr<sf::SvgPicture> picture = sf::SvgPicture::Parse(Mountains(), nullptr);
    float scale = 1;
    SDL_Surface* s = picture->NewSurface(kWidth, scale);
    const int b = which == 0 ? 0 : which == 1 ? bands / 2 : bands - 1;
    const int y0 = s->h * b / bands, y1 = s->h * (b + 1) / bands;
    for (auto _ : state) benchmark::DoNotOptimize(picture->DrawBand(s, scale, y0, y1));
    SDL_FreeSurface(s);
}
BENCHMARK(BM_SvgBand)->ArgsProduct({{2, 4, 6, 8, 12}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
