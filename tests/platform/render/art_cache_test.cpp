// Rasterised art kept on disk between runs: what is read back is the same bits as what was
// rasterised, a picture changed in any way finds no old entry, damaged entries are made again
// and the folder is kept under its cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/art_cache.hpp"
#include "platform/render/raster_worker.hpp"
#include "render_test_util.hpp"

namespace sf::test {
namespace {

namespace fs = std::filesystem;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface MakeSurface(int w, int h, Uint32 format = SDL_PIXELFORMAT_ABGR8888) {
    return Surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
}

void SetPixel(SDL_Surface* s, int x, int y, Uint32 v) {
    std::memcpy(static_cast<char*>(s->pixels) + y * s->pitch + x * 4, &v, 4);
}

Uint32 GetPixel(const SDL_Surface* s, int x, int y) {
    Uint32 v;
    std::memcpy(&v, static_cast<const char*>(s->pixels) + y * s->pitch + x * 4, 4);
    return v;
}

// Whether two surfaces hold the same pixels in the same format, and where they first differ.
testing::AssertionResult SamePixels(const SDL_Surface* a, const SDL_Surface* b) {
    if (!a || !b) return testing::AssertionFailure() << "a surface is missing";
    if (a->w != b->w || a->h != b->h) return testing::AssertionFailure() << "sizes differ";
    if (a->format->format != b->format->format) return testing::AssertionFailure() << "formats differ";
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            if (GetPixel(a, x, y) != GetPixel(b, x, y))
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
    return testing::AssertionSuccess();
}

const ArtKey kKey = ArtKey::Of("<svg/>", 1.5f, 48);

TEST(ArtCacheEntries, HoldThePixelsExactly) {
    std::mt19937 random(7);
    struct Case {
        const char* what;
        int w, h;
        std::function<Uint32(int, int)> pixel;
        Uint32 format = SDL_PIXELFORMAT_ABGR8888;
    };
    const Case cases[] = {
        {"one pixel", 1, 1, [](int, int) { return 0x80402010u; }},
        {"one colour", 70, 30, [](int, int) { return 0xff00ff00u; }},
        {"transparent", 40, 40, [](int, int) { return 0u; }},
        {"no two neighbours alike", 33, 17, [](int x, int y) { return static_cast<Uint32>(x * 131 + y * 7919); }},
        {"noise", 64, 64, [&](int, int) { return static_cast<Uint32>(random()); }},
        // Runs of one and two (kept as they are) beside runs of three and more.
        {"short and long runs", 50, 9, [](int x, int y) { return static_cast<Uint32>((x / (1 + y % 4)) % 3); }},
        // A run that goes on from one row into the next.
        {"a run across rows", 5, 6, [](int x, int y) { return y * 5 + x >= 3 && y * 5 + x < 17 ? 7u : static_cast<Uint32>(x + y * 5); }},
        {"another pixel format", 21, 13, [](int x, int y) { return static_cast<Uint32>(x << 8 | y); }, SDL_PIXELFORMAT_ARGB8888},
    };
    for (const Case& c : cases) {
        Surface s = MakeSurface(c.w, c.h, c.format);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) SetPixel(s.get(), x, y, c.pixel(x, y));
        const std::string entry = ArtCache::Encode(kKey, s.get());
        ASSERT_FALSE(entry.empty()) << c.what;
        Surface back(ArtCache::Decode(kKey, entry));
        EXPECT_TRUE(SamePixels(s.get(), back.get())) << c.what;
    }
}

TEST(ArtCacheEntries, OfASurfaceWithPaddedRowsHoldOnlyItsPixels) {
    constexpr int kW = 5, kH = 3, kPitch = kW * 4 + 12;
    std::vector<Uint32> memory(kPitch / 4 * kH, 0xdeadbeefu);  // the padding must not come back
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) memory[y * kPitch / 4 + x] = static_cast<Uint32>(x + 10 * y);
    Surface padded(SDL_CreateRGBSurfaceWithFormatFrom(memory.data(), kW, kH, 32, kPitch, SDL_PIXELFORMAT_ABGR8888));
    ASSERT_NE(padded, nullptr);
    Surface back(ArtCache::Decode(kKey, ArtCache::Encode(kKey, padded.get())));
    EXPECT_TRUE(SamePixels(padded.get(), back.get()));
}

TEST(ArtCacheEntries, AreNotMadeOfSurfacesOfOtherDepths) {
    Surface rgb(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 24, SDL_PIXELFORMAT_RGB24));
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(ArtCache::Encode(kKey, rgb.get()), "");
}

