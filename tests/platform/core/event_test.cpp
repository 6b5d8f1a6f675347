/*
 * Checks how an event calls its handlers: in the order added, and only while the component given
 * as their owner lives. A null owner ties a handler to no component. The fixture supplies the
 * world whose objects are destroyed and freed here.
 */
#include <gtest/gtest.h>

#include "platform/core/event.hpp"
#include "recorder.hpp"

namespace sf::test {
namespace {

class EventTest : public ::testing::Test, public RuntimeFixture {};

TEST_F(EventTest, HandlersRunInTheOrderAddedWithArguments) {
    Event<int, float> e;
    std::vector<std::string> seen;
    e.Add(nullptr, [&](int i, float f) { seen.push_back("a" + std::to_string(i)); });
    e.Add(nullptr, [&](int i, float f) { seen.push_back("b" + std::to_string(static_cast<int>(f))); });
    e.Raise(1, 2.f);
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b2"}));
    Event<> none;
    none.Raise();  // no handlers: nothing happens
}

TEST_F(EventTest, AHandlerOfADestroyedComponentIsNeverCalled) {
    GameObject* go = nullptr;
    Recorder* r = Make("r", &go);
    Event<> e;
    int calls = 0;
    e.Add(r, [&] { ++calls; });
    e.Raise();
    Destroy(go);
    // The component is destroyed but its memory is not yet freed; the later raise covers the time
    // after that.
    e.Raise();
    Frames(1);  // memory freed: the handler must still not run
    e.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(e.HandlerCount(), 0u);
}

TEST_F(EventTest, AHandlerAddedDuringARaiseIsNotCalledByThatRaise) {
    Event<> e;
    int inner = 0;
    e.Add(nullptr, [&] { e.Add(nullptr, [&] { ++inner; }); });
    e.Raise();
    EXPECT_EQ(inner, 0);
    // Calls the handler added by the first raise and adds one more, which must wait in turn, so
    // inner is 1 and not 2.
    e.Raise();
    EXPECT_EQ(inner, 1);
}

TEST_F(EventTest, CopyingAnObjectDoesNotCopyRunTimeHandlers) {
    Event<> e;
    int calls = 0;
    // The lambda captures calls by reference, so a handler carried into the copy would raise this
    // same counter.
    e.Add(nullptr, [&] { ++calls; });
    Event<> copy(e);
    copy.Raise();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace sf::test
