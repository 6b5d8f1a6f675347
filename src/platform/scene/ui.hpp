#pragma once
// The screen-space UI layer. A Canvas object holds UI elements as its children; an element's
// transform position is its pivot in screen pixels from the bottom-left corner of the screen,
// so code may move an element (a flying coin sprite) by setting its position.
//
// RectTransform lays an element out from anchors in its parent's rectangle, in the canvas's
// reference units (the reference resolution, 1080 x 1920 unless content says otherwise), scaled
// to the screen. Layout runs when the element is set up and again when the screen size changes;
// between those, code owns the position.
//
// Elements are drawn in hierarchy order (a parent before its children, earlier siblings first),
// canvases by sortOrder; the topmost raycast target under a pointer receives its notifications.
// A canvas inside another is drawn with it, in hierarchy order, unless it overrides sorting:
// then it is drawn and hit as a canvas of its own sortOrder, wherever it sits (a modal panel
// inside a prefab comes over everything of a lower order).
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/math.hpp"
#include "platform/content/reflect.hpp"
#include "platform/render/render_types.hpp"
#include "platform/scene/text_fit.hpp"

namespace sf {

class Renderer;
class LoadContext;

// The font file for a text: `font` (relative to the content folder) when set, else the
// project's font, else the system's DejaVu Sans (bold when asked); empty when none is found.
std::filesystem::path ResolveFont(const std::string& font, bool bold);
// Loads that font at `pixels` for the text on `owner`; when there is none it says so once
// (`reported` remembers) and gives kNoFont.
FontId LoadTextFont(Renderer& r, const std::string& font, bool bold, int pixels, const GameObject& owner, bool& reported);
enum class TextAnchor : std::uint8_t;
TextAlign ToTextAlign(TextAnchor anchor);

// What a UI element receives with a pointer notification. Positions are screen pixels from
// the bottom-left corner.
struct PointerEvent {
    int pointerId = 0;  // mouse 0; touches 1, 2, ...
    Vector3 position{};
    Vector3 pressPosition{};
    Vector3 delta{};  // movement since the last notification of this pointer
};

// A rectangle in screen pixels: (x, y) its bottom-left corner.
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(float px, float py) const {
        return px >= x && px <= x + w && py >= y && py <= y + h;
    }
    constexpr bool operator==(const ScreenRect&) const = default;
};

class DrawingSystem;

// Listed with the drawing system, which draws its elements every frame.
class Canvas : public Component {
  public:
    Canvas();
    ~Canvas() override;
    int sortOrder = 0;       // higher canvases are drawn later (on top) and hit first
    bool overrideSorting = false;  // a nested canvas sorted by its own sortOrder
    int referenceWidth = 0;  // 0: the project's reference resolution
    int referenceHeight = 0;
    float matchWidthOrHeight = 0.5f;  // 0 scales by the width ratio, 1 by the height ratio

    // Screen pixels per reference unit at the current screen size.
    float ScaleFactor() const;
    ScreenRect Rect() const;  // the whole screen
    void SetUp() override;
    // The canvas an object belongs to: its own or the nearest one above it.
    static Canvas* Of(const GameObject& obj);
    // Drawn as a canvas of its own: at the top of the hierarchy, or nested with overrideSorting.
    bool SortsItself() const;

  private:
    friend class DrawingSystem;
    DrawingSystem* listedBy_ = nullptr;
};

class RectTransform : public Component {
  public:
    Vector3 anchorMin{0.5f, 0.5f, 0};
    Vector3 anchorMax{0.5f, 0.5f, 0};
    Vector3 pivot{0.5f, 0.5f, 0};
    Vector3 anchoredPosition{};      // reference units from the anchors to the pivot
    Vector3 sizeDelta{100, 100, 0};  // reference units added to the anchors' span

    // The laid-out rectangle in screen pixels, from the anchors alone (ignores code moves).
    ScreenRect LayoutRect() const;
    // The element's rectangle where it is now: around its transform position, scaled by its
    // transform's scale.
    ScreenRect Rect() const;
    Vector3 SizePixels() const { return sizePixels_; }
    // Places the transform from the anchors at the current screen size.
    void Layout();
    void SetUp() override;

