/*
 * Turns SVG text into RGBA32 surfaces through the C functions of svg_raster.h. Parse wraps the
 * parsed image in an SvgPicture that owns it, NewSurface sizes a surface, DrawBand fills rows and
 * FinishBand completes a band's edge rows. Draw runs these steps with the whole picture as one
 * band.
 */
#include "platform/render/svg_picture.hpp"

#include <cstdint>

#include "platform/render/svg_raster.h"

namespace sf {

std::unique_ptr<SvgPicture> SvgPicture::Parse(std::string_view bytes, std::string* error) {
    std::string text(bytes);  // NUL-terminated, and written into while it is parsed
    NSVGimage* image = SfSvgParse(text.data());
    // Also null when the parsed width or height is not above zero.
    if (!image) {
        if (error) *error = "Couldn't parse SVG image";
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<SvgPicture>(new SvgPicture(image));
}

SvgPicture::~SvgPicture() { SfSvgDelete(image_); }

float SvgPicture::Width() const { return SfSvgWidth(image_); }
float SvgPicture::Height() const { return SfSvgHeight(image_); }

void SvgPicture::RasterSize(int width, float& scale, int& w, int& h) const {
    // Width alone sets the scale, and sizes round up: a 64 by 33 picture at width 32 gets scale
    // 0.5 and 32 by 17 pixels.
    scale = SfSvgScaleForWidth(image_, width);
    SfSvgRasterSize(image_, scale, &w, &h);
}

SDL_Surface* SvgPicture::NewSurface(int width, float& scale) const {
    int w = 0, h = 0;
    RasterSize(width, scale, w, h);
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
}

// Rows are clamped to the surface and cleared before drawing; an empty band returns true.
bool SvgPicture::DrawBand(SDL_Surface* surface, float scale, int y0, int y1) const {
    return SfSvgRasteriseBand(image_, scale, static_cast<unsigned char*>(surface->pixels), surface->w,
                                 surface->h, surface->pitch, y0, y1) != 0;
}

// Clear pixels in these rows take colour from the rows above and below, which may belong to other
// bands.
void SvgPicture::FinishBand(SDL_Surface* surface, int y0, int y1) {
    SfSvgDefringeBandEdges(static_cast<unsigned char*>(surface->pixels), surface->w, surface->h,
                               surface->pitch, y0, y1);
}

SDL_Surface* SvgPicture::Draw(int width) const {
    float scale = 1;
    SDL_Surface* surface = NewSurface(width, scale);
    if (!surface) return nullptr;
    if (!DrawBand(surface, scale, 0, surface->h)) {
        SDL_FreeSurface(surface);
        SDL_SetError("out of memory rasterising an SVG");
        return nullptr;
    }
    FinishBand(surface, 0, surface->h);
    return surface;
}

SDL_Surface* RasteriseSvg(std::string_view bytes, int width, std::string* error) {
    std::unique_ptr<SvgPicture> picture = SvgPicture::Parse(bytes, error);
    if (!picture) return nullptr;
    SDL_Surface* surface = picture->Draw(width);
    // Parse fills in the error itself; this covers a failed surface or drawing.
    if (!surface && error) *error = SDL_GetError();
    return surface;
}

std::uint32_t SvgRasteriserVersion() { return SF_SVG_RASTER_VERSION; }

}  // namespace sf
