#pragma once
// What the game's map classes share when they build level objects from a Tiled map: an object's
// sprite, the trigger that reacts to the body, and calls on the level scene's managers. Each
// folder's map_classes.cpp registers the classes whose objects use its components.
#include <array>
#include <vector>

#include "platform/content/content_value.hpp"
#include "platform/content/map_classes.hpp"

namespace sf::level_map {

// A SpriteRenderer drawing `sprite` at the art's scale, mirrored across when `flipX`.
ContentValue SpriteRenderer(const tiled_map::Sprite& sprite, bool flipX);
// Scales `object` so that `sprite` fills the map object's box; nothing for a point, or for the
// sprite's own size.
void Stretch(ContentValue& object, const tiled_map::MapObject& placed, const tiled_map::Sprite& sprite);
// A content-bound call: operation `call` of the `component` on the level scene's object `target`.
ContentValue Call(const char* target, const char* component, const char* call);
ContentValue Call(const char* target, const char* component, const char* call, ContentValue arg);
// A CollisionHandler that makes `calls` when the body (tag Player) enters the object's trigger.
ContentValue Trigger(ContentValue calls);
// A trigger that loses the round, saying what ended it ("spikes", "pit").
ContentValue Lose(const char* reason);
// Points in metres as a content list of [x, y].
ContentValue Points(const std::vector<std::array<double, 2>>& metres);

}  // namespace sf::level_map
