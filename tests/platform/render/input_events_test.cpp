// Pointer coordinate conversion, and SDL events turned into the game's input events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/input_events.hpp"
#include "render_test_util.hpp"

namespace sf::test {
namespace {

// A mouse position names a whole pixel, so its centre is converted: half is added, each axis is
// scaled by drawable over window, and y is flipped. For (10, 10) in 100 by 200 with a 300 by 400
// drawable, x is 10.5 * 3 = 31.5 and y is 400 - 10.5 * 2 = 379. A window size of 0 gives a scale
// of 1 instead of a division by zero.
TEST(PointerConversion, WindowPixelsBecomeDrawablePixelsFromTheBottomLeft) {
    struct Case {
        const char* what;
        float x, y;
        Vec2i window, drawable;
        Vec2f expected;
    };
    const Case cases[] = {
        {"top-left pixel, same size", 0, 0, {540, 960}, {540, 960}, {0.5f, 959.5f}},
        {"bottom-right pixel, same size", 539, 959, {540, 960}, {540, 960}, {539.5f, 0.5f}},
        {"top-left pixel, 2x drawable", 0, 0, {540, 960}, {1080, 1920}, {1.f, 1919.f}},
        {"middle pixel, 2x drawable", 270, 480, {540, 960}, {1080, 1920}, {541.f, 959.f}},
        {"bottom-right pixel, 2x drawable", 539, 959, {540, 960}, {1080, 1920}, {1079.f, 1.f}},
        {"different scale per axis", 10, 10, {100, 200}, {300, 400}, {31.5f, 379.f}},
        {"no window size: drawable used", 3, 4, {0, 0}, {100, 50}, {3.5f, 45.5f}},
    };
    for (const Case& c : cases) {
        Vec2f p = WindowPixelToDrawable(c.x, c.y, c.window, c.drawable);
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.what;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.what;
    }
}

// Touches arrive as fractions of the window, so no half pixel is added and the far edges are
// reached exactly. (0.25, 0.75) gives x = 0.25 * 1080 = 270 and y = (1 - 0.75) * 1920 = 480.
TEST(PointerConversion, TouchFractionsBecomeDrawablePixelsFromTheBottomLeft) {
    const Vec2i drawable{1080, 1920};
    struct Case {
        float nx, ny;
        Vec2f expected;
    };
    const Case cases[] = {
        {0.f, 0.f, {0.f, 1920.f}},
        {1.f, 1.f, {1080.f, 0.f}},
        {0.25f, 0.75f, {270.f, 480.f}},
        {0.5f, 0.5f, {540.f, 960.f}},
    };
    for (const Case& c : cases) {
        Vec2f p = TouchToDrawable(c.nx, c.ny, drawable);
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.nx << ", " << c.ny;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.nx << ", " << c.ny;
    }
}

// Pushes SDL events into the queue of a headless window and reads what PollEvents makes of them.
class EventTranslation : public ::testing::Test {
protected:
    // Width and height differ, so swapped axes show up in the expected positions.
    static constexpr int kW = 200, kH = 100;

    // Creating a window can queue events of its own. They are read and dropped here, so a test
    // finds just what it pushed.
    void SetUp() override {
        window_ = MakeHeadless(kW, kH);
        ASSERT_NE(window_, nullptr);
        std::vector<InputEvent> drain;
        window_->PollEvents(drain);
    }

    // PollEvents appends, so a new vector for each call keeps the events of one poll apart from
    // those of the poll before.
    std::vector<InputEvent> Poll() {
        std::vector<InputEvent> out;
        out.reserve(64);
        window_->PollEvents(out);
        return out;
    }

    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on failure. A failed assertion leaves this helper but not the calling test, which
    // goes on with the event missing.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    // Positions are in window pixels from the top left, as SDL reports them. `which` names the
    // mouse; SDL_TOUCH_MOUSEID there marks an event SDL made from a touch.
    static void PushMouseButton(Uint32 type, Uint8 button, int x, int y,
                                Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    static void PushMotion(int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
    }
    // x and y are fractions of the window from the top left. The default device just has to differ
    // from SDL_MOUSE_TOUCHID, which marks touches SDL made from the mouse.
    static void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y,
                           SDL_TouchID device = 7) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    // The scancode stays 0, so the translation has to go by the keycode. A `repeat` other than 0
    // marks the events SDL sends while a key is held.
    static void PushKey(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = repeat;
        Push(e);
    }
    static void PushWindowEvent(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        Push(e);
    }
    static void PushType(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        Push(e);
    }

