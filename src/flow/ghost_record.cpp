/*
 * Packs a run of poses into whole-number frames and turns them into a checksummed byte record and
 * back. Add rounds each pose to fixed units in _frames, and Pose scales a frame back. Encode
 * writes header, names and frames, then fills in the checksum. Decode tests the header, the total
 * size, the checksum and the names in that order, and fills _frames only after the last test.
 */
#include "flow/ghost_record.hpp"

#include <cmath>
#include <cstring>

namespace sf {

namespace {

constexpr char kMagic[4] = {'S', 'F', 'g', 'h'};
// magic, version, names length, level, frames, finish frame, checksum
constexpr std::size_t kFixedHeader = 4 + 2 + 2 + 4 + 4 + 4 + 4;

// The fields before the checksum take 4 + 2 + 2 + 4 + 4 + 4 = 20 bytes. A change of the header
// must also change kFixedHeader, the order in Encode and the literal offsets in Decode.
constexpr std::size_t kChecksumAt = 20;

// FNV-1a over the whole record, its own four bytes taken as zero: a damaged byte anywhere, in
// the header or in a frame, changes it.
std::uint32_t Checksum(std::span<const std::uint8_t> bytes) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t b = i >= kChecksumAt && i < kChecksumAt + 4 ? 0 : bytes[i];
        h = (h ^ b) * 16777619u;
    }
    return h;
}

void Put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    // Lowest byte first, whatever the machine's own order: 0x1234 in 2 bytes is stored as 34 12.
    // Bits above the requested bytes are dropped.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Does not check the range: at + bytes must lie within `in`, which Decode ensures by testing sizes
// first.
std::uint32_t Get(std::span<const std::uint8_t> in, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint32_t{in[at + static_cast<std::size_t>(i)]} << (8 * i);
    return v;
}

// round(value / unit) when it fits in [lo, hi]; false otherwise (NaN included).
bool Quantise(float value, float unit, double lo, double hi, std::int64_t& out) {
    // Worked in double because a float cannot hold every 32-bit whole number near the limits.
    const double q = std::nearbyint(double{value} / double{unit});
    // The test is negated because comparisons with NaN are false: q < lo || q > hi would let NaN
    // through to the cast.
    if (!(q >= lo && q <= hi)) return false;
    out = static_cast<std::int64_t>(q);
    return true;
}

}  // namespace

void GhostRecord::Reserve() { _frames.reserve(kMaxFrames); }

// Clearing keeps the vector's capacity, so the room made by Reserve serves the next run. level,
// processor and build keep their values.
void GhostRecord::Clear() {
    _frames.clear();
    finishFrame = 0;
}

bool GhostRecord::Add(const GhostPose& pose) {
    if (_frames.size() >= kMaxFrames) return false;
    // The angle is taken round to -180..180 first, so a body that has turned many times still fits.
    float angle = std::remainder(pose.angle, 360.f);
    std::int64_t x, y, a, s;
    // At 1/16384 per unit, x = 1.5 becomes 24576, places reach about 131072 m either way, and a
    // scale must lie from 0 to just under 4. An angle of 270 has become -90 and is kept as -16384.
    // 32768 is let through here because 180 degrees rounds to it, though int16_t ends at 32767;
    // the line after the test folds it.
    if (!Quantise(pose.x, kMetresPerUnit, INT32_MIN, INT32_MAX, x) ||
        !Quantise(pose.y, kMetresPerUnit, INT32_MIN, INT32_MAX, y) ||
        !Quantise(angle, kDegreesPerUnit, -32768, 32768, a) || !Quantise(pose.scale, kScalePerUnit, 0, 65535, s)) {
        return false;
    }
    if (a == 32768) a = -32768;  // +180 degrees is -180 degrees
    _frames.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int16_t>(a),
                       static_cast<std::uint16_t>(s)});
    return true;
}

GhostPose GhostRecord::Pose(std::uint32_t frame) const {
    const Frame& f = _frames[frame];
    return {static_cast<float>(f.x) * kMetresPerUnit, static_cast<float>(f.y) * kMetresPerUnit,
            static_cast<float>(f.angle) * kDegreesPerUnit, static_cast<float>(f.scale) * kScalePerUnit};
}

