/* The game's SVG rasteriser: NanoSVG (third_party/nanosvg, zlib licence), built as SDL_image
 * 2.6.3's IMG_svg.c builds it so that the same picture comes out as the same bits, and a band
 * routine that makes only some rows of a picture. */

#include <SDL.h>

/* As SDL_image's IMG_svg.c (zlib licence, Copyright (C) 1997-2023 Sam Lantinga): NanoSVG calls
 * SDL's C library, not the system's. Its sort, scanf and maths are SDL's own, and the pictures'
 * bits depend on them (SDL_qsort orders equal keys as glibc's qsort need not). */
#define free    SDL_free
#define malloc  SDL_malloc
#undef memcpy
#define memcpy  SDL_memcpy
#undef memset
#define memset  SDL_memset
#define qsort   SDL_qsort
#define realloc SDL_realloc
#define sscanf  SDL_sscanf
#undef strchr
#define strchr  SDL_strchr
#undef strcmp
#define strcmp  SDL_strcmp
#undef strncmp
#define strncmp SDL_strncmp
#undef strncpy
#define strncpy SDL_strlcpy
#define strlen  SDL_strlen
#define strstr  SDL_strstr
#define strtol  SDL_strtol
#define strtoll SDL_strtoll

#define acosf   SDL_acosf
#define atan2f  SDL_atan2f
#define cosf    SDL_cosf
#define ceilf   SDL_ceilf
#define fabs    SDL_fabs
#define fabsf   SDL_fabsf
#define floorf  SDL_floorf
#define fmodf   SDL_fmodf
#define pow     SDL_pow
#define sinf    SDL_sinf
#define sqrt    SDL_sqrt
#define sqrtf   SDL_sqrtf
#define tanf    SDL_tanf
#define roundf  SDL_roundf
#ifndef FLT_MAX
#define FLT_MAX     3.402823466e+38F
#endif
#undef HAVE_STDIO_H

#define NSVG_EXPORT static
#define NANOSVG_IMPLEMENTATION
#include "nanosvg.h"
#define NANOSVGRAST_IMPLEMENTATION
#include "nanosvgrast.h"

#include "platform/render/svg_raster.h"

struct NSVGimage* SfSvgParse(char* text)
{
    /* For now just use default units of pixels at 96 DPI, as SDL_image does. */
    NSVGimage* image = nsvgParse(text, "px", 96.0f);
    if (image && (image->width <= 0.0f || image->height <= 0.0f)) {
        nsvgDelete(image);
        image = NULL;
    }
    return image;
}

void SfSvgDelete(struct NSVGimage* image)
{
    if (image) nsvgDelete(image);
}

float SfSvgWidth(const struct NSVGimage* image) { return image->width; }
float SfSvgHeight(const struct NSVGimage* image) { return image->height; }

float SfSvgScaleForWidth(const struct NSVGimage* image, int width)
{
    return width > 0 ? (float)width / image->width : 1.0f;
}

void SfSvgRasterSize(const struct NSVGimage* image, float scale, int* w, int* h)
{
    *w = (int)SDL_ceilf(image->width * scale);
    *h = (int)SDL_ceilf(image->height * scale);
}

/* ---- Bands. Altered from nanosvgrast.h's nsvg__rasterizeSortedEdges, nsvgRasterize and
 * nsvg__unpremultiplyAlpha (NanoSVG, zlib licence, Copyright (c) 2013-14 Mikko Mononen): each
 * band still flattens, sorts, adds and steps every shape's edges from the picture's first row,
 * in the same order, so that the active edges it reaches its rows with are those of the whole
 * picture's pass; it only fills, blends, unpremultiplies and defringes its own rows. */

