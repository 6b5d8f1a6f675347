#pragma once
// Parallax scenery. Background layers follow the main camera by a fraction of its movement (far
// layers follow more, so they drift slower on screen) and can repeat by a fixed distance;
// decorations follow the camera target the same way once the player is activated; the manager
// shows the one background set that belongs to the saved level (the set its map names, or the
// scene's list). Every layer and decoration
// moves in the fixed step and is put at depth 10 each time it moves.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace sf {

class LevelManager;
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
    // While the game clock is held (the level waits for its first tap) no fixed step runs, so
    // the layer follows in the frame instead: a level that starts high above its lowest ground
    // shows its sky behind the start panel.
    void Update() override;

private:
    void Follow();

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

// On a level's root: the name of the background set shown behind that level. A Tiled map puts
// it there from its map property "background"; a level written by hand may carry it too.
class LevelBackground : public Component {
public:
    std::string set;  // a set root's object name, in any case ("dusk" names the set "Dusk")
};

// Shows only the background set of the saved level: the set the shown level names with its
// LevelBackground, else the saved level's entry in `parallaxes`, else the first of `sets`.
class ParallaxManager : public Component {
public:
    Ref<LevelManager> levelManager;           // which level root is shown (none: use the list)
    std::vector<Ref<GameObject>> sets;        // the set roots a level may name, by object name
    std::vector<Ref<GameObject>> parallaxes;  // entry L: the root of level L's background set

    // The set root whose object name is `name`, ignoring case, among `sets` and `parallaxes`;
    // null for none.
    GameObject* SetNamed(const std::string& name) const;

    // The entry shown for a saved level number, or -1 with an empty list. Past the end the sets
    // come round again as the levels do (LevelManager::EntryAmong: from entry 1, so saved level
    // 10 of ten shows entry 1, the set of the geometry it then shows); a negative number shows
    // entry 0.
    static int EntryFor(int savedLevel, std::size_t entryCount);

    void Start() override;
};

}  // namespace sf
