/*
 * Keeps rasterised art on disk, so a picture that was made once can be loaded instead of drawn
 * again. Encode turns a 32-bit SDL surface into a fixed header plus run-length coded pixels, and
 * Write stores that entry under a name hashed from the key. Find takes the same name, reads the
 * file and lets Decode rebuild the surface, which it does only if the header matches the key and
 * the payload hash agrees. File times serve as the record of last use: Find renews them, and Trim,
 * called from Write, deletes the oldest entries once the folder exceeds its cap.
 */
#include "platform/render/art_cache.hpp"

#include "platform/render/svg_raster.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

namespace sf {
namespace {

namespace fs = std::filesystem;

// The SVG rasteriser's (svg_raster.h): the game's own NanoSVG, as SDL_image 2.6.3 builds it.
constexpr std::uint32_t kRasteriserVersion = SF_SVG_RASTER_VERSION;
constexpr char kMagic[8] = {'S', 'F', 'A', 'R', 'T', 'P', 'X', '\n'};
constexpr const char* kExtension = ".art";
// Bounds an accepted picture to 16384 * 16384 = 268,435,456 pixels, or 1 GiB, so the int
// arithmetic on its width and pitch cannot overflow.
constexpr int kMaxSide = 16384;

// A 64-bit hash, eight bytes a step: for keys and for finding damage, not for secrets.
std::uint64_t Hash64(const void* data, std::size_t size, std::uint64_t seed) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    const auto* p = static_cast<const unsigned char*>(data);
    // Mixing in the length tells apart inputs that differ only in trailing zero bytes, since the
    // tail word below is padded with zeros.
    std::uint64_t h = seed ^ (size * kMul);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * kMul;
        // A multiplication carries changes only toward the high bits; this folds them back into
        // the low half before the next word.
        h ^= h >> 32;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, p + i, size - i);
    h = (h ^ tail) * kMul;
    return h ^ (h >> 29);
}

// Written to disk byte for byte, in the machine's own byte order. The 40 bytes before w identify
// the key and versions, the 16 from w up to payloadSize describe the picture, and the last 16
// guard the payload. The fields leave no padding, which matters because parts of the struct are
// hashed and compared as raw bytes. Changing or moving a field changes what existing entries mean,
// so it needs a new kFormatVersion.
struct Header {
    char magic[8];
    std::uint32_t format;
    std::uint32_t rasteriser;
    std::uint64_t bytesHash;
    std::uint64_t bytesSize;
    std::uint32_t scaleBits;
    std::int32_t requestedWidth;
    std::int32_t w, h;
    std::uint32_t pixelFormat;
    std::uint32_t reserved;
    std::uint64_t payloadSize;
    std::uint64_t payloadHash;
};
static_assert(sizeof(Header) == 72);

// The scale is stored and compared by its exact bits, so even 0.0 and -0.0 make different keys.
std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Of the pixels and of the size and format they are read with.
std::uint64_t PayloadHash(const Header& h, std::string_view payload) {
    const std::uint64_t shape = Hash64(&h.w, offsetof(Header, payloadSize) - offsetof(Header, w), h.bytesHash);
    return Hash64(payload.data(), payload.size(), shape);
}

// Fills only the identifying part; everything from w on stays zero. FileName and Decode both build
// on this, so a new format or rasteriser version changes the file name as well as the comparison,
// and older entries are simply no longer found and age out through Trim.
Header HeaderFor(const ArtKey& key) {
    Header h{};
    std::memcpy(h.magic, kMagic, 8);
    h.format = ArtCache::kFormatVersion;
    h.rasteriser = kRasteriserVersion;
    h.bytesHash = key.bytesHash;
    h.bytesSize = key.bytesSize;
    h.scaleBits = Bits(key.scale);
    h.requestedWidth = key.width;
    return h;
}

// Run-length coded pixels: 32-bit words, each a count n shifted left once with 1 for a run (the
// next word is the pixel, n times) or 0 for n pixels that follow as they are.
constexpr std::uint32_t kMaxCount = 0x7fffffffu;

void Put(std::string& out, std::uint32_t word) { out.append(reinterpret_cast<const char*>(&word), 4); }

// Pixels not yet written wait as literals from `literal` on, and are flushed just before a run or
// at the end. For A A A A B C the output is 9 (4 << 1 | 1), A, 4 (2 << 1), B, C: five words
// instead of six. Repeats of one or two pixels stay among the literals.
void EncodePixels(const std::uint32_t* p, std::size_t n, std::string& out) {
    std::size_t literal = 0;  // where the pending literal pixels start
    auto flushLiteral = [&](std::size_t end) {
        while (literal < end) {
            const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(end - literal, kMaxCount));
            Put(out, count << 1);
            out.append(reinterpret_cast<const char*>(p + literal), std::size_t{count} * 4);
            literal += count;
        }
    };
    std::size_t i = 0;
    while (i < n) {
        std::size_t j = i + 1;
        while (j < n && p[j] == p[i] && j - i < kMaxCount) ++j;
        if (j - i >= 3) {  // a run of three words or more is shorter as a run
            flushLiteral(i);
            Put(out, (static_cast<std::uint32_t>(j - i) << 1) | 1u);
            Put(out, p[i]);
            literal = j;
        }
        i = j;
    }
    flushLiteral(n);
}

