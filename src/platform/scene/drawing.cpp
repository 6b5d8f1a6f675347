#include "platform/scene/drawing.hpp"

#include <algorithm>

#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/render/renderer.hpp"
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

Drawable::Drawable() {
    DrawingSystem::Join(this);
}

Drawable::~Drawable() {
    DrawingSystem::Leave(this);
}

namespace {

// A listed component is visited while it is alive, started and on an active object.
bool Visited(const Component* c) {
    return c->IsAlive() && c->IsStarted() && c->gameObject().IsAlive() &&
           c->gameObject().activeInHierarchy();
}

template <class T>
void JoinList(std::vector<T*>& list, T* c, DrawingSystem*& listedBy, DrawingSystem* system) {
    if (!system) return;
    list.push_back(c);
    listedBy = system;
}

template <class T>
void LeaveList(std::vector<T*>& list, T* c, DrawingSystem*& listedBy) {
    if (!listedBy) return;
    std::erase(list, c);
    listedBy = nullptr;
}

bool BeforeInScene(const Component* a, const Component* b) {
    const std::uint64_t oa = a->gameObject().Sequence(), ob = b->gameObject().Sequence();
    if (oa != ob) return oa < ob;
    return a->Sequence() < b->Sequence();
}

}  // namespace

DrawingSystem::DrawingSystem(Runtime& rt)
    : rt_(rt), screenW_(Screen::Width()), screenH_(Screen::Height()) {
    drawables_.reserve(512);
    canvasList_.reserve(16);
    graphicList_.reserve(128);
    cameraList_.reserve(8);
    rigList_.reserve(4);
    items_.reserve(512);
    canvases_.reserve(16);
    liveCameras_.reserve(8);
}

DrawingSystem::~DrawingSystem() {
    if (window_) Screen::SetSize(Screen::ReferenceWidth(), Screen::ReferenceHeight());
    // Whatever outlives the system must not leave it later.
    for (Drawable* d : drawables_) d->listedBy_ = nullptr;
    for (Canvas* c : canvasList_) c->listedBy_ = nullptr;
    for (VirtualCamera* v : cameraList_) v->listedBy_ = nullptr;
    for (CameraRig* r : rigList_) r->listedBy_ = nullptr;
    for (UiGraphic* g : graphicList_) g->listedBy_ = nullptr;
}

void DrawingSystem::Join(Drawable* d) {
    if (DrawingSystem* s = Current()) JoinList(s->drawables_, d, d->listedBy_, s);
}
void DrawingSystem::Leave(Drawable* d) {
    if (d->listedBy_) LeaveList(d->listedBy_->drawables_, d, d->listedBy_);
}
void DrawingSystem::Join(Canvas* c) {
    if (DrawingSystem* s = Current()) JoinList(s->canvasList_, c, c->listedBy_, s);
}
void DrawingSystem::Leave(Canvas* c) {
    if (c->listedBy_) LeaveList(c->listedBy_->canvasList_, c, c->listedBy_);
}
void DrawingSystem::Join(VirtualCamera* v) {
    if (DrawingSystem* s = Current()) {
        JoinList(s->cameraList_, v, v->listedBy_, s);
        s->liveCamerasStale_ = true;
    }
}
void DrawingSystem::Leave(VirtualCamera* v) {
    if (DrawingSystem* s = v->listedBy_) {
        LeaveList(s->cameraList_, v, v->listedBy_);
        s->liveCamerasStale_ = true;
    }
}
void DrawingSystem::Join(CameraRig* r) {
    if (DrawingSystem* s = Current()) JoinList(s->rigList_, r, r->listedBy_, s);
}
void DrawingSystem::Leave(CameraRig* r) {
    if (r->listedBy_) LeaveList(r->listedBy_->rigList_, r, r->listedBy_);
}

void DrawingSystem::Join(UiGraphic* g) {
    if (DrawingSystem* s = Current()) JoinList(s->graphicList_, g, g->listedBy_, s);
}
void DrawingSystem::Leave(UiGraphic* g) {
    if (g->listedBy_) LeaveList(g->listedBy_->graphicList_, g, g->listedBy_);
}

void DrawingSystem::RootCanvases(std::vector<Canvas*>& out) const {
    out.clear();
    for (Canvas* c : canvasList_) {
        if (!c->IsAlive() || !c->gameObject().IsAlive() || !c->gameObject().activeInHierarchy())
            continue;
        // Nested canvases are drawn with the canvas above them unless they sort themselves.
        if (!c->SortsItself()) continue;
        out.push_back(c);
    }
    // Few canvases: an insertion sort by sortOrder, then scene order, allocates nothing.
    auto before = [](const Canvas* a, const Canvas* b) {
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        return BeforeInScene(a, b);
    };
    for (std::size_t i = 1; i < out.size(); ++i)
        for (std::size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j - 1], out[j]);
}

DrawingSystem* DrawingSystem::Current() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->FindSystem<DrawingSystem>() : nullptr;
}