TEST(ArtCacheEntries, AnswerOnlyTheirOwnKey) {
    Surface s = MakeSurface(8, 8);
    SDL_FillRect(s.get(), nullptr, 0x11223344u);
    const std::string entry = ArtCache::Encode(kKey, s.get());
    struct Case {
        const char* what;
        ArtKey key;
    };
    ArtKey otherSize = kKey;
    otherSize.bytesSize += 1;
    const Case cases[] = {
        {"other bytes", ArtKey::Of("<svg />", 1.5f, 48)},
        {"the same bytes at another scale", ArtKey::Of("<svg/>", 1.25f, 48)},
        {"the same bytes at another width", ArtKey::Of("<svg/>", 1.5f, 47)},
        {"the same hash of another length", otherSize},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Surface(ArtCache::Decode(c.key, entry)), nullptr) << c.what;
        EXPECT_NE(c.key.FileName(), kKey.FileName()) << c.what;
    }
    EXPECT_NE(Surface(ArtCache::Decode(kKey, entry)), nullptr);
    EXPECT_EQ(ArtKey::Of("<svg/>", 1.5f, 48).FileName(), kKey.FileName()) << "the same key, the same file";
}

TEST(ArtCacheEntries, ThatAreDamagedAreRefused) {
    Surface s = MakeSurface(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) SetPixel(s.get(), x, y, x < 10 ? 0xff0000ffu : static_cast<Uint32>(x * y));
    const std::string entry = ArtCache::Encode(kKey, s.get());
    ASSERT_GT(entry.size(), 100u);
    struct Case {
        std::string what;
        std::string bytes;
    };
    std::vector<Case> cases = {{"empty", ""}, {"the header alone", entry.substr(0, 72)}};
    for (std::size_t cut : {std::size_t{10}, std::size_t{71}, std::size_t{73}, entry.size() / 2, entry.size() - 1})
        cases.push_back({"cut at " + std::to_string(cut), entry.substr(0, cut)});
    cases.push_back({"a byte more", entry + 'x'});
    // One byte changed in the magic, the key, the size, the format, the payload's checksum and
    // in the pixels themselves.
    for (std::size_t at : {std::size_t{0}, std::size_t{20}, std::size_t{40}, std::size_t{48}, std::size_t{68},
                           std::size_t{80}, entry.size() - 3}) {
        std::string flipped = entry;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
        cases.push_back({"byte " + std::to_string(at) + " changed", flipped});
    }
    for (const Case& c : cases) EXPECT_EQ(Surface(ArtCache::Decode(kKey, c.bytes)), nullptr) << c.what;
}

class ArtCacheFolder : public ::testing::Test {
protected:
    ScratchFolder scratch_{"art-cache"};
    fs::path folder_ = scratch_ / "cache";

