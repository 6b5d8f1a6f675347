#pragma once
// Text in the world (a sign on a platform, a level number painted in the scene): drawn centred
// on its object, `size` world units tall, in the project's font unless `font` names one.
#include <string>

#include "platform/render/render_types.hpp"
#include "platform/scene/drawing.hpp"
#include "platform/scene/ui.hpp"

namespace sf {

class TextLabel : public Drawable {
  public:
    std::string text;
    float size = 0.5f;  // world units from the top of the line to the bottom
    Color color = Color::White();
    TextAnchor alignment = TextAnchor::Center;
    bool bold = false;
    std::string font;

    void SetText(std::string_view s) { text.assign(s.data(), s.size()); }
    Bounds WorldBounds() const override;
    void Draw(DrawContext& ctx) override;
    void LoadResources(Renderer& r) override;

  private:
    FontId font_ = kNoFont;
    int fontPixels_ = 0;
    Vector3 drawnSize_{};  // pixels of the last drawn text
    float drawnPpu_ = 0;
    bool reported_ = false;
};

}  // namespace sf
