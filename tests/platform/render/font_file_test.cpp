// The content's font check, made from the font file's own bytes (its table directory) without
// the font library: what it accepts, what it refuses and how it says why.
#include "platform/render/font_file.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/content/files.hpp"
#include "platform/render/renderer.hpp"
#include "support/scratch_folder.hpp"

namespace sf::test {
namespace {

// Builds small font files byte by byte, sound or damaged in one chosen way, and checks the wording
// of the verdict on them. Numbers are written high byte first, as the font format stores them, so
// 5000 becomes 00 00 13 88. Sfnt lays out a header, a directory and dummy tables from a list made
// by With and Without, and Collection wraps such a font in an outer header. The later tests move
// on from bytes in memory to a failing reader, a real font, the game's file reader with a mounted
// folder, and a file replaced between two checks.
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
}
// Writes in place, high byte first, so `s` must already reach past `at + 1`.
void Put16(std::string& s, std::size_t at, std::uint16_t v) {
    s[at] = static_cast<char>(v >> 8);
    s[at + 1] = static_cast<char>(v & 0xff);
}

// The length is given because the text holds zero bytes: without it the string would end at the
// first one and be empty.
const std::string kTrueType("\x00\x01\x00\x00", 4);

// A table as a fixture lists it: its tag, and where the directory says it lies when that is not
// where it was written (a damaged font).
struct Table {
    // Exactly four characters, padded with a space where needed ("CFF "). Sfnt replaces four bytes
    // with it, so another length would shift all that follows.
    std::string tag;
    std::optional<std::uint32_t> offset = std::nullopt;
    std::optional<std::uint32_t> length = std::nullopt;
};

// An sfnt with `tables`, each 8 bytes of zeros after the directory. `claimed` overrides the
// table count the header gives.
std::string Sfnt(const std::string& version, const std::vector<Table>& tables,
                 std::optional<std::uint16_t> claimed = std::nullopt) {
    // A 12-byte header and 16 bytes per directory record, all zero at first. Fields not written
    // below, such as each record's checksum at bytes 4 to 7, stay zero.
    std::string s(12 + 16 * tables.size(), '\0');
    s.replace(0, 4, version);
    Put16(s, 4, claimed.value_or(static_cast<std::uint16_t>(tables.size())));
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const std::size_t record = 12 + 16 * i;
        s.replace(record, 4, tables[i].tag);
        // By default the tables follow the directory in order, 8 bytes each, with offsets counted
        // from the start of the font. With two tables the directory ends at 12 + 32 = 44, so they
        // lie at 44 and 52.
        Put32(s, record + 8, tables[i].offset.value_or(static_cast<std::uint32_t>(12 + 16 * tables.size() + 8 * i)));
        Put32(s, record + 12, tables[i].length.value_or(8));
    }
    return s + std::string(8 * tables.size(), '\0');
}

// The tables every font needs, then its glyphs'.
std::vector<Table> With(std::initializer_list<const char*> glyphs) {
    // Five tables without outlines or bitmaps, so With({}) is a font that lacks nothing but
    // glyphs. Adding "glyf" and "loca" makes seven tables and 12 + 112 + 56 = 180 bytes.
    std::vector<Table> t = {{"head"}, {"hhea"}, {"hmtx"}, {"maxp"}, {"cmap"}};
    for (const char* g : glyphs) t.push_back({g});
    return t;
}

// Works on its own copy, so the caller's list stays whole. A tag that is not in the list changes
// nothing.
std::vector<Table> Without(std::vector<Table> t, const std::string& tag) {
    std::erase_if(t, [&](const Table& x) { return x.tag == tag; });
    return t;
}

// A collection of one font, `font`, placed right after the collection's header and list (its
// table offsets moved to match), or at `at` when given.
std::string Collection(std::string font, std::uint32_t fonts = 1, std::optional<std::uint32_t> at = std::nullopt) {
    // The tag, a version, the number of fonts and one offset, 4 bytes each. The list keeps its
    // single entry whatever `fonts` claims.
    std::string head(16, '\0');
    head.replace(0, 4, "ttcf");
    Put32(head, 4, 0x00010000);
    Put32(head, 8, fonts);
    Put32(head, 12, at.value_or(16));
    // The table count is read back from the font's own header, with 0 for anything too short to
    // have one. The casts matter where char is signed: a byte above 0x7f would otherwise turn
    // negative and spoil the sum.
    const std::size_t count =
        font.size() >= 6 ? (static_cast<unsigned char>(font[4]) << 8) | static_cast<unsigned char>(font[5]) : 0;
    // The second condition stops at the end of the bytes, since `font` may be plain text. "the
    // letters A to Z" yields a huge count from its letters "le", but at 18 bytes it has no room
    // for a first record, so nothing is changed.
    for (std::size_t i = 0; i < count && 12 + 16 * i + 16 <= font.size(); ++i) {
        const std::size_t record = 12 + 16 * i + 8;
        std::uint32_t offset = 0;
        for (int b = 0; b < 4; ++b) offset = (offset << 8) | static_cast<unsigned char>(font[record + b]);
        // Table offsets in a collection count from the start of the whole file, and the font now
        // starts 16 bytes later. A table at 124 is therefore listed at 140.
        Put32(font, record, offset + 16);
    }
    return head + font;
}