    Surface Filled(Uint32 colour, int w = 16, int h = 16) {
        Surface s = MakeSurface(w, h);
        SDL_FillRect(s.get(), nullptr, colour);
        return s;
    }
    static std::vector<fs::path> Files(const fs::path& folder) {
        std::vector<fs::path> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(ArtCacheFolder, KeepsWhatIsStoredForTheNextRun) {
    const Surface s = Filled(0xff336699u);
    {
        const ArtCache cache(folder_);
        EXPECT_FALSE(cache.HasEntries()) << "no folder yet: a first start";
        EXPECT_EQ(Surface(cache.Find(kKey)), nullptr) << "nothing kept yet";
        scratch_.Write("cache/4567.art.98.0.tmp", "being written by another run");
        EXPECT_FALSE(cache.HasEntries()) << "an entry still being written is none";
        EXPECT_TRUE(cache.Store(kKey, s.get())) << "the folder is made when first written";
    }
    const ArtCache later(folder_);  // another run
    EXPECT_TRUE(later.HasEntries());
    EXPECT_TRUE(SamePixels(s.get(), Surface(later.Find(kKey)).get()));
    fs::remove(folder_ / "4567.art.98.0.tmp");
    EXPECT_EQ(Files(folder_), std::vector<fs::path>{kKey.FileName()}) << "one file, no temporary left";
    // Stored again (another run made it too): still one entry.
    EXPECT_TRUE(later.Store(kKey, s.get()));
    EXPECT_EQ(Files(folder_).size(), 1u);
}

TEST_F(ArtCacheFolder, OffFindsAndKeepsNothing) {
    const ArtCache off;
    const Surface s = Filled(1);
    EXPECT_FALSE(off.On());
    EXPECT_FALSE(off.HasEntries());
    EXPECT_FALSE(off.Store(kKey, s.get()));
    EXPECT_EQ(Surface(off.Find(kKey)), nullptr);
}

TEST_F(ArtCacheFolder, ADamagedEntryIsRemovedAndMadeAgain) {
    const ArtCache cache(folder_);
    const Surface s = Filled(0xff00aa00u, 40, 3);
    ASSERT_TRUE(cache.Store(kKey, s.get()));
    const fs::path file = folder_ / kKey.FileName();
    fs::resize_file(file, fs::file_size(file) - 4);  // as a run stopped while writing leaves it
    EXPECT_EQ(Surface(cache.Find(kKey)), nullptr);
    EXPECT_FALSE(fs::exists(file)) << "the damaged entry is gone";
    ASSERT_TRUE(cache.Store(kKey, s.get()));
    EXPECT_TRUE(SamePixels(s.get(), Surface(cache.Find(kKey)).get()));
}

TEST_F(ArtCacheFolder, AFolderThatCannotBeWrittenOnlyKeepsNothing) {
    scratch_.Write("cache", "a file where the folder would be");
    const ArtCache cache(folder_);
    const Surface s = Filled(5);
    EXPECT_FALSE(cache.Store(kKey, s.get()));
    EXPECT_EQ(Surface(cache.Find(kKey)), nullptr);
}

TEST_F(ArtCacheFolder, IsTrimmedToItsCapTheLeastRecentlyUsedFirst) {
    // Each entry of a 64 x 64 surface of noise is about 16 KB; the cap holds two.
    std::mt19937 random(3);
    auto noise = [&] {
        Surface s = MakeSurface(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) SetPixel(s.get(), x, y, static_cast<Uint32>(random()));
        return s;
    };
    const Surface a = noise(), b = noise(), c = noise();
    const ArtKey ka = ArtKey::Of("a", 1, 0), kb = ArtKey::Of("b", 1, 0), kc = ArtKey::Of("c", 1, 0);
    const std::uintmax_t entrySize = ArtCache::Encode(ka, a.get()).size();
    const ArtCache cache(folder_, entrySize * 2 + entrySize / 2);
    ASSERT_TRUE(cache.Store(ka, a.get()));
    ASSERT_TRUE(cache.Store(kb, b.get()));
    // a is older by its write, but read since: b is the one not used for longest.
    const auto past = fs::file_time_type::clock::now() - std::chrono::minutes(10);
    fs::last_write_time(folder_ / ka.FileName(), past - std::chrono::minutes(5));
    fs::last_write_time(folder_ / kb.FileName(), past);
    EXPECT_NE(Surface(cache.Find(ka)), nullptr);
    // A temporary file left by a run that stopped while writing: gone once it is old.
    const fs::path stale = scratch_.Write("cache/0123.art.99.0.tmp", "half");
    const fs::path fresh = scratch_.Write("cache/4567.art.98.0.tmp", "being written");
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(2));
    ASSERT_TRUE(cache.Store(kc, c.get()));
    EXPECT_NE(Surface(cache.Find(ka)), nullptr) << "read last run: kept";
    EXPECT_EQ(Surface(cache.Find(kb)), nullptr) << "the least recently used: gone";
    EXPECT_NE(Surface(cache.Find(kc)), nullptr) << "just written: kept";
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));
}

// Through the rasteriser: an SVG read back from the cache is the SVG rasterised now.
class CachedRasterising : public ArtCacheFolder {
protected:
    const char* svgText_ =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20">)"
        R"(<circle cx="12" cy="9" r="7.3" fill="#e04a1f" fill-opacity="0.8"/>)"
        R"(<rect x="3" y="13" width="24.5" height="5" fill="#2050ff"/></svg>)";
};

TEST_F(CachedRasterising, ReadsBackTheSameBitsForTheSameBytesAndScale) {
    const ArtCache cache(folder_);
    const fs::path svg = scratch_.Write("picture.svg", svgText_);
    const Rasterised plain = RasteriseArt(svg, 1.7f, nullptr);
    ASSERT_NE(plain.surface, nullptr) << plain.error;
    const Surface uncached(plain.surface);
    EXPECT_FALSE(plain.keep) << "no cache, nothing to keep";

    Rasterised first = RasteriseArt(svg, 1.7f, &cache);
    const Surface made(first.surface);
    EXPECT_FALSE(first.fromCache);
    ASSERT_TRUE(first.keep) << "left for the caller to keep";
    EXPECT_EQ(Surface(cache.Find(first.key)), nullptr) << "not written before the caller keeps it";
    ASSERT_TRUE(cache.Store(first.key, made.get()));

    const Rasterised again = RasteriseArt(svg, 1.7f, &cache);
    const Surface read(again.surface);
    EXPECT_TRUE(again.fromCache);
    EXPECT_FALSE(again.keep);
    EXPECT_TRUE(SamePixels(uncached.get(), read.get()));
    EXPECT_TRUE(SamePixels(made.get(), read.get()));

    // The same bytes under another name are the same picture.
    const Rasterised copy = RasteriseArt(scratch_.Write("copy.svg", svgText_), 1.7f, &cache);
    const Surface copied(copy.surface);
    EXPECT_TRUE(copy.fromCache);
    // Another scale is another picture.
    const Rasterised bigger = RasteriseArt(svg, 2.f, &cache);
    const Surface big(bigger.surface);
    EXPECT_FALSE(bigger.fromCache);
    EXPECT_EQ(big->w, 60);
}

