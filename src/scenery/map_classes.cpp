// The map classes of what the body stands on (Ground, Platform, Ceiling, Block, Wall), the
// decorations, and the background set a map names.
#include "platform/content/map_classes.hpp"
#include "flow/level_map.hpp"

namespace sf {
namespace {

using namespace tiled_map;
using namespace level_map;

constexpr double kPpm = kPixelsPerMetre;
const Sprite kPlatform{"art/platform.svg", 200, 40};
const Sprite kWall{"art/wall.svg", 40, 200};
// Shape kinds are bits joined into a mask. Ground leaves out kTile, and Decoration takes nothing
// else.
constexpr unsigned kSolidShapes = kRectangle | kTile | kPolygon | kEllipse;

// A polygon or a circle drawn as a flat shape of `colour`, with its collider.
ContentValue FlatShape(const MapObject& p, const std::string& colour, bool ground) {
    // Any shape but a polygon is taken as an ellipse here, so callers must send only those two.
    // Collider and drawing share the same points or radius, which keeps what is seen and what is
    // hit alike.
    ContentValue shape, collider;
    if (p.shape() == kPolygon) {
        const ContentValue points = Points(p.PolygonMetres());
        collider = ContentValue::Object().Set("type", "PolygonCollider").Set("points", points);
        shape = ContentValue::Object().Set("type", "ShapeRenderer").Set("shape", "Polygon").Set("points", points);
    } else {
        p.NeedSize();
        // The comparison is exact: 64 x 64 px passes with a radius of 32 px in metres, while 64 x
        // 64.5 is reported.
        if (p.width() != p.height())
            p.Fail("it is an ellipse of " + NumberText(p.width()) + " x " + NumberText(p.height()) +
                   " px; the physics engine takes circles: give it the same width and height");
        const double radius = p.width() / 2 / kPpm;
        collider = ContentValue::Object().Set("type", "SphereCollider").Set("radius", radius);
        shape = ContentValue::Object().Set("type", "ShapeRenderer").Set("shape", "Circle").Set("radius", radius);
    }
    shape.Set("color", colour);
    // Order -1 puts the ground's fill behind decorations left at their default order 0.
    if (ground) shape.Set("orderInLayer", -1);
    return ContentValue::List().Add(std::move(collider)).Add(std::move(shape));
}

// Ground: a flat colour with the grass strip (the platform sprite) along its top edge, inside it.
void BuildGround(const MapObject& p) {
    // Its properties.
    const std::string colour = p.Colour("color");
    const bool top = p.Bool("top");

    ContentValue o = p.LevelObject("Ground").Set("tag", "Ground").Set("layer", "Ground");
    // Polygons and ellipses leave here, so the grass strip is made for rectangles only and "top"
    // has no effect on the others.
    if (p.shape() == kPolygon || p.shape() == kEllipse) {
        o.Set("components", FlatShape(p, colour, true));
        p.Add(std::move(o));
        return;
    }
    p.NeedSize();
    // The object itself is not scaled; its collider and fill carry the full size in metres. The
    // grass strip, being a child, can then set its own scale without inheriting a stretch.
    const ContentValue size = ContentValue::Pair(p.width() / kPpm, p.height() / kPpm);
    o.Set("components", ContentValue::List()
                            .Add(ContentValue::Object().Set("type", "BoxCollider").Set("size", size))
                            .Add(ContentValue::Object()
                                     .Set("type", "ShapeRenderer")
                                     .Set("shape", "Box")
                                     .Set("size", size)
                                     .Set("color", colour)
                                     .Set("orderInLayer", -1)));
    if (top) {
        const Sprite grass = p.Image();
        // The strip is stretched across but keeps its height. On a ground of 600 x 200 px with the
        // 200 x 40 sprite, the x scale is 3 and the centre sits 100 - 20 = 80 px above the
        // ground's centre, so the strip's upper edge meets the ground's at 100.
        o.Set("children", ContentValue::List().Add(
                              ContentValue::Object()
                                  .Set("id", p.LevelObjectId() + "Top")
                                  .Set("name", "GroundTop")
                                  .Set("position", ContentValue::Pair(0, (p.height() / 2 - grass.height / 2) / kPpm))
                                  .Set("scale", ContentValue::Pair(p.width() / grass.width, 1))
                                  .Set("components", ContentValue::List().Add(SpriteRenderer(grass, false)))));
    }
    p.Add(std::move(o));
}

// Platform, Ceiling, Block, Wall: a sprite stretched to the object's box, or a flat shape.
void BuildSprite(const MapObject& p, const char* name, const char* flatColour) {
    // Tag and layer are "Ground" for walls, ceilings and blocks as well; only the name tells the
    // kinds apart.
    ContentValue o = p.LevelObject(name).Set("tag", "Ground").Set("layer", "Ground");
    if (p.shape() == kPolygon || p.shape() == kEllipse) {
        o.Set("components", FlatShape(p, flatColour, false));
        p.Add(std::move(o));
        return;
    }
    p.NeedSize();
    const Sprite s = p.Image();
    // The scale does the stretching, so the collider below keeps the sprite's own size. A 40 x 200
    // px wall drawn at 80 x 400 gets scale (2, 2), and its 40 x 200 collider grows with it; giving
    // the collider the map size would stretch it twice.
    o.Set("scale", ContentValue::Pair(p.width() / s.width, p.height() / s.height));
    o.Set("components", ContentValue::List()
                            .Add(ContentValue::Object()
                                     .Set("type", "BoxCollider")
                                     .Set("size", ContentValue::Pair(s.width / kPpm, s.height / kPpm)))
                            .Add(SpriteRenderer(s, p.flipX())));
    p.Add(std::move(o));
}

// Decoration: a tile's image, drawn in front of or behind the level by its order in layer.
void BuildDecoration(const MapObject& p) {
    // Its properties.
    const std::int64_t orderInLayer = p.Int("orderInLayer");

    p.NeedSize();
    // Gets no collider and no Ground tag or layer, unlike the solid classes.
    ContentValue o = p.LevelObject("Decoration");
    const Sprite s = p.Image();
    Stretch(o, p, s);
    ContentValue sprite = SpriteRenderer(s, p.flipX());
    // Set after SpriteRenderer has made the component, so the map's own order is the one written
    // last.
    sprite.Set("orderInLayer", orderInLayer);
    o.Set("components", ContentValue::List().Add(std::move(sprite)));
    p.Add(std::move(o));
}

// Describes a class that differs from its siblings only in order, name, sprite and flat colour.
// The lambda keeps the two character pointers and runs long after this call, so they must point to
// strings that live as long as the program, as the literals below do.
MapClass Solid(int order, const char* name, const Sprite& sprite, const char* flatColour) {
    return {.order = order,
            .name = name,
            .shapes = kSolidShapes,
            .sprite = sprite,
            .build = [name, flatColour](const MapObject& p) { BuildSprite(p, name, flatColour); }};
}

// The lambda runs while static objects are initialised, and the constant exists only to trigger
// it. The registration functions must therefore work without relying on other files' initialisers
// having run.
[[maybe_unused]] const bool kRegistered = [] {
    RegisterMapClass({.order = 10,
                      .name = "Ground",
                      .properties = {{"color", PropertyType::Color, "#ff935a34"}, {"top", PropertyType::Bool, true}},
                      .shapes = kRectangle | kPolygon | kEllipse,
                      .sprite = kPlatform,
                      .build = &BuildGround});
    // Platform and Ceiling share a sprite and a colour, as do Block and Wall; a map tells them
    // apart by class name.
    RegisterMapClass(Solid(20, "Platform", kPlatform, "#8ac926"));
    RegisterMapClass(Solid(30, "Ceiling", kPlatform, "#8ac926"));
    RegisterMapClass(Solid(40, "Block", kWall, "#8d99ae"));
    RegisterMapClass(Solid(50, "Wall", kWall, "#8d99ae"));
    RegisterMapClass({.order = 130,
                      .name = "Decoration",
                      .properties = {{"orderInLayer", PropertyType::Int, 0}},
                      .shapes = kTile,
                      .build = &BuildDecoration});
    SetBackgroundComponent("LevelBackground");
    return true;
}();

}  // namespace
}  // namespace sf
