// The ghost's stored form: poses come back at the resolution they are kept at, and a record that
// does not read back exactly is refused whole, saying why.
#include "flow/ghost_record.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace sf {
namespace {

// Takes a ghost record through its whole cycle: poses are added, encoded to bytes, decoded and
// compared, and then the bytes are damaged to see them refused. Sample supplies a five-frame
// record with names, a finish frame and awkward values such as angles at and beyond half a turn.
// Decode is given the level the caller expects and a string for the reason, and a refusal leaves
// the record empty. Stored poses are rounded to fixed units, so comparisons with the input allow
// half a unit.
GhostRecord Sample(int level = 3) {
    GhostRecord r;
    r.level = level;
    r.processor = "x86-64";
    r.build = "abc123 GNU 12.2.0 RelWithDebInfo x86_64";
    const GhostPose poses[] = {
        {2.5f, 2.2f, 0, 1}, {-1234.56789f, 0.00003f, 179.99f, 0.5f}, {40000.f, -7.25f, -179.99f, 0},
        {0.1f, 0.2f, 540.f, 3.9f}, {3.f, 4.f, 180.f, 1},
    };
    for (const GhostPose& p : poses) EXPECT_TRUE(r.Add(p));
    r.finishFrame = 3;
    return r;
}

// Measures the short way round: 179.99 and -179.99 differ by 359.98, which remainder turns into
// -0.02, so they are 0.02 degrees apart.
float AngleApart(float a, float b) { return std::fabs(std::remainder(a - b, 360.f)); }

TEST(GhostRecord, PosesComeBackAtTheirResolutionWithTheirHeader) {
    const GhostRecord original = Sample();
    std::vector<std::uint8_t> bytes;
    original.Encode(bytes);
    // The names take 6 and 39 bytes here, so the frames follow after 24 + 2 + 6 + 39 = 71 bytes.
    EXPECT_EQ(bytes.size(), 24 + 2 + original.processor.size() + original.build.size() + 5 * GhostRecord::kFrameBytes);

    GhostRecord back;
    std::string why;
    ASSERT_TRUE(back.Decode(bytes, 3, &why)) << why;
    EXPECT_EQ(back.level, 3);
    EXPECT_EQ(back.finishFrame, 3u);
    EXPECT_EQ(back.processor, original.processor);
    EXPECT_EQ(back.build, original.build);
    ASSERT_EQ(back.Frames(), 5u);
    // The 540 that went in is listed as 180 and the 180 as -180; the comparison ignores whole
    // turns, so either spelling would pass.
    const GhostPose expected[] = {
        {2.5f, 2.2f, 0, 1}, {-1234.56789f, 0.00003f, 179.99f, 0.5f}, {40000.f, -7.25f, -179.99f, 0},
        {0.1f, 0.2f, 180.f, 3.9f}, {3.f, 4.f, -180.f, 1},
    };
    for (std::uint32_t i = 0; i < back.Frames(); ++i) {
        SCOPED_TRACE(i);
        const GhostPose p = back.Pose(i), e = expected[i];
        // Half a unit covers the rounding; the second term covers float precision, which matters
        // for large x: at 40000 it adds 0.004.
        EXPECT_NEAR(p.x, e.x, GhostRecord::kMetresPerUnit / 2 + std::fabs(e.x) * 1e-7f);
        EXPECT_NEAR(p.y, e.y, GhostRecord::kMetresPerUnit / 2);
        EXPECT_LE(AngleApart(p.angle, e.angle), GhostRecord::kDegreesPerUnit / 2 + 1e-4f);
        // The range is half open, so an angle of exactly 180 has to come back as -180.
        EXPECT_GE(p.angle, -180.f);
        EXPECT_LT(p.angle, 180.f);
        EXPECT_NEAR(p.scale, e.scale, GhostRecord::kScalePerUnit / 2);
        EXPECT_EQ(back.Pose(i).x, original.Pose(i).x);  // the stored form is what was recorded
    }
}

TEST(GhostRecord, APoseThatIsNotANumberWithinReachIsNotAdded) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The limits lie between these values and the ones Sample gets accepted: a scale of 3.9 is
    // kept and 4.1 refused, an x of 40000 is kept and 1e9 refused.
    const GhostPose refused[] = {
        {kNan, 0, 0, 1}, {0, kNan, 0, 1}, {0, 0, kNan, 1}, {0, 0, 0, kNan}, {kInf, 0, 0, 1},
        {0, -kInf, 0, 1}, {0, 0, kInf, 1}, {1e9f, 0, 0, 1}, {0, -1e9f, 0, 1}, {0, 0, 0, -0.01f},
        {0, 0, 0, 4.1f},
    };
    GhostRecord r;
    for (const GhostPose& p : refused) {
        SCOPED_TRACE(testing::Message() << p.x << " " << p.y << " " << p.angle << " " << p.scale);
        EXPECT_FALSE(r.Add(p));
    }
    // One record took all the attempts, so a refused pose must not leave a partial frame behind.
    EXPECT_EQ(r.Frames(), 0u);
}