static void sf__rasterizeSortedEdgesBand(NSVGrasterizer *r, float tx, float ty, float scale, NSVGcachedPaint* cache,
                                         char fillRule, int y0, int y1)
{
    NSVGactiveEdge *active = NULL;
    int y, s;
    int e = 0;
    int maxWeight = (255 / NSVG__SUBSAMPLES);  // weight per vertical scanline
    int xmin, xmax;

    for (y = 0; y < y1; y++) {
        const int drawn = y >= y0;
        if (drawn) memset(r->scanline, 0, r->width);
        xmin = r->width;
        xmax = 0;
        for (s = 0; s < NSVG__SUBSAMPLES; ++s) {
            // find center of pixel for this scanline
            float scany = (float)(y*NSVG__SUBSAMPLES + s) + 0.5f;
            NSVGactiveEdge **step = &active;

            // update all active edges;
            // remove all active edges that terminate before the center of this scanline
            while (*step) {
                NSVGactiveEdge *z = *step;
                if (z->ey <= scany) {
                    *step = z->next; // delete from list
                    nsvg__freeActive(r, z);
                } else {
                    z->x += z->dx; // advance to position for current scanline
                    step = &((*step)->next); // advance through list
                }
            }

            // resort the list if needed
            for (;;) {
                int changed = 0;
                step = &active;
                while (*step && (*step)->next) {
                    if ((*step)->x > (*step)->next->x) {
                        NSVGactiveEdge* t = *step;
                        NSVGactiveEdge* q = t->next;
                        t->next = q->next;
                        q->next = t;
                        *step = q;
                        changed = 1;
                    }
                    step = &(*step)->next;
                }
                if (!changed) break;
            }

            // insert all edges that start before the center of this scanline -- omit ones that also end on this scanline
            while (e < r->nedges && r->edges[e].y0 <= scany) {
                if (r->edges[e].y1 > scany) {
                    NSVGactiveEdge* z = nsvg__addActive(r, &r->edges[e], scany);
                    if (z == NULL) break;
                    // find insertion point
                    if (active == NULL) {
                        active = z;
                    } else if (z->x < active->x) {
                        // insert at front
                        z->next = active;
                        active = z;
                    } else {
                        // find thing to insert AFTER
                        NSVGactiveEdge* p = active;
                        while (p->next && p->next->x < z->x)
                            p = p->next;
                        // at this point, p->next->x is NOT < z->x
                        z->next = p->next;
                        p->next = z;
                    }
                }
                e++;
            }

            // now process all active edges in non-zero fashion (only in the band's rows)
            if (drawn && active != NULL)
                nsvg__fillActiveEdges(r->scanline, r->width, active, maxWeight, &xmin, &xmax, fillRule);
        }
        if (!drawn) continue;
        // Blit
        if (xmin < 0) xmin = 0;
        if (xmax > r->width-1) xmax = r->width-1;
        if (xmin <= xmax) {
            nsvg__scanlineSolid(&r->bitmap[y * r->stride] + xmin*4, xmax-xmin+1, &r->scanline[xmin], xmin, y, tx,ty, scale, cache);
        }
    }
}

/* Whether a shape's sorted edges (y in subsamples) can cover a pixel of rows [y0, y1): an edge
 * takes part in a scanline when it starts at or above its centre and ends below it. */
static int sf__edgesReachBand(const NSVGrasterizer* r, int y0, int y1)
{
    int i;
    float first = (float)(y0*NSVG__SUBSAMPLES) + 0.5f;
    float last = (float)((y1-1)*NSVG__SUBSAMPLES + NSVG__SUBSAMPLES-1) + 0.5f;
    if (r->nedges == 0 || r->edges[0].y0 > last) return 0;
    for (i = 0; i < r->nedges; i++)
        if (r->edges[i].y1 > first) return 1;
    return 0;
}

static void sf__rasteriseShapeEdges(NSVGrasterizer* r, float scale, NSVGpaint* paint, float opacity, char fillRule,
                                    int y0, int y1)
{
    NSVGcachedPaint cache;
    const float tx = 0.0f, ty = 0.0f;
    int i;
    // Scale and translate edges, as the whole picture's pass does
    for (i = 0; i < r->nedges; i++) {
        NSVGedge* e = &r->edges[i];
        e->x0 = tx + e->x0;
        e->y0 = (ty + e->y0) * NSVG__SUBSAMPLES;
        e->x1 = tx + e->x1;
        e->y1 = (ty + e->y1) * NSVG__SUBSAMPLES;
    }
    if (r->nedges != 0)
        qsort(r->edges, r->nedges, sizeof(NSVGedge), nsvg__cmpEdge);
    if (!sf__edgesReachBand(r, y0, y1)) return;
    nsvg__initPaint(&cache, paint, opacity);
    sf__rasterizeSortedEdgesBand(r, tx, ty, scale, &cache, fillRule, y0, y1);
}

