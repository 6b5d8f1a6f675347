#include <gtest/gtest.h>

#include "recorder.hpp"

namespace sf::test {
namespace {

// A recorder whose routines write into the journal; their resumption point shows the phase.
class Waiter : public Recorder {
public:
    Routine Seconds(float s, std::string tag) {
        Journal().push_back(tag + ".begin");
        co_await WaitSeconds{s};
        Journal().push_back(tag + ".resume");
    }
    Routine EndOfFrame(std::string tag) {
        Journal().push_back(tag + ".begin");
        co_await WaitEndOfFrame{};
        Journal().push_back(tag + ".resume");
    }
    Routine FixedStep(std::string tag) {
        Journal().push_back(tag + ".begin");
        co_await WaitFixedStep{};
        Journal().push_back(tag + ".resume");
    }
    Routine NextFrame(std::string tag) {
        Journal().push_back(tag + ".begin");
        co_await WaitNextFrame{};
        Journal().push_back(tag + ".resume");
    }
    Routine Until(bool* flag, std::string tag) {
        Journal().push_back(tag + ".begin");
        co_await WaitUntil{[flag] { return *flag; }};
        Journal().push_back(tag + ".resume");
    }
    Routine Ticker(std::string tag) {
        for (;;) {
            Journal().push_back(tag + ".tick");
            co_await WaitNextFrame{};
        }
    }
    void Ping() { Journal().push_back(label + ".ping"); }
    // Starts a fresh instance of itself before it ever waits, as a wander leg of no time does.
    Routine Restart(std::string tag) {
        Journal().push_back(tag);
        StartRoutine(Restart(tag));
        co_return;
    }
    // Starts a routine on `other` that starts one back here, neither waiting.
    Routine Volley(Waiter* other, std::string tag) {
        Journal().push_back(tag);
        other->StartRoutine(other->Volley(this, tag));
        co_return;
    }
    // Starts a routine on `on` (itself or another) before waiting.
    Routine StartsOn(Waiter* on, std::string tag) {
        Journal().push_back(tag + ".begin");
        on->StartRoutine(on->NextFrame(tag + ".inner"));
        co_await WaitNextFrame{};
        Journal().push_back(tag + ".resume");
    }
};

class RoutineTest : public ::testing::Test, public RuntimeFixture {
protected:
    Waiter* w = nullptr;
    GameObject* go = nullptr;
    void SetUp() override {
        w = Make<Waiter>("w", &go);
        Frames(1);
        Journal().clear();
    }
    // Marks the frame's phases in the journal around a Waiter's hooks.
    void Frame(float dt = 1.f / 60.f) {
        Journal().push_back("frame");
        rt.Frame(dt);
    }
};

TEST_F(RoutineTest, StartingRunsTheFirstPartAtOnce) {
    w->StartRoutine(w->NextFrame("n"));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"n.begin"}));
}

// Each suspension resumes in its own phase of the frame.
struct PhaseCase {
    const char* name;
    std::function<Routine(Waiter&)> make;
    const char* after;   // the resumption comes after this journal entry of the next frame...
    const char* before;  // ...and before this one (empty: end of the journal)
};