    // gtest builds a new fixture for each test, so each has its own window. Within a test the
    // window remembers state from one poll to the next, such as which fingers are down.
    std::unique_ptr<Window> window_;
};

using Type = InputEvent::Type;

TEST_F(EventTranslation, MouseLeftButtonIsPointerZeroFromTheBottomLeft) {
    PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
    PushMotion(15, 30);
    PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 199, 99);
    PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5);  // not a pointer press
    auto events = Poll();
    // Four events went in and the right button leaves no trace. y is flipped around the pixel
    // centre: 20 from the top becomes 100 - 20.5 = 79.5, and the last pixel (199, 99) becomes
    // (199.5, 0.5).
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, Type::PointerDown);
    EXPECT_EQ(events[0].pointerId, 0);
    EXPECT_FLOAT_EQ(events[0].x, 10.5f);
    EXPECT_FLOAT_EQ(events[0].y, kH - 20.5f);
    EXPECT_EQ(events[1].type, Type::PointerMove);
    EXPECT_FLOAT_EQ(events[1].y, kH - 30.5f);
    EXPECT_EQ(events[2].type, Type::PointerUp);
    EXPECT_FLOAT_EQ(events[2].x, 199.5f);
    EXPECT_FLOAT_EQ(events[2].y, 0.5f);
}

TEST_F(EventTranslation, TouchesAreNotCountedTwice) {
    // SDL mirrors a touch as mouse events and may mirror the mouse as touches; only the real
    // source reports.
    PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10, SDL_TOUCH_MOUSEID);
    PushMotion(12, 12, SDL_TOUCH_MOUSEID);
    PushFinger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
    PushFinger(SDL_FINGERDOWN, 42, 0.25f, 0.75f);
    auto events = Poll();
    // The two mirrored mouse events and the mirrored finger are dropped, which leaves finger 42.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, Type::PointerDown);
    // Touch ids start at 1 because 0 belongs to the mouse. Getting 1 here also shows that the
    // mirrored finger did not use up an id.
    EXPECT_EQ(events[0].pointerId, 1);
    EXPECT_FLOAT_EQ(events[0].x, 0.25f * kW);
    EXPECT_FLOAT_EQ(events[0].y, 0.25f * kH);
}

TEST_F(EventTranslation, EachTouchKeepsItsIdAndFreedIdsAreReused) {
    PushFinger(SDL_FINGERDOWN, 1001, 0.1f, 0.1f);   // slot 1
    PushFinger(SDL_FINGERDOWN, 2002, 0.9f, 0.9f);   // slot 2
    PushFinger(SDL_FINGERUP, 1001, 0.1f, 0.2f);     // frees slot 1
    PushFinger(SDL_FINGERMOTION, 2002, 0.8f, 0.8f); // still slot 2
    PushFinger(SDL_FINGERDOWN, 3003, 0.5f, 0.5f);   // takes slot 1 again
    PushFinger(SDL_FINGERMOTION, 9999, 0.5f, 0.5f); // never went down: ignored
    PushFinger(SDL_FINGERUP, 2002, 0.8f, 0.8f);
    // All seven events are read in one poll, so ids must be given and freed in queue order. Finger
    // 3003 can take id 1 only because the release of 1001 is handled before its press.
    auto events = Poll();
    struct Expect {
        Type type;
        int id;
    };
    const Expect expected[] = {{Type::PointerDown, 1}, {Type::PointerDown, 2},
                               {Type::PointerUp, 1},   {Type::PointerMove, 2},
                               {Type::PointerDown, 1}, {Type::PointerUp, 2}};
    // A wrong count stops the test here, since the loop below indexes `expected` by the number of
    // events.
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].type, expected[i].type) << i;
        EXPECT_EQ(events[i].pointerId, expected[i].id) << i;
    }
}

