#pragma once
// The one way the runtime reads a file of the game: content (JSON, sounds), scripted input,
// the services settings. Every read goes through an SDL_RWops, so the same code reads a file on
// disk, a file inside an Android APK's assets (SDL_RWFromFile looks there for relative paths)
// or a file held in memory (a folder mounted with Mount: the contents of an archive, tests).
//
// A mounted folder hides whatever lies at its path on disk. Paths are compared as written
// (lexically normalised), so mount and read with the same form of the path.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

struct SDL_RWops;

namespace sf::files {

SDL_RWops* OpenRWops(const std::filesystem::path& path, std::string* error);  // files_rwops.hpp

enum class Kind : std::uint8_t { Missing, File, Folder, Other };

struct Status {
    Kind kind = Kind::Missing;
    std::uintmax_t size = 0;  // files only
    std::string problem;      // why the file system could not say (Missing then)
};

// What lies at `path`: a mounted file or folder first, then the file system, then (for a path
// the file system does not know) a file that SDL can open, such as an APK asset.
Status Stat(const std::filesystem::path& path);
bool IsFolder(const std::filesystem::path& path);
bool IsFile(const std::filesystem::path& path);

// Reads a whole file into `out` through SDL_RWops. False, with *error saying why (without the
// path: callers name the file their own way), when it cannot be opened or read, or when it
// holds more than maxBytes.
bool Read(const std::filesystem::path& path, std::string& out, std::string* error,
          std::uintmax_t maxBytes = std::uintmax_t(1) << 31);

// Files held in memory, by their path relative to the folder (forward slashes: "scenes/a.json").
class MemoryFolder {
public:
    void Add(std::string relativePath, std::string bytes);
    // Every file under `folder` on disk, read once; false with *error when one cannot be read.
    bool AddFolderFromDisk(const std::filesystem::path& folder, std::string* error);
    const std::string* Find(std::string_view relativePath) const;
    bool HasFolder(std::string_view relativePath) const;  // "" is the folder itself
    std::size_t Count() const { return files_.size(); }
    // Reads served from this folder so far.
    std::uint64_t Reads() const { return reads_.load(); }

private:
    friend SDL_RWops* OpenRWops(const std::filesystem::path&, std::string*);
    std::map<std::string, std::string, std::less<>> files_;
    mutable std::atomic<std::uint64_t> reads_{0};
};

// Serves `folder` at `root` until Unmount (or a later Mount at the same root). Reads may come
// from any thread; a folder must not be changed, or unmounted, while one is under way.
void Mount(const std::filesystem::path& root, std::shared_ptr<const MemoryFolder> folder);
void Unmount(const std::filesystem::path& root);

// The per-user folder the platform gives the game for its own files (SDL_GetPrefPath: on Linux
// $XDG_DATA_HOME/<app> or ~/.local/share/<app>, on Android the app's internal storage), made
// if missing. Empty, with *error saying why, when the platform gives none.
std::filesystem::path PrefFolder(const std::string& app, std::string* error);

}  // namespace sf::files
