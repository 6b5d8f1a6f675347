#include "prototypes/test_level_exit.hpp"

#include "platform/core/reflect.hpp"
#include "platform/core/runtime.hpp"

namespace sf {

void TestLevelExit::Load() { Scenes::Load(buildIndex); }

SF_REGISTER(TestLevelExit) {
    t.Field("buildIndex", &TestLevelExit::buildIndex);
    t.Operation<&TestLevelExit::Load>("Load");
}

}  // namespace sf
