/*
 * Shows an image file as a sprite in two stages. SetUp reads the image's size without a renderer,
 * which is enough for WorldBounds; LoadResources later requests a texture at a suitable raster
 * scale. Draw needs the results of both and does nothing until it has them. SetSprite throws both
 * away and measures the new file.
 */
#include "platform/scene/sprite_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/render/renderer.hpp"
#include "platform/scene/camera.hpp"

namespace sf {

namespace {
// Keeps the divisions below away from zero: a pixelsPerUnit that is zero, negative or NaN counts
// as 100.
float SafePpu(float ppu) {
    return ppu > 0 ? ppu : 100.f;
}

// Half-size of the box around a w x h rectangle turned by `degrees`.
Vector3 TurnedExtents(float w, float h, float degrees) {
    // A 2 x 1 rectangle turned by 90 degrees has c = 0 and s = 1, giving half-sizes (0.5, 1).
    const float a = degrees * kDegToRad;
    const float c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    return {(w * c + h * s) * 0.5f, (w * s + h * c) * 0.5f, 0};
}
}  // namespace

void SpriteRenderer::SetSprite(std::string file) {
    sprite = std::move(file);
    // Cleared before SetUp, so that an empty name or an unreadable file leaves no size from the
    // previous image.
    spriteSize_ = {};
    texture_ = kNoTexture;
    MarkLoaded(nullptr);
    SetUp();
}

void SpriteRenderer::SetUp() {
    if (sprite.empty()) return;
    std::string error;
    Vec2i size = Renderer::ImageFileSize(Runtime::Current()->content().Resolve(sprite), &error);
    // A width of zero is how a failed read shows; spriteSize_ is then left untouched.
    if (size.x == 0) {
        Log::Error("sprite on '" + gameObject().name() + "': " + error);
        return;
    }
    spriteSize_ = {static_cast<float>(size.x), static_cast<float>(size.y), 0};
}

Bounds SpriteRenderer::WorldBounds() const {
    const Vector3 s = transform().lossyScale();
    const float ppu = SafePpu(pixelsPerUnit);
    // A 200 x 100 image at 100 pixels per unit and scale (2, 1) covers 4 x 1 units.
    const float w = spriteSize_.x / ppu * std::fabs(s.x), h = spriteSize_.y / ppu * std::fabs(s.y);
    return {transform().position(), TurnedExtents(w, h, transform().rotation().PlanarAngle())};
}

void SpriteRenderer::LoadResources(Renderer& r) {
    // Marked before anything can fail, so an empty name or a failed request still counts as loaded
    // for this renderer.
    MarkLoaded(&r);
    texture_ = kNoTexture;
    if (sprite.empty()) return;
    // SVG art is rasterised at about the size it is drawn, so it stays crisp.
    Camera* cam = Camera::Main();
    const float screenPpu = cam ? cam->PixelsPerUnit() : SafePpu(pixelsPerUnit);
    const float scale = std::fabs(transform().lossyScale().y);
    // The lower limit keeps the logarithm below defined. Rounding goes to quarter powers of two:
    // 0.6 has log2 of about -0.74, which becomes -0.75 and a scale of about 0.595.
    rasterScale_ =
        std::clamp(screenPpu * (scale > 0 ? scale : 1.f) / SafePpu(pixelsPerUnit), 0.05f, 8.f);
    // Quantised so that sprites of similar scale share one texture.
    rasterScale_ = std::exp2(std::round(std::log2(rasterScale_) * 4.f) / 4.f);
    std::string error;
    texture_ = r.RequestTexture(Runtime::Current()->content().Resolve(sprite), rasterScale_, &error);
    if (texture_ == kNoTexture) Log::Error("sprite on '" + gameObject().name() + "': " + error);
}

void SpriteRenderer::Draw(DrawContext& ctx) {
    if (texture_ == kNoTexture || spriteSize_.x <= 0) return;
    const Vector3 s = transform().lossyScale();
    const float ppu = SafePpu(pixelsPerUnit);
    // Unlike in WorldBounds, the sign of the scale is kept, so a mirrored object passes a negative
    // width or height.
    const float w = spriteSize_.x / ppu * s.x * ctx.pixelsPerUnit;
    const float h = spriteSize_.y / ppu * s.y * ctx.pixelsPerUnit;
    const Vector3 at = ctx.ToScreen(transform().position());
    ctx.renderer.DrawSprite(texture_, at.x, at.y, w, h, transform().rotation().PlanarAngle(), color,
                            flipX);
}

SF_REGISTER(SpriteRenderer) {
    t.Field("sprite", &SpriteRenderer::sprite).File(&Renderer::ImageFileProblem)
        .Field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit).Range(1, 1e4)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("orderInLayer", &SpriteRenderer::orderInLayer)
        .Field("shader", &SpriteRenderer::material);
}

}  // namespace sf
