/*
 * Draws a text label in the world with a font loaded for the current zoom. Draw turns the world
 * size into font pixels, loads the font when that number changes, then measures and places the
 * text. It keeps the measured size and the zoom, from which WorldBounds works back to world units.
 * LoadResources drops the font so that the next draw with text loads it again.
 */
#include "platform/scene/text_label.hpp"

#include <algorithm>
#include <cmath>

#include "platform/content/content.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/render/renderer.hpp"

namespace sf {

// The label's own font comes first, then the project's, then a default. `bold` matters just for
// the default, which falls back to the regular face; the path may still be empty.
std::filesystem::path ResolveFont(const std::string& font, bool bold) {
    const ContentLibrary& content = Runtime::Current()->content();
    if (!font.empty()) return content.Resolve(font);
    if (!content.project().font.empty()) return content.Resolve(content.project().font);
    std::filesystem::path file = Renderer::FindDefaultFont(bold);
    return file.empty() ? Renderer::FindDefaultFont(false) : file;
}

// `reported` belongs to the caller and stays set, so repeated failures, such as one at each new
// zoom, log a single error.
FontId LoadTextFont(Renderer& r, const std::string& font, bool bold, int pixels, const GameObject& owner, bool& reported) {
    const std::filesystem::path file = ResolveFont(font, bold);
    std::string error;
    const FontId id = file.empty() ? kNoFont : r.LoadFont(file, pixels, &error);
    if (id == kNoFont && !reported) {
        reported = true;
        Log::Error("text on '" + owner.name() + "': " +
                   (file.empty() ? std::string("no font: DejaVu Sans is not installed and no font is set") : error));
    }
    return id;
}

void TextLabel::LoadResources(Renderer& r) {
    MarkLoaded(&r);
    font_ = kNoFont;
    // Draw asks for at least 1 pixel, so 0 never matches and forces a load.
    fontPixels_ = 0;
}

Bounds TextLabel::WorldBounds() const {
    // 200 x 50 pixels drawn at 100 per unit give half-sizes (1, 0.25). Before the first draw the
    // box is empty.
    const Vector3 half = drawnPpu_ > 0 ? drawnSize_ / (2.f * drawnPpu_) : Vector3{};
    Vector3 c = transform().position();
    // Left-aligned text starts at the object's position, so its centre lies half a width further
    // right; right-aligned text is the mirror case.
    if (alignment == TextAnchor::Left) c.x += half.x;
    if (alignment == TextAnchor::Right) c.x -= half.x;
    return {c, half};
}

void TextLabel::Draw(DrawContext& ctx) {
    if (text.empty()) return;
    // The font follows the camera's zoom; the object's scale stretches the rendered line.
    const float stretch = std::fabs(transform().lossyScale().y);
    // A size of 0.5 at 64 pixels per unit asks for a 32 pixel font.
    const int pixels = std::clamp(static_cast<int>(std::lround(size * ctx.pixelsPerUnit)), 1, 2048);
    if (pixels != fontPixels_) {
        // At the first draw and when the zoom changes, not every frame.
        fontPixels_ = pixels;
        // fontPixels_ is already set, so a failed load is not tried again until the pixel size
        // changes or LoadResources runs.
        font_ = LoadTextFont(ctx.renderer, font, bold, pixels, gameObject(), reported_);
    }
    if (font_ == kNoFont) return;
    const TextAlign align = ToTextAlign(alignment);
    const Vec2i measured = ctx.renderer.MeasureText(font_, text, align);
    drawnSize_ =
        Vector3{static_cast<float>(measured.x), static_cast<float>(measured.y), 0} * stretch;
    drawnPpu_ = ctx.pixelsPerUnit;
    const Vector3 at = ctx.ToScreen(transform().position());
    // The object's position is the line's left end, centre or right end.
    const float w = drawnSize_.x, h = drawnSize_.y;
    // With at.x = 300 and w = 100 the left edge is 300, 200 or 250 for left, right and centre.
    const float left = align == TextAlign::Left    ? at.x
                       : align == TextAlign::Right ? at.x - w
                                                   : at.x - w * 0.5f;
    // The alignment is already worked into `left`, hence TextAlign::Left here.
    ctx.renderer.DrawText(font_, text, left, at.y - h * 0.5f, w, h, color, TextAlign::Left,
                          stretch);
}

SF_REGISTER(TextLabel) {
    t.Field("text", &TextLabel::text)
        .Field("size", &TextLabel::size).Range(0.01, 100)
        .Field("color", &TextLabel::color)
        .Field("alignment", &TextLabel::alignment)
        .Field("bold", &TextLabel::bold)
        .Field("font", &TextLabel::font).File(&Renderer::FontFileProblem)
        .Field("orderInLayer", &TextLabel::orderInLayer)
        .Field("shader", &TextLabel::material);
}

}  // namespace sf