// Accepts the input only if it fills exactly n pixels. On false, part of out may already be
// written, so the caller must discard it.
bool DecodePixels(std::string_view in, std::uint32_t* out, std::size_t n) {
    std::size_t at = 0, filled = 0;
    while (at < in.size()) {
        if (in.size() - at < 4) return false;
        std::uint32_t word;
        std::memcpy(&word, in.data() + at, 4);
        at += 4;
        const std::size_t count = word >> 1;
        // Checked before any write, so neither a run nor a literal block can go past the end of
        // out.
        if (count == 0 || count > n - filled) return false;
        if (word & 1u) {
            if (in.size() - at < 4) return false;
            std::uint32_t pixel;
            std::memcpy(&pixel, in.data() + at, 4);
            at += 4;
            std::fill_n(out + filled, count, pixel);
        } else {
            // Dividing what is left, rather than multiplying count, keeps the comparison free of
            // overflow.
            if ((in.size() - at) / 4 < count) return false;
            std::memcpy(out + filled, in.data() + at, count * 4);
            at += count * 4;
        }
        filled += count;
    }
    return filled == n;
}

// Reads as many bytes as the file had when it was opened; if it ends earlier, read returns 0 and
// the call fails.
bool ReadWhole(const fs::path& file, std::string& out) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && st.st_size >= 0;
    if (ok) {
        out.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (ok && got < out.size()) {
            const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            if (n > 0)
                got += static_cast<std::size_t>(n);
            else if (n < 0 && errno == EINTR)
                continue;
            else
                ok = false;
        }
    }
    ::close(fd);
    return ok;
}

// O_EXCL refuses a file that already exists. On failure a partial file may remain, which the
// caller removes.
bool WriteWhole(const fs::path& file, const std::string& bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t put = 0;
    bool ok = true;
    while (ok && put < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n > 0)
            put += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            ok = false;
    }
    // close comes first so that the descriptor is released even after a failed write; its result
    // counts because some write errors only surface there.
    return ::close(fd) == 0 && ok;
}

}  // namespace

ArtKey ArtKey::Of(std::string_view bytes, float scale, int width) {
    ArtKey key;
    key.bytesHash = Hash64(bytes.data(), bytes.size(), 0x5350524E47464F54ull);
    key.bytesSize = bytes.size();
    key.scale = scale;
    key.width = width;
    return key;
}

std::string ArtKey::FileName() const {
    const Header h = HeaderFor(*this);
    char name[32];
    // Sixteen hex digits and the extension take 21 bytes with the terminator. Two keys could share
    // a hash, which is why Decode still compares the full key fields.
    std::snprintf(name, sizeof name, "%016llx%s",
                  static_cast<unsigned long long>(Hash64(&h, offsetof(Header, w), 0)), kExtension);
    return name;
}

// Returns an empty string for a surface it cannot store, and Write refuses an empty entry.
std::string ArtCache::Encode(const ArtKey& key, const SDL_Surface* surface) {
    if (!surface || surface->format->BytesPerPixel != 4 || surface->w <= 0 || surface->h <= 0 ||
        surface->w > kMaxSide || surface->h > kMaxSide)
        return {};
    Header h = HeaderFor(key);
    h.w = surface->w;
    h.h = surface->h;
    h.pixelFormat = surface->format->format;
    const auto w = static_cast<std::size_t>(surface->w), rows = static_cast<std::size_t>(surface->h);
    std::vector<std::uint32_t> packed;  // the rows side by side when the surface pads them
    const auto* pixels = static_cast<const std::uint32_t*>(surface->pixels);
    // With w = 3 and a pitch of 16, each row ends in 4 padding bytes; they must not reach the
    // encoder, which expects w * rows pixels in sequence.
    if (static_cast<std::size_t>(surface->pitch) != w * 4) {
        packed.resize(w * rows);
        for (std::size_t y = 0; y < rows; ++y)
            std::memcpy(packed.data() + y * w, static_cast<const char*>(surface->pixels) + y * surface->pitch, w * 4);
        pixels = packed.data();
    }
    // Room for the header is kept in front, because payload size and hash are known only after
    // encoding.
    std::string entry(sizeof(Header), '\0');
    EncodePixels(pixels, w * rows, entry);
    h.payloadSize = entry.size() - sizeof(Header);
    h.payloadHash = PayloadHash(h, std::string_view(entry).substr(sizeof(Header)));
    std::memcpy(entry.data(), &h, sizeof h);
    return entry;
}

