#pragma once
// SVG art made into surfaces by the game's own rasteriser (svg_raster.h): the same bits as
// SDL_image's IMG_LoadSizedSVG_RW, without loading SDL_image, and in bands of rows that several
// threads make at once from one parsed picture.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct NSVGimage;

namespace sf {

class SvgPicture {
public:
    // The picture in `bytes`, parsed; null, with `error` saying why, when it is not an SVG with
    // a size.
    static std::unique_ptr<SvgPicture> Parse(std::string_view bytes, std::string* error);
    ~SvgPicture();
    SvgPicture(const SvgPicture&) = delete;
    SvgPicture& operator=(const SvgPicture&) = delete;

    float Width() const;   // its own size, in pixels
    float Height() const;
    // The scale and raster size for the picture `width` pixels wide (0: its own size), as
    // SDL_image works them out.
    void RasterSize(int width, float& scale, int& w, int& h) const;
    // A surface for the picture `width` pixels wide (0: its own size), sized as SDL_image
    // sizes it (RGBA32, its pixels not yet drawn), and the scale it is drawn at; null (SDL_GetError says why) when it
    // cannot be made.
    SDL_Surface* NewSurface(int width, float& scale) const;
    // Draws rows [y0, y1) of the picture into `surface` (from NewSurface): every row but the
    // band's first and last is done; those are finished by FinishBand once the rows beside
    // them are drawn. Bands may be drawn on several threads at once. False when memory ran out.
    bool DrawBand(SDL_Surface* surface, float scale, int y0, int y1) const;
    static void FinishBand(SDL_Surface* surface, int y0, int y1);
    // The whole picture, `width` pixels wide (0: its own size): null when it cannot be made.
    SDL_Surface* Draw(int width) const;

private:
    explicit SvgPicture(NSVGimage* image) : image_(image) {}
    NSVGimage* image_;
};

// The SVG in `bytes` made whole at `width` pixels wide (0: its own size), as SDL_image's
// IMG_LoadSizedSVG_RW(src, width, 0) makes it; null, with `error` saying why, when it cannot be.
SDL_Surface* RasteriseSvg(std::string_view bytes, int width, std::string* error);

// The rasteriser's version: a change to it gives kept pictures new keys.
std::uint32_t SvgRasteriserVersion();

}  // namespace sf
