#pragma once
// The round's time and what a win leaves behind (see level_records.hpp).
//
// LevelPar: on a level's root, the par time its map names (the map's float property
// "parTime", seconds). A level without one has no par: its wins never earn the par star.
//
// LevelRecordsManager: times the round and keeps the record of the level shown. The round time
// is game time as the physics lived it: the fixed steps run from the first tap (the pause gate's
// OnGameUnpaused) to the step in which the body enters the finish, times the fixed-step length,
// in whole milliseconds. It leaves out the two seconds in which the finish draws the body in,
// and every moment the clock stood still (the home panel, the pause panel, the app in the
// background), so the same input gives the same time at any frame rate. When the round is won
// (OnPlayerWon) it counts the coins taken (the level's coins switched off), works out the
// stars, merges the win into the stored record and raises OnRecordKept.
#include <cstdint>
#include <optional>
#include <vector>

#include "flow/level_records.hpp"
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/object.hpp"

namespace sf {

class GameEvents;
class GamePlayManager;
class LevelManager;

class LevelPar : public Component {
public:
    float parTime = 0;  // seconds
};

class LevelRecordsManager : public Component {
public:
    static inline Ref<LevelRecordsManager> Instance;

    Ref<GameEvents> gameEvents;
    Ref<GamePlayManager> gamePlayManager;
    Ref<LevelManager> levelManager;
    Event<> OnRecordKept;

    void SetUp() override;
    void Start() override;

    // The finish calls this when the body enters it; the first call of a round stops the time.
    void FinishReached();

    // The number the records of the shown level are kept under (its map's number); 0 before
    // start or without a level.
    int RecordLevel() const { return _level; }
    // The number the records of a saved level number are kept under: the number of the map that
    // saved number plays (saved 11 plays Level 1's map), or the number itself without a level
    // manager.
    int RecordLevelFor(int savedLevel) const;
    // The shown level's par in seconds; 0 when it has none.
    float ParTime() const { return _par; }
    // The time of this round once the body reached the finish, in milliseconds.
    std::optional<std::int32_t> RoundTimeMs() const { return _roundTimeMs; }
    // Stars of this round once it was won (0 before).
    int RoundStars() const { return _roundStars; }
    int RoundCoins() const { return _roundCoins; }
    int CoinsInLevel() const { return _coinsInLevel; }
    // The record of the level: as stored at start, and after a win with the win merged in.
    const std::optional<LevelRecord>& Record() const { return _record; }
    // Whether this round's win beat the best time stored before it.
    bool NewBest() const { return _newBest; }

private:
    void TapToPlay();
    void KeepRecord();

    int _level = 0;
    float _par = 0;
    int _coinsInLevel = 0;
    std::vector<Ref<GameObject>> _coins;  // the level's coins, found at start
    bool _timing = false;
    std::uint64_t _startStep = 0;
    std::optional<std::int32_t> _roundTimeMs;
    int _roundStars = 0;
    int _roundCoins = 0;
    std::optional<LevelRecord> _record;
    bool _newBest = false;
};

}  // namespace sf
