#pragma once
// Test support for the runtime's scene components: a runtime with a canvas, UI elements made
// in code, pointer input, and a recorder of the notifications an element receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/scene/screen.hpp"
#include "platform/scene/ui.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {

// Sets the screen size for one test and puts the reference size back afterwards.
class ScreenSize {
  public:
    ScreenSize(int w, int h) { Screen::SetSize(w, h); }
    ~ScreenSize() { Screen::SetSize(1080, 1920); }
};

// Writes every pointer notification it receives as "name:kind" into a shared log.
class PointerLog : public Component {
  public:
    std::vector<std::string>* log = nullptr;
    int selectedFrames = 0;
    void PointerDown(const PointerEvent& e) override { Write("down", e); }
    void PointerUp(const PointerEvent& e) override { Write("up", e); }
    void PointerClick(const PointerEvent& e) override { Write("click", e); }
    void PointerEnter(const PointerEvent& e) override { Write("enter", e); }
    void PointerExit(const PointerEvent& e) override { Write("exit", e); }
    void UpdateSelected() override { ++selectedFrames; }

  private:
    void Write(const char* kind, const PointerEvent& e) {
        if (log)
            log->push_back(gameObject().name() + ":" + kind + "#" + std::to_string(e.pointerId));
    }
};

struct UiFixture : GameFixture {
    GameObject* canvasObject;
    Canvas* canvas;
    std::vector<std::string> log;

    UiFixture() {
        canvasObject = rt.world().CreateObject("canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }

    // An element laid out in `parent` (the canvas when null).
    RectTransform* Element(const std::string& name, Vector3 anchorMin, Vector3 anchorMax,
                           Vector3 position, Vector3 size, GameObject* parent = nullptr,
                           Vector3 pivot = {0.5f, 0.5f, 0}) {
        GameObject* obj = rt.world().CreateObject(name);
        obj->transform().SetParent(&(parent ? parent : canvasObject)->transform(), false);
        auto* rect = obj->AddComponent<RectTransform>();
        rect->anchorMin = anchorMin;
        rect->anchorMax = anchorMax;
        rect->anchoredPosition = position;
        rect->sizeDelta = size;
        rect->pivot = pivot;
        rect->Layout();
        return rect;
    }
    // A centred element of `size` at `position` from the canvas centre, with a raycast image
    // and a notification log.
    GameObject* Target(const std::string& name, Vector3 position, Vector3 size,
                       GameObject* parent = nullptr) {
        RectTransform* rect =
            Element(name, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, position, size, parent);
        rect->gameObject().AddComponent<Image>();
        rect->gameObject().AddComponent<PointerLog>()->log = &log;
        return &rect->gameObject();
    }

    void Press(int id, float x, float y) {
        rt.QueueInput({InputEvent::Type::PointerDown, Key::Unknown, id, x, y});
    }
    void Move(int id, float x, float y) {
        rt.QueueInput({InputEvent::Type::PointerMove, Key::Unknown, id, x, y});
    }
    void Release(int id, float x, float y) {
        rt.QueueInput({InputEvent::Type::PointerUp, Key::Unknown, id, x, y});
    }
};

}  // namespace sf::test
