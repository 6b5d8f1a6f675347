#pragma once
// Drawing a frame: the world (sprites, shapes, particles) through the main camera, then the UI
// canvases, then the overlay GUI pass, into the window the app attached (or the off-screen
// frame of a headless run).
//
// World drawables are drawn far to near: a larger world z is farther from the camera (which
// looks along +z), so it is drawn first; at equal z a lower orderInLayer is drawn first, and
// equal keys keep scene order. Resources (textures, fonts) load when an object is first drawn,
// never per frame and never for what is not drawn: a headless run that draws no frame
// rasterises nothing. The renderer keeps textures across scenes.
//
// The same system moves the cameras in the late-frame phase (after the tweens), so a camera
// follows where its target ended up this frame.
//
// What the system visits every frame (world drawables, canvases, virtual cameras, camera rigs)
// is listed with it: a component joins the list of the runtime that is current when it is made
// and leaves when it is freed, so no frame searches the objects for them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/scene/material.hpp"

namespace sf {

class Window;
class Renderer;
class Camera;
class Canvas;
class CameraRig;
class VirtualCamera;
class UiGraphic;
class DrawingSystem;

// An axis-aligned box in world units.
struct Bounds {
    Vector3 center{}, extents{};  // extents: half the size
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.f; }
    bool Contains(Vector3 p) const {
        return p.x >= center.x - extents.x && p.x <= center.x + extents.x &&
               p.y >= center.y - extents.y && p.y <= center.y + extents.y;
    }
};

struct DrawContext {
    Renderer& renderer;
    const Camera& camera;
    float pixelsPerUnit;  // screen pixels per world unit of the camera
    Vector3 ToScreen(Vector3 world) const;
};

// Base of everything drawn in the world.
class Drawable : public Component {
  public:
    Drawable();
    ~Drawable() override;
    int orderInLayer = 0;
    // Its material; content names the shader with the "shader" field. Drawing ignores it.
    Material material;

    float Depth() const;
    virtual void Draw(DrawContext& ctx) = 0;
    virtual void LoadResources(Renderer& r) {}
    virtual Bounds WorldBounds() const = 0;

    // The renderer this drawable's resources were loaded with.
    const void* LoadedFor() const { return loadedFor_; }
    void MarkLoaded(const void* renderer) { loadedFor_ = renderer; }

  private:
    friend class DrawingSystem;
    const void* loadedFor_ = nullptr;
    DrawingSystem* listedBy_ = nullptr;
};

class DrawingSystem : public RuntimeSystem {
  public:
    explicit DrawingSystem(Runtime& rt);
    ~DrawingSystem() override;

    // Draws into this window from now on (null: stop drawing). Sets the screen size; what is
    // drawn loads its resources at its first draw.
    void AttachWindow(Window* window);
    Window* window() const { return window_; }
    // Skips drawing (a headless run draws only the frames it keeps); the overlay pass and the
    // cameras still run.
    void SetDrawEnabled(bool on) { drawEnabled_ = on; }
    // After the first frame of a scene is drawn, have the renderer rasterise on its worker the
    // art of what the scene holds but did not show (switched-off objects: other backgrounds,
    // panels, effects), so showing it later costs its frame nothing. On for a window (set when
    // one is attached); a headless run rasterises only what it draws.
    void SetPreload(bool on) { preload_ = on; }

    void LateFrame(float dt) override;
    void Draw() override;
    void PointerPhase() override;
    void SceneLoaded() override { preloaded_ = false; }
    // The project's font must be a font (Renderer::FontFileProblem).
    std::string ContentFileProblem(const ProjectSettings& project) override;
    // The system is short of memory: the art goes (Renderer::DropTextures) and comes back as it
    // is drawn again.
    void LowMemory() override;

    static DrawingSystem* Current();
    World& world() const { return rt_.world(); }

    // The lists. Join adds the component to the current runtime's system (none: not listed);
    // Leave takes it out of the one it joined.
    static void Join(Drawable* d);
    static void Leave(Drawable* d);
    static void Join(Canvas* c);
    static void Leave(Canvas* c);
    static void Join(VirtualCamera* v);
    static void Leave(VirtualCamera* v);
    static void Join(CameraRig* r);
    static void Leave(CameraRig* r);
    static void Join(UiGraphic* g);
    static void Leave(UiGraphic* g);
    // The live canvases that are not inside another canvas, by sortOrder then scene order.
    void RootCanvases(std::vector<Canvas*>& out) const;
    // Every UI graphic made while this system's runtime was current and not yet freed, in no
    // particular order.
    const std::vector<UiGraphic*>& UiGraphics() const { return graphicList_; }

  private:
    struct Item {
        Drawable* drawable;
        float depth;
        int order;
        std::uint64_t objectSeq, componentSeq;  // scene order
    };
    void SyncScreenSize();
    void CollectWorld(Renderer& r);  // this frame's drawables, in draw order, resources asked for
    void DrawWorld(Renderer& r);
    void DrawUi(Renderer& r);
    void RunOverlay();
    void Preload(Renderer& r);

    Runtime& rt_;
    Window* window_ = nullptr;
    bool drawEnabled_ = true;
    bool preload_ = false, preloaded_ = false;
    int screenW_ = 0, screenH_ = 0;
    std::vector<Drawable*> drawables_;
    std::vector<Canvas*> canvasList_;
    std::vector<VirtualCamera*> cameraList_;
    std::vector<CameraRig*> rigList_;
    std::vector<UiGraphic*> graphicList_;
    std::vector<Item> items_;
    std::vector<Canvas*> canvases_;             // scratch: this frame's root canvases
    std::vector<VirtualCamera*> liveCameras_;   // the active virtual cameras, in scene order
    std::uint64_t liveCamerasAt_ = 0;           // the world's LifeChanges() they were listed at
    bool liveCamerasStale_ = true;              // a camera joined or left since
};

}  // namespace sf
