#pragma once
// SDL-side state shared by window.cpp, renderer.cpp and gui.cpp. Only those files include it;
// game code uses window.hpp, renderer.hpp and gui.hpp.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/render/gui.hpp"
#include "platform/render/raster_worker.hpp"
#include "platform/render/renderer.hpp"

namespace sf {

// Rendered text labels, looked up by (font, alignment, text) without allocating. A fixed
// number of entries; a full cache frees the least recently drawn one, and entries not drawn
// for `idleFrames` frames are freed as frames begin.
class TextCache {
public:
    struct Entry {
        std::string text;
        std::uint64_t hash = 0;
        FontId font = kNoFont;
        TextAlign align = TextAlign::Left;
        SDL_Texture* texture = nullptr;  // null when the text rendered to nothing
        int w = 0, h = 0;
        std::uint64_t lastUsedFrame = 0;
        bool live = false;
    };

    TextCache();
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    void SetCapacity(int entries);
    int Capacity() const { return static_cast<int>(entries_.size()); }
    void SetIdleFrames(int frames) { idleFrames_ = frames < 1 ? 1 : frames; }
    void Clear();

    static std::uint64_t Hash(FontId font, TextAlign align, std::string_view text);
    // The entry for this label, or null.
    Entry* Find(FontId font, TextAlign align, std::string_view text, std::uint64_t hash);
    // Makes room and returns a fresh entry holding the key; the caller fills in the texture.
    Entry& Insert(FontId font, TextAlign align, std::string_view text, std::uint64_t hash,
                  std::uint64_t frame);
    void EvictIdle(std::uint64_t frame);

    int Entries() const { return count_; }
    int LiveTextures() const { return liveTextures_; }
    std::uint64_t Renders() const { return renders_; }
    void CountRender() { ++renders_; }
    void TextureCreated() { ++liveTextures_; }

private:
    void Evict(int index);
    void Reindex();
    std::size_t Slot(std::uint64_t hash) const { return hash & (table_.size() - 1); }

    std::vector<Entry> entries_;
    std::vector<int> table_;  // open addressing by hash, linear probing; -1 = empty
    std::vector<int> free_;   // unused entry indices
    int count_ = 0;
    int liveTextures_ = 0;
    int idleFrames_ = 120;
    std::uint64_t renders_ = 0;
};

struct Renderer::Impl {
    SDL_Renderer* sdl = nullptr;
    SDL_Window* window = nullptr;        // windowed only; owned by the window
    SDL_Surface* surface = nullptr;      // headless frame; owned by the window
    SDL_Texture* frameTarget = nullptr;  // windowed only: the frame is drawn here

    Vec2i frameSize;
    std::uint64_t framesBegun = 0;
    std::uint64_t framesFinished = 0;
    bool inFrame = false;

    // A texture of the art cache: the file and scale it is rasterised from, its size (known
    // before it is rasterised), and the SDL texture once it has been made. Dropped textures keep
    // their entry, so their ids stay valid and the next draw makes them again.
    struct Texture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::filesystem::path file;
        float scale = 1;
        bool failed = false;  // could not be made: reported once, not retried every frame
        bool queued = false;  // with the worker, which makes its surface ahead of its first draw
    };
    std::vector<Texture> textures;  // TextureId n is textures[n - 1]
    std::unordered_map<std::string, TextureId> textureByKey;
    std::uint64_t rasterisations = 0;
    std::uint64_t cacheReads = 0;  // of those, read from the art cache
    ArtCache artCache;  // set before the first picture is asked for; off when left alone
    RasterWorker worker{RasterThreads(), &artCache};
    bool anyQueued = false;
    std::size_t unqueued = 0;  // textures asked for since PreloadTextures last looked
    std::vector<TextureId> toQueue;  // reused by PreloadTextures
    std::vector<RasterWorker::Done> finished;
    bool fontsStarted = false;     // SDL_ttf started, at the first font loaded
    // A window loads SDL_ttf on this thread while it opens, so the first frame's text does
    // not wait for the library; joined before the renderer goes.
    std::thread fontLibraryAhead;
    std::vector<TTF_Font*> fonts;  // FontId n is fonts[n - 1]
    std::unordered_map<std::string, FontId> fontByKey;
    std::string measured;  // reused: the line being measured, NUL-terminated for SDL_ttf

    TextCache text;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;

    Impl();
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Pixel size of what the renderer finally draws to (window or surface).
    Vec2i OutputSize() const;
    // Windowed: (re)creates the frame texture to match the window. False (with *error) when it
    // cannot be made.
    bool EnsureFrameTarget(std::string* error);
    // Copies the last finished frame into a new RGBA32 surface (caller frees), or null.
    SDL_Surface* CopyFinishedFrame(std::string* error) const;

    const Texture* FindTexture(TextureId id) const;
    // The texture ready to draw: made now if it was not yet (or was dropped). Null when it
    // cannot be made.
    Texture* ReadyTexture(TextureId id);
    // Rasterises (or decodes) the entry's file into its SDL texture. False with *error.
    bool MakeTexture(Texture& t, std::string* error);
    // Makes the entry's texture from a surface the worker (or MakeTexture) made; frees it, and
    // with `keep` has the art cache keep it first (on a worker).
    bool MakeTextureFrom(Texture& t, SDL_Surface* surface, std::string* error, bool fromCache = false,
                         const ArtKey* keep = nullptr);
    // Turns what the worker has finished into textures.
    void CollectFinished();
    // Turns the results in `finished` into textures and empties it.
    void MakeFinishedTextures();
    TTF_Font* FindFont(FontId id) const;
    // The cached label, rendered now if needed; null when it draws nothing.
    const TextCache::Entry* Label(FontId font, std::string_view text, TextAlign align);

    // Bottom-left y (the top edge of something `h` tall at y) to SDL's top-left y.
    float FlipY(float yFromBottom, float h) const {
        return static_cast<float>(frameSize.y) - yFromBottom - h;
    }
};

// The overlay for a window: sdlWindow is null when headless.
std::unique_ptr<Gui> CreateGui(SDL_Window* sdlWindow, Renderer::Impl& renderer,
                               float fontPixels, std::string* error);
// Lets the overlay see a window event (mouse, keys, focus). No-op when headless.
void GuiProcessEvent(Gui& gui, const SDL_Event& event);

SDL_Color ToSdlColor(Color c);

}  // namespace sf
