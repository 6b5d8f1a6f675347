/*
 * Draws sprites, shapes and text through an SDL renderer and owns the textures, fonts and cached
 * labels they need. Asking for a texture measures its file and hands out an id; the pixels come
 * later, from the workers once PreloadTextures has queued them, or at the first draw, and become
 * an SDL texture on the thread that calls in here. With a window, drawing goes to a frame texture
 * that EndFrame copies to the screen; without one it goes to a surface. A frame runs from
 * BeginFrame through the draw calls to EndFrame, and the frame size settled at its start is what
 * turns y-up positions into SDL's y-down ones.
 */
#include "platform/render/renderer.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/content/files.hpp"
#include "platform/content/files_rwops.hpp"
#include "platform/core/log.hpp"
#include "platform/render/font_file.hpp"
#include "platform/render/image_info.hpp"
#include "platform/render/sdl_internal.hpp"
#include "platform/render/sdl_ttf.hpp"

namespace sf {
namespace {

// Room made up front so that common shapes do not allocate while drawing: the largest circle, 256
// segments, takes 257 vertices and 768 indices.
constexpr std::size_t kReservedVertices = 1024;
constexpr int kMaxCircleSegments = 256;

std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}


// Rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. The clamp comes first because casting a
// float outside the byte's range is undefined.
Uint8 ToByte(float v) { return static_cast<Uint8>(Clamp01(v) * 255.f + 0.5f); }

// The colour and alpha modulation stay on the texture after a draw, so they are set again before
// the next one; otherwise a sprite would take the tint of the last sprite that shared its texture.
void ApplyTint(SDL_Texture* texture, Color tint) {
    SDL_SetTextureColorMod(texture, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
    SDL_SetTextureAlphaMod(texture, ToByte(tint.a));
}

}  // namespace

SDL_Color ToSdlColor(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// ---------------------------------------------------------------------------------------------
// Renderer::Impl

Renderer::Impl::Impl() {
    vertices.reserve(kReservedVertices);
    indices.reserve(kReservedVertices * 3);
    finished.reserve(64);
}

// The order matters. A thread still joinable when destroyed would end the program, so it is joined
// first; Cancel then waits for pictures in the making and frees results nobody took. Textures go
// before the renderer, because destroying the renderer frees its textures too, and fonts are
// closed before the font library quits.
Renderer::Impl::~Impl() {
    if (fontLibraryAhead.joinable()) fontLibraryAhead.join();
    worker.Cancel();
    text.Clear();
    for (Texture& t : textures) {
        if (t.texture) SDL_DestroyTexture(t.texture);
    }
    for (TTF_Font* font : fonts) {
        if (font) sdl_ttf::CloseFont(font);
    }
    if (fontsStarted) sdl_ttf::Quit();
    if (frameTarget) SDL_DestroyTexture(frameTarget);
    if (sdl) SDL_DestroyRenderer(sdl);
}

// Asks for pixels, not window units, since the two differ on a high-DPI screen. With neither a
// window nor a surface the size is 0 x 0.
Vec2i Renderer::Impl::OutputSize() const {
    Vec2i size;
    if (window) {
        SDL_GetWindowSizeInPixels(window, &size.x, &size.y);
    } else if (surface) {
        size = {surface->w, surface->h};
    }
    return size;
}

// Makes the frame texture anew when the window's pixel size has changed, and leaves it as the
// render target. Without a window there is no texture to make and the size is just read again.
bool Renderer::Impl::EnsureFrameTarget(std::string* error) {
    if (!window) {
        frameSize = OutputSize();
        return true;
    }
    Vec2i size = OutputSize();
    if (size.x <= 0 || size.y <= 0) return frameTarget != nullptr;  // minimised: keep the old one
    if (frameTarget && size == frameSize) return true;

    // The old texture may be the current target, so the renderer is turned away from it before it
    // is destroyed.
    SDL_SetRenderTarget(sdl, nullptr);
    if (frameTarget) SDL_DestroyTexture(frameTarget);
    frameTarget = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    size.x, size.y);
    frameSize = size;
    // With frameTarget null the size check above cannot pass, so the next frame tries again. Until
    // then the target stays the window itself, and EndFrame presents what was drawn there.
    if (!frameTarget) {
        SetError(error, std::string("cannot create the frame texture: ") + SDL_GetError());
        return false;
    }
    // The frame replaces what the window holds when EndFrame copies it; with blending on, a
    // see-through clear colour would mix with old contents.
    SDL_SetTextureBlendMode(frameTarget, SDL_BLENDMODE_NONE);
    SDL_SetRenderTarget(sdl, frameTarget);
    return true;
}

// Gives a new RGBA32 surface that the caller owns and must free, or null with the reason. With a
// window the pixels are read from the current render target, which EndFrame has set back to the
// frame texture.
SDL_Surface* Renderer::Impl::CopyFinishedFrame(std::string* error) const {
    if (framesFinished == 0) {
        SetError(error, "no frame has been finished yet");
        return nullptr;
    }
    if (surface) {
        SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        if (!copy) SetError(error, std::string("cannot copy the frame: ") + SDL_GetError());
        return copy;
    }
    SDL_Surface* copy =
        SDL_CreateRGBSurfaceWithFormat(0, frameSize.x, frameSize.y, 32, SDL_PIXELFORMAT_RGBA32);
    if (!copy) {
        SetError(error, std::string("cannot copy the frame: ") + SDL_GetError());
        return nullptr;
    }
    if (SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, copy->pixels, copy->pitch) !=
        0) {
        SetError(error, std::string("cannot read the frame back: ") + SDL_GetError());
        SDL_FreeSurface(copy);
        return nullptr;
    }
    return copy;
}

