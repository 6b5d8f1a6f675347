/*
 * Checks the order and number of lifecycle calls as objects are adopted, switched on and off,
 * destroyed or unloaded with their scene. Each test drives the fixture's world, runs whole frames
 * and then reads the journal that the recorders write. Where calls before the change don't matter,
 * the journal is cleared first, so the counts cover only what follows.
 */
#include <gtest/gtest.h>

#include "recorder.hpp"

namespace sf::test {
namespace {

class LifecycleTest : public ::testing::Test, public RuntimeFixture {};

TEST_F(LifecycleTest, EverySetUpRunsBeforeAnyStartAndActivationFollowsSetUp) {
    std::vector<std::unique_ptr<GameObject>> objs;
    for (const char* name : {"a", "b", "c"}) {
        auto go = std::make_unique<GameObject>(rt.world(), name);
        // The label is set before the world adopts the object, so the entries checked below carry
        // the right name.
        go->AddComponent<Recorder>()->label = name;
        objs.push_back(std::move(go));
    }
    rt.world().Adopt(std::move(objs), rt.world().CurrentScene());
    Frames(1);
    // Three objects with three calls each make nine entries; the updates of the same frame come
    // after them and are cut off.
    std::vector<std::string> head(Journal().begin(), Journal().begin() + 9);
    EXPECT_EQ(head, (std::vector<std::string>{"a.SetUp", "b.SetUp", "c.SetUp", "a.Enabled", "b.Enabled",
                                              "c.Enabled", "a.Start", "b.Start", "c.Start"}));
}

TEST_F(LifecycleTest, StartComesBeforeTheFirstFixedStepAndFrame) {
    Make("a");
    Frames(2, 0.02f);  // every frame owes one fixed step
    EXPECT_LT(IndexOf("a.Start"), IndexOf("a.Fixed"));
    EXPECT_LT(IndexOf("a.Fixed"), IndexOf("a.Update"));
    EXPECT_LT(IndexOf("a.Update"), IndexOf("a.Late"));
    // IndexOf gives -1 for a missing entry, which would pass as the earliest, so the count proves
    // that Start ran.
    EXPECT_EQ(Count("a.Start"), 1);
}

TEST_F(LifecycleTest, InactiveObjectsAreSetUpOnFirstActivation) {
    GameObject* go = nullptr;
    Make("a", &go);
    Journal().clear();
    go->SetActive(false);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.Disabled"}));
    // No frame has run yet, so Start is still owed here; it comes in the frame after the object is
    // switched on again.
    Frames(1);
    EXPECT_EQ(Count("a.Update"), 0);
    go->SetActive(true);
    Frames(1);
    EXPECT_EQ(Count("a.Enabled"), 1);
    EXPECT_EQ(Count("a.Start"), 1);  // started once, not again
    EXPECT_EQ(Count("a.Update"), 1);
}

TEST_F(LifecycleTest, ChildrenFollowTheirParentsActivation) {
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    Make("p", &parent);
    Make("c", &child);
    child->transform().SetParent(&parent->transform());
    Frames(1);
    Journal().clear();
    parent->SetActive(false);
    // The child's own switch is still on; it is inactive only through its parent.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(Count("c.Disabled"), 1);
    child->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(Count("c.Enabled"), 0);  // its own switch is off
}

TEST_F(LifecycleTest, DestroyIsImmediateForLivenessAndFreesAtTheEndOfTheFrame) {
    GameObject* go = nullptr;
    Recorder* r = Make("a", &go);
    Ref<Recorder> ref(r);
    Frames(1);
    Destroy(go);
    // The reference reads as empty straight after Destroy, before any frame has run.
    EXPECT_FALSE(ref);
    EXPECT_EQ(Count("a.Disabled"), 1);
    EXPECT_EQ(Count("a.Destroyed"), 1);
    // Taken after Destroy, this count still includes the object; it drops by one only when the
    // frame ends.
    std::size_t before = rt.world().ObjectCount();
    Frames(1);
    EXPECT_EQ(Count("a.Update"), 1);  // only the frame before destruction
    EXPECT_EQ(rt.world().ObjectCount(), before - 1);
}

TEST_F(LifecycleTest, DestroyingAParentDestroysItsChildren) {
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    Make("p", &parent);
    Recorder* c = Make("c", &child);
    child->transform().SetParent(&parent->transform());
    Ref<Recorder> ref(c);
    Destroy(parent);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Count("c.Destroyed"), 1);
}

TEST_F(LifecycleTest, FindsComponentsOnObjectChildrenAndWorldIncludingInactive) {
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    Make("p", &parent);
    Recorder* c = Make("c", &child);
    child->transform().SetParent(&parent->transform());
    child->SetActive(false);
    // The search begins with the object itself, so the parent's own recorder is found before the
    // child's.
    EXPECT_EQ(parent->GetComponentInChildren<Recorder>(), parent->GetComponent<Recorder>());
    std::vector<Recorder*> all;
    parent->GetComponentsInChildren(all, /*includeInactive=*/false);
    EXPECT_EQ(all.size(), 1u);
    // Emptied so that the next size counts the second search alone: 1 without the inactive child,
    // 2 with it.
    all.clear();
    parent->GetComponentsInChildren(all, /*includeInactive=*/true);
    EXPECT_EQ(all.size(), 2u);
    std::vector<Recorder*> world;
    rt.world().FindComponents(world, true);
    EXPECT_NE(std::find(world.begin(), world.end(), c), world.end());
}

TEST_F(LifecycleTest, SceneUnloadKeepsObjectsMarkedToSurvive) {
    GameObject* keep = nullptr;
    GameObject* lose = nullptr;
    // References, not raw pointers, because one of the two components is gone after the unload and
    // must still be asked about.
    Ref<Recorder> kept(Make("keep", &keep));
    Ref<Recorder> lost(Make("lose", &lose));
    keep->MarkSurvivesSceneLoad();
    rt.world().UnloadScenes();
    EXPECT_TRUE(kept);
    EXPECT_FALSE(lost);
    // An object that survives ends up in the persistent scene, not in the one it was made in.
    EXPECT_EQ(keep->scene(), rt.world().PersistentScene());
}

TEST_F(LifecycleTest, AComponentUnloadedBeforeItsStartIsDroppedAndTheOthersStart) {
    // Switched on, or copied, in the frame that ends with a scene load: freed before its start.
    GameObject* keep = nullptr;
    Make("keep", &keep);
    Make("lose");
    Make("lose2");
    keep->MarkSurvivesSceneLoad();
    // No frame has run since the three were made, so their starts are all still pending when two
    // of them go.
    rt.world().UnloadScenes();
    Frames(1);
    EXPECT_EQ(Count("keep.Start"), 1);
    // Counts can't be negative, so a sum of 0 means that neither one started.
    EXPECT_EQ(Count("lose.Start") + Count("lose2.Start"), 0);
}

}  // namespace
}  // namespace sf::test
