/*
 * Builds the content values of level objects: a sprite renderer, a scale, manager calls and
 * trigger handlers. The pieces nest: Lose wraps one Call in a list and hands it to Trigger, which
 * puts that list into a CollisionHandler. Stretch alone changes an object it is given; the others
 * return a new value.
 */
#include "flow/level_map.hpp"

namespace sf::level_map {

using tiled_map::kPixelsPerMetre;

ContentValue SpriteRenderer(const tiled_map::Sprite& sprite, bool flipX) {
    ContentValue r = ContentValue::Object()
                         .Set("type", "SpriteRenderer")
                         .Set("sprite", sprite.path)
                         .Set("pixelsPerUnit", kPixelsPerMetre);
    if (flipX) r.Set("flipX", true);
    return r;
}

// The scale is the box size over the sprite size on each axis: a box 128 wide over a sprite 64
// wide gives 2. An exact fit leaves "scale" unset.
void Stretch(ContentValue& object, const tiled_map::MapObject& placed, const tiled_map::Sprite& sprite) {
    if (placed.shape() == tiled_map::kPoint) return;
    const double sx = placed.width() / sprite.width, sy = placed.height() / sprite.height;
    if (sx != 1 || sy != 1) object.Set("scale", ContentValue::Pair(sx, sy));
}

ContentValue Call(const char* target, const char* component, const char* call) {
    return ContentValue::Object()
        .Set("target", ContentValue::Ref(target))
        .Set("component", component)
        .Set("call", call);
}

ContentValue Call(const char* target, const char* component, const char* call, ContentValue arg) {
    return Call(target, component, call).Set("arg", std::move(arg));
}

// `calls` must be a list, even for a single call, as Lose passes it.
ContentValue Trigger(ContentValue calls) {
    ContentValue onEnter =
        ContentValue::Object().Set("otherTransformTag", "Player").Set("onTriggerEnter", std::move(calls));
    return ContentValue::Object()
        .Set("type", "CollisionHandler")
        .Set("triggers", ContentValue::List().Add(std::move(onEnter)));
}

ContentValue Lose(const char* reason) {
    return Trigger(ContentValue::List().Add(Call("gameEvents", "GameEvents", "LoseBy", reason)));
}

ContentValue Points(const std::vector<std::array<double, 2>>& metres) {
    ContentValue points = ContentValue::List();
    for (const auto& pt : metres) points.Add(ContentValue::Pair(pt[0], pt[1]));
    return points;
}

}  // namespace sf::level_map
