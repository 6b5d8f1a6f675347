#pragma once
// 2D drawing onto the game window (or the off-screen frame when headless).
//
// Every coordinate is in drawable pixels from the BOTTOM-LEFT corner of the frame, y up;
// angles are degrees, counter-clockwise. A frame is BeginFrame, any draws, then EndFrame.
//
// Nothing here allocates per frame once textures and fonts are loaded: shape vertices go
// through buffers reserved up front, and a text label keeps its rendered texture in the text
// cache for as long as it keeps being drawn. The cache has a fixed number of entries, and an
// entry that has not been drawn for a while is freed, so a label whose text changes every
// frame (an FPS counter) re-renders each change but never piles up textures.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/math.hpp"
#include "platform/render/render_types.hpp"

namespace sf {

class Renderer {
public:
    struct Impl;  // SDL state; defined where SDL is included
    explicit Renderer(std::unique_ptr<Impl> impl);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // ---- Resources (load at set-up or first draw, not per frame) ----
    //
    // Art is kept in a texture cache for the life of the renderer, across scenes: one texture
    // per file and raster scale, rasterised once. Its size is known before it is rasterised
    // (read from the file, see image_info.hpp), so asking for a texture costs nothing until it
    // is drawn.

    // Loads a PNG (or any image SDL_image reads) or an SVG now. An SVG is rasterised at its own
    // size times rasterScale, so art drawn large stays crisp; for bitmaps rasterScale is
    // ignored. Loading the same file at the same scale again returns the same id.
    // On failure returns kNoTexture and sets *error (when given) to a message naming the file.
    TextureId LoadTexture(const std::filesystem::path& file, float rasterScale,
                          std::string* error);
    TextureId LoadTexture(const std::filesystem::path& file, std::string* error) {
        return LoadTexture(file, 1.f, error);
    }
    // The same texture without rasterising it: its size is read from the file, and it is
    // rasterised when first drawn. kNoTexture (with *error) when the file's size cannot be read;
    // a file that measures but cannot be rasterised is reported when it is first drawn.
    TextureId RequestTexture(const std::filesystem::path& file, float rasterScale,
                             std::string* error);
    // Size in pixels of the texture (rasterised or not yet); (0, 0) for an unknown id.
    Vec2i TextureSize(TextureId texture) const;
    // Whether the texture has been rasterised and not dropped since.
    bool TextureReady(TextureId texture) const;
    // Rasterises every texture asked for and not yet made on worker threads (up to three),
    // ahead of its first draw: the art a frame is about to show for the first time, and what a
    // window preloads after a scene's first frame. A draw that comes first makes its texture
    // itself if no worker has started it, or waits for the worker that has: nothing is ever
    // drawn without its art; while it waits it makes the textures of what the other workers
    // finished. Finished results become textures as frames begin. Costs nothing when nothing
    // new was asked for. Returns how many pictures it handed to the workers.
    int PreloadTextures();
    // Frees every rasterised texture and rendered label (on low memory) and forgets what was
    // queued for preloading. Ids stay valid: what is drawn again is made again at its first draw.
    void DropTextures();
    struct TextureCacheStats {
        int known = 0;   // textures asked for (ids handed out)
        int ready = 0;   // rasterised and held now
        int queued = 0;  // with the preloading worker
        std::uint64_t rasterisations = 0;  // files rasterised or decoded since start
        std::uint64_t cacheReads = 0;      // of those, pictures read from the art cache instead
    };
    TextureCacheStats TextureStats() const;
    // Size in pixels of an image file (an SVG at its own size), read from the file without
    // rasterising it (cached per file for the process, the file looked at once per check
    // round) and without any window.
    // (0, 0) with *error (when given) naming the file when it cannot be read.
    static Vec2i ImageFileSize(const std::filesystem::path& file, std::string* error);
    // Why an image file cannot be drawn (missing, or not an image the renderer reads), or empty:
    // ImageFileSize's verdict, as content loading asks it.
    static std::string ImageFileProblem(const std::filesystem::path& file);
    // Ends the image files' check round: the next ask of each file looks whether it changed.
    static void EndImageCheckRound();
    // Why a font file cannot be used (missing, or not a font), or empty. Opens the font once per
    // file and keeps the verdict for the process (a file changed on disk is judged again).
    static std::string FontFileProblem(const std::filesystem::path& ttf);

