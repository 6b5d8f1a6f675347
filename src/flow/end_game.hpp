#pragma once
// EndGame: the finish of a level. A body tagged "Player" entering it is drawn into the finish and
// shrinks away, confetti bursts 0.4 s later, and 2 s after the entry the finish's level number is
// saved and the round ends as won. The K key does the saving and the ending at once.
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/object.hpp"

namespace sf {

class EndGame : public Component {
public:
    Ref<Transform> confetiSpawnPos;
    int levelId = 0;
    // The body tagged "Player" has just entered the finish.
    Event<> OnPlayerEntered;

    void Start() override;
    void TriggerEntered(Collider& other) override;
    void Update() override;

private:
    int _playing = 0;  // the saved level number this level was started at
    void SpawnConfetiEffect();
    void GameEnds();
};

}  // namespace sf
