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

// A picture made into a surface, and what the art cache should keep of it.
struct Rasterised {
    SDL_Surface* surface = nullptr;  // null when it failed
    std::string error;               // naming the file, when it failed
    ArtKey key;
    std::string entry;  // an entry for the cache to write (an SVG rasterised now), or empty
    bool fromCache = false;
};

// An SVG at `scale` times its own size, or a bitmap as it is (scale ignored). An SVG comes from
// `cache` when it has the picture at that size; one rasterised now leaves its entry for the
// caller to write (Rasterised::entry), so that writing waits until the surface is handed on.
// Safe on any thread.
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
    // The result for `id`: waits while a worker is making it. False when it is not with the
    // workers: never queued, taken already, or still waiting in the queue, which it leaves so
    // that the caller makes it alongside the workers.
    bool Take(std::uint32_t id, Done& out);
    // Every result finished so far, appended to `out`.
    void TakeFinished(std::vector<Done>& out);
    // Frees a surface on a worker thread when the workers have started (giving big pictures'
    // memory back takes a while), else at once.
    void Free(SDL_Surface* surface);
    // Writes an art cache entry (of a picture the caller rasterised itself) on a worker thread
    // when the workers have started, else at once.
    void Keep(const ArtKey& key, std::string entry);
    // Forgets every queued job, waits for the one being made (and its cache entry written) and
    // frees every result.
    void Cancel();

private:
    struct Job {
        std::uint32_t id;
        std::filesystem::path file;
        float scale;
    };
    void Run();
    bool Pending(std::uint32_t id) const;  // queued or being made; the lock is held
    bool Running(std::uint32_t id) const;

    const int threadCount_;
    const ArtCache* const cache_;
    mutable std::mutex mutex_;
    std::condition_variable work_, finished_;
    std::deque<Job> queue_;
    std::vector<Done> done_;
    std::vector<std::uint32_t> running_;  // ids being made now
    int writing_ = 0;                     // cache entries being written now
    std::vector<SDL_Surface*> toFree_;
    std::vector<std::pair<ArtKey, std::string>> toWrite_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace sf
