#pragma once
// --trace FILE: one plain line per frame that shows the player body, written after the frame's
// late update: the frame number (from 0, as scripted input counts frames), the body's x and y in
// metres and its angle in degrees (counter-clockwise, -180 to 180), separated by spaces. Designers
// draw a round's path over a level's map from it. --ghost-trace FILE writes the same lines for the
// ghost of the level's best win, for the frames in which it is drawn.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/object.hpp"
#include "platform/runtime/runtime.hpp"

namespace sf {

class Transform;
class World;

// The first rigid body tagged "Player" in the world: the body of a scene without a player root
// (the test levels); none when there is no such body.
Transform* FindTaggedPlayerBody(World& world);

class TraceWriter : public RuntimeSystem {
public:
    enum class Follows { Player, Ghost };
    explicit TraceWriter(Follows follows = Follows::Player) : follows_(follows) {}
    ~TraceWriter() override;
    // Opens (and empties) the file; false with the reason.
    bool Open(const std::filesystem::path& file, std::string* error);
    // Writes out what is left; false with the reason when some line did not reach the file.
    bool Close(std::string* error);
    void LateFrame(float dt) override;
    void SceneLoaded() override;

private:
    Transform* Body() const;
    const char* Flag() const { return follows_ == Follows::Ghost ? "--ghost-trace" : "--trace"; }

    Follows follows_;
    std::FILE* out_ = nullptr;
    std::filesystem::path file_;
    std::int64_t frame_ = 0;
    Ref<Transform> taggedBody_;
};

}  // namespace sf
