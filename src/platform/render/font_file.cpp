/*
 * Runs one set of checks over a font's bytes, taken through a reader callback, so that a view in
 * memory and an open file are judged alike. The size-and-reader form of FontDataProblem looks at
 * the first bytes, turns web fonts away, finds where the table directory starts and hands that
 * offset to DirectoryProblem, which checks the directory and then the tables it lists. The first
 * failed check ends the work and its sentence is returned; an empty string means that none failed.
 */
#include "platform/render/font_file.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/content/files.hpp"
#include "platform/content/files_rwops.hpp"

namespace sf {
namespace {

using Tag = std::array<char, 4>;

constexpr std::size_t kDirectoryHeader = 12;   // version tag, table count, three search fields
constexpr std::size_t kTableRecord = 16;       // tag, checksum, offset, length
constexpr std::size_t kCollectionHeader = 12;  // 'ttcf', version, font count

// Font numbers are stored high byte first, so they are put together byte by byte, whatever the
// machine's own order: 00 01 00 00 gives 65536. Each byte is widened before its shift, since 0x80
// or more shifted by 24 would not fit a signed int.
std::uint32_t U32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

bool Is(const unsigned char* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// The version tags of a single font's directory: TrueType (0x00010000, or Apple's 'true') and
// OpenType with CFF outlines ('OTTO').
bool IsSfntVersion(const unsigned char* p) {
    static const unsigned char kTrueType[4] = {0, 1, 0, 0};
    return std::memcmp(p, kTrueType, 4) == 0 || Is(p, "true") || Is(p, "OTTO");
}

std::string Bytes(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

std::string Shown(const Tag& tag) { return "'" + std::string(tag.data(), 4) + "'"; }

struct Needed {
    const char* tag;
    const char* what;
};
// Searched in this order, so a font lacking several of these is reported for the first one:
// without 'hhea' and 'cmap' the reason names 'hhea'.
constexpr Needed kNeeded[] = {
    {"head", "the font header"}, {"hhea", "the horizontal header"}, {"hmtx", "the glyphs' widths"},
    {"maxp", "the glyph count"}, {"cmap", "the character map"},
};

// The directory at `at` (the file's start, or a collection's first font) and its tables.
std::string DirectoryProblem(std::uint64_t size, const FontByteReader& read, std::uint64_t at, const char* whose) {
    unsigned char header[kDirectoryHeader];
    // `at` must not exceed `size`, or the unsigned subtraction would wrap and let the check pass;
    // both calls below see to that.
    if (size - at < kDirectoryHeader || !read(at, kDirectoryHeader, header))
        return std::string(whose) + " table directory is cut short (the file has " + Bytes(size) + ")";
    if (!IsSfntVersion(header)) return std::string(whose) + " table directory has no TrueType or OpenType version tag";
    const std::size_t count = U16(header + 4);
    if (count == 0) return std::string(whose) + " table directory lists no tables";
    // Compared by division, and before a buffer is sized from the count: with 100 bytes and `at` 0
    // there is room for (100 - 12) / 16 = 5 records, so a count of 6 is refused.
    if ((size - at - kDirectoryHeader) / kTableRecord < count)
        return std::string(whose) + " table directory (" + std::to_string(count) +
               " tables) runs past the end of the file (" + Bytes(size) + ")";
    std::vector<unsigned char> records(count * kTableRecord);
    if (!read(at + kDirectoryHeader, records.size(), records.data()))
        return std::string(whose) + " table directory cannot be read";
    std::vector<Tag> tags;
    tags.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* r = records.data() + i * kTableRecord;
        Tag tag;
        std::memcpy(tag.data(), r, 4);
        const std::uint64_t offset = U32(r + 8), length = U32(r + 12);
        // Table offsets count from the start of the file, in a collection too, so `at` is not
        // added. Testing the offset first keeps `size - offset` from wrapping: in a 1000-byte file
        // a table at 900 may be 100 bytes long, not 101.
        if (offset > size || length > size - offset)
            return "its " + Shown(tag) + " table runs past the end of the file (" + Bytes(length) + " at " +
                   std::to_string(offset) + ", the file has " + Bytes(size) + ")";
        tags.push_back(tag);
    }
    auto has = [&tags](const char* name) {
        for (const Tag& t : tags)
            if (std::memcmp(t.data(), name, 4) == 0) return true;
        return false;
    };
    for (const Needed& n : kNeeded) {
        if (!has(n.tag)) return std::string("it has no '") + n.tag + "' table (" + n.what + ")";
    }
    // Refused even when the font also has glyphs of another kind.
    if (has("glyf") && !has("loca")) return "its 'glyf' table has no 'loca' table (where each glyph lies)";
    const bool glyphs = (has("glyf") && has("loca")) || has("CFF ") || has("CFF2") || (has("EBDT") && has("EBLC")) ||
                        (has("CBDT") && has("CBLC")) || has("sbix");
    if (!glyphs) return "it has no glyphs (no 'glyf', 'CFF ', 'CFF2' or bitmap table)";
    return {};
}

}  // namespace

std::string FontDataProblem(std::uint64_t size, const FontByteReader& read) {
    if (size == 0) return "the file is empty";
    // Zeroed because a file under 12 bytes fills only part of it.
    unsigned char start[kCollectionHeader] = {};
    if (!read(0, static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof start)), start))
        return "the file cannot be read";
    if (size >= 4 && (Is(start, "wOFF") || Is(start, "wOF2")))
        return "it is a web font (WOFF); the game draws with TrueType or OpenType files (.ttf, .otf)";
    if (size >= 4 && Is(start, "ttcf")) {
        if (size < kCollectionHeader) return "the font collection's header is cut short";
        const std::uint32_t fonts = U32(start + 8);
        if (fonts == 0) return "the font collection holds no font";
        unsigned char first[4];
        if (size < kCollectionHeader + 4 || !read(kCollectionHeader, 4, first))
            return "the font collection's list of fonts is cut short";
        const std::uint64_t at = U32(first);
        // An offset equal to the size is refused too, so DirectoryProblem starts with at least one
        // byte left.
        if (at >= size)
            return "the first font of the collection lies past the end of the file (at " + std::to_string(at) +
                   ", the file has " + Bytes(size) + ")";
        return DirectoryProblem(size, read, at, "the collection's first font's");
    }
    if (size < 4 || !IsSfntVersion(start))
        return "it is not a TrueType or OpenType font (it does not start with their version tag)";
    return DirectoryProblem(size, read, 0, "its");
}