// Binary mode keeps the bytes as they are on every platform. A file that cannot be opened gives an
// empty string.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FontFile, TheTableDirectoryIsJudgedFromTheBytes) {
    const std::string glyf = Sfnt(kTrueType, With({"glyf", "loca"}));
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;  // "" when the font is sound
    };
    // Two rows depend on numbers. Offset 20 plus length 0xfffffff0 is 4 in 32-bit arithmetic,
    // which would seem to fit the 36-byte file, so the end has to be computed in a wider type. 200
    // claimed tables need 12 + 3200 bytes, but the file has 180. The fonts with a misplaced table
    // also lack required ones, yet the misplaced table must be the one reported, so bounds are
    // judged before completeness.
    const Case cases[] = {
        {"TrueType outlines", glyf, ""},
        {"Apple's TrueType tag", Sfnt("true", With({"glyf", "loca"})), ""},
        {"CFF outlines", Sfnt("OTTO", With({"CFF "})), ""},
        {"CFF2 outlines", Sfnt("OTTO", With({"CFF2"})), ""},
        {"colour bitmaps", Sfnt(kTrueType, With({"CBDT", "CBLC"})), ""},
        {"a collection whose first font is sound", Collection(glyf), ""},
        {"an empty file", "", "the file is empty"},
        {"three bytes", std::string("\x00\x01\x00", 3), "not a TrueType or OpenType font"},
        {"words", "the letters A to Z", "not a TrueType or OpenType font"},
        {"a PNG", "\x89PNG\r\n\x1a\n and then nothing", "not a TrueType or OpenType font"},
        {"a web font", "wOFF" + glyf.substr(4), "web font (WOFF)"},
        {"a web font 2", "wOF2" + glyf.substr(4), "web font (WOFF)"},
        {"a header cut short", kTrueType + std::string("\x00\x05", 2), "table directory is cut short"},
        {"no tables", Sfnt(kTrueType, {}), "lists no tables"},
        {"more tables claimed than the file holds", Sfnt(kTrueType, With({"glyf", "loca"}), 200),
         "table directory (200 tables) runs past the end of the file"},
        {"a table past the end", Sfnt(kTrueType, {{"head"}, {"glyf", 5000u}}),
         "'glyf' table runs past the end of the file"},
        {"a table longer than the file", Sfnt(kTrueType, {{"head"}, {"loca", std::nullopt, 5000u}}),
         "'loca' table runs past the end of the file (5000 bytes at"},
        {"a length that wraps 32 bits", Sfnt(kTrueType, {{"cmap", 20u, 0xfffffff0u}}),
         "'cmap' table runs past the end"},
        {"no character map", Sfnt(kTrueType, Without(With({"glyf", "loca"}), "cmap")),
         "no 'cmap' table (the character map)"},
        {"no font header", Sfnt(kTrueType, Without(With({"glyf", "loca"}), "head")),
         "no 'head' table (the font header)"},
        {"no horizontal header", Sfnt(kTrueType, Without(With({"glyf", "loca"}), "hhea")), "no 'hhea' table"},
        {"no widths", Sfnt(kTrueType, Without(With({"glyf", "loca"}), "hmtx")), "no 'hmtx' table"},
        {"no glyph count", Sfnt(kTrueType, Without(With({"glyf", "loca"}), "maxp")), "no 'maxp' table"},
        {"outlines without their index", Sfnt(kTrueType, With({"glyf"})), "'glyf' table has no 'loca' table"},
        {"no glyphs", Sfnt(kTrueType, With({})), "it has no glyphs"},
        {"bitmaps without their locations", Sfnt(kTrueType, With({"EBDT"})), "it has no glyphs"},
        {"a CFF font's tag with TrueType's tables only", Sfnt("OTTO", With({"loca"})), "it has no glyphs"},
        {"a collection of no font", Collection(glyf, 0), "the font collection holds no font"},
        {"a collection's header cut short", std::string("ttcf\x00\x01", 6), "collection's header is cut short"},
        {"a collection's list cut short", Collection(glyf).substr(0, 13), "list of fonts is cut short"},
        {"a collection's font past the end", Collection(glyf, 1, 90000u),
         "first font of the collection lies past the end"},
        {"a collection of words", Collection("the letters A to Z"), "no TrueType or OpenType version tag"},
        {"a collection's damaged font", Collection(Sfnt(kTrueType, Without(With({"glyf", "loca"}), "maxp"))),
         "no 'maxp' table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string problem = FontDataProblem(c.bytes);
        // A sound font must produce no text at all, so the whole answer is compared; a search for
        // an empty part would succeed in any message.
        if (*c.says == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
        }
    }
}