TEST_F(CachedRasterising, AChangedPictureIsRasterisedAgain) {
    const ArtCache cache(folder_);
    const fs::path svg = scratch_.Write("picture.svg", svgText_);
    Rasterised first = RasteriseArt(svg, 1.f, &cache);
    ASSERT_TRUE(cache.Store(first.key, Surface(first.surface).get()));
    // The same size and name, one colour changed.
    std::string changed = svgText_;
    changed.replace(changed.find("#2050ff"), 7, "#2050fe");
    scratch_.Write("picture.svg", changed);
    const Rasterised now = RasteriseArt(svg, 1.f, &cache);
    const Surface s(now.surface);
    ASSERT_NE(s, nullptr) << now.error;
    EXPECT_FALSE(now.fromCache);
    Uint8 r, g, b, a;
    SDL_GetRGBA(GetPixel(s.get(), 15, 16), s->format, &r, &g, &b, &a);
    EXPECT_EQ(b, 0xfe) << "the new colour, not the kept one";
}

// The workers hand a picture on before they code its cache entry, and the caller may hand the
// surface back at once: every result comes to the caller once (whether it waited for another
// or not), and each is kept whole for the next run. A picture the caller made itself is kept by
// a worker after it was handed back too.
TEST_F(CachedRasterising, PicturesHandedOnBeforeTheyAreKeptAreKeptWhole) {
    const ArtCache cache(folder_);
    const fs::path svg = scratch_.Write("picture.svg", svgText_);
    const std::vector<float> scales = {12.f, 1.f, 6.f, 2.f};  // the first the slowest to make
    std::vector<Surface> plain;
    for (float scale : scales) plain.emplace_back(RasteriseArt(svg, scale, nullptr).surface);
    {
        RasterWorker worker(2, &cache);
        for (std::uint32_t id = 1; id <= scales.size(); ++id) worker.Queue(id, svg, scales[id - 1]);
        std::vector<int> taken(scales.size() + 1, 0);
        auto handBack = [&](RasterWorker::Done& d) {
            ASSERT_NE(d.surface, nullptr) << d.error;
            EXPECT_FALSE(d.fromCache);
            EXPECT_TRUE(SamePixels(d.surface, plain[d.id - 1].get())) << "picture " << d.id;
            ++taken[d.id];
            worker.Free(d.surface);  // at once: its entry may still be being coded
        };
        std::vector<RasterWorker::Done> others;
        RasterWorker::Done mine;
        RasterWorker::Taken t;
        while ((t = worker.Take(1, mine, others)) == RasterWorker::Taken::Others) {
            for (RasterWorker::Done& d : others) handBack(d);
            others.clear();
        }
        if (t == RasterWorker::Taken::Mine) {
            handBack(mine);
        } else {  // not started yet: made here, and kept by a worker after it is handed back
            Rasterised made = RasteriseArt(svg, scales[0], &cache);
            ASSERT_TRUE(made.keep);
            ++taken[1];
            worker.Free(made.surface, &made.key);
        }
        while (std::count(taken.begin() + 1, taken.end(), 1) < static_cast<long>(scales.size())) {
            worker.TakeFinished(others);
            for (RasterWorker::Done& d : others) handBack(d);
            others.clear();
            std::this_thread::yield();
        }
        worker.Cancel();  // waits for the entries being written
        for (std::size_t i = 1; i < taken.size(); ++i) EXPECT_EQ(taken[i], 1) << "picture " << i;
    }
    for (std::size_t i = 0; i < scales.size(); ++i) {
        const Rasterised next = RasteriseArt(svg, scales[i], &cache);
        const Surface read(next.surface);
        EXPECT_TRUE(next.fromCache) << "scale " << scales[i];
        EXPECT_TRUE(SamePixels(read.get(), plain[i].get())) << "scale " << scales[i];
    }
}

