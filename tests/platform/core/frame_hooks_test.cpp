// The frame loop's passes visit only components whose type declares the hook, and read the
// active state the world keeps for every object (so a pass costs no walk up the parents).
#include <gtest/gtest.h>

#include <functional>

#include "platform/content/reflect.hpp"
#include "recorder.hpp"

namespace sf::test {

// Registered types: what they declare is what the frame loop calls.
class HookTestLate : public Component {
public:
    int late = 0;
    void LateUpdate() override { ++late; }
};
class HookTestLeaf : public HookTestLate {};  // takes LateUpdate from its base
class HookTestGui : public Component {
public:
    int gui = 0, fixed = 0;
    void DrawGui() override { ++gui; }
    void FixedUpdate() override { ++fixed; }
};
SF_REGISTER(HookTestLate) {}
SF_REGISTER(HookTestLeaf) {}
SF_REGISTER(HookTestGui) {}

namespace {

static_assert(FrameHooksOf<Component>() == 0);
static_assert(FrameHooksOf<HookTestLate>() == kLateUpdateHook);
static_assert(FrameHooksOf<HookTestLeaf>() == kLateUpdateHook);
static_assert(FrameHooksOf<HookTestGui>() == (kDrawGuiHook | kFixedUpdateHook));
static_assert(FrameHooksOf<Recorder>() == (kFixedUpdateHook | kUpdateHook | kLateUpdateHook));

class FrameHooksTest : public ::testing::Test, public RuntimeFixture {};

TEST_F(FrameHooksTest, EachPassCallsTheHooksATypeDeclaresOrInherits) {
    auto* leaf = rt.world().CreateObject("leaf")->AddComponent<HookTestLeaf>();
    auto* gui = rt.world().CreateObject("gui")->AddComponent<HookTestGui>();
    // A type the registry does not know (the recorder) is visited by every pass.
    Make("r");
    EXPECT_EQ(leaf->FrameHooks(), kLateUpdateHook);
    EXPECT_EQ(gui->FrameHooks(), kDrawGuiHook | kFixedUpdateHook);
    Frames(3, 0.02f);  // one fixed step a frame
    EXPECT_EQ(leaf->late, 3);
    EXPECT_EQ(gui->fixed, 3);
    EXPECT_EQ(Count("r.Update"), 3);
    EXPECT_EQ(Count("r.Fixed"), 3);
    EXPECT_EQ(Count("r.Late"), 3);
}

TEST_F(FrameHooksTest, ComponentsLeaveThePassesWhenDestroyedAndSkipThemWhileInactive) {
    GameObject* a = rt.world().CreateObject("a");
    auto* first = a->AddComponent<HookTestLate>();
    auto* second = rt.world().CreateObject("b")->AddComponent<HookTestLate>();
    Frames(1);
    a->SetActive(false);
    Frames(2);
    EXPECT_EQ(first->late, 1);
    EXPECT_EQ(second->late, 3);
    a->SetActive(true);
    Destroy(second);
    Frames(2);  // the destroyed one is freed at the end of the first of these
    EXPECT_EQ(first->late, 3);
}

// activeInHierarchy as the world keeps it, after each change, against the walk up the parents.
TEST_F(FrameHooksTest, TheKeptActiveStateFollowsEverySwitchAndMove) {
    GameObject* root = rt.world().CreateObject("root");
    GameObject* mid = rt.world().CreateObject("mid");
    GameObject* leaf = rt.world().CreateObject("leaf");
    GameObject* other = rt.world().CreateObject("other");
    mid->transform().SetParent(&root->transform());
    leaf->transform().SetParent(&mid->transform());
    struct Step {
        const char* what;
        std::function<void()> act;
        bool root, mid, leaf;
    };
    const Step steps[] = {
        {"all on", [] {}, true, true, true},
        {"root off", [&] { root->SetActive(false); }, false, false, false},
        {"leaf off under an inactive root", [&] { leaf->SetActive(false); }, false, false, false},
        {"root on: the leaf's own switch keeps it off", [&] { root->SetActive(true); }, true, true, false},
        {"leaf on", [&] { leaf->SetActive(true); }, true, true, true},
        {"other off, mid moved under it", [&] { other->SetActive(false); mid->transform().SetParent(&other->transform()); }, true, false, false},
        {"mid moved back", [&] { mid->transform().SetParent(&root->transform()); }, true, true, true},
        {"mid off, leaf moved to the top", [&] { mid->SetActive(false); leaf->transform().SetParent(nullptr); }, true, false, true},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(root->activeInHierarchy(), s.root) << s.what;
        EXPECT_EQ(mid->activeInHierarchy(), s.mid) << s.what;
        EXPECT_EQ(leaf->activeInHierarchy(), s.leaf) << s.what;
    }
}

TEST_F(FrameHooksTest, ObjectsAdoptedSwitchedOffOrUnderASwitchedOffParentStartInactive) {
    std::vector<std::unique_ptr<GameObject>> objs;
    objs.push_back(std::make_unique<GameObject>(rt.world(), "parent"));
    objs.push_back(std::make_unique<GameObject>(rt.world(), "child"));
    GameObject* parent = objs[0].get();
    GameObject* child = objs[1].get();
    child->transform().SetParent(&parent->transform(), false);
    parent->SetActive(false);  // not yet in the world: worked out from the parents
    EXPECT_FALSE(child->activeInHierarchy());
    auto* late = child->AddComponent<HookTestLate>();
    rt.world().Adopt(std::move(objs), rt.world().CurrentScene());
    EXPECT_FALSE(child->activeInHierarchy());
    Frames(1);
    EXPECT_EQ(late->late, 0);
    parent->SetActive(true);
    EXPECT_TRUE(child->activeInHierarchy());
    Frames(1);
    EXPECT_EQ(late->late, 1);
}

}  // namespace
}  // namespace sf::test
