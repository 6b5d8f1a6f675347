#include "platform/render/image_info.hpp"

#include "platform/core/text.hpp"

#include "platform/content/files.hpp"
#include "platform/content/files_rwops.hpp"

#include "platform/render/sdl_image.hpp"
#include "platform/render/svg_picture.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <fstream>
#include <mutex>
#include <system_error>
#include <unordered_map>

namespace sf {
namespace {

constexpr float kDpi = 96.f;  // what SDL2_image asks nanosvg for

bool IsSpace(char c) { return c != '\0' && std::strchr(" \t\n\v\f\r", c) != nullptr; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number as nanosvg reads one: sign, digits, fraction, exponent (an 'e' that starts "em" or
// "ex" is a unit), no leading space. Returns where it stopped.
std::size_t ReadNumber(std::string_view s, std::size_t i, double& value) {
    const std::size_t start = i;
    auto at = [&](std::size_t k) { return k < s.size() ? s[k] : '\0'; };
    if (at(i) == '-' || at(i) == '+') ++i;
    while (IsDigit(at(i))) ++i;
    if (at(i) == '.') {
        ++i;
        while (IsDigit(at(i))) ++i;
    }
    if ((at(i) == 'e' || at(i) == 'E') && at(i + 1) != 'm' && at(i + 1) != 'x') {
        ++i;
        if (at(i) == '-' || at(i) == '+') ++i;
        while (IsDigit(at(i))) ++i;
    }
    const std::string text(s.substr(start, i - start));
    value = text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
    return i;
}

// A width or height attribute in pixels; false when its unit needs the font size.
bool ReadLength(std::string_view s, float& out) {
    double number = 0;
    const std::size_t i = ReadNumber(s, 0, number);
    const float v = static_cast<float>(number);
    const std::string_view unit = s.substr(std::min(i, s.size()));
    auto is = [&](const char* u) { return unit.size() >= 2 && unit[0] == u[0] && unit[1] == u[1]; };
    if (is("px")) out = v;
    else if (is("pt")) out = v / 72.f * kDpi;
    else if (is("pc")) out = v / 6.f * kDpi;
    else if (is("mm")) out = v / 25.4f * kDpi;
    else if (is("cm")) out = v / 2.54f * kDpi;
    else if (is("in")) out = v * kDpi;
    else if (!unit.empty() && unit[0] == '%') out = 0;  // of nothing: the view box decides
    else if (is("em") || is("ex")) return false;
    else out = v;
    return true;
}

struct SvgSize {
    float width = 0, height = 0, viewWidth = 0, viewHeight = 0;
    bool found = false, needsDrawing = false;
};

void ReadViewBox(std::string_view s, SvgSize& size) {
    double v[4] = {0, 0, 0, 0};
    std::size_t i = 0;
    for (int k = 0; k < 4; ++k) {
        if (k > 0) {
            while (i < s.size() && (IsSpace(s[i]) || s[i] == '%' || s[i] == ',')) ++i;
            if (i >= s.size()) return;  // a short view box keeps what it set so far
        }
        i = ReadNumber(s, i, v[k]);
        if (k == 2) size.viewWidth = static_cast<float>(v[2]);
        if (k == 3) size.viewHeight = static_cast<float>(v[3]);
    }
}

// One tag's text (between '<' and '>'), split the way nanosvg splits it: a name up to the
// first space, then name="value" or name='value' pairs; a '/' among them ends the element.
void ReadElement(std::string_view tag, SvgSize& size, bool& inDefs) {
    std::size_t i = 0;
    while (i < tag.size() && IsSpace(tag[i])) ++i;
    bool end = false;
    if (i < tag.size() && tag[i] == '/') {
        end = true;
        ++i;
    }
    const bool start = !end;
    if (i >= tag.size() || tag[i] == '?' || tag[i] == '!') return;  // declarations, comments
    const std::size_t nameStart = i;
    while (i < tag.size() && !IsSpace(tag[i])) ++i;
    const std::string_view name = tag.substr(nameStart, i - nameStart);
    const bool svg = start && !inDefs && name == "svg";
    while (i < tag.size()) {
        while (i < tag.size() && IsSpace(tag[i])) ++i;
        if (i >= tag.size()) break;
        if (tag[i] == '/') {
            end = true;
            break;
        }
        const std::size_t attrStart = i;
        while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '=') ++i;
        const std::string_view attr = tag.substr(attrStart, i - attrStart);
        if (i < tag.size()) ++i;
        while (i < tag.size() && tag[i] != '"' && tag[i] != '\'') ++i;
        if (i >= tag.size()) break;
        const char quote = tag[i++];
        const std::size_t valueStart = i;
        while (i < tag.size() && tag[i] != quote) ++i;
        const std::string_view value = tag.substr(valueStart, i - valueStart);
        if (i < tag.size()) ++i;
        if (!svg) continue;
        if (attr == "width") {
            if (!ReadLength(value, size.width)) size.needsDrawing = true;
        } else if (attr == "height") {
            if (!ReadLength(value, size.height)) size.needsDrawing = true;
        } else if (attr == "viewBox") {
            ReadViewBox(value, size);
        }
    }
    // Inside <defs> nothing but gradients counts, an <svg> included.
    if (start && !inDefs && name == "defs") inDefs = true;
    if (svg) size.found = true;
    if (end && name == "defs") inDefs = false;
}

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

struct Cached {
    std::filesystem::file_time_type modified;
    std::uintmax_t length = 0;
    ImageInfo info;
    unsigned round = 0;  // the check round that last looked at the file
};

std::mutex gMutex;
std::unordered_map<std::string, Cached>& Cache() {
    static std::unordered_map<std::string, Cached> cache;
    return cache;
}
int gReads = 0;
unsigned gRound = 1;
// Whether a file was looked at since the round last ended: a frame that looked at none leaves
// the round as it is, for the cost of one load.
std::atomic<bool> gLooked{false};


}  // namespace

bool IsSvgFile(const std::filesystem::path& file) { return AsciiLower(file.extension().string()) == ".svg"; }

namespace {

// Parses the SVG (the size the rasteriser would make it at), or decodes the bitmap, once to
// learn its size.
bool MeasureByDecoding(const std::filesystem::path& file, bool svg, ImageInfo& out,
                       std::string* why) {
    if (svg) {
        std::string bytes;
        if (!files::Read(file, bytes, why)) return false;
        std::unique_ptr<SvgPicture> picture = SvgPicture::Parse(bytes, why);
        if (!picture) return false;
        float scale = 1;
        int w = 0, h = 0;
        picture->RasterSize(0, scale, w, h);
        out.pixels = {w, h};
        out.svgWidth = static_cast<float>(w);
        out.svgHeight = static_cast<float>(h);
        return true;
    }
    SDL_Surface* surface = nullptr;
    if (SDL_RWops* rw = files::OpenRWops(file, nullptr)) {
        surface = sdl_image::Load(rw, 1);
    }
    if (!surface) {
        SetError(why, SDL_GetError());
        return false;
    }
    out.pixels = {surface->w, surface->h};
    out.svgWidth = static_cast<float>(surface->w);
    out.svgHeight = static_cast<float>(surface->h);
    SDL_FreeSurface(surface);
    return true;
}

bool Measure(const std::filesystem::path& file, ImageInfo& out, std::string* why) {
    out = {};
    out.svg = IsSvgFile(file);
    // Through the game's one file reader: a file on disk, in an APK or in a memory folder.
    std::string text;
    if (!files::Read(file, text, nullptr)) {
        SetError(why, "cannot open it");
        return false;
    }
    if (out.svg) {
        float w = 0, h = 0;
        std::string reason;
        if (!ParseSvgSize(text, w, h, &reason)) {
            if (text.find("<svg") == std::string::npos) {
                SetError(why, reason);
                return false;
            }
            return MeasureByDecoding(file, true, out, why);
        }
        out.svgWidth = w;
        out.svgHeight = h;
        out.pixels = {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h))};
        return true;
    }
    if (ParsePngSize(std::string_view(text).substr(0, 24), out.pixels)) {
        out.svgWidth = static_cast<float>(out.pixels.x);
        out.svgHeight = static_cast<float>(out.pixels.y);
        return true;
    }
    return MeasureByDecoding(file, false, out, why);
}

}  // namespace