TEST(FontFile, AReaderThatFailsIsNotTakenForAFont) {
    const std::string glyf = Sfnt(kTrueType, With({"glyf", "loca"}));
    // The header reads, the directory does not.
    const std::string problem =
        FontDataProblem(glyf.size(), [&](std::uint64_t offset, std::size_t count, unsigned char* out) {
            // Serves the 12 header bytes and nothing beyond. The size passed in is the true one,
            // so the bounds add up and the failed read is the sole thing left to report, as a
            // reading problem and not as a damaged font.
            if (offset + count > 12) return false;
            std::copy_n(glyf.data() + offset, count, out);
            return true;
        });
    EXPECT_NE(problem.find("cannot be read"), std::string::npos) << problem;
}

// The system's DejaVu Sans, damaged the ways a real font file is: cut short by a copy that
// stopped, a table's tag lost.
TEST(FontFile, ARealFontIsSoundAndItsDamageIsNamed) {
    const std::filesystem::path dejavu = Renderer::FindDefaultFont();
    ASSERT_FALSE(dejavu.empty()) << "DejaVuSans.ttf missing (package fonts-dejavu-core)";
    const std::string bytes = ReadBytes(dejavu);
    // Makes sure a real file was read, so that the checks on its damaged copies below mean
    // something.
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ(FontDataProblem(bytes), "");
    EXPECT_EQ(FontFileProblemOf(dejavu), "");
    EXPECT_EQ(FontFileProblemOf(Renderer::FindDefaultFont(true)), "");

    // The directory sits at the front and survives the cut, still listing tables that lay in the
    // lost half.
    EXPECT_NE(FontDataProblem(bytes.substr(0, bytes.size() / 2)).find("table runs past the end of the file"),
              std::string::npos);
    std::string renamed = bytes;
    const std::size_t cmap = renamed.find("cmap");
    // The first match must be the directory's entry, not the same letters somewhere in the font's
    // data. The limit is the size of a directory with 64 tables, 1036 bytes; it also rejects the
    // value find returns when there is no match.
    ASSERT_LT(cmap, 12 + 16 * 64u) << "the directory lists 'cmap'";
    // Only the tag changes. Offsets and lengths stay right, so the missing character map is the
    // one thing left to report.
    renamed[cmap] = 'x';
    EXPECT_NE(FontDataProblem(renamed).find("no 'cmap' table"), std::string::npos);
}

// Through the game's file reader: on disk, and in a mounted folder as an APK's assets are.
TEST(FontFile, TheContentCheckReadsThroughTheGamesFileReader) {
    ScratchFolder scratch("font-check");
    const std::string dejavu = ReadBytes(Renderer::FindDefaultFont());
    ASSERT_FALSE(dejavu.empty());
    const std::filesystem::path onDisk = scratch.Write("sound.ttf", dejavu);
    // 100 bytes hold the header and at most five records, (100 - 12) / 16, so this cut falls
    // inside the directory, unlike the halved font above.
    const std::filesystem::path cut = scratch.Write("cut.ttf", dejavu.substr(0, 100));
    const std::filesystem::path words = scratch.Write("words.ttf", "the letters A to Z");
    auto memory = std::make_shared<files::MemoryFolder>();
    memory->Add("fonts/packed.ttf", dejavu);
    memory->Add("fonts/junk.ttf", "not a font");
    // Nothing is written to disk at this path: its files exist only in memory, so a check that
    // went straight to the disk would not find them.
    const std::filesystem::path mounted = scratch / "mounted";
    files::Mount(mounted, memory);
    struct Case {
        std::filesystem::path file;
        const char* says;
    };
    // Here the expected text includes the lead-in "cannot be used as a font:", which the checks on
    // bare bytes do not look for.
    const Case cases[] = {
        {onDisk, ""},
        {mounted / "fonts/packed.ttf", ""},
        {cut, "tables) runs past the end of the file (100 bytes)"},
        {words, "cannot be used as a font: it is not a TrueType or OpenType font"},
        {mounted / "fonts/junk.ttf", "cannot be used as a font: it is not a TrueType or OpenType font"},
        {scratch / "gone.ttf", "cannot be used as a font: no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        const std::string problem = Renderer::FontFileProblem(c.file);
        if (*c.says == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
        }
    }
    // The mount is made by a free function and not by an object local to this test, so it is taken
    // back here by hand.
    files::Unmount(mounted);
}

// The verdict is kept per file and made again when the file changes.
TEST(FontFile, AFontReplacedOnDiskIsJudgedAgain) {
    ScratchFolder scratch("font-again");
    const std::filesystem::path file = scratch.Write("face.ttf", "the letters A to Z");
    // This first verdict matters beyond its own check: it gives the class something to remember,
    // which the second question must not simply repeat.
    EXPECT_NE(Renderer::FontFileProblem(file), "");
    // Same name, new content and a very different length, written while the earlier verdict may
    // still be held.
    scratch.Write("face.ttf", ReadBytes(Renderer::FindDefaultFont()));
    EXPECT_EQ(Renderer::FontFileProblem(file), "");
}

}  // namespace
}  // namespace sf::test
