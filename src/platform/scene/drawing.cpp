#include "platform/scene/drawing.hpp"

#include <algorithm>

#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/render/window.hpp"
#include "platform/scene/camera.hpp"
#include "platform/scene/overlay.hpp"
#include "platform/scene/screen.hpp"
#include "platform/scene/ui.hpp"

namespace sf {

namespace {
std::unique_ptr<RuntimeSystem> MakeDrawing(Runtime& rt) {
    return std::make_unique<DrawingSystem>(rt);
}
[[maybe_unused]] const bool kRegistered = RegisterRuntimeSystem(300, &MakeDrawing);
const Color kNoCameraBackground{0.1f, 0.1f, 0.12f, 1};
}  // namespace

Vector3 DrawContext::ToScreen(Vector3 world) const {
    return camera.WorldToScreenPoint(world);
}

float Drawable::Depth() const {
    return transform().position().z;
}

DrawingSystem::DrawingSystem(Runtime& rt)
    : rt_(rt), screenW_(Screen::Width()), screenH_(Screen::Height()) {
    drawables_.reserve(256);
    items_.reserve(256);
    canvases_.reserve(8);
    rigs_.reserve(4);
    virtualCameras_.reserve(8);
}

DrawingSystem::~DrawingSystem() {
    if (window_) Screen::SetSize(Screen::ReferenceWidth(), Screen::ReferenceHeight());
}

DrawingSystem* DrawingSystem::Current() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->FindSystem<DrawingSystem>() : nullptr;
}

void DrawingSystem::AttachWindow(Window* window) {
    window_ = window;
    if (!window_) Screen::SetSize(Screen::ReferenceWidth(), Screen::ReferenceHeight());
    SyncScreenSize();
    if (window_) LoadAll();
}

void DrawingSystem::SyncScreenSize() {
    if (window_ && window_->Width() > 0 && window_->Height() > 0)
        Screen::SetSize(window_->Width(), window_->Height());
    const int w = Screen::Width(), h = Screen::Height();
    if (w == screenW_ && h == screenH_) return;
    screenW_ = w;
    screenH_ = h;
    // The UI lays out again for the new size (inactive elements too, so they are right when
    // shown). This allocates only on a resize.
    std::vector<RectTransform*> rects;
    rt_.world().FindComponents(rects, true);
    for (RectTransform* r : rects)
        if (r->IsSetUp()) r->Layout();
}

void DrawingSystem::LoadAll() {
    if (!window_) return;
    Renderer& r = window_->renderer();
    std::vector<Drawable*> drawables;
    rt_.world().FindComponents(drawables, true);
    for (Drawable* d : drawables) d->LoadResources(r);
    std::vector<UiGraphic*> graphics;
    rt_.world().FindComponents(graphics, true);
    for (UiGraphic* g : graphics) g->LoadResources(r);
}

void DrawingSystem::SceneLoaded() {
    LoadAll();
}

void DrawingSystem::PointerPhase() {
    SyncScreenSize();
}

void DrawingSystem::LateFrame(float dt) {
    virtualCameras_.clear();
    rt_.world().FindComponents(virtualCameras_);
    for (VirtualCamera* v : virtualCameras_)
        if (v->IsStarted()) v->Track(dt);
    rigs_.clear();
    rt_.world().FindComponents(rigs_);
    for (CameraRig* rig : rigs_)
        if (rig->IsStarted()) rig->Follow(virtualCameras_, dt);
}

void DrawingSystem::Draw() {
    if (!window_ || !drawEnabled_) {
        RunOverlay();
        return;
    }
    SyncScreenSize();
    Renderer& r = window_->renderer();
    Camera* cam = Camera::Main();
    r.BeginFrame(cam ? cam->background : kNoCameraBackground);
    DrawWorld(r);
    DrawUi(r);
    window_->gui().NewFrame();
    RunOverlay();
    window_->gui().Render();
    r.EndFrame();
    ++framesDrawn_;
}

void DrawingSystem::RunOverlay() {
    Overlay::BeginPass(window_ && drawEnabled_ ? &window_->gui() : nullptr);
    rt_.world().ForEachActiveComponent([](Component& c) { c.DrawGui(); });
    Overlay::EndPass();
}

void DrawingSystem::DrawWorld(Renderer& r) {
    Camera* cam = Camera::Main();
    if (!cam || !cam->IsAlive()) return;
    drawables_.clear();
    rt_.world().FindComponents(drawables_);
    items_.clear();
    std::uint32_t seq = 0;
    for (Drawable* d : drawables_) {
        if (!d->IsStarted()) continue;
        if (d->LoadedFor() != &r) d->LoadResources(r);  // made since the last load: once
        items_.push_back({d, d->Depth(), d->orderInLayer, seq++});
    }
    // Far (larger z) first; then by order in layer; then scene order.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.depth != b.depth) return a.depth > b.depth;
        if (a.order != b.order) return a.order < b.order;
        return a.seq < b.seq;
    });
    DrawContext ctx{r, *cam, cam->PixelsPerUnit()};
    for (const Item& item : items_) item.drawable->Draw(ctx);
}

void DrawingSystem::DrawUi(Renderer& r) {
    VisitUi(rt_.world(), canvases_, [&r](UiGraphic& g, float scale) {
        g.EnsureLoaded(r);
        g.DrawUi(r, g.Rect(), scale);
    });
}

}  // namespace sf