// An id is the entry's index plus one, and DropTextures keeps the entries, so ids stay good after
// it. This looks the entry up without making its picture; ReadyTexture does that.
const Renderer::Impl::Texture* Renderer::Impl::FindTexture(TextureId id) const {
    if (id == kNoTexture || id > textures.size()) return nullptr;
    return &textures[id - 1];
}

// Gives a texture that can be drawn now, making or waiting for it if need be. One that failed
// gives null at once, so a broken file is not read and logged again every frame; DropTextures or a
// successful LoadTexture clears the mark.
Renderer::Impl::Texture* Renderer::Impl::ReadyTexture(TextureId id) {
    if (id == kNoTexture || id > textures.size()) return nullptr;
    Texture& t = textures[id - 1];
    if (t.texture) return &t;
    if (t.failed) return nullptr;
    std::string error;
    bool made = false;
    RasterWorker::Done done;
    RasterWorker::Taken taken = RasterWorker::Taken::NotHere;
    // Drawn while a worker makes it: wait for it rather than show a frame without, and make
    // the textures of what the other workers finish meanwhile.
    if (t.queued)
        while ((taken = worker.Take(id, done, finished)) == RasterWorker::Taken::Others) MakeFinishedTextures();
    t.queued = false;
    // Mine without a surface means the worker failed, and its error is passed on. A picture that
    // is not with the workers is made here, on this thread.
    if (taken == RasterWorker::Taken::Mine)
        made = done.surface ? MakeTextureFrom(t, done.surface, &error, done.fromCache) : (error = done.error, false);
    else
        made = MakeTexture(t, &error);
    if (!made) {
        t.failed = true;
        Log::Error(error);
        return nullptr;
    }
    return &t;
}

// Makes the picture on the calling thread without going through the queue, though the art cache
// can still serve it. A made surface passes to MakeTextureFrom, which hands it back to the worker
// for freeing.
bool Renderer::Impl::MakeTexture(Texture& t, std::string* error) {
    Rasterised made = RasteriseArt(t.file, t.scale, &artCache);
    if (!made.surface) {
        SetError(error, std::move(made.error));
        return false;
    }
    // Its cache entry is coded and written by a worker, off this thread, after the texture.
    return MakeTextureFrom(t, made.surface, error, made.fromCache, made.keep ? &made.key : nullptr);
}

