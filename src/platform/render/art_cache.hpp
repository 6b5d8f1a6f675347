#pragma once
// Rasterised art kept on disk between runs, so that a start (or a level switch) shows its
// pictures without rasterising their SVGs again: a player's every-day start reads each picture
// the first frame shows from this folder instead of drawing it from its curves.
//
// An entry is keyed by the picture's bytes (not its file name), the raster scale and width
// asked for, the rasteriser's version and the entry format's own: a changed picture, scale or
// rasteriser never finds an old entry. It holds the surface's pixels exactly (run-length coded
// with a checksum), so a picture read back is the same bits as one rasterised now. Entries are
// written whole to a file of their own and renamed into place; a damaged or foreign one is
// removed and made again. The folder is kept under a size cap, the oldest entries going first.
//
// Every member is safe to call from several threads at once (and from several processes
// sharing the folder).
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <filesystem>
#include <string>
#include <string_view>

namespace sf {

struct ArtKey {
    std::uint64_t bytesHash = 0;  // of the picture file's whole contents
    std::uint64_t bytesSize = 0;
    float scale = 1;    // the raster scale asked for
    int width = 0;      // the width asked of the rasteriser (0: the picture's own size)

    static ArtKey Of(std::string_view bytes, float scale, int width);
    // The entry's file name: a hash of every field and of both versions.
    std::string FileName() const;
};

class ArtCache {
public:
    // The version of the entries' format; with the rasteriser's, part of every key.
    static constexpr std::uint32_t kFormatVersion = 1;
    // The folder is kept under this many bytes when entries are written.
    static constexpr std::uintmax_t kDefaultCapBytes = std::uintmax_t(64) << 20;

    ArtCache() = default;  // off: finds nothing, stores nothing
    explicit ArtCache(std::filesystem::path folder, std::uintmax_t capBytes = kDefaultCapBytes)
        : folder_(std::move(folder)), capBytes_(capBytes), trim_(std::make_shared<TrimState>()) {}

    bool On() const { return !folder_.empty(); }
    // Whether the folder holds any entry: a start that finds none (the first after install)
    // rasterises what it shows.
    bool HasEntries() const;
    const std::filesystem::path& Folder() const { return folder_; }

    // The surface kept for `key` (the caller frees it), or null when there is none or it is
    // damaged (then it is removed).
    SDL_Surface* Find(const ArtKey& key) const;

    // An entry for `key` holding `surface`'s pixels, ready for Write. Empty when the surface
    // cannot be kept (not 32 bits a pixel).
    static std::string Encode(const ArtKey& key, const SDL_Surface* surface);
    // Writes an encoded entry whole and renames it into place. The folder is trimmed to its cap
    // at the first write and again each time an eighth of the cap has been written since. False
    // when it could not be written (the cache is only a help: nothing else fails).
    bool Write(const ArtKey& key, const std::string& entry) const;
    bool Store(const ArtKey& key, const SDL_Surface* surface) const { return Write(key, Encode(key, surface)); }

    // Decodes an entry's bytes for `key`: null when they are not a whole, matching entry.
    static SDL_Surface* Decode(const ArtKey& key, std::string_view entry);

private:
    struct TrimState {
        std::atomic<bool> done{false};
        std::atomic<std::uintmax_t> writtenSince{0};
    };
    void Trim() const;

    std::filesystem::path folder_;
    std::uintmax_t capBytes_ = kDefaultCapBytes;
    std::shared_ptr<TrimState> trim_;
};

}  // namespace sf