TEST_F(RoutineTest, EachSuspensionResumesInItsPhase) {
    bool flag = true;
    const PhaseCase cases[] = {
        {"fixed", [](Waiter& x) { return x.FixedStep("x"); }, "w.Fixed", "w.Update"},
        {"next", [](Waiter& x) { return x.NextFrame("x"); }, "w.Update", "w.Late"},
        {"seconds", [](Waiter& x) { return x.Seconds(0.001f, "x"); }, "w.Update", "w.Late"},
        {"until", [&flag](Waiter& x) { return x.Until(&flag, "x"); }, "w.Update", "w.Late"},
        {"end of frame", [](Waiter& x) { return x.EndOfFrame("x"); }, "w.Late", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Journal().clear();
        flag = false;
        w->StartRoutine(c.make(*w));
        flag = true;
        Frame(0.02f);
        int resumed = IndexOf("x.resume");
        ASSERT_GE(resumed, 0);
        EXPECT_GT(resumed, IndexOf(c.after));
        if (*c.before) {
            EXPECT_LT(resumed, IndexOf(c.before));
        }
        Frames(1);
    }
}

TEST_F(RoutineTest, AFixedStepWaitStartedInsideAStepResumesAfterTheNextStep) {
    struct Stepper : Waiter {
        bool started = false;
        void FixedUpdate() override {
            Journal().push_back("step");
            if (!started) {
                started = true;
                StartRoutine(FixedStep("s"));
            }
        }
    };
    Make<Stepper>("st");
    Frames(1, 0.f);
    Journal().clear();
    Frames(1, 0.02f);  // step 1 starts the routine
    Frames(1, 0.02f);  // step 2 resumes it
    std::vector<std::string> seen;
    for (auto& e : Journal())
        if (e == "step" || e.rfind("s.", 0) == 0) seen.push_back(e);
    EXPECT_EQ(seen, (std::vector<std::string>{"step", "s.begin", "step", "s.resume"}));
}

TEST_F(RoutineTest, EndsWhenItsObjectIsDeactivatedOrDestroyedAndNeverRunsAgain) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
        GameObject* obj = nullptr;
        Waiter* x = Make<Waiter>("x", &obj);
        Frames(1);
        Journal().clear();
        x->StartRoutine(x->Ticker("t"));
        Frames(2);
        EXPECT_EQ(Count("t.tick"), 3);
        if (destroy) {
            Destroy(obj);
        } else {
            obj->SetActive(false);
            Frames(1);
            obj->SetActive(true);  // reactivation does not bring it back
        }
        Frames(3);
        EXPECT_EQ(Count("t.tick"), 3);
    }
}

TEST_F(RoutineTest, StartingTwiceRunsTwo) {
    w->StartRoutine(w->Ticker("t"));
    w->StartRoutine(w->Ticker("t"));
    Frames(2);
    EXPECT_EQ(Count("t.tick"), 6);
}

TEST_F(RoutineTest, WaitsStandStillAtTimeScaleZero) {
    w->StartRoutine(w->Seconds(0.5f, "s"));
    Time::SetTimeScale(0);
    Frames(120);
    EXPECT_EQ(Count("s.resume"), 0);
    Time::SetTimeScale(1);
    Frames(29);
    EXPECT_EQ(Count("s.resume"), 0);
    Frames(2);
    EXPECT_EQ(Count("s.resume"), 1);
}

TEST_F(RoutineTest, ARoutineMayBelongToAnotherComponentThanTheOneWhoseCodeItRuns) {
    GameObject* otherObj = nullptr;
    Waiter* other = Make<Waiter>("o", &otherObj);
    Frames(1);
    Journal().clear();
    other->StartRoutine(w->Ticker("t"));  // w's code, owned by `other`
    Frames(1);
    otherObj->SetActive(false);
    Frames(2);
    EXPECT_EQ(Count("t.tick"), 2);
}

TEST_F(RoutineTest, DelayedCallsSurviveDeactivationAndDieWithDestruction) {
    w->Invoke<&Waiter::Ping>(0.1f);
    go->SetActive(false);
    Frames(10);
    EXPECT_EQ(Count("w.ping"), 1);

    GameObject* other = nullptr;
    Waiter* x = Make<Waiter>("x", &other);
    x->Invoke<&Waiter::Ping>(0.1f);
    Destroy(other);
    Frames(10);
    EXPECT_EQ(Count("x.ping"), 0);
}

TEST_F(RoutineTest, ALaterDelayedCallCancelsNothing) {
    w->Invoke<&Waiter::Ping>(0.1f);
    w->Invoke<&Waiter::Ping>(0.2f);
    Frames(20);
    EXPECT_EQ(Count("w.ping"), 2);
}

