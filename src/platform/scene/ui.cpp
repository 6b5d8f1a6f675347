/*
 * Turns anchors and canvas scale into screen-pixel rectangles, draws images and labels in them,
 * and turns pointer notifications into clicks and stick deflections. Layout climbs from an element
 * to a canvas or the top of the hierarchy, computes rectangles on the way back down, and stores a
 * pixel size and a local position. Rect combines that stored size with the transform's current
 * position and scale, so an element can be moved or punched without a new layout, but Layout has
 * to run first. Textures and fonts are loaded on demand for the current renderer and remembered by
 * the graphic.
 */
#include "platform/scene/ui.hpp"

#include <algorithm>
#include <cmath>

#include "platform/content/content.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/render/renderer.hpp"
#include "platform/scene/choice.hpp"
#include "platform/scene/drawing.hpp"
#include "platform/scene/screen.hpp"

namespace sf {

// Any value other than Left or Right comes out as Center.
TextAlign ToTextAlign(TextAnchor anchor) {
    return anchor == TextAnchor::Left ? TextAlign::Left : (anchor == TextAnchor::Right ? TextAlign::Right : TextAlign::Center);
}

// ---- Canvas ----------------------------------------------------------------------------------

float Canvas::ScaleFactor() const {
    // Width and height fall back separately, so a canvas may set one and take the other from the
    // project.
    const float refW =
        static_cast<float>(referenceWidth > 0 ? referenceWidth : Screen::ReferenceWidth());
    const float refH =
        static_cast<float>(referenceHeight > 0 ? referenceHeight : Screen::ReferenceHeight());
    // Without a usable reference size the ratios below would divide by zero, so units count as
    // pixels.
    if (refW <= 0 || refH <= 0) return 1;
    // Blends the two axis ratios on a log scale, so 0.5 treats a wider and a taller screen alike.
    const float byWidth = std::log2(static_cast<float>(Screen::Width()) / refW);
    const float byHeight = std::log2(static_cast<float>(Screen::Height()) / refH);
    const float m = Clamp01(matchWidthOrHeight);
    // With a 1080 x 1920 reference on a 2160 x 1920 screen, byWidth is 1 and byHeight is 0; a
    // match of 0.5 gives 2^0.5, about 1.41, where a plain average of the ratios would give 1.5.
    return std::exp2(byWidth + (byHeight - byWidth) * m);
}

ScreenRect Canvas::Rect() const {
    return {0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

Canvas::Canvas() {
    // The drawing system is handed a plain pointer, so the destructor has to take it off the list
    // again.
    DrawingSystem::Join(this);
}

Canvas::~Canvas() {
    DrawingSystem::Leave(this);
}

void Canvas::SetUp() {
    // The canvas sits at the screen's origin so that its elements' positions are screen pixels.
    Vector3 p = transform().position();
    // Only x and y are reset; z keeps the value it was given. Identity rotation and unit scale
    // keep one local unit of a child equal to one pixel.
    transform().SetPosition({0, 0, p.z});
    transform().SetRotation(Quaternion::Identity());
    transform().SetLocalScale(Vector3::One());
}

// A canvas with no canvas above it sorts itself even when overrideSorting is off. The search
// starts at the parent, since starting at this object would find this canvas itself.
bool Canvas::SortsItself() const {
    const Transform* parent = transform().parent();
    return overrideSorting || !parent || Canvas::Of(parent->gameObject()) == nullptr;
}

// Narrower than SortsItself: it tests the flag alone. The hierarchy walk uses it to skip children
// that are visited as canvases of their own.
bool IsSortedCanvas(const GameObject& obj) {
    const Canvas* c = obj.GetComponent<Canvas>();
    return c && c->overrideSorting;
}

// The walk starts at the object itself, so an object holding a canvas gets its own. Null means
// there is no canvas up to the root.
Canvas* Canvas::Of(const GameObject& obj) {
    for (const Transform* t = &obj.transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>()) return c;
    return nullptr;
}

// ---- RectTransform -----------------------------------------------------------------------------

namespace {

// Both members are in screen pixels. The pivot point is kept beside the rectangle because a
// child's local position is measured from its parent's pivot, not from the rectangle's corner.
struct Placement {
    ScreenRect rect;
    Vector3 pivotPoint;  // where the transform goes
};

// Declared ahead because it and OwnPlacement call each other, one step up the hierarchy each
// round, until a canvas or a parentless object ends the climb.
Placement ParentPlacement(const GameObject& obj);

// Anchors are fractions of the parent and are already in pixels once multiplied; only sizeDelta
// and anchoredPosition are in reference units and need the scale. In a 1080-wide parent at scale
// 1, anchors 0 to 1 with sizeDelta.x -40 and pivot 0.5 give a width of 1040, a pivot at 540 and a
// left edge at 20.
Placement Place(const RectTransform& rt, const ScreenRect& parent, float scale) {
    const float ax0 = parent.x + rt.anchorMin.x * parent.w,
                ay0 = parent.y + rt.anchorMin.y * parent.h;
    const float ax1 = parent.x + rt.anchorMax.x * parent.w,
                ay1 = parent.y + rt.anchorMax.y * parent.h;
    const float w = (ax1 - ax0) + rt.sizeDelta.x * scale;
    const float h = (ay1 - ay0) + rt.sizeDelta.y * scale;
    // The pivot is placed at the same fraction of the anchors' span as it has in the element, then
    // shifted. When both anchors coincide the span is zero and the pivot fraction has no effect
    // here.
    const float px = ax0 + (ax1 - ax0) * rt.pivot.x + rt.anchoredPosition.x * scale;
    const float py = ay0 + (ay1 - ay0) * rt.pivot.y + rt.anchoredPosition.y * scale;
    return {{px - w * rt.pivot.x, py - h * rt.pivot.y, w, h}, {px, py, 0}};
}

// Outside a canvas the scale is 1, so reference units are pixels there.
float ScaleOf(const GameObject& obj) {
    Canvas* c = Canvas::Of(obj);
    return c ? c->ScaleFactor() : 1.f;
}

// The rectangle (and pivot) an object's children lay out in.
Placement OwnPlacement(const GameObject& obj) {
    // The canvas is tested before the RectTransform, so an object with both covers the screen. Its
    // pivot point is the origin, where Canvas::SetUp puts the transform.
    if (const auto* c = obj.GetComponent<Canvas>()) return {c->Rect(), {0, 0, 0}};
    if (const auto* rt = obj.GetComponent<RectTransform>()) {
        // The parent's rectangle is computed anew from its anchors, not read from its transform,
        // so the result does not depend on whether the parent has been laid out yet.
        Placement parent = ParentPlacement(obj);
        return Place(*rt, parent.rect, ScaleOf(obj));
    }
    // A plain object between elements: its children lay out in its parent's rectangle, around
    // its own position.
    Placement p = ParentPlacement(obj);
    Vector3 at = obj.transform().position();
    p.pivotPoint = {at.x, at.y, 0};
    return p;
}

Placement ParentPlacement(const GameObject& obj) {
    const Transform* parent = obj.transform().parent();
    if (!parent) {
        return {{0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())},
                {0, 0, 0}};
    }
    return OwnPlacement(parent->gameObject());
}

}  // namespace

ScreenRect RectTransform::LayoutRect() const {
    return Place(*this, ParentPlacement(gameObject()).rect, ScaleOf(gameObject())).rect;
}

// Stores the size and sets the position as an offset from the parent's pivot. Because that is a
// local position, a child stays with a parent that code has moved.
void RectTransform::Layout() {
    const GameObject& obj = gameObject();
    if (obj.GetComponent<Canvas>()) {  // a canvas covers the screen whatever its anchors say
        ScreenRect screen = Canvas::Of(obj)->Rect();
        sizePixels_ = {screen.w, screen.h, 0};
        return;
    }
    Placement parent = ParentPlacement(obj);
    Placement own = Place(*this, parent.rect, ScaleOf(obj));
    sizePixels_ = {own.rect.w, own.rect.h, 0};
    Vector3 local = transform().localPosition();
    Vector3 offset = own.pivotPoint - parent.pivotPoint;
    if (const Transform* p = transform().parent()) {
        // The offset is in screen pixels but local positions are multiplied by the parent's scale,
        // so it is divided out first: 60 pixels under a parent scaled by 2 becomes 30. A zero
        // scale cannot be divided out and leaves the pixel offset as it is.
        Vector3 s = p->lossyScale();
        if (s.x != 0) offset.x /= s.x;
        if (s.y != 0) offset.y /= s.y;
    }
    transform().SetLocalPosition({offset.x, offset.y, local.z});
}

void RectTransform::SetUp() {
    Layout();
}

ScreenRect RectTransform::Rect() const {
    // A canvas covers the screen (a nested one too: a modal panel's backdrop).
    if (const auto* c = canvas_.Of(gameObject())) return c->Rect();
    Vector3 p = transform().position();
    Vector3 s = transform().lossyScale();
    // The absolute value keeps width and height positive for a mirrored element, so Contains still
    // works on the result.
    const float w = sizePixels_.x * std::fabs(s.x), h = sizePixels_.y * std::fabs(s.y);
    return {p.x - w * pivot.x, p.y - h * pivot.y, w, h};
}

// ---- Graphics
// ------------------------------------------------------------------------------------

UiGraphic::UiGraphic() {
    // This runs before the Image or Text part of the object exists, so the pointer can be listed
    // here but DrawUi cannot be called through it yet.
    DrawingSystem::Join(this);
}

UiGraphic::~UiGraphic() {
    DrawingSystem::Leave(this);
}

ScreenRect UiGraphic::Rect() const {
    // Without a RectTransform the graphic is centred on its position and sized by NaturalSize.
    // Text does not override that, so such a label has an empty rectangle at its position.
    if (const auto* rt = rectTransform_.Of(gameObject())) return rt->Rect();
    Vector3 p = transform().position();
    Vector3 s = transform().lossyScale();
    Vector3 size = NaturalSize(ScaleOf(gameObject()));
    const float w = size.x * std::fabs(s.x), h = size.y * std::fabs(s.y);
    return {p.x - w * 0.5f, p.y - h * 0.5f, w, h};
}

void ReadContent(const ContentNode& n, LoadContext& ctx, ImageFill& out) {
    // The names stand in the order of the enum's values; keep the two in step when adding one.
    ReadChoice(n, ctx, out, {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"});
}

void ReadContent(const ContentNode& n, LoadContext& ctx, TextAnchor& out) {
    ReadChoice(n, ctx, out, {"Left", "Center", "Right"});
}

void Image::LoadResources(Renderer& r) {
    // Set before anything can fail, so EnsureLoaded does not retry a missing or unreadable sprite
    // on every draw.
    loadedFor_ = &r;
    texture_ = kNoTexture;
    if (sprite.empty()) return;
    // SVG art is rasterised at the canvas scale, the size it is drawn at, so it stays crisp;
    // the scale is quantised so that images share textures.
    const std::filesystem::path file = Runtime::Current()->content().Resolve(sprite);
    const bool svg = file.extension() == ".svg" || file.extension() == ".SVG";
    float raster = 1.f;
    if (svg) {
        // The lower bound also keeps the logarithm below finite.
        raster = std::clamp(ScaleOf(gameObject()), 0.05f, 8.f);
        // Rounds to quarter powers of two, steps of about 1.19. A scale of 1.3 has a log2 of about
        // 0.38, times 4 is 1.51, which rounds to 2 and gives 2^0.5, about 1.41.
        raster = std::exp2(std::round(std::log2(raster) * 4.f) / 4.f);
    }
    std::string error;
    texture_ = r.RequestTexture(file, raster, &error);
    if (texture_ == kNoTexture) {
        // A file that could not be read was reported at set-up.
        if (spriteSize_.x > 0 || !IsSetUp())
            Log::Error("image on '" + gameObject().name() + "': " + error);
        return;
    }
    if (spriteSize_.x <= 0) {  // the sprite was set after set-up
        Vec2i size = Renderer::ImageFileSize(file, nullptr);
        spriteSize_ = {static_cast<float>(size.x), static_cast<float>(size.y), 0};
    }
}

void Image::SetUp() {
    if (sprite.empty()) return;
    // Read without a window, so the element has its size for layout and pointers headless too.
    std::string error;
    Vec2i size = Renderer::ImageFileSize(Runtime::Current()->content().Resolve(sprite), &error);
    // A width of 0 is how a failed read shows; the stored size is then zero too.
    if (size.x == 0) Log::Error("image on '" + gameObject().name() + "': " + error);
    spriteSize_ = {static_cast<float>(size.x), static_cast<float>(size.y), 0};
}

Vector3 Image::SpriteSize() const {
    return spriteSize_;
}

Vector3 Image::NaturalSize(float canvasScale) const {
    // One sprite pixel counts as one reference unit: a 200-pixel sprite at canvas scale 1.5 is 300
    // pixels wide.
    return spriteSize_ * canvasScale;
}

void Image::DrawUi(Renderer& r, const ScreenRect& rect, float canvasScale) {
    if (!enabled || fillAmount <= 0.f) return;
    EnsureLoaded(r);
    if (texture_ == kNoTexture) {
        if (!sprite.empty()) return;  // a sprite that failed to load was reported at load
        ScreenRect f = rect;
        // Content and code can write fillAmount directly, past the clamp in SetFillAmount, so it
        // is clamped again before it scales the rectangle.
        const float a = Clamp01(fillAmount);
        // The two directions that start at the far side move the origin as well as shrinking:
        // RightToLeft at 0.25 of a 200-pixel width starts at x + 150 and is 50 wide.
        switch (fillDirection) {
            case ImageFill::LeftToRight:
                f.w *= a;
                break;
            case ImageFill::RightToLeft:
                f.x += f.w * (1 - a);
                f.w *= a;
                break;
            case ImageFill::BottomToTop:
                f.h *= a;
                break;
            case ImageFill::TopToBottom:
                f.y += f.h * (1 - a);
                f.h *= a;
                break;
        }
        r.DrawRect(f.x, f.y, f.w, f.h, color);
        return;
    }
    ScreenRect box = rect;
    if (preserveAspect && spriteSize_.x > 0 && spriteSize_.y > 0) {
        // The smaller ratio makes the sprite fit both ways. A 50 x 50 sprite in a 200 x 100 box
        // gets a ratio of 2, is drawn 100 x 100, and is moved right by 50 to stay centred.
        const float s = std::min(box.w / spriteSize_.x, box.h / spriteSize_.y);
        const float w = spriteSize_.x * s, h = spriteSize_.y * s;
        box = {box.x + (box.w - w) * 0.5f, box.y + (box.h - h) * 0.5f, w, h};
    }
    const float angle = transform().rotation().PlanarAngle();
    const float cx = box.x + box.w * 0.5f, cy = box.y + box.h * 0.5f;
    if (fillAmount >= 1.f) {
        r.DrawSprite(texture_, cx, cy, box.w, box.h, angle, color);
    } else {
        // The fill directions name the same sides in both enums.
        r.DrawFilledSprite(texture_, cx, cy, box.w, box.h, angle, color, fillAmount,
                           static_cast<FillDirection>(fillDirection));
    }
}

// Loads nothing itself; it drops what belonged to the earlier renderer. Shown never asks for fewer
// than 1 pixel, so a fontPixels_ of 0 forces a font load at the next draw, and an unset fitFont_
// forces a new fit.
void Text::LoadResources(Renderer& r) {
    loadedFor_ = &r;
    font_ = kNoFont;
    fontPixels_ = 0;
    fitFont_ = kNoFont;
    fitW_ = -1;
}

void ReadContent(const ContentNode& n, LoadContext& ctx, TextFit& out) {
    ReadChoice(n, ctx, out, {"None", "Shrink", "Wrap"});
}

namespace {
// A label's font measured through the renderer, loaded at each size it is tried at.
class FontMetrics final : public TextMetrics {
  public:
    // Holds references to the renderer, the label and its reported flag, so it must not outlive
    // them; Refit uses one as a local.
    FontMetrics(Renderer& r, const Text& t, bool& reported) : r_(r), t_(t), reported_(reported) {}
    // Remembers only the last size asked for, which spares a font lookup for each line measured at
    // the same size.
    FontId At(int pixels) {
        if (pixels != pixels_) {
            pixels_ = pixels;
            font_ = LoadTextFont(r_, t_.font, t_.bold, pixels, t_.gameObject(), reported_);
        }
        return font_;
    }
    float LineWidth(int pixels, std::string_view line) override {
        return static_cast<float>(r_.LineWidth(At(pixels), line));
    }
    float LineSkip(int pixels) override { return static_cast<float>(r_.LineSkip(At(pixels))); }

  private:
    Renderer& r_;
    const Text& t_;
    bool& reported_;
    int pixels_ = 0;
    FontId font_ = kNoFont;
};
}  // namespace

void Text::Refit(Renderer& r, float boxW, float boxH, int pixels) {
    // The fit is reused while its inputs match. The text is compared last, after the cheap number
    // tests.
    if (fitFont_ != kNoFont && boxW == fitW_ && boxH == fitH_ && pixels == fitWanted_ && text == fitFor_) return;
    fitFor_.assign(text);
    fitW_ = boxW;
    fitH_ = boxH;
    fitWanted_ = pixels;
    // The usual case, a label that fits as it is, is measured at the size already loaded.
    if (font_ != kNoFont && text.find('\n') == std::string::npos &&
        static_cast<float>(r.LineWidth(font_, text)) <= boxW && static_cast<float>(r.LineSkip(font_)) <= boxH) {
        // The label has no line break and fits both ways, so its text is drawn unchanged in the
        // font already loaded and FitText is not run.
        fitted_.assign(text);
        fitPixels_ = pixels;
        fitFont_ = font_;
        return;
    }
    FontMetrics metrics(r, *this, reported_);
    // The floor for shrinking: 48 pixels at a minFontScale of 0.4 gives 19.2, rounded to 19. It is
    // never below 1, even for a tiny label.
    const int smallest = std::max(1, static_cast<int>(std::lround(static_cast<float>(pixels) * Clamp01(minFontScale))));
    const FittedText fitted = FitText(text, boxW, boxH, pixels, smallest, fit, metrics, fitted_, scratch_);
    fitPixels_ = fitted.pixels;
    fitFont_ = metrics.At(fitted.pixels);
}

// Shared by PrepareDraw and DrawUi so that both use the same font and string. The returned view
// points into text or fitted_, so it must be used before either changes.
bool Text::Shown(Renderer& r, float canvasScale, FontId& drawn, std::string_view& shown) {
    if (text.empty()) return false;
    EnsureLoaded(r);
    // The font is loaded for the canvas scale; the object's own scale (a punch) stretches the
    // rendered label, so a label being punched is neither rendered nor loaded again.
    const int pixels = std::clamp(static_cast<int>(std::lround(fontSize * canvasScale)), 1, 2048);
    if (pixels != fontPixels_) {
        // Done at the first draw and when the screen or the scale changes, not every frame.
        fontPixels_ = pixels;
        font_ = LoadTextFont(r, font, bold, pixels, gameObject(), reported_);
    }
    if (font_ == kNoFont) return false;
    drawn = font_;
    shown = text;
    const auto* box = fit == TextFit::None ? nullptr : gameObject().GetComponent<RectTransform>();
    if (box) {
        // The box is the laid-out size, without the transform's scale, so it stays constant during
        // a punch and the fit is kept.
        const Vector3 size = box->SizePixels();
        Refit(r, size.x, size.y, pixels);
        // If the fit has no font, the label is still drawn, unfitted, at the wanted size.
        if (fitFont_ != kNoFont) {
            drawn = fitFont_;
            shown = fitted_;
        }
    }
    return true;
}

void Text::PrepareDraw(Renderer& r, float canvasScale) {
    FontId drawn = kNoFont;
    std::string_view shown;
    // Measuring renders the label into the renderer's text cache, where the draw finds it.
    if (Shown(r, canvasScale, drawn, shown)) r.MeasureText(drawn, shown, ToTextAlign(alignment));
}

void Text::DrawUi(Renderer& r, const ScreenRect& rect, float canvasScale) {
    FontId drawn = kNoFont;
    std::string_view shown;
    if (!Shown(r, canvasScale, drawn, shown)) return;
    const float stretch = std::fabs(transform().lossyScale().y);
    const TextAlign align = ToTextAlign(alignment);
    if (outlineWidth > 0 && outlineColor.a > 0) {
        // The outline is at least one pixel wide, so it does not fade away on small screens.
        const float o = std::max(1.f, outlineWidth * canvasScale);
        // The diagonal offsets are about 1/sqrt(2), which puts all eight copies at nearly the same
        // distance. At an offset of 3 pixels a diagonal copy moves 2.1 each way.
        static constexpr float kAround[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
        for (const auto& d : kAround)
            r.DrawText(drawn, shown, rect.x + d[0] * o, rect.y + d[1] * o, rect.w, rect.h, outlineColor, align, stretch);
    }
    // Drawn after the outline copies so that the label's own colour lies on top of them.
    r.DrawText(drawn, shown, rect.x, rect.y, rect.w, rect.h, color, align, stretch);
}

// ---- Button and joystick
// -------------------------------------------------------------------------

void Button::PointerClick(const PointerEvent& e) {
    if (interactable) onClick.Raise();
}

void Joystick::PointerDown(const PointerEvent& e) {
    // A press deflects the stick at once, without waiting for the first drag.
    Follow(e.position);
}

void Joystick::PointerDrag(const PointerEvent& e) {
    Follow(e.position);
}

void Joystick::PointerUp(const PointerEvent& e) {
    input_ = {};
    // The handle goes back only if a rest position was saved; otherwise a release would send it to
    // local zero.
    if (handle && handleSaved_) handle->SetLocalPosition(handleRest_);
}

void Joystick::Follow(Vector3 pointer) {
    Vector3 centre = transform().position();
    const float range = handleRange * ScaleOf(gameObject());
    // Guards the division below. The stick then reads zero and the handle stays where it is.
    if (range <= 0) {
        input_ = {};
        return;
    }
    Vector3 d = (pointer - centre) / range;
    d.z = 0;
    float len = d.Length();
    // With a range of 100 pixels and the pointer 150 to the right, d.x is 1.5 and is cut to 1.
    // Dividing by the length keeps the direction, which clamping each axis would not.
    if (len > 1) d = d / len;
    // The dead zone is compared with the deflection as a fraction of the range, so 0.2 of a
    // 100-pixel range is 20 pixels. Past it the value starts at the true deflection, not at 0.
    input_ = len < deadZone ? Vector3{} : d;
    if (handle) {
        // Saved once, before the first move, so a second press cannot record a displaced handle as
        // the rest position.
        if (!handleSaved_) {
            handleRest_ = handle->localPosition();
            handleSaved_ = true;
        }
        // Here len is in units of the range, so dividing the pixel offset by it leaves exactly the
        // range: 150 / 1.5 = 100. The handle follows the pointer inside the dead zone too.
        Vector3 clamped = len > 1 ? (pointer - centre) / len : pointer - centre;
        handle->SetPosition({centre.x + clamped.x, centre.y + clamped.y, handle->position().z});
    }
}

// ---- Content
// -------------------------------------------------------------------------------------

SF_REGISTER(Canvas) {
    // Each Range applies to the Field just before it. The reference sizes allow 0 because that
    // selects the project's resolution.
    t.Field("sortOrder", &Canvas::sortOrder)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("referenceWidth", &Canvas::referenceWidth).Range(0, content_range::kResolutionMax)
        .Field("referenceHeight", &Canvas::referenceHeight).Range(0, content_range::kResolutionMax)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight).Range(0, 1)
        .ExecutionOrder(-1000);
}
SF_REGISTER(RectTransform) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition).Range(-1e5, 1e5)
        .Field("sizeDelta", &RectTransform::sizeDelta).Range(-1e5, 1e5)
        .ExecutionOrder(-1000);
}
SF_REGISTER(Image) {
    t.Field("sprite", &Image::sprite).File(&Renderer::ImageFileProblem)
        .Field("color", &Image::color)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillDirection", &Image::fillDirection)
        .Field("enabled", &Image::enabled)
        .Field("raycastTarget", &Image::raycastTarget)
        .Field("preserveAspect", &Image::preserveAspect);
}
SF_REGISTER(Text) {
    t.Field("text", &Text::text)
        .Field("color", &Text::color)
        .Field("fontSize", &Text::fontSize).Range(1, 1000)
        .Field("alignment", &Text::alignment)
        .Field("bold", &Text::bold)
        .Field("font", &Text::font).File(&Renderer::FontFileProblem)
        .Field("fit", &Text::fit)
        .Field("minFontScale", &Text::minFontScale).Range(0.05, 1)
        .Field("outlineColor", &Text::outlineColor)
        .Field("outlineWidth", &Text::outlineWidth).Range(0, 100)
        .Field("raycastTarget", &Text::raycastTarget);
}
SF_REGISTER(Button) {
    t.Field("onClick", &Button::onClick).Field("interactable", &Button::interactable);
}
SF_REGISTER(Joystick) {
    t.Field("handleRange", &Joystick::handleRange)
        .Field("deadZone", &Joystick::deadZone)
        .Field("handle", &Joystick::handle);
}

}  // namespace sf

#include "platform/core/world.hpp"

namespace sf {

// Fills the list with the canvases that are drawn on their own, lowest sortOrder first, replacing
// what it held. The fallback sort swaps only on a strictly greater order, so 2, 0, 0 becomes 0, 0,
// 2 with the two zeros in their first order. The pointers are borrowed, so the list has to be
// collected again after canvases are destroyed.
void CollectRootCanvases(World& world, std::vector<Canvas*>& canvases) {
    // The drawing system lists the canvases; only a world without one is searched.
    if (DrawingSystem* drawing = DrawingSystem::Current(); drawing && &drawing->world() == &world) {
        drawing->RootCanvases(canvases);
        return;
    }
    canvases.clear();
    world.FindComponents(canvases);
    // Nested canvases are drawn with the canvas above them unless they sort themselves.
    std::erase_if(canvases, [](Canvas* c) { return !c->SortsItself(); });
    // Few canvases: an insertion sort keeps equal sortOrders in scene order and allocates nothing.
    for (std::size_t i = 1; i < canvases.size(); ++i)
        for (std::size_t j = i; j > 0 && canvases[j - 1]->sortOrder > canvases[j]->sortOrder; --j)
            std::swap(canvases[j - 1], canvases[j]);
}

}  // namespace sf
