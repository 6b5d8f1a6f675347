#pragma once
// Whether a font file can be used, judged from its own bytes without the font library: the
// content check runs at every start, and loading SDL_ttf with FreeType and HarfBuzz for it would
// cost a start that draws no text their loading.
//
// A TrueType or OpenType font (or the first font of a collection, the one drawn) is an sfnt: a
// table directory (version tag, table count, then each table's tag, offset and length) and the
// tables. It is sound when its directory and every table it lists lie inside the file and it has
// the tables text is measured and drawn with: the font header ('head'), the horizontal header
// and metrics ('hhea', 'hmtx'), the glyph count ('maxp'), the character map ('cmap') and glyphs:
// TrueType outlines ('glyf' with its index 'loca'), CFF outlines ('CFF ' or 'CFF2'), or bitmaps
// ('EBDT' or 'CBDT' with their locations, or 'sbix'). A web font (WOFF) is refused by name.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace sf {

// Fills `out` with `count` bytes at `offset` of the font's bytes; false when they cannot be read.
using FontByteReader = std::function<bool(std::uint64_t offset, std::size_t count, unsigned char* out)>;

// Why a font of `size` bytes, read through `read`, cannot be used; empty when it can. The reason
// names what is wrong ("it has no 'cmap' table (the character map)") and not the file.
std::string FontDataProblem(std::uint64_t size, const FontByteReader& read);
std::string FontDataProblem(std::string_view bytes);

// The same for a file, read through the game's file reader (on disk, in an APK or in a mounted
// folder): only its directory is read, however large the font. Says why when it cannot be read.
std::string FontFileProblemOf(const std::filesystem::path& file);

}  // namespace sf