void DrawingSystem::AttachWindow(Window* window) {
    window_ = window;
    preload_ = window_ && !window_->IsHeadless();
    preloaded_ = false;
    if (!window_) Screen::SetSize(Screen::ReferenceWidth(), Screen::ReferenceHeight());
    SyncScreenSize();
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

void DrawingSystem::PointerPhase() {
    SyncScreenSize();
}

void DrawingSystem::LateFrame(float dt) {
    // The active cameras in scene order, so that of equal priorities the first one is live: made
    // again only after a camera joined or left or the world switched or destroyed something.
    const std::uint64_t changes = rt_.world().LifeChanges();
    if (liveCamerasStale_ || changes != liveCamerasAt_) {
        liveCamerasStale_ = false;
        liveCamerasAt_ = changes;
        liveCameras_.clear();
        for (VirtualCamera* v : cameraList_)
            if (v->IsAlive() && v->gameObject().IsAlive() && v->gameObject().activeInHierarchy())
                liveCameras_.push_back(v);
        for (std::size_t i = 1; i < liveCameras_.size(); ++i)
            for (std::size_t j = i; j > 0 && BeforeInScene(liveCameras_[j], liveCameras_[j - 1]); --j)
                std::swap(liveCameras_[j - 1], liveCameras_[j]);
    }
    for (VirtualCamera* v : liveCameras_)
        if (v->IsStarted()) v->Track(dt);
    for (CameraRig* rig : rigList_)
        if (Visited(rig)) rig->Follow(liveCameras_, dt);
}

void DrawingSystem::Draw() {
    // The frame's scene builds, set-ups and new textures have looked at each picture file once;
    // the next frame looks again, so a picture changed on disk is measured anew.
    struct EndCheckRound {
        ~EndCheckRound() { Renderer::EndImageCheckRound(); }
    } endCheckRound;
    if (!window_ || !drawEnabled_) {
        RunOverlay();
        return;
    }
    SyncScreenSize();
    Renderer& r = window_->renderer();
    Camera* cam = Camera::Main();
    r.BeginFrame(cam ? cam->background : kNoCameraBackground);
    CollectWorld(r);
    // What this frame shows for the first time is asked for first and rasterised by the
    // renderer's workers and this thread at once, then drawn in order.
    VisitUi(rt_.world(), canvases_, [&r](UiGraphic& g, float) { g.EnsureLoaded(r); });
    // While the workers make them, this thread renders the frame's new text labels, which it
    // would otherwise render after the last picture came.
    if (r.PreloadTextures() > 0) VisitUi(rt_.world(), canvases_, [&r](UiGraphic& g, float scale) { g.PrepareDraw(r, scale); });
    DrawWorld(r);
    DrawUi(r);
    window_->gui().NewFrame();
    RunOverlay();
    window_->gui().Render();
    r.EndFrame();
    if (preload_ && !preloaded_) Preload(r);
}

std::string DrawingSystem::ContentFileProblem(const ProjectSettings& project) {
    if (project.font.empty()) return {};
    const std::string problem = Renderer::FontFileProblem(rt_.content().Resolve(project.font));
    return problem.empty() ? problem : "the font '" + project.font + "' " + problem;
}

void DrawingSystem::LowMemory() {
    if (!window_) return;
    window_->renderer().DropTextures();
    preloaded_ = false;  // what is switched off is asked for again after the next frame
}

void DrawingSystem::Preload(Renderer& r) {
    preloaded_ = true;
    // Asking costs nothing; the worker rasterises what was asked for and not yet made.
    for (Drawable* d : drawables_)
        if (d->IsAlive() && d->gameObject().IsAlive() && d->LoadedFor() != &r) d->LoadResources(r);
    for (UiGraphic* g : graphicList_)
        if (g->IsAlive() && g->gameObject().IsAlive() && g->LoadedFor() != &r) g->LoadResources(r);
    r.PreloadTextures();
}

void DrawingSystem::RunOverlay() {
    Overlay::BeginPass(window_ && drawEnabled_ ? &window_->gui() : nullptr);
    rt_.world().ForEachActiveComponent(kDrawGuiHook, [](Component& c) { c.DrawGui(); });
    Overlay::EndPass();
}

void DrawingSystem::CollectWorld(Renderer& r) {
    items_.clear();
    Camera* cam = Camera::Main();
    if (!cam || !cam->IsAlive()) return;
    for (Drawable* d : drawables_) {
        if (!Visited(d)) continue;
        if (d->LoadedFor() != &r) d->LoadResources(r);  // its first draw: once
        items_.push_back({d, d->Depth(), d->orderInLayer, d->gameObject().Sequence(), d->Sequence()});
    }
    // Far (larger z) first; then by order in layer; then scene order.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.depth != b.depth) return a.depth > b.depth;
        if (a.order != b.order) return a.order < b.order;
        if (a.objectSeq != b.objectSeq) return a.objectSeq < b.objectSeq;
        return a.componentSeq < b.componentSeq;
    });
}

void DrawingSystem::DrawWorld(Renderer& r) {
    Camera* cam = Camera::Main();
    if (!cam || !cam->IsAlive()) return;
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
