#pragma once
// FinishMarker: a pin at the edge of the screen that points to the finish of the shown level
// while the finish is off screen, and hides while it is in view. With `gameEvents` set it shows
// only while a round is in play (from its start until it is won or lost), so it never stands
// over the home panel or a result panel. It finds the finish (the EndGame
// inside the level root that the level manager shows) at start; each frame it projects it with
// the main camera, so nothing is searched for during play, and it moves or turns the pin only
// where the finish's place on screen changed.
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace sf {

class Camera;
class GameEvents;
class Image;
class LevelManager;

class FinishMarker : public Component {
public:
    Ref<LevelManager> levelManager;
    Ref<GameEvents> gameEvents;
    Ref<Image> marker;  // a UI image drawn pointing along +x; enabled while it points
    float margin = 90;       // screen pixels between the arrow and the edge
    float finishHeight = 1;  // aim at the middle of the finish, not its foot

    void Start() override;
    void LateUpdate() override;

    bool pointing() const { return _pointing; }

private:
    Ref<Transform> _finish;
    Ref<Camera> _camera;
    bool _pointing = false;
    bool _started = false;  // the round has started
    // What the pin was last placed for: the finish's point on screen, the screen's size and
    // the margin (the pin has not been placed while _placed is false).
    bool _placed = false;
    Vector3 _placedFor{};
    float _placedW = 0, _placedH = 0, _placedMargin = 0;
};

}  // namespace sf
