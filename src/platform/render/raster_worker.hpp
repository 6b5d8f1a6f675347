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

class RasterWorker {
public:
    struct Done {
        std::uint32_t id = 0;
        SDL_Surface* surface = nullptr;  // null when it failed
        std::string error;
    };

    RasterWorker() = default;
    ~RasterWorker();  // stops the thread; surfaces not taken are freed
    RasterWorker(const RasterWorker&) = delete;
    RasterWorker& operator=(const RasterWorker&) = delete;

    // Queues one job (the thread starts with the first).
    void Queue(std::uint32_t id, std::filesystem::path file, float scale);
    // The result for `id`, waiting while it is queued or being made. False when it was never
    // queued (or was taken already).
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

    mutable std::mutex mutex_;
    std::condition_variable work_, finished_;
    std::deque<Job> queue_;
    std::vector<Done> done_;
    std::uint32_t running_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace sf
