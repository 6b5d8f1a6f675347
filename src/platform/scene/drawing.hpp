#pragma once
// Drawing a frame: the world (sprites, shapes, particles) through the main camera, then the UI
// canvases, then the overlay GUI pass, into the window the app attached (or the off-screen
// frame of a headless run).
//
// World drawables are drawn far to near: a larger world z is farther from the camera (which
// looks along +z), so it is drawn first; at equal z a lower orderInLayer is drawn first, and
// equal keys keep scene order. Resources (textures, fonts) load when a scene has loaded, or
// when an object first draws; never per frame.
//
// The same system moves the cameras in the late-frame phase (after the tweens), so a camera
// follows where its target ended up this frame.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"
#include "platform/scene/material.hpp"

namespace sf {

class Window;
class Renderer;
class Camera;
class Canvas;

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
    int orderInLayer = 0;
    // Its material; content names the shader with the "shader" field. Drawing ignores it.
    Material material;

    float Depth() const;
    virtual void Draw(DrawContext& ctx) = 0;
    virtual void LoadResources(Renderer& r) {}
    virtual Bounds WorldBounds() const = 0;

    // The renderer this drawable's resources were loaded with.
    const void* LoadedFor() const { return _loadedFor; }
    void MarkLoaded(const void* renderer) { _loadedFor = renderer; }

  private:
    const void* _loadedFor = nullptr;
};

class DrawingSystem : public RuntimeSystem {
  public:
    explicit DrawingSystem(Runtime& rt);
    ~DrawingSystem() override;

    // Draws into this window from now on (null: stop drawing). Sets the screen size and loads
    // the resources of what is loaded.
    void AttachWindow(Window* window);
    Window* window() const { return window_; }
    // Skips drawing (a headless run draws only the frames it keeps); the overlay pass and the
    // cameras still run.
    void SetDrawEnabled(bool on) { drawEnabled_ = on; }

    void LateFrame(float dt) override;
    void Draw() override;
    void SceneLoaded() override;
    void PointerPhase() override;

    static DrawingSystem* Current();
    std::uint64_t FramesDrawn() const { return framesDrawn_; }

  private:
    struct Item {
        Drawable* drawable;
        float depth;
        int order;
        std::uint32_t seq;
    };
    void SyncScreenSize();
    void LoadAll();
    void DrawWorld(Renderer& r);
    void DrawUi(Renderer& r);
    void RunOverlay();

    Runtime& rt_;
    Window* window_ = nullptr;
    bool drawEnabled_ = true;
    int screenW_ = 0, screenH_ = 0;
    std::uint64_t framesDrawn_ = 0;
    std::vector<Drawable*> drawables_;
    std::vector<Item> items_;
    std::vector<Canvas*> canvases_;
    std::vector<class CameraRig*> rigs_;
    std::vector<class VirtualCamera*> virtualCameras_;
};

}  // namespace sf
