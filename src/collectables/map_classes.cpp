// The map classes of the coins: a Coin stays where it is drawn, a WanderingCoin wanders about it.
#include "platform/content/map_classes.hpp"
#include "flow/level_map.hpp"

namespace sf {
namespace {

using namespace tiled_map;
using namespace level_map;

// A double, so dividing by it when the collider radius is worked out gives fractions of a metre,
// not whole ones.
constexpr double kPpm = kPixelsPerMetre;
const Sprite kCoin{"art/coin.svg", 64, 64};
// Both coin classes accept the same shapes. A point is among them, which is why BuildCoin has a
// branch for an object without a size to check.
constexpr unsigned kCoinShapes = kTile | kPoint | kRectangle | kEllipse;

// A coin: its trigger plays the coin sound and counts it (a wandering one for experience too).
void BuildCoin(const MapObject& p, ContentValue behaviour, bool wandering) {
    ContentValue o = p.LevelObject("Coin").Set("tag", "Coin").Set("layer", "Collectable");
    const Sprite s = p.Image();
    if (p.shape() != kPoint) {
        p.NeedSize();
        // Compares the stretch across with the stretch up, exactly and without tolerance. With the
        // 64 x 64 image, an object of 128 x 128 px gives 2 and 2 and passes, while 128 x 64 px
        // gives 2 and 1 and fails. The collider is a sphere with a single radius, so it could not
        // follow an uneven stretch.
        if (p.width() / s.width != p.height() / s.height)
            p.Fail("a coin is round: stretch it as much across as up (it is " + NumberText(p.width()) + " x " +
                   NumberText(p.height()) + " px, its image " + NumberText(s.width) + " x " + NumberText(s.height) +
                   ")");
    }
    Stretch(o, p, s);
    ContentValue calls = ContentValue::List()
                             .Add(Call("sfx", "SfxManager", "PlayOneShot", "coin"))
                             .Add(Call("uiManager", "UiManager", "AddCollectible"));
    // Must come before the list is moved into the trigger below. A wandering coin's trigger ends
    // up with three calls, a still coin's with two.
    if (wandering) calls.Add(Call("uiManager", "UiManager", "AddXp"));
    // The radius is half the image's own width in metres, 32 / kPpm for the 64 px image, and does
    // not use the width drawn in the map. Both calls and behaviour are moved from here, so neither
    // can be used afterwards.
    o.Set("components", ContentValue::List()
                            .Add(ContentValue::Object()
                                     .Set("type", "SphereCollider")
                                     .Set("radius", s.width / 2 / kPpm)
                                     .Set("isTrigger", true))
                            .Add(SpriteRenderer(s, p.flipX()))
                            .Add(Trigger(std::move(calls)))
                            .Add(std::move(behaviour)));
    p.Add(std::move(o));
}

void BuildStillCoin(const MapObject& p) { BuildCoin(p, ContentValue::Object().Set("type", "Collectable"), false); }

// Each name read here must also be declared in the WanderingCoin registration below, which gives
// its type and its default: 1.5, 1.5 and 1.2.
void BuildWanderingCoin(const MapObject& p) {
    // Its properties.
    ContentValue behaviour = ContentValue::Object()
                                 .Set("type", "CollectableDynamic")
                                 .Set("updatePathTimer", p.Float("updatePathTimer"))
                                 .Set("maxDistance", p.Float("maxDistance"))
                                 .Set("objectSpeed", p.Float("objectSpeed"));
    BuildCoin(p, std::move(behaviour), true);
}

// Registration runs as a side effect of initialising this constant. Nothing reads its value, hence
// the maybe_unused.
[[maybe_unused]] const bool kRegistered = [] {
    RegisterMapClass({.order = 80, .name = "Coin", .shapes = kCoinShapes, .sprite = kCoin, .build = &BuildStillCoin});
    RegisterMapClass({.order = 90,
                      .name = "WanderingCoin",
                      .properties = {{"updatePathTimer", PropertyType::Float, 1.5},
                                     {"maxDistance", PropertyType::Float, 1.5},
                                     {"objectSpeed", PropertyType::Float, 1.2}},
                      .shapes = kCoinShapes,
                      .sprite = kCoin,
                      .build = &BuildWanderingCoin});
    return true;
}();

}  // namespace
}  // namespace sf
