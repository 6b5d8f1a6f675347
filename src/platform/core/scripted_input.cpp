/*
 * Plays input events from a JSON file and records live ones in the same form. Load checks and
 * sorts the events, EventsFor hands them out frame by frame, and InputRecorder gathers events with
 * Record and writes them with Save. Pointer positions are stored as fractions of the window, so a
 * recording can be played in a window of another size.
 */
#include "platform/core/scripted_input.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace sf {

using json = nlohmann::json;

// On false, error says why, so it must not be null. Play the events only after a true return: a
// bad event stops the load midway, before sorting and the reset of next_.
bool ScriptedInput::Load(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file);
    if (!in) {
        *error = file.string() + ": cannot open the input file";
        return false;
    }
    json j;
    try {
        j = json::parse(in);
    } catch (const json::parse_error& e) {
        *error = file.string() + ": malformed JSON: " + e.what();
        return false;
    }
    // The tests run in this order because j is not const: indexing a missing key would insert a
    // null.
    if (!j.is_object() || !j.contains("events") || !j["events"].is_array()) {
        *error = file.string() + ": expected {\"events\": [...]}";
        return false;
    }
    events_.clear();
    for (std::size_t i = 0; i < j["events"].size(); ++i) {
        // Const, so indexing a missing key is not allowed: the checks below call contains() before
        // they read a key.
        const json& e = j["events"][i];
        auto fail = [&](const std::string& what) {
            *error = file.string() + ": event " + std::to_string(i) + ": " + what;
            return false;
        };
        // Negative numbers are refused before the conversion to unsigned, where -1 would become an
        // enormous frame.
        if (!e.is_object() || !e.contains("frame") || !e["frame"].is_number_integer() || e["frame"].get<long long>() < 0)
            return fail("needs a \"frame\" (a whole number from 0)");
        if (!e.contains("down") || !e["down"].is_boolean()) return fail("needs \"down\": true or false");
        ScriptedEvent se;
        se.frame = e["frame"].get<std::uint64_t>();
        bool down = e["down"].get<bool>();
        // A key takes precedence when an event names both a key and a pointer.
        if (e.contains("key")) {
            if (!e["key"].is_string()) return fail("\"key\" must be a key name");
            Key k = KeyFromName(e["key"].get<std::string>());
            if (k == Key::Unknown) return fail("unknown key '" + e["key"].get<std::string>() + "'");
            se.event.type = down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
            se.event.key = k;
        } else if (e.contains("pointer")) {
            if (!e["pointer"].is_number_integer() || !e.contains("x") || !e.contains("y") || !e["x"].is_number() ||
                !e["y"].is_number())
                return fail("a pointer event needs \"pointer\" (a number), \"x\" and \"y\" (0 to 1)");
            float x = e["x"].get<float>(), y = e["y"].get<float>();
            if (x < 0 || x > 1 || y < 0 || y > 1) return fail("pointer x and y run from 0 to 1");
            se.event.type = down ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp;
            // A move overrides the type chosen from "down", though "down" must still be present.
            if (e.contains("move") && e["move"].is_boolean() && e["move"].get<bool>()) se.event.type = InputEvent::Type::PointerMove;
            se.event.pointerId = e["pointer"].get<int>();
            se.event.x = x;
            se.event.y = y;
        } else {
            return fail("needs a \"key\" or a \"pointer\"");
        }
        events_.push_back(se);
    }
    // Stable, so a press and release in the same frame keep their order in the file.
    std::stable_sort(events_.begin(), events_.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
    next_ = 0;
    return true;
}

void ScriptedInput::EventsFor(std::uint64_t frame, int w, int h, std::vector<InputEvent>& out) {
    // Takes overdue events too, so a skipped frame loses none. next_ only moves forward, so frames
    // must be asked for in rising order.
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        // A copy, so the stored fractions stay as they are: x = 0.25 in a window 1920 wide goes
        // out as 480.
        InputEvent e = events_[next_++].event;
        e.x *= static_cast<float>(w);
        e.y *= static_cast<float>(h);
        out.push_back(e);
    }
}

void InputRecorder::Record(std::uint64_t frame, const InputEvent& e, int w, int h) {
    using T = InputEvent::Type;
    if (e.type != T::KeyDown && e.type != T::KeyUp && e.type != T::PointerDown && e.type != T::PointerUp &&
        e.type != T::PointerMove)
        return;
    ScriptedEvent se{frame, e};
    // The reverse of EventsFor: 480 in a width of 1920 is stored as 0.25. A window with no size
    // gives 0 instead of a division by zero.
    se.event.x = w > 0 ? e.x / static_cast<float>(w) : 0;
    se.event.y = h > 0 ? e.y / static_cast<float>(h) : 0;
    events_.push_back(se);
}

bool InputRecorder::Save(const std::filesystem::path& file, std::string* error) const {
    json events = json::array();
    for (auto& se : events_) {
        using T = InputEvent::Type;
        json e{{"frame", se.frame}};
        if (se.event.type == T::KeyDown || se.event.type == T::KeyUp) {
            e["key"] = std::string(KeyName(se.event.key));
            e["down"] = se.event.type == T::KeyDown;
        } else {
            e["pointer"] = se.event.pointerId;
            e["x"] = se.event.x;
            e["y"] = se.event.y;
            // A move is written as down, with "move" added so that Load does not take it for a
            // press.
            e["down"] = se.event.type != T::PointerUp;
            if (se.event.type == T::PointerMove) e["move"] = true;
        }
        events.push_back(e);
    }
    std::ofstream out(file);
    out << json{{"events", events}}.dump(1) << "\n";
    // Also catches a file that could not be opened, since writing to a failed stream leaves it
    // failed.
    if (!out) {
        *error = file.string() + ": cannot write the recorded input";
        return false;
    }
    return true;
}

}  // namespace sf