  private:
    Vector3 sizePixels_{};
    ComponentMemo<Canvas> canvas_;
};

// Base of the drawn UI elements. Listed with the drawing system, which preloads their art.
class UiGraphic : public Component {
  public:
    UiGraphic();
    ~UiGraphic() override;
    Color color = Color::White();
    bool raycastTarget = true;

    void SetColor(Color c) { color = c; }
    // The rectangle the graphic covers now, in screen pixels.
    ScreenRect Rect() const;
    // Whether this graphic takes pointers at all (enabled, raycast target).
    virtual bool Raycastable() const { return raycastTarget; }
    virtual void DrawUi(Renderer& r, const ScreenRect& rect, float canvasScale) = 0;
    // Makes ahead what this frame's DrawUi will draw with (a text's label), while the frame's
    // new pictures are being rasterised; DrawUi then finds it made. Draws nothing.
    virtual void PrepareDraw(Renderer& r, float canvasScale) {}
    // Loads what the graphic draws with (at scene load; again when the window changes).
    virtual void LoadResources(Renderer& r) { loadedFor_ = &r; }
    // Loads the resources unless they were loaded with this renderer; before Rect and DrawUi.
    void EnsureLoaded(Renderer& r) {
        if (loadedFor_ != &r) LoadResources(r);
    }

    const void* LoadedFor() const { return loadedFor_; }

  protected:
    // Size in pixels when the element has no RectTransform.
    virtual Vector3 NaturalSize(float canvasScale) const { return {}; }
    const void* loadedFor_ = nullptr;

  private:
    friend class DrawingSystem;
    DrawingSystem* listedBy_ = nullptr;
    ComponentMemo<RectTransform> rectTransform_;
};

enum class ImageFill : std::uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
void ReadContent(const ContentNode& n, LoadContext& ctx, ImageFill& out);

// A sprite (or a plain coloured rectangle when it has none), tinted by colour, showing
// fillAmount of itself from the side fillDirection names.
class Image : public UiGraphic {
  public:
    std::string
        sprite;  // image file (PNG or SVG) relative to the content folder; empty: a plain rectangle
    float fillAmount = 1;
    ImageFill fillDirection = ImageFill::LeftToRight;
    bool enabled = true;  // a disabled image is neither drawn nor hit
    bool preserveAspect = false;

    float FillAmount() const { return fillAmount; }
    void SetFillAmount(float v) { fillAmount = Clamp01(v); }
    void SetEnabled(bool on) { enabled = on; }

    bool Raycastable() const override { return enabled && raycastTarget; }
    void SetUp() override;
    void DrawUi(Renderer& r, const ScreenRect& rect, float canvasScale) override;
    void LoadResources(Renderer& r) override;
    Vector3 SpriteSize() const;  // pixels of the sprite (read at set-up), (0, 0) without one

  protected:
    Vector3 NaturalSize(float canvasScale) const override;

  private:
    TextureId texture_ = kNoTexture;
    Vector3 spriteSize_{};
};

enum class TextAnchor : std::uint8_t { Left, Center, Right };
void ReadContent(const ContentNode& n, LoadContext& ctx, TextAnchor& out);

void ReadContent(const ContentNode& n, LoadContext& ctx, TextFit& out);

// A text label. fontSize is in reference units; the font is the content's font field, else
// the project's font, else the system's DejaVu Sans. A label with a RectTransform fits its box
// (`fit`: wrapped onto more lines, then made smaller, down to minFontScale of its size), at
// every screen size; the box is the laid-out one, so a punch of scale does not fit it again.
// An outline (outlineWidth reference units of outlineColor around every glyph) keeps it
// readable over any background.
class Text : public UiGraphic {
  public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 48;
    TextAnchor alignment = TextAnchor::Center;
    bool bold = false;
    std::string font;
    TextFit fit = TextFit::Wrap;
    float minFontScale = 0.4f;
    Color outlineColor{0, 0, 0, 0};
    float outlineWidth = 0;