// Finger 100 + i gets id i + 1, so the presses fill ids 1 to kMaxTouches and the last two are
// dropped. Later steps rely on finger 103 holding id 4.
TEST_F(EventTranslation, TouchesBeyondTheLimitAreIgnoredUntilOneLifts) {
    for (int i = 0; i < kMaxTouches + 2; ++i) PushFinger(SDL_FINGERDOWN, 100 + i, 0.5f, 0.5f);
    auto events = Poll();
    ASSERT_EQ(events.size(), static_cast<std::size_t>(kMaxTouches));
    EXPECT_EQ(events.back().pointerId, kMaxTouches);
    // A finger refused at its press stays unknown: its motion yields nothing.
    PushFinger(SDL_FINGERMOTION, 100 + kMaxTouches, 0.5f, 0.5f);  // an ignored finger
    PushFinger(SDL_FINGERUP, 103, 0.5f, 0.5f);
    PushFinger(SDL_FINGERDOWN, 500, 0.5f, 0.5f);
    events = Poll();
    ASSERT_EQ(events.size(), 2u);
    // The release reports id 4 and frees it, and the next new finger, 500, takes that same id.
    EXPECT_EQ(events[0].pointerId, 4);
    EXPECT_EQ(events[1].type, Type::PointerDown);
    EXPECT_EQ(events[1].pointerId, 4);
}

// Two of the five events come through. Repeats are dropped by SDL's repeat flag, and keys without
// a game equivalent are left out instead of being reported as an unknown key.
TEST_F(EventTranslation, KeysReportFirstPressAndReleaseOnly) {
    PushKey(SDL_KEYDOWN, SDLK_a);
    PushKey(SDL_KEYDOWN, SDLK_a, 1);  // held-key repeat
    PushKey(SDL_KEYUP, SDLK_a);
    PushKey(SDL_KEYDOWN, SDLK_PRINTSCREEN);  // not a game key
    PushKey(SDL_KEYDOWN, SDLK_F13);          // beyond the function keys the game knows
    auto events = Poll();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, Type::KeyDown);
    EXPECT_EQ(events[0].key, Key::A);
    EXPECT_EQ(events[1].type, Type::KeyUp);
    EXPECT_EQ(events[1].key, Key::A);
}

// Names are checked in both directions, so a name saved in the settings finds the key that the
// event reports. Return and the keypad's Enter share one key and one name.
TEST_F(EventTranslation, ReportedKeysCarryTheNamesSettingsUse) {
    struct Case {
        SDL_Keycode sdl;
        const char* name;
    };
    const Case cases[] = {
        {SDLK_a, "A"},           {SDLK_d, "D"},
        {SDLK_k, "K"},           {SDLK_z, "Z"},
        {SDLK_0, "Alpha0"},      {SDLK_9, "Alpha9"},
        {SDLK_SPACE, "Space"},   {SDLK_RETURN, "Return"},
        {SDLK_KP_ENTER, "Return"}, {SDLK_ESCAPE, "Escape"},
        {SDLK_TAB, "Tab"},       {SDLK_BACKSPACE, "Backspace"},
        {SDLK_LSHIFT, "LeftShift"}, {SDLK_RSHIFT, "RightShift"},
        {SDLK_LCTRL, "LeftControl"}, {SDLK_RCTRL, "RightControl"},
        {SDLK_LALT, "LeftAlt"},  {SDLK_RALT, "RightAlt"},
        {SDLK_UP, "UpArrow"},    {SDLK_DOWN, "DownArrow"},
        {SDLK_LEFT, "LeftArrow"}, {SDLK_RIGHT, "RightArrow"},
        {SDLK_F1, "F1"},         {SDLK_F4, "F4"},
        {SDLK_F5, "F5"},         {SDLK_F12, "F12"},
        {SDLK_AC_BACK, "Back"},
    };
    // No key is released in between. The keypad's Enter is still reported while Return is down,
    // although both stand for the same key.
    for (const Case& c : cases) PushKey(SDL_KEYDOWN, c.sdl);
    auto events = Poll();
    // Events are paired with cases by position, so one dropped key would shift all those after it;
    // the count is settled first.
    ASSERT_EQ(events.size(), std::size(cases));
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(KeyName(events[i].key), cases[i].name) << i;
        EXPECT_EQ(KeyFromName(cases[i].name), events[i].key) << cases[i].name;
    }
}

