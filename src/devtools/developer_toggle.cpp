/*
 * Hides developer objects when developer mode is off. DeveloperToggle acts on a separate target,
 * which may be unset, and asks for the mode again before each switch; DeveloperOnly acts on its
 * own object, once, at set-up.
 */
#include "devtools/developer_toggle.hpp"

#include "platform/core/game_object.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"

namespace sf {

void DeveloperToggle::Start() {
    if (target && !Developer::Enabled()) target->SetActive(false);
}

void DeveloperToggle::Update() {
    if (!target || !Developer::Enabled() || !Input::GetKeyDown(key)) return;
    target->SetActive(!target->activeSelf());
}

void DeveloperOnly::SetUp() {
    if (!Developer::Enabled()) gameObject().SetActive(false);
}

SF_REGISTER(DeveloperToggle) { t.Field("target", &DeveloperToggle::target).Field("key", &DeveloperToggle::key); }
SF_REGISTER(DeveloperOnly) {}

}  // namespace sf
