/*
 * Looks up and reads files by path, either from folders held in memory and mounted at a root, or
 * from disk and whatever else SDL can open. Stat and OpenRWops both ask FindMount first, and a
 * mounted root hides the disk below it completely: a file missing from the mount is not sought
 * elsewhere. Read builds on OpenRWops and ReadAll, while the mount list is shared state behind one
 * mutex.
 */
#include "platform/content/files.hpp"

#include "platform/content/files_rwops.hpp"

#include <SDL.h>
#include <SDL_rwops.h>

#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace sf::files {
namespace {

namespace fs = std::filesystem;

struct Mounted {
    std::string root;  // lexically normal, generic form, no trailing slash
    std::shared_ptr<const MemoryFolder> folder;
};

std::vector<Mounted>& Mounts() {
    static std::vector<Mounted> mounts;
    return mounts;
}
// Image workers read from other threads; mounts change on the main thread.
std::mutex& MountsMutex() {
    static std::mutex m;
    return m;
}

// Gives a path one spelling by text alone, without touching the disk:
// "content/./levels/../a.json/" becomes "content/a.json". A lone "/" is kept. A relative and an
// absolute path to the same folder stay different, so a mount is found only through the form it
// was mounted with.
std::string Normal(const fs::path& p) {
    std::string s = p.lexically_normal().generic_string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The mounted folder that holds `path`, and the path inside it.
const MemoryFolder* FindMount(const fs::path& path, std::string& inside) {
    std::lock_guard lock(MountsMutex());
    if (Mounts().empty()) return nullptr;
    const std::string p = Normal(path);
    for (const Mounted& m : Mounts()) {
        if (p == m.root) {
            inside.clear();
            return m.folder.get();
        }
        // The character after the root must be a slash. With root "content", "content/a.json"
        // gives "a.json", while "content2/a.json" has '2' there and is no match.
        if (p.size() > m.root.size() && p.compare(0, m.root.size(), m.root) == 0 && p[m.root.size()] == '/') {
            inside = p.substr(m.root.size() + 1);
            return m.folder.get();
        }
    }
    return nullptr;
}

// Reads everything an opened SDL_RWops holds, and closes it.
bool ReadAll(SDL_RWops* rw, std::string& out, std::string* error, std::uintmax_t maxBytes) {
    // Closes the stream on each failing exit. The message is built before the close, so the SDL
    // error text is taken while it still describes the read.
    auto fail = [&](std::string what) {
        if (error) *error = std::move(what);
        SDL_RWclose(rw);
        return false;
    };
    // Negative when SDL cannot tell the size, hence the tests for a positive size before each cast
    // to unsigned.
    const Sint64 size = SDL_RWsize(rw);
    if (size > 0 && static_cast<std::uintmax_t>(size) > maxBytes)
        return fail("the file is larger than " + std::to_string(maxBytes) + " bytes (" + std::to_string(size) + ")");
    out.clear();
    if (size > 0) out.reserve(static_cast<std::size_t>(size));
    char chunk[16384];
    for (;;) {
        const std::size_t got = SDL_RWread(rw, chunk, 1, sizeof chunk);
        if (got == 0) break;
        out.append(chunk, got);
        // Checked again per chunk because the size may have been unknown; `out` can pass the limit
        // by at most one chunk before the read is refused.
        if (out.size() > maxBytes) return fail("the file is larger than " + std::to_string(maxBytes) + " bytes");
    }
    // A short read of a file whose size was known is a read error, not its end.
    if (size > 0 && out.size() < static_cast<std::uintmax_t>(size))
        return fail(std::string("cannot read the file: ") + SDL_GetError());
    SDL_RWclose(rw);
    return true;
}

}  // namespace

Status Stat(const fs::path& path) {
    Status s;
    std::string inside;
    if (const MemoryFolder* m = FindMount(path, inside)) {
        if (const std::string* bytes = m->Find(inside)) {
            s.kind = Kind::File;
            s.size = bytes->size();
        } else if (m->HasFolder(inside)) {
            s.kind = Kind::Folder;
        }
        return s;
    }
    // The error_code overloads report failure here instead of throwing.
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (!ec && fs::exists(st)) {
        if (fs::is_directory(st)) {
            s.kind = Kind::Folder;
        } else if (fs::is_regular_file(st)) {
            s.kind = Kind::File;
            s.size = fs::file_size(path, ec);
            if (ec) {
                // A file that exists but whose size cannot be read counts as missing, with the
                // reason kept in `problem`.
                s.kind = Kind::Missing;
                s.problem = ec.message();
            }
        } else {
            s.kind = Kind::Other;
        }
        return s;
    }
    // Not on disk: a file that only SDL can reach (an Android APK's assets).
    if (!path.empty() && path.is_relative()) {
        if (SDL_RWops* rw = SDL_RWFromFile(path.string().c_str(), "rb")) {
            s.kind = Kind::File;
            const Sint64 size = SDL_RWsize(rw);
            s.size = size > 0 ? static_cast<std::uintmax_t>(size) : 0;
            SDL_RWclose(rw);
        } else {
            SDL_ClearError();  // not there at all: no stale message for the next SDL call
        }
    }
    return s;
}

bool IsFolder(const fs::path& path) {
    const Status s = Stat(path);
    if (s.kind == Kind::Folder) return true;
    std::string inside;
    // Inside a mount the answer from Stat is final, so the build list test below is only for
    // unmounted paths.
    if (s.kind != Kind::Missing || FindMount(path, inside)) return false;
    // An APK's asset folders cannot be listed or tested; a folder of the game's content is
    // known there by its build list.
    return path.is_relative() && Stat(path / "build.json").kind == Kind::File;
}

bool IsFile(const fs::path& path) { return Stat(path).kind == Kind::File; }

// The caller must close the returned stream. For a mounted file it reads the folder's own bytes
// without copying them, so the MemoryFolder has to outlive the stream.
SDL_RWops* OpenRWops(const fs::path& path, std::string* error) {
    std::string inside;
    if (const MemoryFolder* m = FindMount(path, inside)) {
        const std::string* bytes = m->Find(inside);
        if (!bytes) {
            if (error) *error = "cannot open the file: it does not exist";
            return nullptr;
        }
        // Counts opens only; Stat and Find leave it alone.
        ++m->reads_;
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        if (!rw && error) *error = std::string("cannot open the file: ") + SDL_GetError();
        return rw;
    }
    SDL_RWops* rw = SDL_RWFromFile(path.string().c_str(), "rb");
    if (!rw) {
        if (error) *error = "cannot open the file";
        SDL_ClearError();
    }
    return rw;
}

bool Read(const fs::path& path, std::string& out, std::string* error, std::uintmax_t maxBytes) {
    SDL_RWops* rw = OpenRWops(path, error);
    return rw && ReadAll(rw, out, error, maxBytes);
}

void MemoryFolder::Add(std::string relativePath, std::string bytes) {
    // Keys are normalised here but not in Find, so lookups must arrive normalised, as those from
    // FindMount do. Adding the same path again replaces its bytes.
    files_[Normal(fs::path(relativePath))] = std::move(bytes);
}

bool MemoryFolder::AddFolderFromDisk(const fs::path& folder, std::string* error) {
    std::error_code ec;
    // A failed increment ends the loop with `ec` set, which is reported after it. Files added
    // before a failure stay in the folder.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string bytes;
        std::string why;
        if (!Read(it->path(), bytes, &why)) {
            if (error) *error = it->path().string() + ": " + why;
            return false;
        }
        // Keys are relative to the folder: for "content", the file "content/levels/1.json" is
        // stored as "levels/1.json".
        Add(it->path().lexically_relative(folder).generic_string(), std::move(bytes));
    }
    if (ec) {
        if (error) *error = folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

const std::string* MemoryFolder::Find(std::string_view relativePath) const {
    auto it = files_.find(relativePath);
    return it == files_.end() ? nullptr : &it->second;
}

bool MemoryFolder::HasFolder(std::string_view relativePath) const {
    if (relativePath.empty()) return true;
    const std::string prefix = std::string(relativePath) + "/";
    // Folders are not stored, only implied by sorted keys. For "art" the search starts at "art/",
    // which passes over "art.json" and lands on "art/a.png" if that is present.
    auto it = files_.lower_bound(prefix);
    return it != files_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

void Mount(const fs::path& root, std::shared_ptr<const MemoryFolder> folder) {
    // Must come before the lock, since Unmount takes the same non-recursive mutex. It also keeps a
    // root from being listed twice.
    Unmount(root);
    std::lock_guard lock(MountsMutex());
    Mounts().push_back({Normal(root), std::move(folder)});
}

void Unmount(const fs::path& root) {
    const std::string r = Normal(root);
    std::lock_guard lock(MountsMutex());
    std::erase_if(Mounts(), [&](const Mounted& m) { return m.root == r; });
}

fs::path PrefFolder(const std::string& app, std::string* error) {
    // SDL creates the folder if needed and returns a string that must be released with SDL_free.
    char* path = SDL_GetPrefPath("", app.c_str());
    if (!path) {
        if (error) *error = SDL_GetError();
        SDL_ClearError();
        return {};
    }
    fs::path folder(path);
    SDL_free(path);
    return fs::path(Normal(folder));  // SDL ends it with a separator; the game's paths do not

}

}  // namespace sf::files
