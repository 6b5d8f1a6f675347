#pragma once
// Rasterising art into SDL surfaces, on the calling thread or on a worker thread that makes
// surfaces ahead of their first draw. Only renderer.cpp and sdl_internal.hpp include this; the
// render thread alone turns surfaces into textures.
#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/render/art_cache.hpp"
#include "platform/render/svg_picture.hpp"

namespace sf {

// A picture made into a surface, and whether the art cache should keep it.
struct Rasterised {
    SDL_Surface* surface = nullptr;  // null when it failed
    std::string error;               // naming the file, when it failed
    ArtKey key;
    bool keep = false;  // an SVG rasterised now with the cache on: the caller keeps it under key
    bool fromCache = false;
};

// An SVG at `scale` times its own size, or a bitmap as it is (scale ignored). An SVG comes from
// `cache` when it has the picture at that size; one rasterised now is left for the caller to
// keep (Rasterised::keep, ArtCache::Store), so that coding and writing its entry wait until
// the surface is handed on. Safe on any thread.
Rasterised RasteriseArt(const std::filesystem::path& file, float scale, const ArtCache* cache);

// How many workers a renderer rasterises with: the processors but one, from one to seven (a
// phone's eight cores). With its longest picture cut into bands, a first start's first frame
// waits about 16 ms for its pictures with seven workers against about 28 ms with three.
inline int RasterThreads() {
    const int n = static_cast<int>(std::thread::hardware_concurrency()) - 1;
    return n < 1 ? 1 : (n > 7 ? 7 : n);
}

class RasterWorker {
public:
    struct Done {
        std::uint32_t id = 0;
        SDL_Surface* surface = nullptr;  // null when it failed
        std::string error;
        bool fromCache = false;  // read from the art cache, not rasterised
    };

    // `threads` workers (at least one), started with the first job; `cache` (kept by the
    // caller, which outlives the worker) serves and keeps what they make. A large SVG is cut
    // into bands of rows that the workers (and the caller, while it waits for it) draw at once
    // into one surface from one parsed picture; it is handed on when its last band is drawn.
    explicit RasterWorker(int threads = 1, const ArtCache* cache = nullptr)
        : threadCount_(threads < 1 ? 1 : threads), cache_(cache) {}
    ~RasterWorker();  // stops the threads; surfaces not taken are freed
    RasterWorker(const RasterWorker&) = delete;
    RasterWorker& operator=(const RasterWorker&) = delete;

    // Queues one job (the threads start with the first).
    void Queue(std::uint32_t id, std::filesystem::path file, float scale);
    enum class Taken {
        Mine,     // `out` holds the result for `id`
        Others,   // `id` is still being made; `others` got the results finished meanwhile
        NotHere,  // not with the workers: never queued, or taken already
    };
    // The result for `id`, waiting while a worker is making it. A picture still waiting in the
    // queue is made now on the calling thread, alongside the workers (which draw bands of it
    // when it is cut); while the workers draw bands of `id`, the caller draws bands too. When
    // other results finish first they are appended to `others` and it returns at once, so that
    // the caller can use them (make their textures) while it waits, and then asks again.
    Taken Take(std::uint32_t id, Done& out, std::vector<Done>& others);
    // Every result finished so far, appended to `out`.
    void TakeFinished(std::vector<Done>& out);
    // Hands back a surface the caller is done with: freed on a worker thread when the workers
    // have started (giving big pictures' memory back takes a while), else at once. With `keep`
    // (a picture the caller rasterised itself), the art cache first keeps it under that key.
    // A result of the workers' own is kept by the worker that made it, once it was handed on.
    void Free(SDL_Surface* surface, const ArtKey* keep = nullptr);
    // Forgets every queued job, waits for the one being made (and the cache entries being
    // written) and frees every result.
    void Cancel();

private:
    struct Job {
        std::uint32_t id;
        std::filesystem::path file;
        float scale;
    };
    // A picture being drawn in bands.
    struct Cut {
        std::uint32_t id;
        std::filesystem::path file;
        Rasterised made;  // its surface is drawn into
        std::unique_ptr<SvgPicture> picture;
        float scale = 1;
        int bands = 1;
        int next = 0;   // the next band to draw
        int drawn = 0;  // bands drawn
        bool failed = false;
    };
    void Run();
    // Makes `job` (its id running) on the calling thread: whole, or cut into bands that are
    // left for the workers (and this thread) to draw. The lock is held on entry and exit.
    void Make(const Job& job, std::unique_lock<std::mutex>& lock);
    // Draws the next band of `cut`, and hands the picture on when it was the last. The lock
    // is held on entry and exit; `cut` may be gone after.
    void DrawBand(Cut& cut, std::unique_lock<std::mutex>& lock);
    Cut* BandToDraw(std::uint32_t id) const;  // of `id`'s cut, or of any (id 0); the lock is held
    // Hands on a finished picture of `id` (kept by a worker when it should be). The lock is held.
    void Finish(std::uint32_t id, Rasterised& made);
    void StartThreads();  // the lock is held
    bool Pending(std::uint32_t id) const;  // queued or being made; the lock is held
    bool Running(std::uint32_t id) const;
    bool Kept(const SDL_Surface* s) const;  // its cache entry is being coded; the lock is held

    const int threadCount_;
    const ArtCache* const cache_;
    mutable std::mutex mutex_;
    std::condition_variable work_, finished_;
    std::deque<Job> queue_;
    std::vector<Done> done_;
    std::vector<std::uint32_t> running_;  // ids being made now
    int writing_ = 0;  // cache entries to write or being written now
    std::vector<const SDL_Surface*> keeping_;  // results handed on whose entry is being coded
    std::vector<SDL_Surface*> toFree_;
    std::vector<std::pair<ArtKey, SDL_Surface*>> toKeep_;  // kept, then freed
    std::vector<std::pair<ArtKey, const SDL_Surface*>> toCode_;  // handed on, kept meanwhile (keeping_)
    std::vector<std::unique_ptr<Cut>> cuts_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace sf