// A routine that starts another of its component before it has waited once would recurse
// without end if the new one ran at once: the new one waits for the next frame, so such a chain
// runs a link or two a frame and the game goes on.
TEST_F(RoutineTest, ARoutineStartedBeforeItsStarterWaitedWaitsForTheNextFrame) {
    GameObject* other = nullptr;
    Waiter* v = Make<Waiter>("v", &other);
    struct Case {
        const char* name;
        std::function<void()> start;
        const char* tag;
        int atOnce, perFrame;  // journal entries when started, then in each later frame
    };
    const std::vector<Case> cases = {
        // Started from the frame loop the chain runs one link; resumed, two (the resumed one
        // and the one it starts at once).
        {"restarting itself", [&] { w->StartRoutine(w->Restart("self")); }, "self", 1, 2},
        {"two components starting each other", [&] { w->StartRoutine(w->Volley(v, "volley")); }, "volley", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal().clear();
        c.start();
        EXPECT_EQ(Count(c.tag), c.atOnce);
        for (int frame = 1; frame <= 3; ++frame) {
            Frame();
            EXPECT_EQ(Count(c.tag), c.atOnce + frame * c.perFrame);
        }
        go->SetActive(false);  // ends the chain
        other->SetActive(false);
        Frame();
        go->SetActive(true);
        other->SetActive(true);
    }
}

// Only a start on the same component waits: one on another component runs its first part at
// once, as every start does.
TEST_F(RoutineTest, ARoutineStartedOnAnotherComponentFromAFirstPartRunsAtOnce) {
    GameObject* other = nullptr;
    Waiter* v = Make<Waiter>("v", &other);
    Journal().clear();
    w->StartRoutine(w->StartsOn(w, "same"));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"same.begin"}));
    Frame();
    EXPECT_EQ(Count("same.inner.begin"), 1);
    Journal().clear();
    w->StartRoutine(w->StartsOn(v, "other"));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"other.begin", "other.inner.begin"}));
}

// Timed waits and delayed calls are looked at only once one of them is due. Each still comes
// back in the frame its time comes, those due in the same frame in the order they were asked
// for (also when a pass for an earlier one came between), and a routine whose object was
// switched off and on while nothing was due never comes back.
TEST_F(RoutineTest, TimedWaitsAndDelayedCallsComeBackInTheirDueFrameInTheOrderAsked) {
    GameObject* otherObj = nullptr;
    Waiter* x = Make<Waiter>("x", &otherObj);
    Frames(1);
    // Frames of 0.25 s, exact in binary: what is asked for after `at` frames with a wait of
    // `seconds` comes back in frame at + seconds / 0.25.
    struct Ask {
        const char* tag;  // a routine's tag; "w" or "x": a delayed call of that component
        int at;
        float seconds;
    };
    const Ask asks[] = {
        {"a", 0, 1.0f},  {"w", 0, 0.75f}, {"b", 1, 0.25f}, {"x", 1, 0.5f},
        {"c", 2, 0.5f},  {"d", 2, 2.0f},  {"e", 3, 0.25f}, {"f", 0, 1.5f},
    };
    const std::vector<std::string> expected = {
        "frame", "frame", "b.resume", "frame", "w.ping", "x.ping", "frame", "a.resume", "c.resume", "e.resume",
        "frame", "frame", "frame", "frame", "frame", "frame", "d.resume", "frame",
    };
    Journal().clear();
    for (int frame = 0; frame < 11; ++frame) {
        for (const Ask& a : asks) {
            if (a.at != frame) continue;
            const std::string tag = a.tag;
            if (tag == "w") w->Invoke<&Waiter::Ping>(a.seconds);
            else if (tag == "x") x->Invoke<&Waiter::Ping>(a.seconds);
            else (tag == "f" ? x : w)->StartRoutine(w->Seconds(a.seconds, tag));
        }
        if (frame == 4) otherObj->SetActive(false);  // f's owner, around a frame with nothing due
        Frame(0.25f);
        if (frame == 4) otherObj->SetActive(true);
    }
    std::vector<std::string> seen;
    for (const std::string& e : Journal())
        if (e == "frame" || e.ends_with(".resume") || e.ends_with(".ping")) seen.push_back(e);
    EXPECT_EQ(seen, expected);
}

TEST_F(RoutineTest, RoutineOnAnInactiveObjectDoesNotStart) {
    go->SetActive(false);
    w->StartRoutine(w->NextFrame("n"));
    EXPECT_EQ(Count("n.begin"), 0);
}

}  // namespace
}  // namespace sf::test