// Takes over the surface and gives it back to the worker whether or not the texture could be made.
// The measured size is replaced by the surface's real one, and an older texture is destroyed only
// after the new one exists.
bool Renderer::Impl::MakeTextureFrom(Texture& t, SDL_Surface* surface, std::string* error, bool fromCache,
                                     const ArtKey* keep) {
    ++rasterisations;
    if (fromCache) ++cacheReads;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(sdl, surface);
    t.w = surface->w;
    t.h = surface->h;
    // The size has to be read before this line: once handed back, the surface may be freed by a
    // worker at any moment.
    worker.Free(surface, keep);
    if (!texture) {
        SetError(error, "cannot load texture " + Quoted(t.file) + ": " + SDL_GetError());
        return false;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    if (t.texture) SDL_DestroyTexture(t.texture);
    t.texture = texture;
    return true;
}

// Picks up what the workers have finished without waiting for the rest. The flag spares taking the
// worker's lock until PreloadTextures has queued something.
void Renderer::Impl::CollectFinished() {
    if (!anyQueued) return;
    worker.TakeFinished(finished);
    MakeFinishedTextures();
}

// Turns the results in the shared list into textures; a failed one marks its texture so that later
// draws skip it. The list is cleared at the end because its surfaces have been handed back by
// then, and it keeps its room for the next round.
void Renderer::Impl::MakeFinishedTextures() {
    for (RasterWorker::Done& d : finished) {
        Texture& t = textures[d.id - 1];
        t.queued = false;
        std::string error;
        if (!d.surface) {
            t.failed = true;
            Log::Error(d.error);
        } else if (t.texture) {
            // LoadTexture can make a texture while its job is still with the workers. The late
            // result is then not needed and goes back unused.
            worker.Free(d.surface);
        } else if (!MakeTextureFrom(t, d.surface, &error, d.fromCache)) {
            t.failed = true;
            Log::Error(error);
        }
    }
    finished.clear();
}

TTF_Font* Renderer::Impl::FindFont(FontId id) const {
    if (id == kNoFont || id > fonts.size()) return nullptr;
    return fonts[id - 1];
}

// Finds the label by font, alignment and text, and renders it on a miss. Null means empty text, an
// unknown font or a label that could not be rendered. Alignment is part of the key even for a
// single line, so one line asked for in two alignments takes two entries.
const TextCache::Entry* Renderer::Impl::Label(FontId fontId, std::string_view s,
                                              TextAlign align) {
    if (s.empty()) return nullptr;
    TTF_Font* font = FindFont(fontId);
    if (!font) return nullptr;
    std::uint64_t hash = TextCache::Hash(fontId, align, s);
    TextCache::Entry* e = text.Find(fontId, align, s, hash);
    if (!e) {
        e = &text.Insert(fontId, align, s, hash, framesBegun);
        text.CountRender();
        // Rendered white; the colour is applied as a colour modulation when drawn, so a label
        // that only changes colour is not rendered again.
        const SDL_Color white{255, 255, 255, 255};
        SDL_Surface* rendered = nullptr;
        // Text with line breaks needs the wrapping call, where a wrap width of 0 breaks at
        // newlines alone. The alignment is state of the font, shared by its labels, so it is set
        // before each such rendering.
        if (s.find('\n') != std::string_view::npos) {
            sdl_ttf::SetFontWrappedAlign(font, align == TextAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                               : align == TextAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                                            : TTF_WRAPPED_ALIGN_RIGHT);
            rendered = sdl_ttf::RenderBlendedWrapped(font, e->text.c_str(), white, 0);
        } else {
            rendered = sdl_ttf::RenderBlended(font, e->text.c_str(), white);
        }
        if (rendered) {
            e->texture = SDL_CreateTextureFromSurface(sdl, rendered);
            e->w = rendered->w;
            e->h = rendered->h;
            SDL_FreeSurface(rendered);
            if (e->texture) {
                SDL_SetTextureBlendMode(e->texture, SDL_BLENDMODE_BLEND);
                text.TextureCreated();
            }
        }
        if (!e->texture) {
            // Kept as an empty entry so a broken label is not retried every frame.
            Log::Warning(std::string("cannot render text \"") + e->text + "\": " + SDL_GetError());
        }
    }
    // Set on a hit as well as a miss, from the same counter that BeginFrame passes to EvictIdle.
    // Measuring a label therefore counts as using it, just as drawing does.
    e->lastUsedFrame = framesBegun;
    return e->texture ? e : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Renderer

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here because unique_ptr needs the whole Impl type to delete it.
Renderer::~Renderer() = default;

// Registers a texture without making its pixels. The same file at the same scale gives the id it
// got before. A file that cannot be measured gets no entry, so a later request looks at it again.
TextureId Renderer::RequestTexture(const std::filesystem::path& file, float rasterScale,
                                   std::string* error) {
    Impl& m = *impl_;
    const std::string what = "cannot load texture " + Quoted(file) + ": ";
    // Written as a negated comparison so that NaN is refused too; infinity passes that test and
    // needs its own.
    if (!(rasterScale > 0.f) || !std::isfinite(rasterScale)) {
        SetError(error, what + "raster scale must be a number above 0 (got " +
                            std::to_string(rasterScale) + ")");
        return kNoTexture;
    }
    const bool svg = IsSvgFile(file);
    std::string key = file.lexically_normal().generic_string();
    if (svg) {
        char scale[32];
        std::snprintf(scale, sizeof scale, "@%g", static_cast<double>(rasterScale));
        key += scale;
    }
    if (auto found = m.textureByKey.find(key); found != m.textureByKey.end()) return found->second;

    ImageInfo info;
    std::string why;
    if (!ReadImageInfo(file, info, &why)) {
        // The measuring names the file already; keep "cannot load texture" in front.
        const std::string prefix = "cannot read image '" + file.string() + "': ";
        SetError(error, what + (why.rfind(prefix, 0) == 0 ? why.substr(prefix.size()) : why));
        return kNoTexture;
    }
    // The measured size lets TextureSize answer, and PreloadTextures sort, before the picture
    // exists.
    const Vec2i size = svg ? SvgRasterSize(info, rasterScale) : info.pixels;
    Impl::Texture entry;
    entry.w = size.x;
    entry.h = size.y;
    entry.file = file;
    entry.scale = svg ? rasterScale : 1.f;
    m.textures.push_back(std::move(entry));
    // Tells PreloadTextures that there is something new to look for. The id below is the size
    // after the entry was added, so the first is 1 and 0 stays free for kNoTexture.
    ++m.unqueued;
    auto id = static_cast<TextureId>(m.textures.size());
    m.textureByKey.emplace(std::move(key), id);
    return id;
}

// Makes the texture before returning, on the calling thread, and gives errors to the caller
// instead of the log. An earlier failure is tried again. When making it fails the entry stays
// registered, marked failed, though the caller gets kNoTexture.
TextureId Renderer::LoadTexture(const std::filesystem::path& file, float rasterScale,
                                std::string* error) {
    const TextureId id = RequestTexture(file, rasterScale, error);
    if (id == kNoTexture) return kNoTexture;
    Impl::Texture& t = impl_->textures[id - 1];
    if (t.texture) return id;
    if (!impl_->MakeTexture(t, error)) {
        t.failed = true;
        return kNoTexture;
    }
    t.failed = false;
    return id;
}

// Works from the request on, before the texture is ready; an unknown id gives 0 x 0.
Vec2i Renderer::TextureSize(TextureId texture) const {
    const Impl::Texture* t = impl_->FindTexture(texture);
    return t ? Vec2i{t->w, t->h} : Vec2i{};
}

bool Renderer::TextureReady(TextureId texture) const {
    const Impl::Texture* t = impl_->FindTexture(texture);
    return t && t->texture;
}

// Hands the workers the textures that are not ready, failed or queued already, and returns how
// many that was. It does not wait: BeginFrame collects the results, and a draw that comes sooner
// waits for its own picture.
int Renderer::PreloadTextures() {
    Impl& m = *impl_;
    if (m.unqueued == 0) return 0;  // nothing asked for since the last look: every frame's case
    m.unqueued = 0;
    // The largest first: the longest to make, so they start at once and finish with the rest.
    m.toQueue.clear();
    for (std::size_t i = 0; i < m.textures.size(); ++i) {
        const Impl::Texture& t = m.textures[i];
        if (!t.texture && !t.failed && !t.queued) m.toQueue.push_back(static_cast<TextureId>(i + 1));
    }
    // Widened before multiplying: 50000 x 50000 is 2,500,000,000, more than a 32-bit int holds.
    auto area = [&m](TextureId id) {
        const Impl::Texture& t = m.textures[id - 1];
        return static_cast<long long>(t.w) * t.h;
    };
    // The worker takes jobs from the front of its queue, so this order is the order they start in.
    // Equal areas go by id, which keeps the order the same from run to run, as std::sort does not
    // preserve ties.
    std::sort(m.toQueue.begin(), m.toQueue.end(),
              [&](TextureId a, TextureId b) { return area(a) != area(b) ? area(a) > area(b) : a < b; });
    for (TextureId id : m.toQueue) {
        Impl::Texture& t = m.textures[id - 1];
        m.worker.Queue(id, t.file, t.scale);
        // From here ReadyTexture asks the worker for this picture instead of making a second copy
        // itself.
        t.queued = true;
        m.anyQueued = true;
    }
    return static_cast<int>(m.toQueue.size());
}

// Destroys the textures but keeps entries, sizes and ids, so callers' handles still work and the
// pictures are made again when drawn or preloaded. Cancel comes first so that no result of an old
// job arrives after the flags are reset. Files that failed get another chance.
void Renderer::DropTextures() {
    Impl& m = *impl_;
    m.worker.Cancel();
    for (Impl::Texture& t : m.textures) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        t.texture = nullptr;
        t.failed = false;
        t.queued = false;
    }
    // Above zero again when there are entries, so the next PreloadTextures looks through them
    // instead of returning early.
    m.unqueued = m.textures.size();
    m.text.Clear();
}

Renderer::TextureCacheStats Renderer::TextureStats() const {
    TextureCacheStats stats;
    stats.known = static_cast<int>(impl_->textures.size());
    for (const Impl::Texture& t : impl_->textures) {
        if (t.texture) ++stats.ready;
        if (t.queued) ++stats.queued;
    }
    // Counts the surfaces turned into textures, those read from the art cache included;
    // subtracting cacheReads leaves the ones decoded or rasterised.
    stats.rasterisations = impl_->rasterisations;
    stats.cacheReads = impl_->cacheReads;
    return stats;
}

// Measures the file without registering a texture. A failure gives 0 x 0, which ImageFileProblem
// tells from a real size by its width.
Vec2i Renderer::ImageFileSize(const std::filesystem::path& file, std::string* error) {
    ImageInfo info;
    return ReadImageInfo(file, info, error) ? info.pixels : Vec2i{};
}

// The sf:: picks the free function. Without it the name would mean this member, which would call
// itself without end.
void Renderer::EndImageCheckRound() { sf::EndImageCheckRound(); }

std::string Renderer::ImageFileProblem(const std::filesystem::path& file) {
    std::string error;
    if (ImageFileSize(file, &error).x > 0) return {};
    // The reason, without the path ImageFileSize puts first: the caller names the file.
    const std::size_t after = error.find("': ");
    // Skips three characters, the closing quote, the colon and the space, so "cannot read 'a.png':
    // too short" leaves "too short". An error without that mark is given whole.
    return "cannot be drawn: " + (after == std::string::npos ? error : error.substr(after + 3));
}

// An empty answer means no problem was found. The verdict is kept per path, and the file is judged
// again when its write time or length differs from the kept one.
std::string Renderer::FontFileProblem(const std::filesystem::path& ttf) {
    if (!files::IsFile(ttf)) return "cannot be used as a font: no such file";
    struct Verdict {
        std::filesystem::file_time_type written;
        std::uintmax_t size;
        std::string problem;
    };
    static std::map<std::string, Verdict, std::less<>> verdicts;
    // The error_code forms do not throw when the file system cannot look at the file. They give a
    // fixed time and size instead, so such a file keeps its first verdict.
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(ttf, ec);
    const auto size = std::filesystem::file_size(ttf, ec);
    const std::string key = ttf.lexically_normal().generic_string();
    if (auto it = verdicts.find(key); it != verdicts.end() && it->second.written == written && it->second.size == size)
        return it->second.problem;
    // Judged from the file's own bytes: the font library loads when text is first drawn.
    const std::string why = FontFileProblemOf(ttf);
    std::string problem = why.empty() ? why : "cannot be used as a font: " + why;
    verdicts[key] = {written, size, problem};
    return problem;
}

// Opens a file once per pixel size: "fonts/a.ttf" at 24 is kept under "fonts/a.ttf@24" and asking
// again gives the same id. The font library starts with the first font that gets this far.
// Failures are not remembered, so a later call tries again.
FontId Renderer::LoadFont(const std::filesystem::path& ttf, int pixelSize, std::string* error) {
    Impl& m = *impl_;
    const std::string what = "cannot load font " + Quoted(ttf) + ": ";
    if (pixelSize < 1 || pixelSize > 2048) {
        SetError(error, what + "pixel size must be 1 to 2048 (got " + std::to_string(pixelSize) +
                            ")");
        return kNoFont;
    }
    if (!files::IsFile(ttf)) {
        SetError(error, what + "no such file");
        return kNoFont;
    }
    std::string key = ttf.lexically_normal().generic_string() + "@" + std::to_string(pixelSize);
    if (auto found = m.fontByKey.find(key); found != m.fontByKey.end()) return found->second;

    // Through the game's one file reader (a font inside an APK or a memory folder too); the
    // font closes it.
    if (!m.fontsStarted) {
        if (sdl_ttf::Init() != 0) {
            SetError(error, what + "cannot start the font library: " + SDL_GetError());
            return kNoFont;
        }
        m.fontsStarted = true;
    }
    std::string why;
    SDL_RWops* rw = files::OpenRWops(ttf, &why);
    TTF_Font* font = rw ? sdl_ttf::OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!font) {
        // A null rw means the file could not be opened, and why holds the reason; otherwise the
        // font library refused it and SDL has the reason.
        SetError(error, what + (rw ? std::string(SDL_GetError()) : why));
        return kNoFont;
    }
    m.fonts.push_back(font);
    auto id = static_cast<FontId>(m.fonts.size());
    m.fontByKey.emplace(std::move(key), id);
    return id;
}

