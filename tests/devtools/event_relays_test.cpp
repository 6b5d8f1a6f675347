// The relays that let content answer contacts, pointer presses on colliders and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devtools/click_handler.hpp"
#include "devtools/collision_handler.hpp"
#include "devtools/key_handler.hpp"
#include "platform/core/game_object.hpp"
#include "platform/scene/physics.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

using Log = std::vector<std::string>;

// Checks the components that turn engine notifications into bindable events. The fixture adds a
// CollisionHandler, and Entries fills its collision and trigger lists with callbacks that append
// "index:event" strings to a shared log. Tests then call the notification methods directly, or let
// the physics step raise them, and compare the log, so both the set of events and their order
// count. Entries has to run before any notification, since it is what binds the callbacks. The key
// and click tests use the plain GameFixture with a log of their own.
struct RelayFixture : GameFixture {
    Log log;
    // The initialiser can call Add because the GameFixture base is constructed before this member.
    CollisionHandler* handler = Add<CollisionHandler>("relay");

    // A collider on its own object with the given tag, the other party of a contact.
    Collider& Other(const std::string& tag) {
        GameObject* obj = rt.world().CreateObject("other " + tag);
        obj->SetTag(tag);
        return *obj->AddComponent<BoxCollider>();
    }
    // The callback keeps its own copy of the text but reaches the log through this, so the fixture
    // must stay where it is while events can fire.
    void Record(BoundEvent& e, std::string what) {
        e.Add(handler, [this, what] { log.push_back(what); });
    }
    // One collision entry and one trigger entry per (tag, disabled) pair, recording "<index>:<event>".
    void Entries(const std::vector<std::pair<std::string, bool>>& entries) {
        // Both lists get their full size before references into them are taken; growing them
        // inside the loop could move the entries.
        handler->collisions.resize(entries.size());
        handler->triggers.resize(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string n = std::to_string(i);
            collisionHandler& c = handler->collisions[i];
            c.otherTransformTag = entries[i].first;
            c.disable = entries[i].second;
            Record(c.onCollisionEnter, n + ":collisionEnter");
            Record(c.onCollisionStay, n + ":collisionStay");
            Record(c.onCollisionExit, n + ":collisionExit");
            triggerHandler& t = handler->triggers[i];
            t.otherTransformTag = entries[i].first;
            t.disable = entries[i].second;
            Record(t.onTriggerEnter, n + ":triggerEnter");
            Record(t.onTriggerStay, n + ":triggerStay");
            Record(t.onTriggerExit, n + ":triggerExit");
        }
    }
    // Leaves rigidbody unset; a test that needs a body behind the collider fills it in afterwards.
    static Collision Hit(Collider& other) {
        Collision c;
        c.collider = &other;
        c.gameObject = &other.gameObject();
        c.transform = &other.transform();
        return c;
    }
};

TEST(CollisionHandlerTest, TheWalkStopsAtTheFirstSwitchedOffOrMismatchedEntry) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, bool>> entries;  // tag, disabled
        const char* otherTag;
        Log expect;
    };
    // In the third case entry 1 would match "Ground", but entry 0 has already ended the walk. If
    // mismatches were merely skipped, the log would hold "1:triggerEnter".
    const Case cases[] = {
        {"an empty tag fires for any object", {{"", false}}, "Coin", {"0:triggerEnter"}},
        {"matching entries all fire, in order", {{"Player", false}, {"", false}}, "Player",
         {"0:triggerEnter", "1:triggerEnter"}},
        {"a mismatched first entry ends the pass", {{"Player", false}, {"Ground", false}}, "Ground", {}},
        {"a switched-off first entry silences the list", {{"", true}, {"", false}}, "Player", {}},
        {"a switched-off last entry silences only itself", {{"", false}, {"", true}}, "Player",
         {"0:triggerEnter"}},
        {"tags compare exactly", {{"Player", false}}, "player", {}},
    };
    for (const Case& c : cases) {
        // A new fixture per case, so neither entries nor log lines carry over.
        RelayFixture f;
        f.Entries(c.entries);
        // Only the trigger notification is sent, so the exact comparison also shows that the
        // collision entries, bound with the same tags, stay silent.
        f.handler->TriggerEntered(f.Other(c.otherTag));
        EXPECT_EQ(f.log, c.expect) << c.name;
    }
}

TEST(CollisionHandlerTest, EachFamilyAnswersOnlyItsOwnNotifications) {
    struct Case {
        CollisionHandler::PhysicType type;
        Log expect;
    };
    // Both cases expect the same six strings because the recorded names do not tell the families
    // apart. A family answering the other's calls would show up as extra entries.
    const Case cases[] = {
        {CollisionHandler::PhysicType::Physic_3D,
         {"0:collisionEnter", "0:collisionStay", "0:collisionExit", "0:triggerEnter", "0:triggerStay",
          "0:triggerExit"}},
        {CollisionHandler::PhysicType::Physic_2D,
         {"0:collisionEnter", "0:collisionStay", "0:collisionExit", "0:triggerEnter", "0:triggerStay",
          "0:triggerExit"}},
    };
    for (const Case& c : cases) {
        RelayFixture f;
        f.Entries({{"", false}});
        f.handler->type = c.type;
        Collider& other = f.Other("Untagged");
        const Collision hit = RelayFixture::Hit(other);
        CollisionHandler& h = *f.handler;
        // The other family's six notifications come first and must raise nothing.
        const bool flat = c.type == CollisionHandler::PhysicType::Physic_2D;
        // For Physic_3D flat is false, so the loop runs with true and then false: the 2D calls
        // first, then the 3D ones.
        for (bool asFlat : {!flat, flat}) {
            if (asFlat) {
                // The comma operator evaluates left to right, which gives the begin, stay, end
                // order the expected log relies on.
                h.CollisionBegins2D(hit), h.CollisionStays2D(hit), h.CollisionEnds2D(hit);
                h.TriggerEntered2D(other), h.TriggerStays2D(other), h.TriggerLeft2D(other);
            } else {
                h.CollisionBegins(hit), h.CollisionStays(hit), h.CollisionEnds(hit);
                h.TriggerEntered(other), h.TriggerStays(other), h.TriggerLeft(other);
            }
        }
        EXPECT_EQ(f.log, c.expect) << (flat ? "2D" : "3D");
    }
}

