#pragma once
// Rasterising art into SDL surfaces, on the calling thread or on a worker thread that makes
// surfaces ahead of their first draw. Only renderer.cpp and sdl_internal.hpp include this; the
// render thread alone turns surfaces into textures.
#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/render/art_cache.hpp"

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

// How many workers a renderer rasterises with: the processors but one, from one to three.
inline int RasterThreads() {
    const int n = static_cast<int>(std::thread::hardware_concurrency()) - 1;
    return n < 1 ? 1 : (n > 3 ? 3 : n);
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
    // caller, which outlives the worker) serves and keeps what they make.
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
        NotHere,  // not with the workers: never queued, taken already, or still waiting in the
                  // queue, which it leaves so that the caller makes it alongside the workers
    };
    // The result for `id`, waiting while a worker is making it. When other results finish
    // first they are appended to `others` and it returns at once, so that the caller can use
    // them (make their textures) while it waits, and then asks again.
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
    void Run();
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
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace sf