bool ParseSvgSize(std::string_view text, float& width, float& height, std::string* why) {
    SvgSize size;
    bool inDefs = false;
    bool inTag = false;
    std::size_t mark = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<' && !inTag) {
            inTag = true;
            mark = i + 1;
        } else if (text[i] == '>' && inTag) {
            inTag = false;
            ReadElement(text.substr(mark, i - mark), size, inDefs);
        }
    }
    if (!size.found) {
        SetError(why, "it is not an SVG image (no <svg> element)");
        return false;
    }
    if (size.needsDrawing) {
        SetError(why, "its size is given in font units");
        return false;
    }
    // A size left out (or zero) comes from the view box; without one, from the drawing.
    width = size.width != 0 ? size.width : size.viewWidth;
    height = size.height != 0 ? size.height : size.viewHeight;
    if (width == 0 || height == 0) {
        SetError(why, "it gives neither a size nor a view box");
        return false;
    }
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) {
        SetError(why, "its size is not above 0");
        return false;
    }
    return true;
}

bool ParsePngSize(std::string_view header, Vec2i& out) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (header.size() < 24 || std::memcmp(header.data(), kSignature, 8) != 0 ||
        header.substr(12, 4) != "IHDR") {
        return false;
    }
    auto u32 = [&](std::size_t at) {
        const auto* b = reinterpret_cast<const unsigned char*>(header.data() + at);
        return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
               (std::uint32_t{b[2]} << 8) | std::uint32_t{b[3]};
    };
    const std::uint32_t w = u32(16), h = u32(20);
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return false;
    out = {static_cast<int>(w), static_cast<int>(h)};
    return true;
}

