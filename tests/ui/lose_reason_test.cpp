// The lose panel says what ended the round: the reason a hazard recorded, each with its own
// text, and a plain text for a round lost without one.
#include <gtest/gtest.h>

#include <string>

#include "flow/game_events.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/scene/ui.hpp"
#include "support/game_fixture.hpp"
#include "ui/ui_lose_reason.hpp"

namespace sf::test {
namespace {

// Runs a table of round endings, each in a fresh fixture, and checks the text left in the label
// and how often OnPlayerLost was raised. Each row's function ends the round through GameEvents,
// and UiLoseReason, wired to the same object, picks the text from its reasons or falls back to
// `otherwise`. No frame runs between the ending and the checks, so the label has to be written
// during the call itself.
TEST(LoseReason, EachReasonHasItsOwnTextAndTheFirstEndOfTheRoundCounts) {
    struct Case {
        const char* what;
        void (*end)(GameEvents&);
        const char* shown;
        int losses;
    };
    const Case cases[] = {
        {"spikes", [](GameEvents& e) { e.LoseBy("spikes"); }, "Ouch! The spikes got you.", 1},
        {"a pit", [](GameEvents& e) { e.LoseBy("pit"); }, "You fell into a pit.", 1},
        {"no reason given", [](GameEvents& e) { e.EndRound(false); }, "The round is lost.", 1},
        {"a reason with no text", [](GameEvents& e) { e.LoseBy("lava"); }, "The round is lost.", 1},
        {"an empty reason", [](GameEvents& e) { e.LoseBy(""); }, "The round is lost.", 1},
        {"a second hazard after the first",
         [](GameEvents& e) {
             e.LoseBy("pit");
             // The pit text and a loss count of 1 show that this second call neither replaces the
             // first reason nor raises the loss again.
             e.LoseBy("spikes");
         },
         "You fell into a pit.", 1},
        {"a hazard touched after the win", [](GameEvents& e) {
             e.EndRound(true);
             e.LoseBy("spikes");
         },
         "(unchanged)", 0},
    };
    Log::SetTerminalEnabled(false);  // no SaveData here: the level reads as 1, and says so
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFixture f;
        auto* events = f.Add<GameEvents>("events");
        GameObject* canvas = f.rt.world().CreateObject("canvas");
        canvas->AddComponent<Canvas>();
        auto* label = f.rt.world().CreateObject("reason")->AddComponent<Text>();
        label->transform().SetParent(&canvas->transform(), false);
        // A marker no reason produces, so the row that ends in a win can prove the label was never
        // written.
        label->SetText("(unchanged)");
        auto* reason = f.Add<UiLoseReason>("loseReason");
        reason->gameEvents = events;
        reason->label = label;
        reason->reasons = {{"spikes", "Ouch! The spikes got you."}, {"pit", "You fell into a pit."}};
        reason->otherwise = "The round is lost.";
        int losses = 0;
        events->OnPlayerLost.Add(nullptr, [&losses] { ++losses; });
        f.Frames(1);
        c.end(*events);
        // EXPECT lets the loop go on after a mismatch; a failing ASSERT would return here and
        // leave terminal logging off for later tests.
        EXPECT_EQ(label->GetText(), c.shown);
        EXPECT_EQ(losses, c.losses);
    }
    Log::SetTerminalEnabled(true);
}

}  // namespace
}  // namespace sf::test
