/*
 * Keeps a tree of volume groups in decibels and turns it into linear gains. The mixer's core owns
 * the groups in one list that this code only appends to; parents, children and parameter targets
 * are plain pointers into it and hold as long as the core lives. A level comes in through SetFloat
 * or SetVolumeDb, which clamps it and bumps two counters, and GroupLinearGain works out the gain
 * from the group and its parents at the moment it is asked.
 */
#include <cmath>

#include "platform/audio/audio_internal.hpp"
#include "platform/core/log.hpp"

namespace sf {
namespace audio_detail {

float GroupLinearGain(const AudioMixerGroup* group) {
    // A null group runs no round of the loop and gives full gain, 1.
    float gain = 1.0f;
    for (const AudioMixerGroup* g = group; g != nullptr; g = g->Parent()) {
        if (g->VolumeDb() <= AudioMixerGroup::kSilentDb) return 0.0f;
        // Decibels add up along the path, so the factors multiply: -20 dB gives 0.1 and -6 dB
        // about 0.5, together about 0.05.
        gain *= std::pow(10.0f, g->VolumeDb() / 20.0f);
    }
    return gain;
}

}  // namespace audio_detail

namespace {

// Adds group and everything below it, depth first, children in the order they were added.
void AppendSubtree(AudioMixerGroup* group, std::vector<AudioMixerGroup*>& out) {
    out.push_back(group);
    for (AudioMixerGroup* child : group->Children()) AppendSubtree(child, out);
}

// Walks one path level: groups named like the first part, then recurses into their children.
void MatchPath(AudioMixerGroup* group, std::string_view path, std::vector<AudioMixerGroup*>& out) {
    std::size_t slash = path.find('/');
    // For "Master/Music" the head is "Master" and the rest "Music"; without a slash, npos makes
    // the head the whole path.
    std::string_view head = path.substr(0, slash);
    if (group->Name() != head) return;
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    // The last part takes the matched group with its subtree. Siblings that share a name are both
    // taken, since the search does not stop at the first.
    if (rest.empty()) {
        AppendSubtree(group, out);
        return;
    }
    for (AudioMixerGroup* child : group->Children()) MatchPath(child, rest, out);
}

}  // namespace

void AudioMixerGroup::SetVolumeDb(float db) {
    // NaN would slip through both clamps and then differ from the stored level at each call.
    if (std::isnan(db)) return;
    if (db < kSilentDb) db = kSilentDb;
    if (db > kMaxDb) db = kMaxDb;
    // Compared after clamping, so pushing further past a limit counts as no change.
    if (db == volumeDb_) return;
    volumeDb_ = db;
    ++mixer_->revision;
    ++audio_detail::gVolumeChanges;
}

AudioMixer::AudioMixer(std::string name) : core_(std::make_shared<audio_detail::MixerCore>()) {
    core_->name = std::move(name);
    core_->groups.push_back(
        std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(core_.get(), "Master", nullptr)));
    core_->parameters.emplace_back("Volume", core_->groups.front().get());
}

AudioMixer::~AudioMixer() = default;
// Moving hands over the core itself, so group pointers stay valid; the moved-from mixer has no
// core and can only be destroyed or assigned to.
AudioMixer::AudioMixer(AudioMixer&&) noexcept = default;
AudioMixer& AudioMixer::operator=(AudioMixer&&) noexcept = default;

const std::string& AudioMixer::Name() const {
    return core_->name;
}
AudioMixerGroup* AudioMixer::Master() {
    return core_->groups.front().get();
}
const AudioMixerGroup* AudioMixer::Master() const {
    return core_->groups.front().get();
}

AudioMixerGroup* AudioMixer::AddGroup(std::string name, AudioMixerGroup* parent) {
    // MatchPath would take a slash inside a name for a separator and could not find the group.
    if (name.empty() || name.find('/') != std::string::npos) {
        Log::Error("audio mixer '" + core_->name + "': group name '" + name +
                   "' must be non-empty and hold no '/'");
        return nullptr;
    }
    if (parent == nullptr) parent = Master();
    // A parent from another mixer belongs to another core, which may go first and leave this
    // group's parent pointer dangling.
    if (parent->mixer_ != core_.get()) {
        Log::Error("audio mixer '" + core_->name + "': cannot add group '" + name + "' under '" +
                   parent->Name() + "', which belongs to another mixer");
        return nullptr;
    }
    auto group =
        std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(core_.get(), std::move(name), parent));
    AudioMixerGroup* raw = group.get();
    core_->groups.push_back(std::move(group));
    parent->children_.push_back(raw);
    return raw;
}

void AudioMixer::FindMatchingGroups(std::string_view path,
                                    std::vector<AudioMixerGroup*>& out) const {
    out.clear();
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    if (path.empty()) return;
    MatchPath(core_->groups.front().get(), path, out);
}

void AudioMixer::ExposeParameter(std::string name, AudioMixerGroup* group) {
    if (name.empty() || group == nullptr || group->mixer_ != core_.get()) {
        Log::Error("audio mixer '" + core_->name + "': cannot expose '" + name +
                   "': it needs a name and a group of this mixer");
        return;
    }
    for (auto& [existing, target] : core_->parameters) {
        if (existing == name) {
            target = group;
            return;
        }
    }
    core_->parameters.emplace_back(std::move(name), group);
}

// The result tells whether the name was found; SetVolumeDb may still clamp the level.
bool AudioMixer::SetFloat(std::string_view name, float db) {
    if (std::isnan(db)) return false;
    for (auto& [existing, target] : core_->parameters) {
        if (existing == name) {
            target->SetVolumeDb(db);
            return true;
        }
    }
    return false;
}

bool AudioMixer::GetFloat(std::string_view name, float& db) const {
    for (const auto& [existing, target] : core_->parameters) {
        if (existing == name) {
            db = target->VolumeDb();
            return true;
        }
    }
    return false;
}

float AudioMixer::LinearGain(const AudioMixerGroup* group) const {
    return audio_detail::GroupLinearGain(group);
}

}  // namespace sf
