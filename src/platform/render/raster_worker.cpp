#include "platform/render/raster_worker.hpp"

#include <algorithm>
#include <cctype>

#include "platform/content/files.hpp"
#include "platform/content/files_rwops.hpp"
#include "platform/render/image_info.hpp"
#include "platform/render/sdl_image.hpp"
#include "platform/render/svg_picture.hpp"

namespace sf {

namespace {

// Everything RasteriseArt does but drawing an SVG's curves: true when `out` is the result (a
// kept or bitmap picture, or a failure); false when `picture` is to be drawn at `drawScale`
// into out.surface (made, its pixels not yet drawn).
bool PrepareArt(const std::filesystem::path& file, float scale, const ArtCache* cache, Rasterised& out,
                std::unique_ptr<SvgPicture>& picture, float& drawScale) {
    const std::string what = "cannot load texture '" + file.string() + "': ";
    ImageInfo info;
    if (!ReadImageInfo(file, info, &out.error)) return true;
    if (info.svg) {
        // Rasterised once, at its own size times the scale: the width asked for comes from the
        // size read from the file, so it is not rasterised a first time just to learn it.
        std::string bytes;
        if (!files::Read(file, bytes, &out.error)) {
            out.error = what + out.error;
            return true;
        }
        const int width = scale == 1.f ? 0 : SvgRasterWidth(info, scale);
        const bool cached = cache && cache->On();
        if (cached) {
            out.key = ArtKey::Of(bytes, scale, width);
            out.surface = cache->Find(out.key);
            if (out.surface) {
                out.fromCache = true;
                return true;
            }
        }
        picture = SvgPicture::Parse(bytes, &out.error);
        if (!picture) {
            out.error = what + out.error;
            return true;
        }
        out.surface = picture->NewSurface(width, drawScale);
        if (!out.surface) {
            out.error = what + SDL_GetError();
            picture.reset();
            return true;
        }
        out.keep = cached;
        return false;
    }
    if (SDL_RWops* rw = files::OpenRWops(file, nullptr)) out.surface = sdl_image::Load(rw, 1);
    if (!out.surface) out.error = what + SDL_GetError();
    return true;
}

// A band failed (memory ran out): the picture is not handed on.
void Failed(Rasterised& made, const std::filesystem::path& file) {
    SDL_FreeSurface(made.surface);
    made.surface = nullptr;
    made.keep = false;
    made.error = "cannot load texture '" + file.string() + "': out of memory rasterising it";
}

// A picture is cut into bands of about this many pixels, one band a thread at a time, when it
// makes two or more: the first start's longest picture (the meadow's mountains at 2378 x 624)
// in seven, each about 2 to 5 ms on the development machine where the whole takes 32 ms.
constexpr long kBandPixels = 192 * 1024;
constexpr int kMaxBands = 16;

int BandsFor(const SDL_Surface* s) {
    const long bands = static_cast<long>(s->w) * s->h / kBandPixels;
    return static_cast<int>(std::clamp<long>(bands, 1, std::min<long>(kMaxBands, s->h)));
}

}  // namespace

Rasterised RasteriseArt(const std::filesystem::path& file, float scale, const ArtCache* cache) {
    Rasterised out;
    std::unique_ptr<SvgPicture> picture;
    float drawScale = 1;
    if (PrepareArt(file, scale, cache, out, picture, drawScale)) return out;
    if (picture->DrawBand(out.surface, drawScale, 0, out.surface->h))
        SvgPicture::FinishBand(out.surface, 0, out.surface->h);
    else
        Failed(out, file);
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
    for (auto& c : cuts_) SDL_FreeSurface(c->made.surface);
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

RasterWorker::Cut* RasterWorker::BandToDraw(std::uint32_t id) const {
    for (const auto& c : cuts_)
        if (c->next < c->bands && (id == 0 || c->id == id)) return c.get();
    return nullptr;
}

void RasterWorker::Finish(std::uint32_t id, Rasterised& made) {
    running_.erase(std::find(running_.begin(), running_.end(), id));
    if (made.keep) {
        // Kept for the next run by a worker while the caller turns it into a texture: both
        // only read its pixels, and the caller's Free waits in toFree_ until the entry is coded.
        keeping_.push_back(made.surface);
        toCode_.emplace_back(made.key, made.surface);
        ++writing_;
        work_.notify_one();
    }
    Done done;
    done.id = id;
    done.surface = made.surface;
    done.error = std::move(made.error);
    done.fromCache = made.fromCache;
    done_.push_back(std::move(done));
    finished_.notify_all();
}

void RasterWorker::Make(const Job& job, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    auto cut = std::make_unique<Cut>();
    cut->id = job.id;
    cut->file = job.file;
    const bool done = PrepareArt(job.file, job.scale, cache_, cut->made, cut->picture, cut->scale);
    if (!done) cut->bands = BandsFor(cut->made.surface);
    if (!done && cut->bands == 1) {
        if (cut->picture->DrawBand(cut->made.surface, cut->scale, 0, cut->made.surface->h))
            SvgPicture::FinishBand(cut->made.surface, 0, cut->made.surface->h);
        else
            Failed(cut->made, job.file);
        cut->picture.reset();
    }
    lock.lock();
    if (done || cut->bands == 1) {
        Finish(job.id, cut->made);
        return;
    }
    cuts_.push_back(std::move(cut));
    work_.notify_all();      // the other workers draw its bands,
    finished_.notify_all();  // and so does a caller waiting for it
    DrawBand(*cuts_.back(), lock);
}

void RasterWorker::DrawBand(Cut& cut, std::unique_lock<std::mutex>& lock) {
    const int band = cut.next++;
    SDL_Surface* s = cut.made.surface;
    lock.unlock();
    const bool drawn = cut.picture->DrawBand(s, cut.scale, s->h * band / cut.bands, s->h * (band + 1) / cut.bands);
    lock.lock();
    if (!drawn) cut.failed = true;
    if (++cut.drawn < cut.bands) return;
    // The last band: its neighbours are all drawn, so the bands' edge rows are finished now.
    auto it = std::find_if(cuts_.begin(), cuts_.end(), [&cut](const auto& c) { return c.get() == &cut; });
    std::unique_ptr<Cut> done = std::move(*it);
    cuts_.erase(it);
    lock.unlock();
    if (done->failed) {
        Failed(done->made, done->file);
    } else {
        for (int b = 0; b < done->bands; ++b)
            SvgPicture::FinishBand(s, s->h * b / done->bands, s->h * (b + 1) / done->bands);
    }
    done->picture.reset();
    lock.lock();
    Finish(done->id, done->made);
}

RasterWorker::Taken RasterWorker::Take(std::uint32_t id, Done& out, std::vector<Done>& others) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Needed now and not started: made here, alongside the workers.
    auto queued = std::find_if(queue_.begin(), queue_.end(), [id](const Job& j) { return j.id == id; });
    if (queued != queue_.end()) {
        const Job job = std::move(*queued);
        queue_.erase(queued);
        running_.push_back(id);
        Make(job, lock);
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
        if (Cut* cut = BandToDraw(id)) {
            DrawBand(*cut, lock);
            continue;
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
        work_.wait(lock, [&] {
            return stop_ || BandToDraw(0) || !queue_.empty() || !toKeep_.empty() || !toCode_.empty() || freeable();
        });
        if (stop_) return;
        // A band first: its picture is the longest of those being made.
        if (Cut* cut = BandToDraw(0)) {
            DrawBand(*cut, lock);
            continue;
        }
        if (!toCode_.empty()) {
            const std::pair<ArtKey, const SDL_Surface*> kept = toCode_.back();
            toCode_.pop_back();
            lock.unlock();
            cache_->Store(kept.first, kept.second);
            lock.lock();
            keeping_.erase(std::find(keeping_.begin(), keeping_.end(), kept.second));
            --writing_;
            finished_.notify_all();
            if (!toFree_.empty()) work_.notify_one();
            continue;
        }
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
        const Job job = std::move(queue_.front());
        queue_.pop_front();
        running_.push_back(job.id);
        Make(job, lock);
    }
}

}  // namespace sf