    // Opens a TrueType font at a pixel size (cached by file and size). kNoFont on failure.
    FontId LoadFont(const std::filesystem::path& ttf, int pixelSize, std::string* error);
    // DejaVuSans.ttf (or DejaVuSans-Bold.ttf) from the system fonts; empty when missing.
    static std::filesystem::path FindDefaultFont(bool bold = false);

    // ---- The frame ----

    // Size of the frame being drawn, in pixels.
    Vec2i OutputSize() const;

    void BeginFrame(Color clear);

    // A texture centred on (cx, cy), w x h pixels, turned angleDegreesCCW about its centre,
    // multiplied by tint (including alpha). flipX mirrors it left-to-right before the turn.
    void DrawSprite(TextureId texture, float cx, float cy, float w, float h,
                    float angleDegreesCCW, Color tint, bool flipX = false);
    // The same sprite with only part of it shown: fillAmount (0..1) of it, kept from the side
    // the direction starts at (LeftToRight shows the left part: a bar that empties leftward).
    // The visible part is not stretched; it stays where it is in the full sprite.
    void DrawFilledSprite(TextureId texture, float cx, float cy, float w, float h,
                          float angleDegreesCCW, Color tint, float fillAmount,
                          FillDirection direction, bool flipX = false);

    // A filled convex polygon, points in either winding. Fewer than 3 points draw nothing.
    void DrawPolygon(std::span<const Vec2f> points, Color fill);
    // Axis-aligned rectangle; (x, y) is its bottom-left corner.
    void DrawRect(float x, float y, float w, float h, Color fill);
    // A filled circle as a polygon of `segments` sides (clamped to 3..256).
    void DrawCircle(float cx, float cy, float radius, Color fill, int segments = 24);

    // A text label in the box whose bottom-left corner is (x, y): placed left, centred or right
    // across the box and centred vertically in it. Text is UTF-8; '\n' starts a new line.
    // The text is not clipped to the box. `scale` draws the rendered label larger or smaller
    // (a label being punched) without rendering it again.
    void DrawText(FontId font, std::string_view text, float x, float y, float boxW, float boxH,
                  Color colour, TextAlign align, float scale = 1.f);
    // Size in pixels the text takes when drawn (renders it into the cache if it is not there).
    Vec2i MeasureText(FontId font, std::string_view text, TextAlign align = TextAlign::Left);
    // Width of one line of text in pixels, measured from the font without rendering; 0 for an
    // unknown font.
    int LineWidth(FontId font, std::string_view line);
    // Pixels from one line of text to the next (a wrapped label's line step); 0 for an unknown font.
    int LineSkip(FontId font) const;

    // Finishes the frame: presents it in a window, or completes the off-screen frame.
    void EndFrame();
    // Number of frames finished so far.
    std::uint64_t FrameCount() const;

    // Colour of one pixel of the last finished frame (x from the left, y from the bottom).
    // False when outside the frame, before the first frame was finished, or while a frame is
    // being drawn (between BeginFrame and EndFrame the frame buffer holds the new frame).
    bool ReadPixel(int x, int yFromBottom, Color& out) const;

    // ---- Text cache ----
    struct TextCacheStats {
        int entries = 0;        // labels held
        int liveTextures = 0;   // SDL textures the cache owns right now
        int capacity = 0;
        std::uint64_t renders = 0;  // labels rendered since start (cache misses)
    };
    TextCacheStats TextStats() const;
    // Labels held at most (default 128, at least 1). Shrinking frees the least recently used.
    void SetTextCacheCapacity(int entries);
    // An entry not drawn for this many frames is freed (default 120, at least 1).
    void SetTextCacheIdleFrames(int frames);

    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace sf