// Key::Count is the bound and not a key itself. Besides finding missing names, the round trip
// shows that no two keys share a name, since a name leads back to one key. A new key without an
// entry in the names fails here.
TEST(KeyNames, EveryKeyRoundTripsThroughItsName) {
    for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
        Key key = static_cast<Key>(i);
        EXPECT_NE(KeyName(key), "Unknown") << "key " << i << " has no name";
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
    EXPECT_EQ(KeyFromName("NoSuchKey"), Key::Unknown);
}

// The order counts as well as the kinds. On the desktop, gaining the focus gives FocusGained and
// then EnterForeground; the phone's return gives them the other way round. The phone's two
// background events together give FocusLost and EnterBackground twice, so a receiver must cope
// with a repeated EnterBackground.
TEST_F(EventTranslation, FocusQuitAndThePhonesLifeEvents) {
    // A desktop window out of focus is the app in the background.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_MOVED);  // nothing for the game
    PushType(SDL_APP_WILLENTERBACKGROUND);
    PushType(SDL_APP_DIDENTERBACKGROUND);
    PushType(SDL_APP_WILLENTERFOREGROUND);  // nothing: the game acts when it is back
    PushType(SDL_APP_DIDENTERFOREGROUND);
    PushType(SDL_APP_LOWMEMORY);
    PushType(SDL_QUIT);
    auto events = Poll();
    const Type expected[] = {Type::FocusLost,       Type::EnterBackground, Type::FocusGained,
                             Type::EnterForeground, Type::FocusLost,       Type::EnterBackground,
                             Type::EnterBackground, Type::EnterForeground, Type::FocusGained,
                             Type::LowMemory,       Type::Quit};
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].type, expected[i]) << i;
}

// The game is in front only with the focus and not minimised: each way out sends it to the
// background once, and it comes back only when both hold again.
TEST_F(EventTranslation, MinimisingAndFocusTogetherDecideTheBackground) {
    // In the second case the lost focus has already sent the game to the background, so minimising
    // adds nothing, and restoring without the focus does not bring it back. In the third the focus
    // arrives while the window is minimised, so FocusGained comes without EnterForeground.
    struct Case {
        const char* what;
        std::vector<Uint8> window;
        std::vector<Type> expected;
        // This follows minimising and hiding, not the focus: the second case ends in the
        // background and yet on screen.
        bool onScreen;
    } cases[] = {
        {"minimised, restored", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
         {Type::EnterBackground, Type::EnterForeground}, true},
        {"minimised after losing the focus",
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
         {Type::FocusLost, Type::EnterBackground}, true},
        {"focused while minimised", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_GAINED},
         {Type::EnterBackground, Type::FocusGained}, false},
        {"hidden, shown", {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
         {Type::EnterBackground, Type::EnterForeground}, true},
    };
    for (const Case& c : cases) {
        for (Uint8 w : c.window) PushWindowEvent(w);
        std::vector<Type> types;
        // Poll returns a temporary vector, which the range-for keeps alive until the loop ends.
        for (const InputEvent& e : Poll()) types.push_back(e.type);
        EXPECT_EQ(types, c.expected) << c.what;
        EXPECT_EQ(window_->OnScreen(), c.onScreen) << c.what;
        // Back in front for the next case.
        for (Uint8 w : {SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED}) PushWindowEvent(w);
        // The second case ends without the focus and the third minimised, so both events are
        // needed to undo either. What they produce is thrown away here, or it would head the next
        // case's list.
        Poll();
    }
}

// One event already there and ten motions make 11, which fits the 16 reserved. An unchanged data
// pointer then shows that the buffer was neither regrown nor swapped for another.
TEST_F(EventTranslation, AppendsIntoTheCallersBufferWithoutReallocating) {
    std::vector<InputEvent> out;
    out.reserve(16);
    out.push_back(InputEvent{Type::KeyDown, Key::K, 0, 0, 0});
    const InputEvent* storage = out.data();
    for (int i = 0; i < 10; ++i) PushMotion(i, i);
    window_->PollEvents(out);
    // Each of the ten motions is reported by itself; they are not merged into the latest position.
    ASSERT_EQ(out.size(), 11u);
    EXPECT_EQ(out.data(), storage);
    EXPECT_EQ(out[0].key, Key::K);  // earlier contents kept
    EXPECT_EQ(out[10].type, Type::PointerMove);
}

}  // namespace
}  // namespace sf::test
