/*
 * Maps world units to screen pixels for an orthographic view and moves the main view after virtual
 * cameras. Each frame the drawing system first has the virtual cameras track their targets, then
 * hands them to the rig, which picks one and writes its position and size to its own object and
 * Camera. That order matters, because the rig reads the positions tracking has just stored. The
 * screen size and the main camera are shared by the whole process.
 */
#include "platform/scene/camera.hpp"

#include <cmath>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/drawing.hpp"
#include "platform/scene/screen.hpp"

namespace sf {

namespace {
Ref<Camera> gMain;
int gScreenW = 1080, gScreenH = 1920;
}  // namespace

int Screen::Width() {
    return gScreenW;
}
int Screen::Height() {
    return gScreenH;
}
void Screen::SetSize(int w, int h) {
    // At least 1 pixel each way, so the scale below is not zero and ScreenToWorldPoint can divide
    // by it.
    gScreenW = w > 0 ? w : 1;
    gScreenH = h > 0 ? h : 1;
}
int Screen::ReferenceWidth() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->content().project().referenceWidth : 1080;
}
int Screen::ReferenceHeight() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->content().project().referenceHeight : 1920;
}

void Camera::SetUp() {
    // An untagged camera is taken only while there is none; a tagged one replaces whatever was set
    // before.
    if (!gMain || gameObject().CompareTag("MainCamera")) gMain = this;
}

Camera* Camera::Main() {
    return gMain.Get();
}

float Camera::PixelsPerUnit() const {
    // A height of 1920 and a size of 10 give 1920 / 20 = 96 pixels per unit.
    return static_cast<float>(Screen::Height()) / (2.f * orthographicSize);
}

Vector3 Camera::WorldToScreenPoint(Vector3 w) const {
    Vector3 c = transform().position();
    float ppu = PixelsPerUnit();
    return {(w.x - c.x) * ppu + Screen::Width() * 0.5f, (w.y - c.y) * ppu + Screen::Height() * 0.5f,
            w.z - c.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
    Vector3 c = transform().position();
    float ppu = PixelsPerUnit();
    return {(s.x - Screen::Width() * 0.5f) / ppu + c.x, (s.y - Screen::Height() * 0.5f) / ppu + c.y,
            c.z + s.z};
}

VirtualCamera::VirtualCamera() {
    DrawingSystem::Join(this);
}

VirtualCamera::~VirtualCamera() {
    DrawingSystem::Leave(this);
}

CameraRig::CameraRig() {
    DrawingSystem::Join(this);
}

CameraRig::~CameraRig() {
    DrawingSystem::Leave(this);
}

Vector3 VirtualCamera::DesiredPosition() const {
    // Tracking leaves the transform alone, so the offset does not pile up from frame to frame.
    Vector3 base = follow ? follow->position() : transform().position();
    return base + offset;
}

void VirtualCamera::Track(float dt) {
    Vector3 want = DesiredPosition();
    if (!placed_ || damping <= 0) {
        position_ = want;
        placed_ = true;
        return;
    }
    if (dt != closeDt_ || damping != closeDamping_) {
        closeDt_ = dt;
        closeDamping_ = damping;
        // Exponential, so the approach to a still target does not depend on the frame rate: dt 0.1
        // with damping 0.5 closes about 18% of the gap.
        closeShare_ = 1.f - std::exp(-dt / damping);
    }
    position_ = Lerp(position_, want, closeShare_);
}

void CameraRig::Start() {
    if (Camera* cam = camera_.Of(gameObject())) fromSize_ = cam->orthographicSize;
}

void CameraRig::Follow(const std::vector<VirtualCamera*>& cams, float dt) {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : cams)
        if (!best || v->Priority() > best->Priority()) best = v;
    if (!best) return;
    Camera* cam = camera_.Of(gameObject());
    if (best != live_.Get()) {
        from_ = live_;
        // Starting from where the rig is now, not from the old camera, keeps a switch in mid-blend
        // from jumping.
        fromPos_ = transform().position();
        fromSize_ = cam ? cam->orthographicSize : fromSize_;
        // The first camera shown has no predecessor, so it cuts.
        blend_ = (from_ && blendSeconds > 0) ? 0.f : 1.f;
        live_ = best;
    }
    if (blend_ < 1) blend_ = std::min(1.f, blend_ + dt / blendSeconds);
    // With blendSeconds 0.8, 0.2 s in gives blend_ 0.25 and t about 0.16.
    float t = blend_ * blend_ * (3 - 2 * blend_);  // ease in and out
    transform().SetPosition(Lerp(fromPos_, best->State(), t));
    if (cam) cam->orthographicSize = fromSize_ + (best->orthographicSize - fromSize_) * t;
}

SF_REGISTER(Camera) {
    t.Field("orthographicSize", &sf::Camera::orthographicSize).Range(0.01, 1e5)
        .Field("background", &sf::Camera::background);
}
SF_REGISTER(VirtualCamera) {
    t.Field("priority", &sf::VirtualCamera::priority)
        .Field("follow", &sf::VirtualCamera::follow)
        .Field("offset", &sf::VirtualCamera::offset)
        .Field("orthographicSize", &sf::VirtualCamera::orthographicSize).Range(0.01, 1e5)
        .Field("damping", &sf::VirtualCamera::damping).Range(0, 1000)
        .ExecutionOrder(900);
}
SF_REGISTER(CameraRig) {
    t.Field("blendSeconds", &sf::CameraRig::blendSeconds).Range(0, 1000).ExecutionOrder(950);
}

}  // namespace sf
