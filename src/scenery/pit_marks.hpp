#pragma once
// PitMarks: makes every pit of the shown level look dangerous before the body reaches it, from
// the level's own kill zones, so a designer who digs a pit gets its marks without drawing them.
// At start it finds the kill zones of the level the level manager shows (triggers on the hazard
// layer that draw nothing of their own) and, across the top of each, the open columns: where
// nothing on the ground layer stands between the kill zone and the top of the level, a body
// falls into it. Each open stretch at least `minWidth` wide is a pit: its shaft, from the kill
// zone up to its lower lip, is filled dark red, and both lips carry red and white hazard
// stripes down their walls. Everything is made once, at start; nothing is searched in play.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace sf {

class BoxCollider;
class Collider;
class PolygonCollider;
class SphereCollider;
class LevelManager;
class Transform;

class PitMarks : public Component {
  public:
    Ref<LevelManager> levelManager;
    float step = 0.1f;        // metres between the columns tried
    float minWidth = 0.3f;    // narrower openings are not pits
    float height = 30;        // metres above a kill zone looked at
    float stripe = 0.25f;     // height of one hazard stripe, metres
    float stripeWidth = 0.18f;
    float stripesDepth = 1.5f;  // how far down the lips the stripes go, metres
    Color shaftColor{0.33f, 0.05f, 0.1f, 0.85f};
    Color stripeColor{0.9f, 0.22f, 0.27f, 1};
    Color stripeGap{1, 1, 1, 1};

    void Start() override;
    // Finds and marks the pits of the level under `root` (what Start does for the shown level).
    void MarkPitsIn(Transform& root);

    // A pit found at start: its opening's x range and the tops of its two lips, in world metres.
    struct Pit {
        float left = 0, right = 0;
        float leftLip = 0, rightLip = 0;
        float bottom = 0;  // the kill zone's top
    };
    const std::vector<Pit>& pits() const { return _pits; }

  private:
    struct Ground {
        Collider* collider;
        // Its shape, one of the three, found once.
        const BoxCollider* box;
        const PolygonCollider* polygon;
        const SphereCollider* circle;
        float left, right, bottom, top;  // its world extent
    };
    static bool Contains(const Ground& g, float x, float y);
    void Column(float x, std::vector<Ground>& out) const;
    static bool Solid(const std::vector<Ground>& column, float x, float y);
    float LipTop(float x, float from, float to, std::vector<Ground>& column) const;
    void Mark(const Pit& pit);
    void Box(Transform& parent, float cx, float cy, float w, float h, Color c, int order);

    std::vector<Ground> _ground;  // start only
    std::vector<Pit> _pits;
};

}  // namespace sf
