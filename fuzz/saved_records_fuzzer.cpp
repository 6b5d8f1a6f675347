// libFuzzer entry for the saved-records target (see targets.hpp); built by scripts/fuzz.
#include <cstddef>
#include <cstdint>

#include "fuzz/targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return sf::fuzz::FuzzSavedRecords(data, size);
}
