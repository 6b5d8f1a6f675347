/*
 * Paints level results onto the win panel and onto level buttons, both using Colour to tint a row
 * of star images. On the win panel, Show runs when the records manager raises OnRecordKept; it
 * writes the texts and arms a countdown. Update then reveals one star each time the countdown runs
 * out, until _shown reaches _earned. The button's Show paints everything in a single call.
 */
#include "ui/ui_records.hpp"

#include <algorithm>

#include "flow/level_records.hpp"
#include "flow/level_records_manager.hpp"
#include "platform/content/reflect.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/tween.hpp"
#include "platform/scene/ui.hpp"

namespace sf {

namespace {
constexpr const char* kNoTime = "-";

// Images at an index below `earned` get `on`, the rest `off`: with 2 earned of 3, indices 0 and 1
// light up. An empty slot is skipped but still counts as a position.
void Colour(const std::vector<Ref<Image>>& stars, int earned, Color on, Color off) {
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (Image* star = stars[i].Get()) star->SetColor(static_cast<int>(i) < earned ? on : off);
}
}  // namespace

void UiWinRecords::Start() {
    if (newBest) newBest->SetActive(false);
    Colour(stars, 0, earnedColor, emptyColor);
    if (records) records->OnRecordKept.Add(this, &UiWinRecords::Show);
}

void UiWinRecords::Show() {
    const LevelRecordsManager& r = *records;
    if (timeText) timeText->SetText(r.RoundTimeMs() ? LevelRecords::TimeText(*r.RoundTimeMs()) : kNoTime);
    if (bestText) bestText->SetText(r.Record() ? LevelRecords::TimeText(r.Record()->bestTimeMs) : kNoTime);
    if (newBest) newBest->SetActive(r.NewBest());
    // Capped at the number of star images, because Update uses _shown as an index into them.
    _earned = std::min<int>(r.RoundStars(), static_cast<int>(stars.size()));
    _shown = 0;
    _wait = starDelay;
}

void UiWinRecords::Update() {
    if (_shown >= _earned) return;
    _wait -= Time::UnscaledDeltaTime();
    if (_wait > 0) return;
    // Adding the interval, not assigning it, carries a late frame over: if the wait ended at
    // -0.05, the next star comes in 0.35 seconds with an interval of 0.4. One frame reveals at
    // most one star.
    _wait += starInterval;
    if (Image* star = stars[static_cast<std::size_t>(_shown)].Get()) {
        star->SetColor(earnedColor);
        Tween::PunchScale(star->transform(), {starPunch, starPunch, 1}, 0.25f);
    }
    // Advances for an empty slot too, so a missing image takes its turn and the reveal still
    // finishes.
    ++_shown;
}

void UiLevelButton::Show(const std::optional<LevelRecord>& record, bool locked) {
    _locked = locked;
    if (button) button->interactable = !locked;
    if (background) background->SetColor(locked ? lockedColor : Color::White());
    if (lockMark) lockMark->SetActive(locked);
    for (const Ref<Image>& star : stars)
        if (star) star->gameObject().SetActive(!locked);
    // A level without a record gets 0 here, which leaves all its stars in the empty colour.
    Colour(stars, record ? record->stars : 0, earnedColor, emptyColor);
    if (bestText) {
        bestText->gameObject().SetActive(!locked);
        bestText->SetText(record ? LevelRecords::TimeText(record->bestTimeMs) : kNoTime);
    }
}

SF_REGISTER(UiWinRecords) {
    t.Field("records", &UiWinRecords::records)
        .Field("timeText", &UiWinRecords::timeText)
        .Field("bestText", &UiWinRecords::bestText)
        .Field("newBest", &UiWinRecords::newBest)
        .Field("stars", &UiWinRecords::stars)
        .Field("earnedColor", &UiWinRecords::earnedColor)
        .Field("emptyColor", &UiWinRecords::emptyColor)
        .Field("starDelay", &UiWinRecords::starDelay)
        .Range(0, 10)
        .Field("starInterval", &UiWinRecords::starInterval)
        .Range(0, 10)
        .Field("starPunch", &UiWinRecords::starPunch)
        .Range(0, 10);
}
SF_REGISTER(UiLevelButton) {
    t.Field("button", &UiLevelButton::button)
        .Field("background", &UiLevelButton::background)
        .Field("label", &UiLevelButton::label)
        .Field("bestText", &UiLevelButton::bestText)
        .Field("lockMark", &UiLevelButton::lockMark)
        .Field("stars", &UiLevelButton::stars)
        .Field("earnedColor", &UiLevelButton::earnedColor)
        .Field("emptyColor", &UiLevelButton::emptyColor)
        .Field("lockedColor", &UiLevelButton::lockedColor);
}

}  // namespace sf