    const std::string& GetText() const { return text; }
    // Keeps the label's storage: changing a short label every frame allocates nothing.
    void SetText(std::string_view s) { text.assign(s.data(), s.size()); }
    void DrawUi(Renderer& r, const ScreenRect& rect, float canvasScale) override;
    void PrepareDraw(Renderer& r, float canvasScale) override;
    void LoadResources(Renderer& r) override;

    // What the last draw showed: the text with its line breaks, and its font size in pixels.
    const std::string& DrawnText() const { return fitted_; }
    int DrawnPixels() const { return fitPixels_; }

  private:
    // Fits the text to the box again when the text, the box or the wanted size changed.
    void Refit(Renderer& r, float boxW, float boxH, int pixels);
    // The font and the text a draw at this canvas scale shows, loaded and fitted now if need
    // be. False when there is nothing to draw.
    bool Shown(Renderer& r, float canvasScale, FontId& drawn, std::string_view& shown);

    FontId font_ = kNoFont;
    int fontPixels_ = 0;
    bool reported_ = false;
    std::string fitFor_;  // the text the fit was made for
    std::string fitted_;  // what is drawn
    std::string scratch_;
    float fitW_ = -1, fitH_ = -1;
    int fitWanted_ = 0, fitPixels_ = 0;
    FontId fitFont_ = kNoFont;
};

// Raises onClick when a pointer is pressed and released on it.
class Button : public Component {
  public:
    BoundEvent onClick;
    bool interactable = true;

    void PointerClick(const PointerEvent& e) override;
};

// The UI layer calls this while a pointer that pressed the element moves.
class PointerDragReceiver {
  public:
    virtual ~PointerDragReceiver() = default;
    virtual void PointerDrag(const PointerEvent& e) = 0;
};

// An on-screen stick: pressed and dragged, it reports how far the pointer is from its centre
// along each axis, from -1 to 1 (the deflection's length is at most 1).
class Joystick : public Component, public PointerDragReceiver {
  public:
    float handleRange = 100;  // reference units of full deflection
    float deadZone = 0;       // deflections shorter than this read as 0
    Ref<Transform> handle;    // moved with the pointer when set

    float Horizontal() const { return input_.x; }
    float Vertical() const { return input_.y; }
    Vector3 Direction() const { return input_; }

    void PointerDown(const PointerEvent& e) override;
    void PointerUp(const PointerEvent& e) override;
    void PointerDrag(const PointerEvent& e) override;

  private:
    void Follow(Vector3 pointer);
    Vector3 input_{};
    Vector3 handleRest_{};
    bool handleSaved_ = false;
};

}  // namespace sf

namespace sf {

class World;

// Visits every graphic of every active canvas in draw order (canvases by sortOrder, then a
// parent before its children, earlier siblings first): fn(UiGraphic&, float canvasScale).
// `canvases` is the caller's reused scratch list.
void CollectRootCanvases(World& world, std::vector<Canvas*>& canvases);

bool IsSortedCanvas(const GameObject& obj);  // the object holds a canvas that sorts itself

template <class Fn>
void VisitUiObject(GameObject& obj, float scale, Fn& fn) {
    if (!obj.activeInHierarchy()) return;
    for (auto& c : obj.components())
        if (auto* g = dynamic_cast<UiGraphic*>(c.get()); g && c->IsAlive() && c->IsStarted())
            fn(*g, scale);
    for (Transform* child : obj.transform().children())
        if (!IsSortedCanvas(child->gameObject()))  // visited in its own place
            VisitUiObject(child->gameObject(), scale, fn);
}

template <class Fn>
void VisitUi(World& world, std::vector<Canvas*>& canvases, Fn&& fn) {
    CollectRootCanvases(world, canvases);
    for (Canvas* canvas : canvases) VisitUiObject(canvas->gameObject(), canvas->ScaleFactor(), fn);
}

}  // namespace sf