std::string FontDataProblem(std::string_view bytes) {
    return FontDataProblem(bytes.size(), [bytes](std::uint64_t offset, std::size_t count, unsigned char* out) {
        if (offset > bytes.size() || count > bytes.size() - offset) return false;
        std::memcpy(out, bytes.data() + offset, count);
        return true;
    });
}

std::string FontFileProblemOf(const std::filesystem::path& file) {
    std::string why;
    SDL_RWops* rw = files::OpenRWops(file, &why);
    if (!rw) return "it cannot be read: " + why;
    const Sint64 size = SDL_RWsize(rw);
    std::string problem;
    if (size < 0) {
        problem = std::string("it cannot be read: ") + SDL_GetError();
    } else {
        problem = FontDataProblem(
            static_cast<std::uint64_t>(size), [rw](std::uint64_t offset, std::size_t count, unsigned char* out) {
                // Seeks before every read, as the checks ask for absolute offsets. A short read
                // counts as a failure, so a half-filled buffer is never judged.
                return SDL_RWseek(rw, static_cast<Sint64>(offset), RW_SEEK_SET) == static_cast<Sint64>(offset) &&
                       SDL_RWread(rw, out, 1, count) == count;
            });
    }
    SDL_RWclose(rw);
    return problem;
}

}  // namespace sf
