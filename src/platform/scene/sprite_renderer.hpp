#pragma once
// A sprite in the world: an image file (PNG or SVG) drawn centred on its object, pixelsPerUnit
// image pixels to one world unit, scaled and turned with the object. Its texture is rasterised
// at its first draw, at about the size it is drawn, and shared with every sprite of the same
// file drawn at about that size.
#include <string>

#include "platform/render/render_types.hpp"
#include "platform/scene/drawing.hpp"

namespace sf {

class SpriteRenderer : public Drawable {
  public:
    std::string sprite;  // relative to the content folder
    float pixelsPerUnit = 100;
    Color color = Color::White();
    bool flipX = false;

    // The image's size in pixels, read from the file (not rasterised) when the object is set
    // up, with or without a window. Its size in the world is SpriteSize() / PixelsPerUnit()
    // times the object's scale.
    Vector3 SpriteSize() const { return spriteSize_; }
    float PixelsPerUnit() const { return pixelsPerUnit; }
    // Shows another image from now on: measured at once, rasterised when next drawn.
    void SetSprite(std::string file);
    // The box the sprite covers in the world (turned sprites give the box around them).
    Bounds WorldBounds() const override;

    void SetUp() override;
    void Draw(DrawContext& ctx) override;
    void LoadResources(Renderer& r) override;

  private:
    TextureId texture_ = kNoTexture;
    Vector3 spriteSize_{};
    float rasterScale_ = 1;
};

}  // namespace sf