// Large pictures are cut into bands that the workers and the caller waiting for them draw at
// once: each comes back the same pixels as the whole picture drawn in one pass, whether a worker
// started it or the caller took it from the queue, and is kept whole for the next run.
TEST_F(CachedRasterising, PicturesCutIntoBandsAreTheWholePictures) {
    const ArtCache cache(folder_);
    const fs::path svg = scratch_.Write("picture.svg", svgText_);
    const std::vector<float> scales = {60.f, 45.f, 80.f, 3.f};  // 1.3 to 3.8 million pixels, and a small one
    std::vector<Surface> whole;
    for (float scale : scales) whole.emplace_back(RasteriseArt(svg, scale, nullptr).surface);
    {
        RasterWorker worker(2, &cache);
        for (std::uint32_t id = 1; id <= scales.size(); ++id) worker.Queue(id, svg, scales[id - 1]);
        std::vector<int> taken(scales.size() + 1, 0);
        auto handBack = [&](RasterWorker::Done& d) {
            ASSERT_NE(d.surface, nullptr) << d.error;
            EXPECT_TRUE(SamePixels(d.surface, whole[d.id - 1].get())) << "picture " << d.id;
            ++taken[d.id];
            worker.Free(d.surface);
        };
        // The last queued first: the two workers are busy, so it is taken from the queue.
        for (std::uint32_t id : {3u, 1u, 2u, 4u}) {
            if (taken[id]) continue;
            std::vector<RasterWorker::Done> others;
            RasterWorker::Done mine;
            RasterWorker::Taken t;
            while ((t = worker.Take(id, mine, others)) == RasterWorker::Taken::Others) {
                for (RasterWorker::Done& d : others) handBack(d);
                others.clear();
            }
            for (RasterWorker::Done& d : others) handBack(d);
            ASSERT_EQ(t, RasterWorker::Taken::Mine) << "picture " << id;
            handBack(mine);
        }
        worker.Cancel();
        for (std::size_t i = 1; i < taken.size(); ++i) EXPECT_EQ(taken[i], 1) << "picture " << i;
    }
    for (std::size_t i = 0; i < scales.size(); ++i) {
        const Rasterised next = RasteriseArt(svg, scales[i], &cache);
        const Surface read(next.surface);
        EXPECT_TRUE(next.fromCache) << "scale " << scales[i];
        EXPECT_TRUE(SamePixels(read.get(), whole[i].get())) << "scale " << scales[i];
    }
}

// A renderer with a cache folder: a second window (the next run) draws its art from the cache,
// and draws it the same.
TEST_F(CachedRasterising, ANewWindowDrawsTheKeptArtTheSame) {
    const fs::path svg = scratch_.Write("picture.svg", svgText_);
    auto drawOnce = [&](std::uint64_t& cacheReads) {
        WindowOptions options;
        options.headless = true;
        options.width = 64;
        options.height = 48;
        options.artCacheFolder = folder_;
        std::string error;
        auto window = Window::Create(options, &error);
        EXPECT_NE(window, nullptr) << error;
        if (!window) return std::vector<Color>{};
        Renderer& r = window->renderer();
        const TextureId preloaded = r.RequestTexture(svg, 1.5f, &error);
        r.PreloadTextures();  // made by a worker
        const TextureId drawnAtOnce = r.RequestTexture(svg, 0.75f, &error);
        r.BeginFrame(kBlack);
        r.DrawSprite(preloaded, 24, 24, 45, 30, 0, Color::White());
        r.EndFrame();
        r.DropTextures();  // made again at its draw, on this thread, as the second one is
        r.BeginFrame(kBlack);
        r.DrawSprite(preloaded, 24, 24, 45, 30, 0, Color::White());
        r.DrawSprite(drawnAtOnce, 50, 10, 22, 15, 30, Color::White());
        r.EndFrame();
        cacheReads = r.TextureStats().cacheReads;
        std::vector<Color> pixels;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) pixels.push_back(PixelAt(r, x, y));
        return pixels;
    };
    std::uint64_t firstReads = 0, laterReads = 0;
    const std::vector<Color> first = drawOnce(firstReads);
    const std::vector<Color> later = drawOnce(laterReads);
    EXPECT_EQ(firstReads, 1u) << "the first run rasterises both; the preloaded one is read after the drop";
    EXPECT_EQ(laterReads, 3u);
    ASSERT_EQ(first.size(), later.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        const bool same = first[i].r == later[i].r && first[i].g == later[i].g && first[i].b == later[i].b &&
                          first[i].a == later[i].a;
        ASSERT_TRUE(same) << "pixel " << i % 64 << ", " << i / 64;
    }
}

}  // namespace
}  // namespace sf::test