// Returns the first match in folder order, or an empty path when none has the font. With the
// error_code form a missing folder is just no match.
std::filesystem::path Renderer::FindDefaultFont(bool bold) {
    static constexpr std::array<const char*, 5> kFolders = {
        "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF", "/usr/share/fonts/dejavu",
        "/usr/share/fonts/truetype/ttf-dejavu", "/usr/local/share/fonts"};
    const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    std::error_code ec;
    for (const char* folder : kFolders) {
        std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

// Gives the size settled by EnsureFrameTarget, not the window's size at this moment, so positions
// worked out from it hold for the whole frame even if the window is resized meanwhile.
Vec2i Renderer::OutputSize() const { return impl_->frameSize; }

// The target comes first, as it settles the size that the draw calls flip y with. Finished
// pictures become textures before drawing starts, and idle labels are dropped by the new frame
// number.
void Renderer::BeginFrame(Color clear) {
    Impl& m = *impl_;
    std::string error;
    if (!m.EnsureFrameTarget(&error)) Log::Warning(error);
    m.CollectFinished();
    ++m.framesBegun;
    m.text.EvictIdle(m.framesBegun);
    m.inFrame = true;
    SDL_SetRenderDrawBlendMode(m.sdl, SDL_BLENDMODE_NONE);
    SDL_Color c = ToSdlColor(clear);
    SDL_SetRenderDrawColor(m.sdl, c.r, c.g, c.b, c.a);
    SDL_RenderClear(m.sdl);
    // Rectangles, polygons and circles have no texture and use the renderer's own blend mode.
    // Without this line a half-transparent fill would overwrite what lies below it.
    SDL_SetRenderDrawBlendMode(m.sdl, SDL_BLENDMODE_BLEND);
}

// Centres the sprite on (cx, cy), which is also the point it turns about, since SDL uses the
// middle of the rectangle when given no pivot. The call can block while the picture is made.
void Renderer::DrawSprite(TextureId texture, float cx, float cy, float w, float h,
                          float angleDegreesCCW, Color tint, bool flipX) {
    Impl& m = *impl_;
    // Tested before ReadyTexture, so a sprite without area does not cause its picture to be made.
    if (w == 0.f || h == 0.f) return;
    const Impl::Texture* t = m.ReadyTexture(texture);
    if (!t) return;
    int flip = flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
    // A negative size mirrors the sprite. The exclusive or lets two mirrorings cancel: w = -40
    // with flipX draws 40 wide and unmirrored.
    if (w < 0) {
        w = -w;
        flip ^= SDL_FLIP_HORIZONTAL;
    }
    if (h < 0) {
        h = -h;
        flip ^= SDL_FLIP_VERTICAL;
    }
    SDL_FRect dst{cx - w * 0.5f, m.FlipY(cy - h * 0.5f, h), w, h};
    ApplyTint(t->texture, tint);
    if (angleDegreesCCW == 0.f && flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(m.sdl, t->texture, nullptr, &dst);
    } else {
        // SDL turns clockwise on its y-down screen; ours is counter-clockwise with y up.
        SDL_RenderCopyExF(m.sdl, t->texture, nullptr, &dst, -angleDegreesCCW, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
    }
}

// Crops the texture and the drawn rectangle by the same share and keeps turning about the full
// sprite's centre, so a draining bar stays in place at any angle. Unlike in DrawSprite, a negative
// size draws nothing.
void Renderer::DrawFilledSprite(TextureId texture, float cx, float cy, float w, float h,
                                float angleDegreesCCW, Color tint, float fillAmount,
                                FillDirection direction, bool flipX) {
    Impl& m = *impl_;
    // The negated comparison drops a NaN fill as well as zero and below.
    if (w <= 0.f || h <= 0.f || !(fillAmount > 0.f)) return;
    const Impl::Texture* t = m.ReadyTexture(texture);
    if (!t) return;
    if (fillAmount >= 1.f) {
        DrawSprite(texture, cx, cy, w, h, angleDegreesCCW, tint, flipX);
        return;
    }
    const float left = cx - w * 0.5f;
    const float top = m.FlipY(cy - h * 0.5f, h);
    SDL_Rect src{0, 0, t->w, t->h};
    SDL_FRect dst{left, top, w, h};
    SDL_FPoint pivot{w * 0.5f, h * 0.5f};  // the full sprite's centre, relative to dst

    const bool horizontal =
        direction == FillDirection::LeftToRight || direction == FillDirection::RightToLeft;
    if (horizontal) {
        // Rounded to whole texels: 100 texels at a fill of 0.333 keep 33, and a sprite 50 wide
        // then shows 50 * 33 / 100 = 16.5. A fill of 0.004 rounds to no texels and draws nothing.
        src.w = static_cast<int>(std::lround(t->w * fillAmount));
        if (src.w <= 0) return;
        // The drawn width follows the whole texels kept, so the art is never stretched.
        const float shown = w * static_cast<float>(src.w) / static_cast<float>(t->w);
        const bool keepLeft = direction == FillDirection::LeftToRight;
        dst.w = shown;
        if (!keepLeft) {
            // With w = 50 and 20 shown, the strip starts 30 further right and the pivot goes from
            // 25 to -5, which is still the full sprite's centre.
            dst.x = left + (w - shown);
            pivot.x -= w - shown;
        }
        // Mirrored art shows the texture's other end on the kept side.
        if (keepLeft == flipX) src.x = t->w - src.w;
    } else {
        src.h = static_cast<int>(std::lround(t->h * fillAmount));
        if (src.h <= 0) return;
        const float shown = h * static_cast<float>(src.h) / static_cast<float>(t->h);
        dst.h = shown;
        if (direction == FillDirection::BottomToTop) {
            // With h = 40 and 10 shown, the strip starts 30 lower and the pivot goes from 20 to
            // -10, the same point as before. TopToBottom needs no shift, since SDL counts both
            // rectangles from the top.
            dst.y = top + (h - shown);
            pivot.y -= h - shown;
            src.y = t->h - src.h;
        }
    }
    ApplyTint(t->texture, tint);
    SDL_RenderCopyExF(m.sdl, t->texture, &src, &dst, -angleDegreesCCW, &pivot,
                      flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

// Fills a fan of triangles from the first point, so the outline must be convex, or at least have
// all of its inside in view from that point. Five points give (0,1,2), (0,2,3) and (0,3,4).
void Renderer::DrawPolygon(std::span<const Vec2f> points, Color fill) {
    Impl& m = *impl_;
    const std::size_t n = points.size();
    if (n < 3) return;
    const SDL_Color c = ToSdlColor(fill);
    const float height = static_cast<float>(m.frameSize.y);
    // The buffers are shared by the shapes and keep their room between calls. SDL copies the
    // vertices during the call, so the next shape may overwrite them.
    m.vertices.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        m.vertices[i] = SDL_Vertex{{points[i].x, height - points[i].y}, c, {0.f, 0.f}};
    }
    m.indices.resize((n - 2) * 3);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        int* tri = &m.indices[(i - 1) * 3];
        tri[0] = 0;
        tri[1] = static_cast<int>(i);
        tri[2] = static_cast<int>(i + 1);
    }
    SDL_RenderGeometry(m.sdl, nullptr, m.vertices.data(), static_cast<int>(n), m.indices.data(),
                       static_cast<int>(m.indices.size()));
}

// Takes the bottom-left corner. A negative size reaches the other way from it: x = 10 with w = -4
// covers 6 to 10.
void Renderer::DrawRect(float x, float y, float w, float h, Color fill) {
    Impl& m = *impl_;
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    if (w == 0.f || h == 0.f) return;
    SDL_Color c = ToSdlColor(fill);
    SDL_SetRenderDrawColor(m.sdl, c.r, c.g, c.b, c.a);
    SDL_FRect rect{x, m.FlipY(y, h), w, h};
    SDL_RenderFillRectF(m.sdl, &rect);
}

// Draws a fan around a centre vertex, with the rim points after it at 1 to n. The segment count is
// held to 3 at least, the fewest that enclose an area, and to kMaxCircleSegments at most.
void Renderer::DrawCircle(float cx, float cy, float radius, Color fill, int segments) {
    Impl& m = *impl_;
    if (!(radius > 0.f)) return;
    segments = std::clamp(segments, 3, kMaxCircleSegments);
    const SDL_Color c = ToSdlColor(fill);
    const float sdlY = static_cast<float>(m.frameSize.y) - cy;
    const auto n = static_cast<std::size_t>(segments);
    m.vertices.resize(n + 1);
    m.vertices[0] = SDL_Vertex{{cx, sdlY}, c, {0.f, 0.f}};
    const float step = 2.f * 3.14159265358979323846f / static_cast<float>(segments);
    for (std::size_t i = 0; i < n; ++i) {
        float a = step * static_cast<float>(i);
        m.vertices[i + 1] =
            SDL_Vertex{{cx + radius * std::cos(a), sdlY - radius * std::sin(a)}, c, {0.f, 0.f}};
    }
    m.indices.resize(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        m.indices[i * 3] = 0;
        m.indices[i * 3 + 1] = static_cast<int>(i + 1);
        // The remainder closes the ring: with 8 segments, i = 7 gives (7 + 1) % 8 + 1 = 1, the
        // first rim point.
        m.indices[i * 3 + 2] = static_cast<int>((i + 1) % n + 1);
    }
    SDL_RenderGeometry(m.sdl, nullptr, m.vertices.data(), static_cast<int>(n + 1),
                       m.indices.data(), static_cast<int>(m.indices.size()));
}

// Scales and tints the cached label as it is drawn, so animating either does not render the text
// again. The box starts at its bottom-left corner and does not clip.
void Renderer::DrawText(FontId font, std::string_view text, float x, float y, float boxW,
                        float boxH, Color colour, TextAlign align, float scale) {
    Impl& m = *impl_;
    const TextCache::Entry* label = m.Label(font, text, align);
    if (!label || !(scale > 0.f)) return;
    const float w = static_cast<float>(label->w) * scale;
    const float h = static_cast<float>(label->h) * scale;
    float left = x;
    // Text wider than its box sticks out evenly on both sides: a width of 140 in a box of 100
    // starts 20 left of x.
    if (align == TextAlign::Center) left = x + (boxW - w) * 0.5f;
    if (align == TextAlign::Right) left = x + boxW - w;
    const float bottom = y + (boxH - h) * 0.5f;
    // Whole pixels keep glyph edges sharp.
    SDL_FRect dst{std::round(left), std::round(m.FlipY(bottom, h)), w, h};
    ApplyTint(label->texture, colour);
    SDL_RenderCopyF(m.sdl, label->texture, nullptr, &dst);
}

// Renders the label to learn its size and leaves it in the cache, so drawing the same text with
// the same font and alignment can reuse it. The size is that at scale 1.
Vec2i Renderer::MeasureText(FontId font, std::string_view text, TextAlign align) {
    const TextCache::Entry* label = impl_->Label(font, text, align);
    return label ? Vec2i{label->w, label->h} : Vec2i{};
}

int Renderer::LineWidth(FontId font, std::string_view line) {
    Impl& m = *impl_;
    TTF_Font* f = m.FindFont(font);
    if (!f || line.empty()) return 0;
    // A string_view need not end in a zero byte, which the font library relies on, so the line is
    // copied into a string that is reused between calls. No label is rendered or cached here.
    m.measured.assign(line.data(), line.size());
    int w = 0, h = 0;
    return sdl_ttf::SizeUTF8(f, m.measured.c_str(), &w, &h) == 0 ? w : 0;
}

int Renderer::LineSkip(FontId font) const {
    TTF_Font* f = impl_->FindFont(font);
    return f ? sdl_ttf::FontLineSkip(f) : 0;
}

void Renderer::EndFrame() {
    Impl& m = *impl_;
    if (m.window) {
        if (m.frameTarget) {
            SDL_SetRenderTarget(m.sdl, nullptr);
            SDL_RenderCopy(m.sdl, m.frameTarget, nullptr, nullptr);
            SDL_RenderPresent(m.sdl);
            // The frame texture becomes the target again so that ReadPixel and CopyFinishedFrame
            // read the finished frame; the window's own buffer cannot be relied on after
            // presenting.
            SDL_SetRenderTarget(m.sdl, m.frameTarget);
        } else {
            SDL_RenderPresent(m.sdl);
        }
    } else {
        // SDL may hold draw calls back in a batch. Flushing carries them out, so the surface's
        // pixels are complete when they are read directly.
        SDL_RenderFlush(m.sdl);
    }
    m.inFrame = false;
    ++m.framesFinished;
}

std::uint64_t Renderer::FrameCount() const { return impl_->framesFinished; }

// Answers between frames, once one has been finished; during a frame or outside the picture it
// returns false and leaves out as it was.
bool Renderer::ReadPixel(int x, int yFromBottom, Color& out) const {
    const Impl& m = *impl_;
    if (m.framesFinished == 0 || m.inFrame) return false;
    if (x < 0 || yFromBottom < 0 || x >= m.frameSize.x || yFromBottom >= m.frameSize.y) {
        return false;
    }
    // Rows are stored from the top: in a frame 600 high, yFromBottom 0 is row 599.
    const int row = m.frameSize.y - 1 - yFromBottom;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    if (m.surface) {
        if (row >= m.surface->h || x >= m.surface->w) return false;
        const auto* bytes = static_cast<const Uint8*>(m.surface->pixels);
        Uint32 pixel = 0;
        // Steps by pitch, since a row can be longer than its pixels need, and takes four bytes per
        // pixel, so the surface must have a 32-bit format.
        std::memcpy(&pixel, bytes + row * m.surface->pitch + x * 4, sizeof pixel);
        SDL_GetRGBA(pixel, m.surface->format, &r, &g, &b, &a);
    } else {
        Uint32 pixel = 0;
        SDL_Rect one{x, row, 1, 1};
        if (SDL_RenderReadPixels(m.sdl, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4) != 0) return false;
        const auto* p = reinterpret_cast<const Uint8*>(&pixel);  // RGBA32 is R, G, B, A bytes
        r = p[0];
        g = p[1];
        b = p[2];
        a = p[3];
    }
    out = Color{r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    return true;
}

Renderer::TextCacheStats Renderer::TextStats() const {
    const TextCache& c = impl_->text;
    return {c.Entries(), c.LiveTextures(), c.Capacity(), c.Renders()};
}

void Renderer::SetTextCacheCapacity(int entries) { impl_->text.SetCapacity(entries); }

void Renderer::SetTextCacheIdleFrames(int frames) { impl_->text.SetIdleFrames(frames); }

}  // namespace sf
