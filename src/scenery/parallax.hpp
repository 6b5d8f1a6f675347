#pragma once
// Parallax scenery. Background layers follow the main camera by a fraction of its movement (far
// layers follow more, so they drift slower on screen) and can repeat by a fixed distance;
// decorations follow the camera target the same way once the player is activated; the manager
// shows the one background set that belongs to the saved level (the set its map names, or the
// scene's list). Every layer and decoration moves in the fixed step and is put at depth 10 each
// time it moves.
//
// The layers and decorations are followed by the parallax system, not by hooks of their own:
// each started one on an active object is a row of plain data (what it follows, by how much, its
// repeat distances, where it was left) in one array, which the system walks at the start of
// every fixed step, before any FixedUpdate hook (so a decoration sees the camera target where the
// last step left it, as when it was the first of the two to run), and, while the game clock is
// held, before the Update hooks of each frame (the layers only). The row knows where it left its
// transform: while its parent neither turns, scales nor moves it (a watcher on the parent says
// when the parent's pose changed) and nothing else set it elsewhere (its local place is still the
// one the row set), the place set is the place read back, so a follow reads no transform but the
// one it follows, works out the repeat jump before it places the layer, and places it once, or
// not at all when it would stay where it is.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/runtime/runtime.hpp"

namespace sf {

class LevelManager;
class PlayerManager;
class ParallaxSystem;

// On the parent of a layer or decoration: told when the parent's world pose may have changed.
struct FollowerWatch final : PoseWatcher {
    bool moved = true;
    void PoseMayHaveChanged() override { moved = true; }
};

// The depth at which every parallax layer and decoration is placed.
inline constexpr float kParallaxDepth = 10.f;

// One background layer; its object carries the SpriteRenderer whose image sets the repeat
// distances. The multiplier and the repeat switches are read when it starts. While the game
// clock is held (the level waits for its first tap) no fixed step runs, so a layer follows in
// the frame instead: a level that starts high above its lowest ground shows its sky behind the
// start panel.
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
    // Followed by the parallax system now (started, on an active object, with a camera).
    bool Following() const { return _listedBy != nullptr; }

    ~Parallax() override;
    void Start() override;
    void Enabled() override;
    void Disabled() override;

private:
    friend class ParallaxSystem;
    void Join();

    Ref<Transform> _cameraTransform;
    Vector3 _lastCameraTargetPosition{};
    float _textureUnitSizeX = 0;
    float _textureUnitSizeY = 0;
    ParallaxSystem* _listedBy = nullptr;
    FollowerWatch _watch;
};

// A decoration that follows the camera target by a fraction of its movement, from the moment
// the player is activated; then it leaves its parent so the level hierarchy no longer carries it.
// The target is the one named when it starts.
class ParallaxAssets : public Component {
public:
    Ref<PlayerManager> playerManager;
    Ref<Transform> cameraTarget;
    Vector3 parallaxEffectMultiplier{};

    // The multiplier in force: (0, 0) until the player is activated.
    Vector3 EffectMultiplier() const { return _parallaxEffectMultiplier; }
    // Followed by the parallax system now (started, on an active object, with a target).
    bool Following() const { return _listedBy != nullptr; }

    ~ParallaxAssets() override;
    void Start() override;
    void Enabled() override;
    void Disabled() override;

private:
    friend class ParallaxSystem;
    void Initialise();
    void Join();

    Vector3 _parallaxEffectMultiplier{};
    Vector3 _lastCameraTargetPosition{};
    ParallaxSystem* _listedBy = nullptr;
    FollowerWatch _watch;
};

// Moves the layers and decorations (see the top of this file).
class ParallaxSystem final : public RuntimeSystem {
public:
    ParallaxSystem();
    ~ParallaxSystem() override;
    void BeforeFixedUpdates() override;
    void BeforeUpdates() override;
    static ParallaxSystem* Current();

private:
    friend class Parallax;
    friend class ParallaxAssets;
    struct Row {
        const Component* owner = nullptr;
        ParallaxSystem** listedBy = nullptr;  // the owner's note of the system it is listed with
        Vector3* lastSeen = nullptr;          // the owner's copy of `last`, kept while it is not listed
        FollowerWatch* watch = nullptr;       // the owner's watcher, on `watched`
        Transform* transform = nullptr;       // the owner's own
        Ref<Transform> watched;               // the parent the watcher is on (none for a transform without)
        Ref<Transform> followed;              // the camera (layers) or the camera target (decorations)
        Vector3 last{};                       // where `followed` was at the last follow
        Vector3 at{};                         // where the last follow left the transform
        float shareX = 0, shareY = 0;         // the fraction of the movement followed
        float repeatX = 0, repeatY = 0;       // the repeat distances; 0 does not repeat
        bool whileHeld = false;               // follows in held frames too (the layers)
        bool placedAsIs = false;              // its parent (`watched`) neither turns, scales nor moves it
    };
    // Lists `owner`, which follows `followed` by `share` from where `*last` says it was.
    void Join(Component* owner, ParallaxSystem** listedBy, Vector3* last, FollowerWatch* watch, Ref<Transform> followed,
              Vector3 share, float repeatX, float repeatY, bool whileHeld);
    void Leave(const Component* owner);
    Row* RowOf(const Component* owner);
    static void Follow(Row& row);
    static void Watch(Row& row, Transform* parent);

    std::vector<Row> _rows;  // in the order they joined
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
