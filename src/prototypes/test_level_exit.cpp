/*
 * Loads the scene chosen by buildIndex; Load is registered as an operation so content can bind it.
 */
#include "prototypes/test_level_exit.hpp"

#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"

namespace sf {

void TestLevelExit::Load() { Scenes::Load(buildIndex); }

SF_REGISTER(TestLevelExit) {
    t.Field("buildIndex", &TestLevelExit::buildIndex);
    t.Operation<&TestLevelExit::Load>("Load");
}

}  // namespace sf
