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
#include <vector>

namespace sf {

// An SVG at `scale` times its own size, or a bitmap as it is (scale ignored). Null with *error
// naming the file when it cannot be made. Safe on any thread.
SDL_Surface* RasteriseArt(const std::filesystem::path& file, float scale, std::string* error);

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
    };

    // `threads` workers (at least one), started with the first job.
    explicit RasterWorker(int threads = 1) : threadCount_(threads < 1 ? 1 : threads) {}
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
    // Forgets every queued job, waits for the one being made and frees every result.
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
    mutable std::mutex mutex_;
    std::condition_variable work_, finished_;
    std::deque<Job> queue_;
    std::vector<Done> done_;
    std::vector<std::uint32_t> running_;  // ids being made now
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace sf
