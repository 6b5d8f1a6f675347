#pragma once
// One level played from the start-up scene on the shipped content, frame by frame at 1/60 s,
// as a headless run of the game plays it: a memory store holding the saved level number,
// recording service clients, scripted input. Scenario tests replay a route through it, and the
// route finder searches for routes with it, so both see exactly the same game.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "flow/game_events.hpp"
#include "flow/pref_keys.hpp"
#include "platform/core/game_object.hpp"
#include "platform/runtime/prefs.hpp"
#include "platform/core/random.hpp"
#include "platform/content/scripted_input.hpp"
#include "platform/scene/screen.hpp"
#include "platform/scene/ui.hpp"
#include "player/player_manager.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {

class LevelRun : public GameFixture {
public:
    static constexpr float kDt = 1.f / 60.f;
    int won = 0, lost = 0;
    std::uint64_t frame = 0;

    // Room for a frame's scripted input up front, as the game's frame loop has it, so a round
    // allocates nothing in play.
    LevelRun() { pending_.reserve(16); }

    // False (with the reason) when the content cannot be opened or the level never appears.
    bool Start(int savedLevel, std::string* error) {
        Random::Seed(1);
        Screen::SetSize(1080, 1920);
        if (!rt.OpenContent(SF_CONTENT_DIR, error)) return false;
        store.Set(PrefKeys::LEVEL, savedLevel);
        if (!rt.LoadScene(0, error)) return false;
        // The start-up scene opens the level scene at the end of its first frame.
        Step();
        Step();
        events_ = rt.world().FindComponent<GameEvents>();
        if (!events_ || !PlayerManager::Instance) {
            *error = "no level scene after start-up";
            return false;
        }
        events_->OnPlayerWon.Add(nullptr, [this] { ++won; });
        events_->OnPlayerLost.Add(nullptr, [this] { ++lost; });
        return true;
    }
    void Step() {
        pending_.clear();
        script.EventsFor(frame, Screen::Width(), Screen::Height(), pending_);
        for (const InputEvent& e : pending_) rt.QueueInput(e);
        rt.Frame(kDt);
        ++frame;
    }
    // Input for the coming frame, also written to `recorder`.
    void Send(const InputEvent& e) {
        rt.QueueInput(e);
        recorder.Record(frame, e, Screen::Width(), Screen::Height());
    }
    void Key(sf::Key k, bool down) { Send({down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp, k}); }
    // A touch on a UI element: down this frame, up the next.
    void TapDown(const char* id) {
        const Vector3 f = ScreenFraction(id);
        Send({InputEvent::Type::PointerDown, sf::Key::Unknown, 1, f.x * Screen::Width(), f.y * Screen::Height()});
    }
    void TapUp(const char* id) {
        const Vector3 f = ScreenFraction(id);
        Send({InputEvent::Type::PointerUp, sf::Key::Unknown, 1, f.x * Screen::Width(), f.y * Screen::Height()});
    }
    ScriptedInput script;
    InputRecorder recorder;

    PlayerManager& Player() const { return *PlayerManager::Instance; }
    int SavedLevel() { return Prefs::GetInt(PrefKeys::LEVEL, 1); }
    GameObject* Find(const char* id) { return rt.world().FindObjectByContentId(id); }
    // The centre of a UI element as fractions of the screen, for scripted taps.
    Vector3 ScreenFraction(const char* id) {
        GameObject* o = Find(id);
        RectTransform* r = o ? o->GetComponent<RectTransform>() : nullptr;
        if (!r) return {0.5f, 0.5f, 0};
        const ScreenRect s = r->Rect();
        return {(s.x + s.w / 2) / static_cast<float>(Screen::Width()), (s.y + s.h / 2) / static_cast<float>(Screen::Height()), 0};
    }

private:
    GameEvents* events_ = nullptr;
    std::vector<InputEvent> pending_;
};

}  // namespace sf::test
