#pragma once
// Levels, camera follow and spawn. A level scene holds the geometry of several levels; the level
// manager shows the saved one and publishes its camera area, a camera target follows the body
// inside that area and picks the background set, the camera manager hands the view over on the
// first tap, and the spawner puts the body on its start point.
#include <cstdint>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "player/value_assets.hpp"

namespace sf {

class PlayerManager;
class VirtualCamera;

class LevelManager : public Component {
public:
    std::vector<Ref<Transform>> levelList;
    std::vector<Ref<Level>> levelsData;
    std::vector<Ref<Transform>> levelMinPos;
    std::vector<Ref<Transform>> levelMaxPos;

    Level* CurrentLevel() const { return _currentLevel.Get(); }
    void SetCurrentLevel(Level* level) { _currentLevel = level; }

    // The entry shown for a saved level number: the number itself when the lists hold it.
    // Past the end the levels come round again from entry 1 (entry 0 is the level of saved
    // number 0, in the shipped table the teaching level once more), so a saved number is never
    // left without geometry: with eleven entries, saved 11 shows entry 1 and saved 20 entry 10.
    std::size_t EntryFor(int savedLevel) const { return EntryAmong(savedLevel, levelList.size()); }
    // The same choice among `count` entries (0 when there are none).
    static std::size_t EntryAmong(int savedLevel, std::size_t count);
    // Whether a saved level number lies past the last entry of the lists.
    bool PastTheEnd(int savedLevel) const;
    // The number the player sees for the shown level: its asset's number, and past the end the
    // saved number itself, so that the count goes on (11, 12, ...) while the levels come round.
    int ShownNumber() const;
    // The root of the level a scene with this saved level number shows (none with an empty
    // list); what LevelManager shows at start, readable by others before or after it starts.
    Transform* RootFor(int savedLevel) const;
    // The saved level number, 1 when the scene has no SaveData.
    static int SavedLevel();

    void Start() override;

private:
    Ref<Level> _currentLevel;
    int _pastTheEnd = 0;  // the saved number when it lies past the last entry, else 0
};

class CameraTarget : public Component {
public:
    Ref<Transform> player;
    Ref<LevelManager> levelManager;
    bool mechanicScene = false;
    std::vector<Ref<GameObject>> backGrounds;
    // While the level waits for its first tap, the view's centre stands this far (metres) above
    // the body where the level's bounds allow, so the body shows below the start panel also on
    // a level that starts high above its lowest ground.
    float startViewRise = 0;

    // The background set shown for a saved level number, or -1 for none.
    static int BackgroundFor(int savedLevel);

    void Start() override;
    void FixedUpdate() override;
    // While the game clock is held (the level waits for its first tap) no fixed step runs, so
    // the target follows in the frame instead: the first frame shows the body where it spawned.
    void Update() override;

private:
    void Follow();
};

class CameraManager : public Component {
public:
    Ref<VirtualCamera> cam1;
    Ref<VirtualCamera> cam2;
    Ref<PlayerManager> playerManager;

    void SetUp() override;

private:
    void SwitchToSoftCamera();
};

class PlayerSpawner : public Component {
public:
    Ref<Transform> player;
    void Update() override;

private:
    bool _spawn = false;
};

}  // namespace sf
