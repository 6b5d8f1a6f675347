/*
 * Turns JSON into a frame-ordered list of input events for playback, and turns live input back
 * into the same JSON. Parse checks and sorts the events, then EventsFor hands them out through a
 * cursor that only moves forward, so callers ask for frames in rising order. InputRecorder gathers
 * events through Record and writes them with Save. Pointer positions are held as fractions of the
 * screen and scaled at the edges, so a recording can be replayed at a different screen size.
 */
#include "platform/content/scripted_input.hpp"

#include <algorithm>
#include <fstream>

#include "platform/content/json_read.hpp"

namespace sf {

using json = nlohmann::json;

bool ScriptedInput::Load(const std::filesystem::path& file, std::string* error) {
    std::string text;
    if (!json_read::ReadText(file, file.string(), text, error)) return false;
    return Parse(text, file.string(), error);
}

// Builds the result in locals and moves it into the members only at the end, so a refused text
// leaves an earlier load's events, origin and position untouched. A refusal writes through `error`
// without testing it, so it must not be null.
bool ScriptedInput::Parse(std::string_view text, const std::string& name, std::string* error) {
    json j;
    if (!json_read::Parse(text, name, j, error)) return false;
    if (!j.is_object() || !j.contains("events") || !j["events"].is_array()) {
        *error = name + ": expected {\"events\": [...]}";
        return false;
    }
    RecordingOrigin origin;
    if (j.contains("recordedBy")) {
        const json& by = j["recordedBy"];
        // Types are checked before the value() calls below, which throw on a non-string member and
        // stand outside the try block. Either member may be absent and then reads as empty.
        const bool good = by.is_object() && (!by.contains("processor") || by["processor"].is_string()) &&
                          (!by.contains("build") || by["build"].is_string());
        if (!good) {
            *error = name + ": \"recordedBy\" must be {\"processor\": \"...\", \"build\": \"...\"}";
            return false;
        }
        origin.processor = by.value("processor", "");
        origin.build = by.value("build", "");
    }
    std::vector<ScriptedEvent> events;
    const json& list = j["events"];
    events.reserve(list.size());
    // Declared outside the try so that `fail`, which captures it by reference, can still name the
    // current event from the catch block.
    std::size_t i = 0;
    auto fail = [&](const std::string& what) {
        *error = name + ": event " + std::to_string(i) + ": " + what;
        return false;
    };
    try {
        for (; i < list.size(); ++i) {
            const json& e = list[i];
            if (!e.is_object()) return fail("expected an object, such as {\"frame\": 30, \"key\": \"D\", \"down\": true}");
            for (const auto& [key, value] : e.items())
                if (key != "frame" && key != "down" && key != "key" && key != "pointer" && key != "x" && key != "y" &&
                    key != "move")
                    return fail("unknown field \"" + key.substr(0, 40) + "\" (known: frame, down, key, pointer, x, y, move)");
            // contains() comes first because operator[] on a const json must not be given a
            // missing key.
            const json* frame = e.contains("frame") ? &e["frame"] : nullptr;
            // A number written with a decimal point, such as 30.0, is refused too, since the
            // parser stores it as floating point.
            if (!frame || !frame->is_number_integer() || (!frame->is_number_unsigned() && frame->get<std::int64_t>() < 0) ||
                frame->get<std::uint64_t>() > kMaxFrame)
                return fail("needs a \"frame\": a whole number from 0 to " + std::to_string(kMaxFrame));
            if (!e.contains("down") || !e["down"].is_boolean()) return fail("needs \"down\": true or false");
            ScriptedEvent se;
            se.frame = frame->get<std::uint64_t>();
            const bool down = e["down"].get<bool>();
            // A key event may also carry x, y or move; they pass the field check above and are
            // ignored.
            if (e.contains("key")) {
                if (e.contains("pointer")) return fail("has both a \"key\" and a \"pointer\"");
                if (!e["key"].is_string()) return fail("\"key\" must be a key name");
                const std::string& keyName = e["key"].get_ref<const std::string&>();
                Key k = KeyFromName(keyName);
                if (k == Key::Unknown) return fail("unknown key '" + keyName.substr(0, 40) + "'");
                se.event.type = down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
                se.event.key = k;
            } else if (e.contains("pointer")) {
                const json& p = e["pointer"];
                if (!p.is_number_integer() || (!p.is_number_unsigned() && p.get<std::int64_t>() < 0) ||
                    p.get<std::uint64_t>() > kMaxPointer)
                    return fail("\"pointer\" must be a whole number from 0 to " + std::to_string(kMaxPointer));
                if (!e.contains("x") || !e.contains("y") || !e["x"].is_number() || !e["y"].is_number())
                    return fail("a pointer event needs \"x\" and \"y\" (0 to 1)");
                const double x = e["x"].get<double>(), y = e["y"].get<double>();
                if (!(x >= 0 && x <= 1 && y >= 0 && y <= 1)) return fail("pointer x and y run from 0 to 1");
                if (e.contains("move") && !e["move"].is_boolean()) return fail("\"move\" must be true or false");
                se.event.type = down ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp;
                // A move overrides the type chosen from "down", which is still required but then
                // has no effect.
                if (e.contains("move") && e["move"].get<bool>()) se.event.type = InputEvent::Type::PointerMove;
                se.event.pointerId = static_cast<int>(p.get<std::uint64_t>());
                se.event.x = static_cast<float>(x);
                se.event.y = static_cast<float>(y);
            } else {
                return fail("needs a \"key\" or a \"pointer\"");
            }
            events.push_back(se);
        }
    } catch (const json::exception& e) {
        return fail(json_read::Describe(e));
    }
    // EventsFor needs frame order. Stability keeps file order within a frame, so a press and
    // release both at frame 30 stay in that sequence.
    std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
    events_ = std::move(events);
    origin_ = std::move(origin);
    next_ = 0;
    return true;
}

void ScriptedInput::EventsFor(std::uint64_t frame, int w, int h, std::vector<InputEvent>& out) {
    // Using <= delivers events of skipped frames late instead of losing them: with events at 10
    // and 12, a call for 9 and then 12 yields both.
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        InputEvent e = events_[next_++].event;
        // Fractions become pixels: x 0.5 on a 1920-wide screen gives 960.
        e.x *= static_cast<float>(w);
        e.y *= static_cast<float>(h);
        out.push_back(e);
    }
}

void InputRecorder::Record(std::uint64_t frame, const InputEvent& e, int w, int h) {
    using T = InputEvent::Type;
    // Other event types are dropped, as the file format has no form for them.
    if (e.type != T::KeyDown && e.type != T::KeyUp && e.type != T::PointerDown && e.type != T::PointerUp &&
        e.type != T::PointerMove)
        return;
    ScriptedEvent se{frame, e};
    // A zero or negative screen size stores 0 instead of dividing by it.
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
            // A move is written with "down" true to satisfy Parse, which takes the type from
            // "move".
            e["down"] = se.event.type != T::PointerUp;
            if (se.event.type == T::PointerMove) e["move"] = true;
        }
        events.push_back(e);
    }
    // Opening empties an existing file. A failed open leaves the stream in a failed state through
    // the write and close, so the single test below covers all three.
    std::ofstream out(file);
    out << json{{"recordedBy", {{"processor", origin.processor}, {"build", origin.build}}}, {"events", events}}.dump(1)
        << "\n";
    out.close();  // a full disk shows only when the buffer is written out
    if (!out) {
        *error = file.string() + ": cannot write the recorded input";
        return false;
    }
    return true;
}

}  // namespace sf
