/*
 * Logs the followed body's position and angle to a text file, one line a frame. SceneLoaded looks
 * up the fallback body, Body picks what to follow, and LateFrame prints it. Open comes first and
 * Close last; without an open file the frames are still counted but nothing is written.
 */
#include "trace_writer.hpp"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/scene/physics.hpp"
#include "flow/ghost_manager.hpp"
#include "player/player_manager.hpp"

namespace sf {

Transform* FindTaggedPlayerBody(World& world) {
    std::vector<Rigidbody*> bodies;
    world.FindComponents(bodies, true);
    for (Rigidbody* rb : bodies)
        if (rb->gameObject().CompareTag("Player")) return &rb->transform();
    return nullptr;
}

TraceWriter::~TraceWriter() {
    if (out_) std::fclose(out_);
}

bool TraceWriter::Open(const std::filesystem::path& file, std::string* error) {
    out_ = std::fopen(file.string().c_str(), "w");
    if (!out_) {
        *error = std::string(Flag()) + ": cannot write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    file_ = file;
    return true;
}

bool TraceWriter::Close(std::string* error) {
    if (!out_) return true;
    // Read before fclose, which ends the stream. fclose also flushes the buffer, so its own result
    // can be the first sign of a full disk.
    const bool failed = std::ferror(out_) != 0;
    const bool closed = std::fclose(out_) == 0;
    out_ = nullptr;
    if (failed || !closed) {
        *error = std::string(Flag()) + ": the trace could not be written to " + file_.string();
        return false;
    }
    return true;
}

Transform* TraceWriter::Body() const {
    if (follows_ == Follows::Ghost) {
        GhostManager* ghost = GhostManager::Instance.Get();
        return ghost ? ghost->GhostBody() : nullptr;
    }
    PlayerManager* player = PlayerManager::Instance.Get();
    // The tagged body serves only when there is no PlayerManager.
    return player ? &player->transform() : taggedBody_.Get();
}

void TraceWriter::LateFrame(float) {
    // Counted before the return below, so a missing body leaves a gap: if there is none in frames
    // 0 to 2, the first line starts with 3.
    const std::int64_t frame = frame_++;
    Transform* body = Body();
    if (!out_ || !body) return;
    const Vector3 p = body->position();
    std::fprintf(out_, "%lld %.4f %.4f %.2f\n", static_cast<long long>(frame), p.x, p.y, body->rotation().PlanarAngle());
}

void TraceWriter::SceneLoaded() { taggedBody_ = FindTaggedPlayerBody(CurrentWorld()); }

}  // namespace sf
