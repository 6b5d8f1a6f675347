// The boxes PitMarks draws, in a file of their own: the shape renderer's header and the
// colliders' cannot be read by the same file (both name a ShapeKind).
#include "platform/core/game_object.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/core/world.hpp"
#include "platform/scene/shape_renderer.hpp"
#include "scenery/pit_marks.hpp"

namespace sf {

void PitMarks::Box(Transform& parent, float cx, float cy, float w, float h, Color c, int order) {
    GameObject* o = Runtime::Current()->world().CreateObject("PitMark");
    o->transform().SetParent(&parent, false);
    o->transform().SetPosition({cx, cy, 0.5f});
    auto* shape = o->AddComponent<ShapeRenderer>();
    shape->shape = ShapeKind::Box;
    shape->size = {w, h, 0};
    shape->color = c;
    shape->orderInLayer = order;
}

}  // namespace sf