TEST(GhostRecord, ARecordStopsAtItsBoundAndTheFullOneFitsTheStore) {
    GhostRecord r;
    r.Reserve();
    // Each frame's x is its own index, so reading back the last one also proves that no frame was
    // lost or shifted.
    for (std::uint32_t i = 0; i < GhostRecord::kMaxFrames; ++i) ASSERT_TRUE(r.Add({static_cast<float>(i), 0, 0, 1}));
    EXPECT_FALSE(r.Add({0, 0, 0, 1}));
    EXPECT_EQ(r.Frames(), GhostRecord::kMaxFrames);
    r.processor = std::string(1000, 'p');  // names are cut to what the header holds
    r.build = std::string(1000, 'b');
    std::vector<std::uint8_t> bytes;
    r.Encode(bytes);
    EXPECT_LE(bytes.size(), std::size_t{1} << 20);
    GhostRecord back;
    std::string why;
    // The level was never set on this record, and 0 is what it is expected to carry.
    ASSERT_TRUE(back.Decode(bytes, 0, &why)) << why;
    EXPECT_EQ(back.processor.size(), GhostRecord::kMaxNameBytes);
    EXPECT_EQ(back.Pose(GhostRecord::kMaxFrames - 1).x, static_cast<float>(GhostRecord::kMaxFrames - 1));
}

// Writes the lowest byte first, so 5 becomes 05 00 00 00. The four bytes must already exist, as
// nothing is resized.
void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Each damaged record is refused whole: nothing of it is kept, and the reason names the fault.
TEST(GhostRecord, DamagedRecordsAreRefusedSayingWhy) {
    std::vector<std::uint8_t> good;
    Sample().Encode(good);
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        int level;
        const char* says;
    };
    // The edits rely on the layout: version at byte 4, frame count at 12, finish frame at 16,
    // names from 24. With five frames the last index is 4, so finish frame 5 is out of range,
    // while 2 is a possible value and has to be caught as damage to the contents.
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, 3, "too short"},
        {"header cut", [](auto& b) { b.resize(10); }, 3, "too short"},
        {"last frame cut", [](auto& b) { b.pop_back(); }, 3, "cut short"},
        {"half the frames", [](auto& b) { b.resize(b.size() - 2 * GhostRecord::kFrameBytes); }, 3, "cut short"},
        {"a byte too many", [](auto& b) { b.push_back(0); }, 3, "bytes long"},
        {"not a ghost", [](auto& b) { b[0] = 'X'; }, 3, "not a ghost"},
        {"older version", [](auto& b) { b[4] = 0; }, 3, "format version 0"},
        {"newer version", [](auto& b) { b[4] = 2; }, 3, "format version 2"},
        {"another level", [](auto&) {}, 4, "level index 3, not 4"},
        {"no frames", [](auto& b) { PutU32(b, 12, 0); }, 3, "0 frames"},
        {"absurd frame count", [](auto& b) { PutU32(b, 12, 0xffffffffu); }, 3, "4294967295 frames"},
        {"finish after the end", [](auto& b) { PutU32(b, 16, 5); }, 3, "finish frame 5"},
        {"a frame's byte flipped", [](auto& b) { b[b.size() - 7] ^= 0x10; }, 3, "damaged"},
        {"the finish frame changed", [](auto& b) { PutU32(b, 16, 2); }, 3, "damaged"},
        {"names that overrun", [](auto& b) { b[24] = 200; }, 3, "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy, so faults do not pile up.
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        // Starts out filled, so the empty checks below show that a failed Decode clears what the
        // record held before.
        GhostRecord r = Sample();
        std::string why;
        EXPECT_FALSE(r.Decode(bytes, c.level, &why));
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        EXPECT_EQ(r.Frames(), 0u);
        EXPECT_TRUE(r.processor.empty());
    }
}

}  // namespace
}  // namespace sf