TEST(CollisionHandlerTest, ACollisionMatchesTheTagOfTheBodyThatWasHit) {
    RelayFixture f;
    f.Entries({{"Player", false}});
    // A collider on an untagged child of a body tagged "Player".
    GameObject* root = f.rt.world().CreateObject("player");
    root->SetTag("Player");
    Rigidbody* body = root->AddComponent<Rigidbody>();
    Collider* leg = f.AddChild(*root, "leg")->AddComponent<BoxCollider>();
    Collision hit = RelayFixture::Hit(*leg);
    // Hit stored the leg's untagged object, so this field is what links the contact to the body
    // tagged "Player".
    hit.rigidbody = body;

    f.handler->CollisionBegins(hit);
    f.handler->TriggerEntered(*leg);  // a trigger looks at the collider's own object
    EXPECT_EQ(f.log, (Log{"0:collisionEnter"}));
}

TEST(CollisionHandlerTest, RelaysRealContactsFromThePhysicsStep) {
    RelayFixture f;
    f.Entries({{"Player", false}});
    // The collider sits on the handler's own object, so contacts with the floor are reported to
    // the handler.
    BoxCollider* floor = f.handler->gameObject().AddComponent<BoxCollider>();
    floor->size = {10, 1, 1};
    floor->Refresh();
    GameObject* ball = f.rt.world().CreateObject("ball");
    ball->SetTag("Player");
    ball->transform().SetPosition({0, 1.5f, 0});
    ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>();
    f.Frames(90);  // falls onto the floor and rests there

    ASSERT_FALSE(f.log.empty());
    EXPECT_EQ(f.log.front(), "0:collisionEnter");
    // A single enter with many stays means the resting contact is held from step to step. The stay
    // count has only a loose lower bound, so the exact landing frame does not matter.
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "0:collisionEnter"), 1);
    EXPECT_GT(std::count(f.log.begin(), f.log.end(), "0:collisionStay"), 10);
    // Emptied so that the exit count below covers only the lift.
    f.log.clear();
    ball->transform().SetPosition({0, 20, 0});  // lifted away
    // Three frames are far too short for the ball to fall back from a height of 20 and touch the
    // floor again.
    f.Frames(3);
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "0:collisionExit"), 1);
}

TEST(KeyHandlerTest, HoldingAKeyRaisesDownOnceHeldEveryFrameAndUpOnRelease) {
    GameFixture f;
    auto* keys = f.Add<KeyHandler>("keys");
    keys->key = Key::K;
    Log log;
    keys->onKeyDown.Add(keys, [&] { log.push_back("down"); });
    keys->onKey.Add(keys, [&] { log.push_back("held"); });
    keys->onKeyUp.Add(keys, [&] { log.push_back("up"); });
    // One frame with no key down, which must leave the log empty.
    f.Frames(1);

    f.rt.QueueInput({InputEvent::Type::KeyDown, Key::K});
    f.Frames(3);
    f.rt.QueueInput({InputEvent::Type::KeyDown, Key::J});  // another key counts for nothing
    f.rt.QueueInput({InputEvent::Type::KeyUp, Key::K});
    f.Frames(2);
    // The first frame with K down gives "down" and "held", the next two give "held", the release
    // frame gives only "up" and the last frame nothing.
    EXPECT_EQ(log, (Log{"down", "held", "held", "held", "up"}));
}

TEST(ClickHandlerTest, EachPointerNotificationRaisesItsOwnEvent) {
    GameFixture f;
    auto* click = f.Add<ClickHandler>("button");
    Log log;
    // The binding order differs from the order of the calls below, so the log can match only if
    // each call raises its own event.
    const std::pair<BoundEvent*, const char*> events[] = {
        {&click->onMouseUpAsButton, "click"}, {&click->onMouseDown, "down"},   {&click->onMouseUp, "up"},
        {&click->onMouseEnter, "enter"},      {&click->onMouseOver, "over"},   {&click->onMouseDrag, "drag"},
        {&click->onMouseExit, "exit"},
    };
    // A structured binding cannot be captured directly before C++20, so name is copied through an
    // init-capture.
    for (auto [event, name] : events) event->Add(click, [&log, name = name] { log.push_back(name); });
    // The calls go through the Component base, as they would from a caller that does not know the
    // concrete type.
    Component& c = *click;
    c.MouseEnter(), c.MouseDown(), c.MouseOver(), c.MouseDrag(), c.MouseUp(), c.MouseUpAsButton(), c.MouseExit();
    EXPECT_EQ(log, (Log{"enter", "down", "over", "drag", "up", "click", "exit"}));
}

}  // namespace
}  // namespace sf::test
