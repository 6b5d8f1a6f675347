/*
 * Projects the finish to a screen point each frame and, when that point is outside the screen,
 * puts the pin where the line from the screen's middle meets an inset rectangle. Start collects
 * the camera, the finish and the round's start signal. LateUpdate first decides visibility, then
 * reuses the last placement if its inputs are unchanged.
 */
#include "ui/finish_marker.hpp"

#include <algorithm>
#include <cmath>

#include "flow/end_game.hpp"
#include "flow/game_events.hpp"
#include "flow/level_manager.hpp"
#include "platform/core/game_object.hpp"
#include "platform/content/reflect.hpp"
#include "platform/scene/camera.hpp"
#include "platform/scene/screen.hpp"
#include "platform/scene/ui.hpp"

namespace sf {

void FinishMarker::Start() {
    _camera = Camera::Main();
    if (marker) marker->SetEnabled(false);
    if (gameEvents) gameEvents->OnGameStarted.Add(this, [this] { _started = true; });
    Transform* root = levelManager ? levelManager->RootFor(LevelManager::SavedLevel()) : nullptr;
    // With no level root _finish stays unset, LateUpdate returns at once and the pin stays hidden.
    if (!root) return;
    if (EndGame* finish = root->gameObject().GetComponentInChildren<EndGame>(true)) _finish = &finish->transform();
}

void FinishMarker::LateUpdate() {
    if (!marker || !_finish || !_camera) return;
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    const Vector3 p = _camera->WorldToScreenPoint(_finish->position() + Vector3{0, finishHeight, 0});
    const bool inView = p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= h;
    // Without gameEvents nothing sets _started, so the round then counts as in play.
    const bool inPlay = !gameEvents || (_started && !gameEvents->RoundIsOver());
    _pointing = !inView && inPlay;
    if (marker->enabled != _pointing) marker->SetEnabled(_pointing);
    if (!_pointing) return;
    // Placed where it is for this point and screen already: the camera and the finish did not
    // move against each other.
    if (_placed && p == _placedFor && w == _placedW && h == _placedH && margin == _placedMargin) return;
    _placed = true;
    _placedFor = p;
    _placedW = w;
    _placedH = h;
    _placedMargin = margin;
    // From the middle of the screen toward the finish, stopped at the inset edge.
    const float cx = w / 2, cy = h / 2, dx = p.x - cx, dy = p.y - cy;
    // The floor of 1 keeps the rectangle from collapsing or inverting when the margin exceeds half
    // the screen.
    const float halfW = std::max(1.f, cx - margin), halfH = std::max(1.f, cy - margin);
    // The smaller scale belongs to the edge met first. On a 1000 by 600 screen with margin 90, the
    // half sizes are 410 and 210; an offset of (820, 105) gives min(0.5, 2) = 0.5 and a pin at
    // (910, 352.5). The 1e9 drops an axis with no offset out of the choice and avoids dividing by
    // zero.
    const float t = std::min(std::abs(dx) > 0 ? halfW / std::abs(dx) : 1e9f, std::abs(dy) > 0 ? halfH / std::abs(dy) : 1e9f);
    marker->transform().SetPosition({cx + dx * t, cy + dy * t, 0});
    // The angle is measured from +x, the way the image points unrotated: equal positive dx and dy
    // turn it by 45 degrees.
    marker->transform().SetRotation(Quaternion::AngleAxis(Atan2(dy, dx) * kRadToDeg, {0, 0, 1}));
}

SF_REGISTER(FinishMarker) {
    t.Field("levelManager", &FinishMarker::levelManager)
        .Field("gameEvents", &FinishMarker::gameEvents)
        .Field("marker", &FinishMarker::marker)
        .Field("margin", &FinishMarker::margin)
        .Field("finishHeight", &FinishMarker::finishHeight);
}

}  // namespace sf
