#include "platform/render/raster_worker.hpp"

#include <SDL_image.h>  // IMG_INIT_PNG

#include <algorithm>
#include <cctype>

#include "platform/content/files_rwops.hpp"
#include "platform/render/image_info.hpp"
#include "platform/render/sdl_image.hpp"

namespace sf {

SDL_Surface* RasteriseArt(const std::filesystem::path& file, float scale, std::string* error) {
    const std::string what = "cannot load texture '" + file.string() + "': ";
    ImageInfo info;
    std::string why;
    if (!ReadImageInfo(file, info, &why)) {
        if (error) *error = why;
        return nullptr;
    }
    SDL_Surface* surface = nullptr;
    if (info.svg) {
        // Rasterised once, at its own size times the scale: the width asked for comes from the
        // size read from the file, so it is not rasterised a first time just to learn it.
        if (SDL_RWops* rw = files::OpenRWops(file, nullptr)) {
            surface = scale == 1.f ? sdl_image::LoadSvg(rw) : sdl_image::LoadSizedSvg(rw, SvgRasterWidth(info, scale), 0);
            SDL_RWclose(rw);
        }
    } else if (SDL_RWops* rw = files::OpenRWops(file, nullptr)) {
        surface = sdl_image::Load(rw, 1);
    }
    if (!surface && error) *error = what + SDL_GetError();
    return surface;
}

RasterWorker::~RasterWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
    for (Done& d : done_)
        if (d.surface) SDL_FreeSurface(d.surface);
}

void RasterWorker::Queue(std::uint32_t id, std::filesystem::path file, float scale) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (Pending(id)) return;
        queue_.push_back({id, std::move(file), scale});
        if (threads_.empty()) {
            // SDL_image starts its PNG reader on first use; do that here, not on two threads.
            sdl_image::Init(IMG_INIT_PNG);
            running_.reserve(static_cast<std::size_t>(threadCount_));
            for (int i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { Run(); });
        }
    }
    work_.notify_one();
}

bool RasterWorker::Running(std::uint32_t id) const {
    return std::find(running_.begin(), running_.end(), id) != running_.end();
}

bool RasterWorker::Pending(std::uint32_t id) const {
    return Running(id) || std::any_of(queue_.begin(), queue_.end(), [id](const Job& j) { return j.id == id; });
}

bool RasterWorker::Take(std::uint32_t id, Done& out) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Needed now and not started: the caller makes it, alongside the workers.
    auto queued = std::find_if(queue_.begin(), queue_.end(), [id](const Job& j) { return j.id == id; });
    if (queued != queue_.end()) {
        queue_.erase(queued);
        return false;
    }
    for (;;) {
        auto found = std::find_if(done_.begin(), done_.end(), [id](const Done& d) { return d.id == id; });
        if (found != done_.end()) {
            out = std::move(*found);
            done_.erase(found);
            return true;
        }
        if (!Running(id)) return false;
        finished_.wait(lock);
    }
}

void RasterWorker::TakeFinished(std::vector<Done>& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Done& d : done_) out.push_back(std::move(d));
    done_.clear();
}

void RasterWorker::Cancel() {
    std::unique_lock<std::mutex> lock(mutex_);
    queue_.clear();
    finished_.wait(lock, [this] { return running_.empty(); });
    for (Done& d : done_)
        if (d.surface) SDL_FreeSurface(d.surface);
    done_.clear();
}

void RasterWorker::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        running_.push_back(job.id);
        lock.unlock();
        Done done;
        done.id = job.id;
        done.surface = RasteriseArt(job.file, job.scale, &done.error);
        lock.lock();
        running_.erase(std::find(running_.begin(), running_.end(), job.id));
        done_.push_back(std::move(done));
        finished_.notify_all();
    }
}

}  // namespace sf