void GhostRecord::Encode(std::vector<std::uint8_t>& out) const {
    // Each name's length is stored in one byte, so longer names are cut to 255 bytes.
    const std::string_view who[] = {std::string_view(processor).substr(0, kMaxNameBytes),
                                    std::string_view(build).substr(0, kMaxNameBytes)};
    out.clear();
    out.reserve(kFixedHeader + 2 + who[0].size() + who[1].size() + _frames.size() * kFrameBytes);
    out.insert(out.end(), kMagic, kMagic + 4);
    Put(out, kFormatVersion, 2);
    // The stored length includes the two length bytes: two empty names give 2, the longest pair
    // 512.
    Put(out, static_cast<std::uint32_t>(2 + who[0].size() + who[1].size()), 2);
    Put(out, static_cast<std::uint32_t>(level), 4);
    Put(out, Frames(), 4);
    Put(out, finishFrame, 4);
    Put(out, 0, 4);  // the checksum, filled in below
    for (std::string_view name : who) {
        out.push_back(static_cast<std::uint8_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
    }
    for (const Frame& f : _frames) {
        Put(out, static_cast<std::uint32_t>(f.x), 4);
        Put(out, static_cast<std::uint32_t>(f.y), 4);
        Put(out, static_cast<std::uint16_t>(f.angle), 2);
        Put(out, f.scale, 2);
    }
    // Summed once everything else is in place. Checksum counts its own four bytes as zero, so
    // Decode gets the same sum after they are filled in.
    const std::uint32_t sum = Checksum(out);
    for (int i = 0; i < 4; ++i) out[kChecksumAt + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum >> (8 * i));
}

// A refusal leaves no frames and no names, but level keeps its earlier value.
bool GhostRecord::Decode(std::span<const std::uint8_t> in, int expectedLevel, std::string* why) {
    _frames.clear();
    finishFrame = 0;
    processor.clear();
    build.clear();
    auto refuse = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    // The length is tested first, as the comparison and the header reads below need these 24
    // bytes.
    if (in.size() < kFixedHeader || std::memcmp(in.data(), kMagic, 4) != 0) {
        return refuse(in.size() < kFixedHeader ? "it is too short to be a ghost (" + std::to_string(in.size()) + " bytes)"
                                              : "it is not a ghost record");
    }
    const std::uint32_t version = Get(in, 4, 2);
    if (version != kFormatVersion) {
        return refuse("it is of format version " + std::to_string(version) + ", this game reads version " +
                      std::to_string(kFormatVersion));
    }
    const std::size_t namesBytes = Get(in, 6, 2);
    const auto storedLevel = static_cast<std::int32_t>(Get(in, 8, 4));
    const std::uint32_t frames = Get(in, 12, 4);
    const std::uint32_t finish = Get(in, 16, 4);
    if (storedLevel != expectedLevel) {
        return refuse("it was recorded on level index " + std::to_string(storedLevel) + ", not " +
                      std::to_string(expectedLevel));
    }
    // Bounding the count here also bounds the resize below to kMaxFrames.
    if (frames == 0 || frames > kMaxFrames) {
        return refuse("it holds " + std::to_string(frames) + " frames (from 1 to " + std::to_string(kMaxFrames) +
                      " are kept)");
    }
    // The finish is a frame index, so 100 frames allow 0 to 99.
    if (finish >= frames) {
        return refuse("its finish frame " + std::to_string(finish) + " lies beyond its " + std::to_string(frames) +
                      " frames");
    }
    // Two empty names and 10 frames make 24 + 2 + 120 = 146 bytes. The exact match keeps the name
    // and frame reads below inside the input.
    const std::size_t expected = kFixedHeader + namesBytes + std::size_t{frames} * kFrameBytes;
    if (in.size() != expected) {
        return refuse("it is " + std::to_string(in.size()) + " bytes long where its header says " +
                      std::to_string(expected) + (in.size() < expected ? " (cut short)" : ""));
    }
    if (Checksum(in) != Get(in, kChecksumAt, 4)) return refuse("its bytes are damaged (checksum)");
    std::size_t at = kFixedHeader;
    for (std::string* name : {&processor, &build}) {
        // With no byte left for a length, the size is set too large on purpose so that the next
        // test refuses. For namesBytes = 4 and a first name of 3 bytes, at reaches 28, the end of
        // the names; size becomes 5 and 28 + 1 + 5 exceeds 28. Otherwise a frame byte would be
        // read as a length.
        const std::size_t size = at < kFixedHeader + namesBytes ? in[at] : namesBytes + 1;
        if (at + 1 + size > kFixedHeader + namesBytes) {
            processor.clear();
            build.clear();
            return refuse("the names of who recorded it do not fit its header");
        }
        name->assign(reinterpret_cast<const char*>(in.data() + at + 1), size);
        at += 1 + size;
    }
    // The frames are read from at, so names that end early would shift every frame.
    if (at != kFixedHeader + namesBytes) {
        processor.clear();
        build.clear();
        return refuse("the names of who recorded it do not fill their room in the header");
    }
    _frames.resize(frames);
    for (Frame& f : _frames) {
        f.x = static_cast<std::int32_t>(Get(in, at, 4));
        f.y = static_cast<std::int32_t>(Get(in, at + 4, 4));
        // The cast through 16 bits brings the sign back: 0xC000 is -16384, or -90 degrees.
        f.angle = static_cast<std::int16_t>(Get(in, at + 8, 2));
        f.scale = static_cast<std::uint16_t>(Get(in, at + 10, 2));
        at += kFrameBytes;
    }
    level = storedLevel;
    finishFrame = finish;
    return true;
}

}  // namespace sf