int SvgRasterWidth(const ImageInfo& info, float scale) {
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(info.pixels.x) * scale)));
}

Vec2i SvgRasterSize(const ImageInfo& info, float scale) {
    if (scale == 1.f || !(info.svgWidth > 0)) return info.pixels;
    const float s = static_cast<float>(SvgRasterWidth(info, scale)) / info.svgWidth;
    return {static_cast<int>(std::ceil(info.svgWidth * s)),
            static_cast<int>(std::ceil(info.svgHeight * s))};
}

bool ReadImageInfo(const std::filesystem::path& file, ImageInfo& out, std::string* error) {
    // Kept under the path as asked: the content library spells each file one way, and another
    // spelling of it costs only one more look, never a wrong size.
    std::string key = file.string();
    {
        std::lock_guard<std::mutex> lock(gMutex);
        auto found = Cache().find(key);
        if (found != Cache().end() && found->second.round == gRound) {
            out = found->second.info;
            return true;
        }
    }
    const std::string what = "cannot read image '" + file.string() + "': ";
    const files::Status status = files::Stat(file);
    if (status.kind != files::Kind::File) {
        SetError(error, what + "no such file");
        return false;
    }
    std::error_code ec;
    auto modified = std::filesystem::last_write_time(file, ec);
    if (ec && !std::filesystem::exists(file)) {
        // Inside an APK or a memory folder: the file never changes while the game runs.
        modified = {};
        ec.clear();
    }
    const std::uintmax_t length = status.size;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        auto found = Cache().find(key);
        if (found != Cache().end() && !ec && found->second.modified == modified &&
            found->second.length == length) {
            found->second.round = gRound;
            gLooked.store(true, std::memory_order_relaxed);
            out = found->second.info;
            return true;
        }
    }
    std::string why;
    ImageInfo info;
    if (!Measure(file, info, &why)) {
        SetError(error, what + why);
        return false;
    }
    std::lock_guard<std::mutex> lock(gMutex);
    ++gReads;
    if (!ec) {
        Cache()[std::move(key)] = Cached{modified, length, info, gRound};
        gLooked.store(true, std::memory_order_relaxed);
    }
    out = info;
    return true;
}

void EndImageCheckRound() {
    if (!gLooked.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> lock(gMutex);
    gLooked.store(false, std::memory_order_relaxed);
    ++gRound;
}

int ImageInfoReads() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gReads;
}

}  // namespace sf