static void sf__unpremultiplyRow(unsigned char* row, int w)
{
    int x;
    for (x = 0; x < w; x++) {
        int r = row[0], g = row[1], b = row[2], a = row[3];
        if (a != 0) {
            row[0] = (unsigned char)(r*255/a);
            row[1] = (unsigned char)(g*255/a);
            row[2] = (unsigned char)(b*255/a);
        }
        row += 4;
    }
}

/* A clear pixel takes the mean colour of the neighbours that are not clear. It reads only
 * pixels whose alpha is not zero, which it never changes, so rows are defringed in any order
 * once their neighbours are unpremultiplied. */
static void sf__defringeRow(unsigned char* image, int w, int h, int stride, int y)
{
    unsigned char *row = &image[y*stride];
    int x;
    for (x = 0; x < w; x++) {
        int r = 0, g = 0, b = 0, a = row[3], n = 0;
        if (a == 0) {
            if (x-1 > 0 && row[-1] != 0) {
                r += row[-4];
                g += row[-3];
                b += row[-2];
                n++;
            }
            if (x+1 < w && row[7] != 0) {
                r += row[4];
                g += row[5];
                b += row[6];
                n++;
            }
            if (y-1 > 0 && row[-stride+3] != 0) {
                r += row[-stride];
                g += row[-stride+1];
                b += row[-stride+2];
                n++;
            }
            if (y+1 < h && row[stride+3] != 0) {
                r += row[stride];
                g += row[stride+1];
                b += row[stride+2];
                n++;
            }
            if (n > 0) {
                row[0] = (unsigned char)(r/n);
                row[1] = (unsigned char)(g/n);
                row[2] = (unsigned char)(b/n);
            }
        }
        row += 4;
    }
}

int SfSvgRasteriseBand(const struct NSVGimage* image, float scale, unsigned char* dst, int w, int h,
                       int stride, int y0, int y1)
{
    NSVGrasterizer* r;
    NSVGshape* shape;
    int y;

    if (y0 < 0) y0 = 0;
    if (y1 > h) y1 = h;
    if (y0 >= y1) return 1;
    r = nsvgCreateRasterizer();
    if (!r) return 0;
    r->bitmap = dst;
    r->width = w;
    r->height = h;
    r->stride = stride;
    r->cscanline = w;
    r->scanline = (unsigned char*)malloc(w);
    if (r->scanline == NULL) {
        nsvgDeleteRasterizer(r);
        return 0;
    }

    for (y = y0; y < y1; y++)
        memset(&dst[y*stride], 0, w*4);

    for (shape = image->shapes; shape != NULL; shape = shape->next) {
        if (!(shape->flags & NSVG_FLAGS_VISIBLE))
            continue;

        if (shape->fill.type != NSVG_PAINT_NONE) {
            nsvg__resetPool(r);
            r->freelist = NULL;
            r->nedges = 0;
            nsvg__flattenShape(r, shape, scale);
            sf__rasteriseShapeEdges(r, scale, &shape->fill, shape->opacity, shape->fillRule, y0, y1);
        }
        if (shape->stroke.type != NSVG_PAINT_NONE && (shape->strokeWidth * scale) > 0.01f) {
            nsvg__resetPool(r);
            r->freelist = NULL;
            r->nedges = 0;
            nsvg__flattenShapeStroke(r, shape, scale);
            sf__rasteriseShapeEdges(r, scale, &shape->stroke, shape->opacity, NSVG_FILLRULE_NONZERO, y0, y1);
        }
    }

    for (y = y0; y < y1; y++)
        sf__unpremultiplyRow(&dst[y*stride], w);
    for (y = y0 + 1; y < y1 - 1; y++)
        sf__defringeRow(dst, w, h, stride, y);

    nsvgDeleteRasterizer(r);
    return 1;
}

void SfSvgDefringeBandEdges(unsigned char* dst, int w, int h, int stride, int y0, int y1)
{
    if (y0 < 0) y0 = 0;
    if (y1 > h) y1 = h;
    if (y0 >= y1) return;
    sf__defringeRow(dst, w, h, stride, y0);
    if (y1 - 1 > y0) sf__defringeRow(dst, w, h, stride, y1 - 1);
}
