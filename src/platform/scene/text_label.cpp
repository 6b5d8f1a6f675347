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

std::filesystem::path ResolveFont(const std::string& font, bool bold) {
    const ContentLibrary& content = Runtime::Current()->content();
    if (!font.empty()) return content.Resolve(font);
    if (!content.project().font.empty()) return content.Resolve(content.project().font);
    std::filesystem::path file = Renderer::FindDefaultFont(bold);
    return file.empty() ? Renderer::FindDefaultFont(false) : file;
}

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
    _font = kNoFont;
    _fontPixels = 0;
}

Bounds TextLabel::WorldBounds() const {
    const Vector3 half = _drawnPpu > 0 ? _drawnSize / (2.f * _drawnPpu) : Vector3{};
    Vector3 c = transform().position();
    if (alignment == TextAnchor::Left) c.x += half.x;
    if (alignment == TextAnchor::Right) c.x -= half.x;
    return {c, half};
}

void TextLabel::Draw(DrawContext& ctx) {
    if (text.empty()) return;
    // The font follows the camera's zoom; the object's scale stretches the rendered line.
    const float stretch = std::fabs(transform().lossyScale().y);
    const int pixels = std::clamp(static_cast<int>(std::lround(size * ctx.pixelsPerUnit)), 1, 2048);
    if (pixels != _fontPixels) {
        // At the first draw and when the zoom changes, not every frame.
        _fontPixels = pixels;
        _font = LoadTextFont(ctx.renderer, font, bold, pixels, gameObject(), _reported);
    }
    if (_font == kNoFont) return;
    const TextAlign align = ToTextAlign(alignment);
    const Vec2i measured = ctx.renderer.MeasureText(_font, text, align);
    _drawnSize =
        Vector3{static_cast<float>(measured.x), static_cast<float>(measured.y), 0} * stretch;
    _drawnPpu = ctx.pixelsPerUnit;
    const Vector3 at = ctx.ToScreen(transform().position());
    // The object's position is the line's left end, centre or right end.
    const float w = _drawnSize.x, h = _drawnSize.y;
    const float left = align == TextAlign::Left    ? at.x
                       : align == TextAlign::Right ? at.x - w
                                                   : at.x - w * 0.5f;
    ctx.renderer.DrawText(_font, text, left, at.y - h * 0.5f, w, h, color, TextAlign::Left,
                          stretch);
}

SF_REGISTER(TextLabel) {
    t.Field("text", &TextLabel::text)
        .Field("size", &TextLabel::size).Range(0.01, 100)
        .Field("color", &TextLabel::color)
        .Field("alignment", &TextLabel::alignment)
        .Field("bold", &TextLabel::bold)
        .Field("font", &TextLabel::font).Path()
        .Field("orderInLayer", &TextLabel::orderInLayer)
        .Field("shader", &TextLabel::material);
}

}  // namespace sf
