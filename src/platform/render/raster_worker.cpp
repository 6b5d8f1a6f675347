#include "platform/render/raster_worker.hpp"

#include <algorithm>
#include <cctype>

#include "platform/content/files.hpp"
#include "platform/content/files_rwops.hpp"
#include "platform/render/image_info.hpp"
#include "platform/render/sdl_image.hpp"
#include "platform/render/svg_picture.hpp"

namespace sf {

Rasterised RasteriseArt(const std::filesystem::path& file, float scale, const ArtCache* cache) {
    Rasterised out;
    const std::string what = "cannot load texture '" + file.string() + "': ";
    ImageInfo info;
    if (!ReadImageInfo(file, info, &out.error)) return out;
    if (info.svg) {
        // Rasterised once, at its own size times the scale: the width asked for comes from the
        // size read from the file, so it is not rasterised a first time just to learn it.
        std::string bytes;
        if (!files::Read(file, bytes, &out.error)) {
            out.error = what + out.error;
            return out;
        }
        const int width = scale == 1.f ? 0 : SvgRasterWidth(info, scale);
        const bool cached = cache && cache->On();
        if (cached) {
            out.key = ArtKey::Of(bytes, scale, width);
            out.surface = cache->Find(out.key);
            if (out.surface) {
                out.fromCache = true;
                return out;
            }
        }
        out.surface = RasteriseSvg(bytes, width, &out.error);
        if (!out.surface) {
            out.error = what + out.error;
            return out;
        }
        out.keep = cached;
    } else if (SDL_RWops* rw = files::OpenRWops(file, nullptr)) {
        out.surface = sdl_image::Load(rw, 1);
    }
    if (!out.surface) out.error = what + SDL_GetError();
    return out;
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
    for (SDL_Surface* s : toFree_) SDL_FreeSurface(s);
    for (auto& k : toKeep_) SDL_FreeSurface(k.second);
}

void RasterWorker::Free(SDL_Surface* surface, const ArtKey* keep) {
    if (!surface) return;
    if (!cache_) keep = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!threads_.empty() && !stop_) {
            if (keep) {
                toKeep_.emplace_back(*keep, surface);
                ++writing_;
            } else {
                toFree_.push_back(surface);
            }
            surface = nullptr;
        }
    }
    if (!surface) {
        work_.notify_one();
        return;
    }
    if (keep) cache_->Store(*keep, surface);
    SDL_FreeSurface(surface);
}

void RasterWorker::Queue(std::uint32_t id, std::filesystem::path file, float scale) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (Pending(id)) return;
        queue_.push_back({id, std::move(file), scale});
        StartThreads();
    }
    work_.notify_one();
}

void RasterWorker::StartThreads() {
    if (!threads_.empty()) return;
    running_.reserve(static_cast<std::size_t>(threadCount_));
    toFree_.reserve(64);
    for (int i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { Run(); });
}

bool RasterWorker::Kept(const SDL_Surface* s) const {
    return std::find(keeping_.begin(), keeping_.end(), s) != keeping_.end();
}

bool RasterWorker::Running(std::uint32_t id) const {
    return std::find(running_.begin(), running_.end(), id) != running_.end();
}

bool RasterWorker::Pending(std::uint32_t id) const {
    return Running(id) || std::any_of(queue_.begin(), queue_.end(), [id](const Job& j) { return j.id == id; });
}

RasterWorker::Taken RasterWorker::Take(std::uint32_t id, Done& out, std::vector<Done>& others) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Needed now and not started: the caller makes it, alongside the workers.
    auto queued = std::find_if(queue_.begin(), queue_.end(), [id](const Job& j) { return j.id == id; });
    if (queued != queue_.end()) {
        queue_.erase(queued);
        return Taken::NotHere;
    }
    for (;;) {
        auto found = std::find_if(done_.begin(), done_.end(), [id](const Done& d) { return d.id == id; });
        if (found != done_.end()) {
            out = std::move(*found);
            done_.erase(found);
            return Taken::Mine;
        }
        if (!Running(id)) return Taken::NotHere;
        if (!done_.empty()) {
            for (Done& d : done_) others.push_back(std::move(d));
            done_.clear();
            return Taken::Others;
        }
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
    finished_.wait(lock, [this] { return running_.empty() && writing_ == 0; });
    for (Done& d : done_)
        if (d.surface) SDL_FreeSurface(d.surface);
    done_.clear();
}

void RasterWorker::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    std::vector<SDL_Surface*> freeing;  // taken from toFree_: both keep their room
    freeing.reserve(64);
    // A surface whose entry is still being coded stays in toFree_ until it is done.
    auto freeable = [this] {
        return std::any_of(toFree_.begin(), toFree_.end(), [this](const SDL_Surface* s) { return !Kept(s); });
    };
    for (;;) {
        work_.wait(lock, [&] { return stop_ || !queue_.empty() || !toKeep_.empty() || freeable(); });
        if (stop_) return;
        if (!toKeep_.empty()) {
            std::pair<ArtKey, SDL_Surface*> kept = toKeep_.back();
            toKeep_.pop_back();
            lock.unlock();
            cache_->Store(kept.first, kept.second);
            SDL_FreeSurface(kept.second);
            lock.lock();
            --writing_;
            finished_.notify_all();
            continue;
        }
        if (freeable()) {
            std::size_t waiting = 0;
            for (SDL_Surface* s : toFree_) {
                if (Kept(s))
                    toFree_[waiting++] = s;
                else
                    freeing.push_back(s);
            }
            toFree_.resize(waiting);
            lock.unlock();
            for (SDL_Surface* s : freeing) SDL_FreeSurface(s);
            freeing.clear();
            lock.lock();
            continue;
        }
        Job job = std::move(queue_.front());
        queue_.pop_front();
        running_.push_back(job.id);
        lock.unlock();
        Rasterised made = RasteriseArt(job.file, job.scale, cache_);
        Done done;
        done.id = job.id;
        done.surface = made.surface;
        done.error = std::move(made.error);
        done.fromCache = made.fromCache;
        lock.lock();
        running_.erase(std::find(running_.begin(), running_.end(), job.id));
        if (made.keep) {
            // Kept for the next run while the caller turns it into a texture: both only read
            // its pixels, and the caller's Free waits in toFree_ until the entry is coded.
            keeping_.push_back(made.surface);
            ++writing_;
        }
        done_.push_back(std::move(done));
        finished_.notify_all();
        if (made.keep) {
            lock.unlock();
            cache_->Store(made.key, made.surface);
            lock.lock();
            keeping_.erase(std::find(keeping_.begin(), keeping_.end(), made.surface));
            --writing_;
            finished_.notify_all();
            if (!toFree_.empty()) work_.notify_one();
        }
    }
}

}  // namespace sf
