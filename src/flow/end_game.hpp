#pragma once
// EndGame: the finish of a level. A body tagged "Player" entering it is drawn into the finish and
// shrinks away, confetti bursts 0.4 s later, and 2 s after the entry the finish's level number is
// saved and the round ends as won. The K key does the saving and the ending at once.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/object.hpp"

namespace sf {

class EndGame : public Component {
public:
    EndGame();
    ~EndGame() override;
    // Every finish that exists now, switched off or not, in the order they were made: what is
    // looking for the finishes at start finds them without a walk of every component.
    static const std::vector<EndGame*>& All();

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
