#pragma once
// The shipped level scene played as a phone's player would: touches on UI elements, the back
// key, and the app's life events pushed into SDL's queue and read through a headless window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/render/window.hpp"
#include "platform/scene/audio_source.hpp"
#include "platform/scene/audio_system.hpp"
#include "platform/storage/key_value_store.hpp"
#include "support/level_run.hpp"

namespace sf::test {

// A store whose writes reach its "file" only when flushed, like one whose last save failed.
class SlowStore final : public KeyValueStore {
public:
    std::map<std::string, std::int32_t, std::less<>> values, onDisk;
    int flushes = 0;
    using KeyValueStore::Get;
    std::optional<std::int32_t> Get(std::string_view key) const override {
        auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional<std::int32_t>(it->second);
    }
    void Set(std::string_view key, std::int32_t value) override { values[std::string(key)] = value; }
    void Remove(std::string_view key) override { values.erase(std::string(key)); }
    bool GetBytes(std::string_view, std::vector<std::uint8_t>& out) const override {
        out.clear();
        return false;
    }
    bool SetBytes(std::string_view, std::span<const std::uint8_t>) override { return false; }
    std::vector<std::string> Keys(std::string_view prefix) const override {
        std::vector<std::string> keys;
        AddKeysWithPrefix(values, prefix, keys);
        return keys;
    }
    std::size_t UnsavedChanges() const override { return values == onDisk ? 0 : 1; }
    bool Flush() override {
        ++flushes;
        onDisk = values;
        return true;
    }
};

class PhonePlay : public LevelRun {
public:
    std::unique_ptr<Window> window;  // only its SDL event queue is used

    bool OpenWindow(std::string* error) {
        WindowOptions options;
        options.headless = true;
        options.width = 54;
        options.height = 96;
        window = Window::Create(options, error);
        if (!window) return false;
        std::vector<InputEvent> drain;
        window->PollEvents(drain);
        return true;
    }
    // Pushes an SDL event as a phone would send it; the next Step reads it.
    void PushSdl(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // A key going down or up, as the window hears it.
    void PushKey(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // A press: down and up in the same frame.
    void PushPress(SDL_Keycode key) {
        PushKey(key, true);
        PushKey(key, false);
    }
    void PushBackKey() { PushPress(SDLK_AC_BACK); }
    // A desktop window's event: focus lost or gained, minimised, restored...
    void PushWindowEvent(SDL_WindowEventID event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(event);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // One frame with whatever SDL holds.
    void StepSdl() {
        std::vector<InputEvent> events;
        if (window) window->PollEvents(events);
        for (const InputEvent& e : events) rt.QueueInput(e);
        Step();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) StepSdl();
    }
    // A touch on an element: down this frame, up the next, then one more frame.
    void Tap(const char* id) {
        GameObject* element = Find(id);
        ASSERT_NE(element, nullptr) << id;
        ASSERT_TRUE(element->activeInHierarchy()) << id;
        TapDown(id);
        StepSdl();
        TapUp(id);
        StepSdl();
        StepSdl();
    }
    bool Shown(const char* id) {
        GameObject* o = Find(id);
        return o && o->activeInHierarchy();
    }
    float MasterVolume() {
        std::string ignored;
        auto* mixer = dynamic_cast<AudioMixerAsset*>(rt.content().GetAsset("mixer", &ignored));
        float db = 1;
        if (!mixer || !mixer->GetFloat("Volume", db)) ADD_FAILURE() << "no mixer volume";
        return db;
    }
    AudioSystem* Audio() { return rt.FindSystem<AudioSystem>(); }
};

}  // namespace sf::test
