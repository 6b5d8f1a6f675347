#pragma once
// GhostManager: the ghost of the level's best win. While a round plays it records the body's
// pose at the end of every frame (into room made at load: nothing is allocated per frame); a win
// that reaches the finish in fewer frames than the kept ghost (or the level's first win) becomes
// the new ghost in the store. When the level opens with a ghost, a second copy of the body's
// drawn parts, see-through and with no physics at all, stands at the start and from the start tap
// steps one recorded frame per frame of play beside the player: it touches nothing. The settings
// panel's switch hides it; a saved ghost that does not read back is refused with a log line and
// dropped, and the level plays without one.
#include <cstdint>
#include <vector>

#include "flow/ghost_record.hpp"
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

namespace sf {

class PlayerManager;
class SpriteRenderer;
class GameObject;

class GhostManager : public Component {
public:
    static inline Ref<GhostManager> Instance;

    Ref<PlayerManager> playerManager;         // the body whose runs are recorded
    std::vector<Ref<SpriteRenderer>> parts;   // its drawn parts: the body and its direct children
    float opacity = 0.5f;
    float depthBehind = 0.05f;  // how much farther than the body the ghost is drawn

    void SetUp() override;
    void Start() override;
    void LateUpdate() override;

    // The settings' switch, at once: hidden, or shown when the level has a ghost.
    void SetShown(bool shown);
    // The ghost's body while it is drawn; null when there is none or it is switched off.
    Transform* GhostBody() const;
    // The ghost being shown (Frames() == 0: none) and the run being recorded.
    const GhostRecord& Ghost() const { return _ghost; }
    const GhostRecord& Run() const { return _run; }

private:
    void BuildBody();
    void LoadGhost();
    void PlayStarted();
    void FinishReached();
    void RoundWon();
    Routine Record();
    GhostPose BodyPose() const;
    void ShowFrame(std::uint32_t frame);

    int _level = 0;
    GhostRecord _ghost, _run;
    std::vector<std::uint8_t> _bytes;  // the stored form, room made at load
    Ref<GameObject> _body;
    bool _shown = true;
    bool _playing = false;    // from the start tap
    bool _recording = false;  // from the start tap until the round ends or the run is too long
    bool _reachedFinish = false;
    std::uint32_t _played = 0;  // frames of play since the start tap
};

}  // namespace sf
