// The saved-records fuzz target (see targets.hpp): records as the store hands them back to the
// game, damaged in every way a file can be.
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "flow/ghost_record.hpp"
#include "flow/pref_keys.hpp"
#include "fuzz/targets.hpp"
#include "platform/core/input.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/storage/key_value_store.hpp"

namespace sf::fuzz {

namespace {

// A record that reads back is exactly what encoding it again gives, and every pose in it is a
// number: anything else is a fault of the reader, and stops the run.
void CheckGhost(std::span<const std::uint8_t> bytes) {
    GhostRecord record;
    std::string why;
    const int level = bytes.size() >= 12 ? static_cast<int>(bytes[8] | bytes[9] << 8 | bytes[10] << 16 |
                                                            static_cast<unsigned>(bytes[11]) << 24)
                                         : 0;
    if (!record.Decode(bytes, level, &why)) {
        if (why.empty() || record.Frames() != 0) std::abort();
        return;
    }
    std::vector<std::uint8_t> again;
    record.Encode(again);
    if (again.size() != bytes.size() || !std::equal(again.begin(), again.end(), bytes.begin())) std::abort();
    for (std::uint32_t i = 0; i < record.Frames(); ++i) {
        const GhostPose p = record.Pose(i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.angle) || !std::isfinite(p.scale)) std::abort();
    }
}

}  // namespace

int FuzzSavedRecords(const std::uint8_t* data, std::size_t size) {
    Quiet();
    if (size == 0) return 0;
    const std::span<const std::uint8_t> record(data + 1, size - 1);
    CheckGhost(record);

    // The same bytes as Level 1's saved ghost, in the real level scene: refused and dropped, or
    // drawn beside the player from the start tap.
    Runtime rt;
    MemoryKeyValueStore store;
    rt.SetStore(&store);
    store.Set(PrefKeys::LEVEL, 1);
    store.SetBytes(PrefKeys::GHOST_PREFIX + "1", record);
    std::string error;
    if (!rt.OpenContent(ShippedContent(), &error)) return 0;
    if (!rt.LoadScene(2, &error)) return 0;
    for (int frame = 0; frame < 5; ++frame) rt.Frame(1.f / 30.f);
    rt.QueueInput({InputEvent::Type::PointerDown, Key::Unknown, 0, 270, 480});  // the tap to start
    rt.Frame(1.f / 30.f);
    rt.QueueInput({InputEvent::Type::PointerUp, Key::Unknown, 0, 270, 480});
    for (int frame = 0; frame < 20; ++frame) rt.Frame(1.f / 30.f);
    return 0;
}

}  // namespace sf::fuzz
