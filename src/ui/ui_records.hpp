#pragma once
// What the screens show of the level records (flow/level_records.hpp).
//
// UiWinRecords: on the win panel, the round's time, the level's best time, "NEW BEST!" when the
// win beat the best time stored before it, and the stars, earned one after another: every
// `starInterval` seconds from the win one more star turns from `emptyColor` to `earnedColor`
// with a short punch of its size. It reads real time, so the stars come also when the game
// clock stands still; a frame with nothing to reveal costs a subtraction.
//
// UiLevelButton: on the level selector's button template, what one level's button shows: its
// stars, its best time, or a lock for a level not reached yet (greyed, and taking no tap).
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/math.hpp"

namespace sf {

class LevelRecordsManager;
class Text;
class Image;
class Button;
struct LevelRecord;

class UiWinRecords : public Component {
public:
    Ref<LevelRecordsManager> records;
    Ref<Text> timeText;
    Ref<Text> bestText;
    Ref<GameObject> newBest;
    std::vector<Ref<Image>> stars;  // the first is earned by finishing
    Color earnedColor{1.f, 0.82f, 0.4f, 1.f};
    Color emptyColor{0.8f, 0.78f, 0.74f, 0.7f};
    float starDelay = 0.3f;     // seconds from the win to the first star
    float starInterval = 0.4f;  // seconds between stars
    float starPunch = 1.35f;    // how far a star swells as it comes

    void Start() override;
    void Update() override;

    // Stars shown as earned so far.
    int StarsShown() const { return _shown; }

private:
    void Show();

    int _earned = 0;
    int _shown = 0;
    float _wait = 0;
};

class UiLevelButton : public Component {
public:
    Ref<Button> button;
    Ref<Image> background;
    Ref<Text> label;
    Ref<Text> bestText;
    Ref<GameObject> lockMark;
    std::vector<Ref<Image>> stars;
    Color earnedColor{1.f, 0.82f, 0.4f, 1.f};
    Color emptyColor{0.8f, 0.78f, 0.74f, 0.7f};
    Color lockedColor{0.62f, 0.62f, 0.66f, 1.f};

    // Shows the record (none: a level not won yet) or the lock. A locked button takes no tap.
    void Show(const std::optional<LevelRecord>& record, bool locked);
    bool Locked() const { return _locked; }

private:
    bool _locked = false;
};

}  // namespace sf
