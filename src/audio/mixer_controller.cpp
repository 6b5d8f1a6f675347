/*
 * Sends audio sources to groups of a mixer asset and switches the whole mix through one exposed
 * value. Both public calls pass HasMixer first, so without a mixer they change nothing, and the
 * error is logged once per component. The group search runs again on each routing call and refills
 * the same vector.
 */
#include "audio/mixer_controller.hpp"

#include <string>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/content/reflect.hpp"

namespace sf {

void MixerController::SetUp() {
    _groups.reserve(16);
}

bool MixerController::HasMixer() {
    if (masterMixer) return true;
    if (!_reportedNoMixer) {
        _reportedNoMixer = true;
        Log::Error("MixerController on '" + gameObject().name() +
                   "' has no masterMixer: sounds are not routed or muted");
    }
    return false;
}

void MixerController::SetMixer(SoundType soundType, AudioSource* src) {
    std::size_t index;
    switch (soundType) {
        case SoundType::effect:
            index = 1;
            break;
        case SoundType::ambient:
            index = 2;
            break;
        default:
            return;
    }
    if (!HasMixer()) return;
    masterMixer->FindMatchingGroups("Master", _groups);
    // For an effect the index is 1, so the search must give at least two groups; the message
    // counts from one and names group 2.
    if (index >= _groups.size()) {
        Log::Error("MixerController on '" + gameObject().name() + "': the mixer has " +
                   std::to_string(_groups.size()) +
                   " groups under the search for \"Master\", so a source cannot go to group " +
                   std::to_string(index + 1) + "; it keeps its output");
        return;
    }
    src->SetOutputAudioMixerGroup(_groups[index]);
}

void MixerController::RestrictMaster(bool active) {
    if (HasMixer()) masterMixer->SetFloat("Volume", active ? 0.f : -80.f);
}

SF_REGISTER(MixerController) {
    t.Field("masterMixer", &MixerController::masterMixer)
        .Operation<&MixerController::RestrictMaster>("RestrictMaster");
}

}  // namespace sf