// Returns a new surface that the caller frees with SDL_FreeSurface, or null if any check fails.
SDL_Surface* ArtCache::Decode(const ArtKey& key, std::string_view entry) {
    if (entry.size() < sizeof(Header)) return nullptr;
    Header h;
    std::memcpy(&h, entry.data(), sizeof h);
    const Header want = HeaderFor(key);
    if (std::memcmp(&h, &want, offsetof(Header, w)) != 0) return nullptr;  // another key or version
    if (h.w <= 0 || h.h <= 0 || h.w > kMaxSide || h.h > kMaxSide) return nullptr;
    const std::string_view payload = entry.substr(sizeof(Header));
    // Damage is caught here, before memory for the picture is allocated.
    if (h.payloadSize != payload.size() || h.payloadHash != PayloadHash(h, payload))
        return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, h.w, h.h, 32, h.pixelFormat);
    if (!surface) return nullptr;
    // DecodePixels writes one unbroken sequence, so the new surface must have four-byte pixels and
    // no row padding.
    if (surface->format->BytesPerPixel != 4 || surface->pitch != h.w * 4 ||
        !DecodePixels(payload, static_cast<std::uint32_t*>(surface->pixels),
                      static_cast<std::size_t>(h.w) * static_cast<std::size_t>(h.h))) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

SDL_Surface* ArtCache::Find(const ArtKey& key) const {
    if (!On()) return nullptr;
    const fs::path file = folder_ / key.FileName();
    std::string entry;
    // A file that cannot be read is a plain miss and is left in place; only one that was read and
    // rejected gets deleted.
    if (!ReadWhole(file, entry)) return nullptr;
    SDL_Surface* surface = Decode(key, entry);
    std::error_code ec;
    if (!surface) {
        fs::remove(file, ec);  // damaged, cut short or another key's: made again
        return nullptr;
    }
    // Used now: the last to go when the folder is trimmed.
    fs::last_write_time(file, fs::file_time_type::clock::now(), ec);
    return surface;
}

bool ArtCache::HasEntries() const {
    if (!On()) return false;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == kExtension) return true;
    return false;
}

bool ArtCache::Write(const ArtKey& key, const std::string& entry) const {
    if (!On() || entry.empty()) return false;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // Process id and counter together keep the temporary names of concurrent writers apart, across
    // processes as well as threads.
    static std::atomic<unsigned> serial{0};
    const std::string name = key.FileName();
    const fs::path temp = folder_ / (name + "." + std::to_string(::getpid()) + "." +
                                     std::to_string(serial.fetch_add(1)) + ".tmp");
    if (!WriteWhole(temp, entry)) {
        fs::remove(temp, ec);
        return false;
    }
    // A rename within one folder replaces the target in one step, so a reader finds the old entry
    // or the complete new one, never half of it.
    fs::rename(temp, folder_ / name, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    const std::uintmax_t since = trim_->writtenSince.fetch_add(entry.size()) + entry.size();
    // The exchange forces a trim when done was still unset; later ones wait until more than an
    // eighth of the cap has been written. With a cap of 800 bytes, that is at 101. This spares
    // most writes a scan of the folder, which may exceed its cap in between.
    if (!trim_->done.exchange(true) || since > capBytes_ / 8) {
        trim_->writtenSince = 0;
        Trim();
    }
    return true;
}

void ArtCache::Trim() const {
    struct Item {
        fs::file_time_type written;
        std::uintmax_t size;
        fs::path path;
    };
    std::vector<Item> items;
    std::uintmax_t total = 0;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    // increment sets or clears ec anew, so a file that vanished during the scan is skipped by
    // continue, while a failure of the listing itself ends the loop.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        const auto written = it->last_write_time(ec);
        if (ec) continue;
        if (p.extension() == ".tmp") {
            // Left by a run that stopped while writing: gone after an hour.
            if (now - written > std::chrono::hours(1)) fs::remove(p, ec);
            continue;
        }
        if (p.extension() != kExtension) continue;
        const std::uintmax_t size = it->file_size(ec);
        if (ec) continue;
        total += size;
        items.push_back({written, size, p});
    }
    if (total <= capBytes_) return;
    // Oldest first: with a cap of 100 and sizes 50, 40 and 30 in that order, the total of 120
    // drops to 70 after one removal and the rest stay.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.written < b.written; });
    for (const Item& item : items) {
        if (total <= capBytes_) break;
        // A file that could not be removed is not counted as freed, so the loop moves on to the
        // next oldest.
        if (fs::remove(item.path, ec)) total -= item.size;
    }
}

}  // namespace sf
