#pragma once
/* The game's SVG rasteriser: NanoSVG as SDL_image 2.6.3 builds it (third_party/nanosvg), so a
 * picture comes out as the same bits SDL_image's IMG_LoadSizedSVG_RW makes, and a picture can be
 * made in bands of rows on several threads at once, each band the same bits as those rows of
 * the whole. C, built as SDL_image builds NanoSVG; svg_picture.hpp is its C++ face. */

#ifdef __cplusplus
extern "C" {
#endif

struct NSVGimage;

/* Parses an SVG held in `text` (NUL-terminated; parsing writes into it) in pixels at 96 dpi.
 * Null when it is not an SVG or has no width or height. */
struct NSVGimage* SfSvgParse(char* text);
void SfSvgDelete(struct NSVGimage* image);
/* The picture's own width and height, in pixels. */
float SfSvgWidth(const struct NSVGimage* image);
float SfSvgHeight(const struct NSVGimage* image);
/* The scale for a raster `width` pixels wide (0: the picture's own size), and the raster's
 * size at that scale, as SDL_image's IMG_LoadSizedSVG_RW(src, width, 0) works them out. */
float SfSvgScaleForWidth(const struct NSVGimage* image, int width);
void SfSvgRasterSize(const struct NSVGimage* image, float scale, int* w, int* h);

/* Rows [y0, y1) of the picture into `dst` (w x h pixels of RGBA bytes, rows `stride` bytes
 * apart), the same bits as NanoSVG's nsvgRasterize makes of those rows, all but their
 * defringing at the band's first and last row: those read the rows beside them, so they wait
 * for SfSvgDefringeBandEdges once every band of the picture is made. Bands of one picture
 * may be made on several threads at once (each only reads `image`). 0 when memory ran out. */
int SfSvgRasteriseBand(const struct NSVGimage* image, float scale, unsigned char* dst, int w, int h,
                       int stride, int y0, int y1);
/* The defringing left at the edges of the band [y0, y1), once its neighbours are made. */
void SfSvgDefringeBandEdges(unsigned char* dst, int w, int h, int stride, int y0, int y1);

/* The rasteriser's version, for keys of pictures kept between runs: NanoSVG as SDL_image 2.6.3
 * bundles it, and this file's own making of it. */
#define SF_SVG_RASTER_VERSION 20603001u

#ifdef __cplusplus
}
#endif
