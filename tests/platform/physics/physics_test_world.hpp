#pragma once
// A small scene kit for the physics tests: a world with gravity, a ground slab, boxes, and
// helpers that read one step's events.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/physics/physics_world.hpp"

namespace sf::test {

constexpr float kDt = 1.f / 60.f;

inline const char* KindName(ContactEventKind k) {
    switch (k) {
        case ContactEventKind::TriggerEnter: return "TriggerEnter";
        case ContactEventKind::TriggerStay: return "TriggerStay";
        case ContactEventKind::TriggerExit: return "TriggerExit";
        case ContactEventKind::CollisionBegin: return "CollisionBegin";
        case ContactEventKind::CollisionStay: return "CollisionStay";
        case ContactEventKind::CollisionEnd: return "CollisionEnd";
    }
    return "?";
}

inline std::string Describe(const std::vector<ContactEvent>& events) {
    std::string s;
    for (const auto& e : events) {
        s += std::string(KindName(e.kind)) + "(" + std::to_string(e.a) + "," + std::to_string(e.b) +
             ") ";
    }
    return s.empty() ? "(no events)" : s;
}

// True when the event is about the shapes x and y, in either order.
inline bool About(const ContactEvent& e, ShapeId x, ShapeId y) {
    return (e.a == x && e.b == y) || (e.a == y && e.b == x);
}

inline bool Mentions(const ContactEvent& e, ShapeId s) { return e.a == s || e.b == s; }

// Collects warnings and errors from the log while alive, and keeps them off the terminal.
class LogCapture {
public:
    LogCapture() {
        Log::SetTerminalEnabled(false);
        Log::SetSink([this](LogLevel level, std::string_view text) {
            if (level != LogLevel::Plain) lines.emplace_back(text);
        });
    }
    ~LogCapture() {
        Log::SetSink({});
        Log::SetTerminalEnabled(true);
    }
    bool Has(std::string_view fragment) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(fragment) != std::string::npos;
        });
    }
    std::vector<std::string> lines;
};

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsWorld world{{0, -10}};

    BodyId Body(BodyType type, Vector3 position, bool gravity = true, float mass = 1) {
        BodyDef def;
        def.type = type;
        def.position = position;
        def.gravity = gravity;
        def.mass = mass;
        BodyId id = world.CreateBody(def);
        EXPECT_NE(id, kNoId);
        return id;
    }

    ShapeId Box(BodyId body, float w, float h, bool trigger = false, int layer = 0) {
        ShapeDef def;
        def.kind = ShapeKind::Box;
        def.size = {w, h};
        def.trigger = trigger;
        def.layer = layer;
        ShapeId id = world.AddShape(body, def);
        EXPECT_NE(id, kNoId);
        return id;
    }

    // A static slab 20 wide and 1 high centred on the origin: its top is at y = 0.5.
    ShapeId Ground(int layer = 0) {
        groundBody = Body(BodyType::Static, {0, 0});
        return Box(groundBody, 20, 1, false, layer);
    }

    std::vector<ContactEvent> Step() {
        world.Step(kDt);
        auto e = world.Events();
        return {e.begin(), e.end()};
    }

    // Steps until an event of `kind` shows up (at most maxSteps); returns that step's events.
    std::vector<ContactEvent> StepUntil(ContactEventKind kind, int maxSteps = 240) {
        for (int i = 0; i < maxSteps; ++i) {
            auto events = Step();
            for (const auto& e : events) {
                if (e.kind == kind) return events;
            }
        }
        ADD_FAILURE() << "no " << KindName(kind) << " within " << maxSteps << " steps";
        return {};
    }

    void StepMany(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }

    BodyId groundBody = kNoId;
};

}  // namespace sf::test
