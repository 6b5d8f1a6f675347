#pragma once
// The ghost of a level's best win: the body's pose at the end of every frame of play, from the
// frame after the start tap to the end of the round, kept in the store as a compact byte string
// under a key of its own per level. A pose is what is drawn of the body (its place, its turn and
// its size; the legs, feet and head sit fixed on it), so a ghost shows the same run on every
// processor, whatever the physics of the machine that restores it does.
//
// Layout, little-endian:
//   "SFgh"  u16 format version  u16 length of the names
//   i32 level  u32 frames  u32 finish frame  u32 checksum of the whole record
//   u8 processor length, processor, u8 build length, build   (who recorded it)
//   frames x { i32 x, i32 y (1/16384 m), i16 angle (1/65536 of a turn), u16 scale (1/16384) }
// A record that does not read back exactly (short, long, another version, another level, frames
// beyond the bound, a finish after the end, damaged bytes) is refused whole, with the reason.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

struct GhostPose {
    float x = 0, y = 0;   // metres
    float angle = 0;      // degrees, counter-clockwise
    float scale = 1;      // the body's size (it shrinks into the finish)
};

class GhostRecord {
public:
    static constexpr std::uint16_t kFormatVersion = 1;
    // Five minutes at 60 frames a second: a longer round keeps no ghost. About 211 KB at most.
    static constexpr std::uint32_t kMaxFrames = 5 * 60 * 60;
    static constexpr std::size_t kFrameBytes = 12;
    static constexpr std::size_t kMaxNameBytes = 255;
    // The resolution a pose is kept at.
    static constexpr float kMetresPerUnit = 1.f / 16384.f;
    static constexpr float kDegreesPerUnit = 360.f / 65536.f;
    static constexpr float kScalePerUnit = 1.f / 16384.f;

    // The build the game names in the records it makes (the app sets it).
    static inline std::string RecordingBuild = "unnamed build";

    int level = 0;
    std::uint32_t finishFrame = 0;  // the frame at which the body reached the finish
    std::string processor, build;   // who recorded it

    // Makes room for kMaxFrames at once, so recording a round allocates nothing per frame.
    void Reserve();
    void Clear();
    // Adds the pose of the next frame, quantised; false (nothing added) when the record is full or
    // the pose is not a number within reach.
    bool Add(const GhostPose& pose);
    std::uint32_t Frames() const { return static_cast<std::uint32_t>(_frames.size()); }
    GhostPose Pose(std::uint32_t frame) const;  // frame < Frames()

    // The record as stored; out is replaced.
    void Encode(std::vector<std::uint8_t>& out) const;
    // Reads a stored record of `expectedLevel`; on false, why names what was wrong and the
    // record is left empty.
    bool Decode(std::span<const std::uint8_t> bytes, int expectedLevel, std::string* why);

private:
    struct Frame {
        std::int32_t x, y;
        std::int16_t angle;
        std::uint16_t scale;
    };
    std::vector<Frame> _frames;
};

}  // namespace sf
