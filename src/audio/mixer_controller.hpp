#pragma once
// MixerController: routes audio sources to the groups of the game's mixer and switches the whole
// mix on or off through the mixer's exposed "Volume".
#include <cstdint>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/scene/audio_source.hpp"

namespace sf {

class MixerController : public Component {
  public:
    // The group a source goes to, by its place in the mixer's search for "Master".
    enum class SoundType : std::int32_t { effect = 0, ambient = 1 };

    Ref<AudioMixerAsset> masterMixer;

    // effect: the second group of the "Master" search; ambient: the third. Any other value does
    // nothing. A mixer with too few groups leaves the source where it is, with an error.
    void SetMixer(SoundType soundType, AudioSource* src);
    // 0 dB when active, else -80 dB.
    void RestrictMaster(bool active);

    void SetUp() override;

  private:
    bool HasMixer();  // a controller added without content has none: said once
    bool _reportedNoMixer = false;
    std::vector<AudioMixerGroup*> _groups;  // the search result, kept to avoid allocating
};

}  // namespace sf
