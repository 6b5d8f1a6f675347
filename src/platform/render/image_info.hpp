#pragma once
// The size of an image file, read without decoding or rasterising it.
//
// An SVG's size comes from the width, height and viewBox of its <svg> element, read the way
// the rasteriser (nanosvg, inside SDL2_image) reads them: numbers in px, pt, pc, mm, cm or in at
// 96 dots per inch, a missing or zero width or height taken from the view box. A PNG's comes
// from its header. Only files whose size cannot be read that way (an SVG with neither size nor
// view box, sizes in em or ex, other bitmap formats) are decoded once to learn it.
//
// Results are kept per file for the life of the process; a file whose modification time or
// length changed since is read again. Safe to call from any thread.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/render/render_types.hpp"

namespace sf {

struct ImageInfo {
    Vec2i pixels;  // the size it decodes or rasterises to at its own size
    bool svg = false;
    // An SVG's own width and height in pixels before rounding up (pixels is their ceiling).
    float svgWidth = 0, svgHeight = 0;
};

// Whether a file is an SVG drawing, by its extension (".svg" in any case).
bool IsSvgFile(const std::filesystem::path& file);

// False (with *error naming the file) when the file is missing or its size cannot be read.
// Sizes are kept per file: the first ask in a check round looks at the file's length and time
// and measures it again only when either changed; later asks in the same round trust that
// look, so the sprites, images and textures of one scene build cost one look per file.
bool ReadImageInfo(const std::filesystem::path& file, ImageInfo& out, std::string* error);
// Ends the check round: the next ask of each file looks at it again. The drawing system ends
// one after each frame, so a picture changed on disk is measured anew from the next frame.
void EndImageCheckRound();

// The size an SVG rasterises to when drawn `scale` times its own size: as wide as its own
// pixel width times the scale, rounded, and as tall as that keeps its shape (rounded up).
Vec2i SvgRasterSize(const ImageInfo& info, float scale);
// The width in pixels that SvgRasterSize asks the rasteriser for.
int SvgRasterWidth(const ImageInfo& info, float scale);

// The size an SVG document's text gives, in pixels. False when the text has no <svg> element
// or its size needs the drawing itself (no width, height or view box; em or ex units); *why
// says which.
bool ParseSvgSize(std::string_view text, float& width, float& height, std::string* why);
// Width and height from a PNG file's first 24 bytes. False when they are not a PNG header.
bool ParsePngSize(std::string_view header, Vec2i& out);

// How many files have been measured (not served from the cache) since the process started.
int ImageInfoReads();

}  // namespace sf
