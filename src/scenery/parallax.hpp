#pragma once
// Parallax scenery. Background layers follow the main camera by a fraction of its movement (far
// layers follow more, so they drift slower on screen) and can repeat by a fixed distance;
// decorations follow the camera target the same way once the player is activated; the manager
// shows the one background set that belongs to the saved level. Every layer and decoration
// moves in the fixed step and is put at depth 10 each time it moves.
#include <cstddef>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace sf {

class PlayerManager;

// The depth at which every parallax layer and decoration is placed.
inline constexpr float kParallaxDepth = 10.f;

// One background layer; its object carries the SpriteRenderer whose image sets the repeat
// distances.
class Parallax : public Component {
public:
    // The fraction of the camera's movement followed on x and on y (0: fixed in the world,
    // 1: moves with the camera). z is not used.
    Vector3 parallaxEffectMultiplier{};
    bool infiniteHorizontal = false;
    bool infiniteVertical = false;

    // The repeat distances in world units: a tenth of the image's width, its whole height.
    float TextureUnitSizeX() const { return _textureUnitSizeX; }
    float TextureUnitSizeY() const { return _textureUnitSizeY; }

    void Start() override;
    void FixedUpdate() override;

private:
    Ref<Transform> _cameraTransform;
    Vector3 _lastCameraTargetPosition{};
    float _textureUnitSizeX = 0;
    float _textureUnitSizeY = 0;
};

// A decoration that follows the camera target by a fraction of its movement, from the moment
// the player is activated; then it leaves its parent so the level hierarchy no longer carries it.
class ParallaxAssets : public Component {
public:
    Ref<PlayerManager> playerManager;
    Ref<Transform> cameraTarget;
    Vector3 parallaxEffectMultiplier{};

    // The multiplier in force: (0, 0) until the player is activated.
    Vector3 EffectMultiplier() const { return _parallaxEffectMultiplier; }

    void Start() override;
    void FixedUpdate() override;

private:
    void Initialise();

    Vector3 _parallaxEffectMultiplier{};
    Vector3 _lastCameraTargetPosition{};
};

// Shows only the background set of the saved level number.
class ParallaxManager : public Component {
public:
    std::vector<Ref<GameObject>> parallaxes;  // entry L: the root of level L's background set

    // The entry shown for a saved level number, or -1 with an empty list. Past the end the sets
    // come round again as the levels do (saved level 10 of ten shows entry 0, the set of the
    // level 0 geometry it then shows); a negative number shows entry 0.
    static int EntryFor(int savedLevel, std::size_t entryCount);

    void Start() override;
};

}  // namespace sf
