// The map classes of a round's flow: the hazards that lose it (Spikes, KillZone), the Finish that
// wins it, where the body starts (Spawn), and what the level manager reads of a level: the
// camera's area (CameraBounds) and the designer's way through it (Path).
#include <cstdint>
#include <string>

#include "flow/level_map.hpp"
#include "platform/content/map_classes.hpp"

namespace sf {
namespace {

using namespace tiled_map;
using namespace level_map;

constexpr double kPpm = kPixelsPerMetre;

// Spikes: the sprite, with a trigger a little inside it (5 px in from each side, 2 px low) that
// loses the round.
void BuildSpikes(const MapObject& p) {
    p.NeedSize();
    ContentValue o = p.LevelObject("Spikes").Set("layer", "Hazard");
    const Sprite s = p.Image();
    if (s.width <= 10 || s.height <= 10) p.Fail("its image is too small for spikes (at least 11 x 11 px)");
    o.Set("scale", ContentValue::Pair(p.width() / s.width, p.height() / s.height));
    o.Set("components", ContentValue::List()
                            .Add(ContentValue::Object()
                                     .Set("type", "BoxCollider")
                                     .Set("size", ContentValue::Pair((s.width - 10) / kPpm, (s.height - 10) / kPpm))
                                     .Set("center", ContentValue::Pair(0, -2 / kPpm))
                                     .Set("isTrigger", true))
                            .Add(SpriteRenderer(s, p.flipX()))
                            .Add(Lose("spikes")));
    p.Add(std::move(o));
}

// KillZone: an unseen trigger that loses the round (the pit under the level).
void BuildKillZone(const MapObject& p) {
    ContentValue o = p.LevelObject("KillZone").Set("layer", "Hazard");
    ContentValue collider;
    if (p.shape() == kPolygon) {
        collider = ContentValue::Object()
                       .Set("type", "PolygonCollider")
                       .Set("points", Points(p.PolygonMetres()))
                       .Set("isTrigger", true);
    } else {
        p.NeedSize();
        collider = ContentValue::Object()
                       .Set("type", "BoxCollider")
                       .Set("size", ContentValue::Pair(p.width() / kPpm, p.height() / kPpm))
                       .Set("isTrigger", true);
    }
    o.Set("components", ContentValue::List().Add(std::move(collider)).Add(Lose("pit")));
    p.Add(std::move(o));
}

// Finish: the flag's trigger; its EndGame stores levelId. The confetti comes 20 px above the flag.
void BuildFinish(const MapObject& p) {
    // Its properties.
    const std::int64_t levelId = p.Int("levelId");
    if (levelId < INT32_MIN || levelId > INT32_MAX)
        p.Fail("property 'levelId': " + std::to_string(levelId) + " is beyond a 32-bit level number");

    ContentValue o = p.LevelObject("Finish").Set("layer", "Finish");
    const Sprite s = p.Image();
    if (p.shape() != kPoint) p.NeedSize();
    Stretch(o, p, s);
    o.Set("components", ContentValue::List()
                            .Add(ContentValue::Object()
                                     .Set("type", "BoxCollider")
                                     .Set("size", ContentValue::Pair(s.width / kPpm, s.height / kPpm))
                                     .Set("isTrigger", true))
                            .Add(SpriteRenderer(s, p.flipX()))
                            .Add(Trigger(ContentValue::List().Add(Call("sfx", "SfxManager", "PlayOneShot", "win"))))
                            .Add(ContentValue::Object()
                                     .Set("type", "EndGame")
                                     .Set("levelId", levelId)
                                     .Set("confetiSpawnPos", ContentValue::Ref("confetti"))));
    o.Set("children",
          ContentValue::List().Add(ContentValue::Object()
                                       .Set("id", "confetti")
                                       .Set("name", "ConfettiPoint")
                                       .Set("position", ContentValue::Pair(0, (s.height / 2 + 20) / kPpm))));
    p.Add(std::move(o));
}

// Spawn: where the body starts; its PlayerSpawner puts the level scene's body there.
void BuildSpawn(const MapObject& p) {
    ContentValue o = p.LevelObject("Spawn");
    o.Set("components",
          ContentValue::List().Add(
              ContentValue::Object().Set("type", "PlayerSpawner").Set("player", ContentValue::Ref("player"))));
    p.Add(std::move(o));
}

// CameraBounds: the area the camera's centre keeps inside, as the markers min (bottom-left) and
// max (top-right) that the level manager reads as "levelN/min" and "levelN/max".
void BuildCameraBounds(const MapObject& p) {
    p.NoTurn();
    ContentValue min = p.LevelObjectAt("min", "CameraMin", p.x(), p.y() + p.height());
    ContentValue max = p.LevelObjectAt("max", "CameraMax", p.x() + p.width(), p.y());
    p.Add(std::move(min));
    p.Add(std::move(max));
}

// Path: the way through the level a designer means, from the spawn to the finish, drawn as a
// polyline. It is never drawn or touched in play: its points become the children "path.0",
// "path.1", ... of the object "levelN/path" (named "path" unless the map names it), along which
// the level meter's players measure their progress.
void BuildPath(const MapObject& p) {
    p.NoTurn();
    const auto& points = p.points();
    if (points.size() < 2)
        p.Fail("polyline: it has " + std::to_string(points.size()) +
               " point(s); a path needs at least 2, from the spawn to the finish");
    const std::string name = p.name().empty() ? "path" : p.name();
    ContentValue o = p.LevelObject("Path", name);
    ContentValue children = ContentValue::List();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto m = Metres(points[i][0], points[i][1]);
        children.Add(ContentValue::Object()
                         .Set("id", name + "." + std::to_string(i))
                         .Set("position", ContentValue::Pair(m[0], m[1])));
    }
    o.Set("children", std::move(children));
    p.Add(std::move(o));
}

[[maybe_unused]] const bool kRegistered = [] {
    RegisterMapClass({.order = 60,
                      .name = "Spikes",
                      .shapes = kRectangle | kTile,
                      .sprite = {"art/spikes.svg", 200, 40},
                      .build = &BuildSpikes});
    RegisterMapClass({.order = 70, .name = "KillZone", .shapes = kRectangle | kPolygon, .build = &BuildKillZone});
    RegisterMapClass({.order = 100,
                      .name = "Finish",
                      .properties = {{"levelId", PropertyType::Int, {}}},
                      .shapes = kTile | kRectangle | kPoint,
                      .sprite = {"art/finish.svg", 120, 200},
                      .missing = "place a Finish (the flag's tile) and set its levelId to the next level's number",
                      .build = &BuildFinish});
    RegisterMapClass({.order = 110,
                      .name = "Spawn",
                      .shapes = kPoint | kTile,
                      .missing = "place a Spawn (a point, or the body's tile) where the body starts",
                      .build = &BuildSpawn});
    RegisterMapClass({.order = 120,
                      .name = "CameraBounds",
                      .shapes = kRectangle,
                      .missing = "draw a CameraBounds rectangle: the area the camera's centre keeps inside",
                      .build = &BuildCameraBounds});
    RegisterMapClass({.order = 150, .name = "Path", .shapes = kPolyline, .atMostOne = true, .build = &BuildPath});
    return true;
}();

}  // namespace
}  // namespace sf
