// Every saved fuzz input (fuzz/regressions/<target>/) goes through its target again: an input
// that once crashed, hung or tripped a sanitizer must now be refused or read quietly. Each input
// is a test of its own, named after its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/targets.hpp"

namespace sf::fuzz {
namespace {

namespace fs = std::filesystem;

using Target = int (*)(const std::uint8_t*, std::size_t);

// The folder name in target picks the fuzz function, so it has to match a name in TargetNamed
// exactly.
struct Input {
    std::string target;
    fs::path file;
};

// gtest finds this by argument-dependent lookup and shows "save/x.bin" in its messages rather than
// the struct's raw bytes.
void PrintTo(const Input& input, std::ostream* out) { *out << input.target << "/" << input.file.filename().string(); }

// An unknown name gives null, which the replay test reports as a failure, so a misspelt folder is
// not passed over.
Target TargetNamed(const std::string& name) {
    if (name == "content") return &FuzzContent;
    if (name == "level_map") return &FuzzLevelMap;
    if (name == "scene") return &FuzzScene;
    if (name == "save") return &FuzzSave;
    if (name == "life_events") return &FuzzLifeEvents;
    if (name == "scripted_input") return &FuzzScriptedInput;
    if (name == "services_settings") return &FuzzServicesSettings;
    if (name == "saved_records") return &FuzzSavedRecords;
    return nullptr;
}

// A folder that can't be opened sets ec instead of throwing and adds no inputs; EveryTargetHasSome
// then reports the gap.
std::vector<Input> SavedInputs() {
    std::vector<Input> inputs;
    std::error_code ec;
    for (const auto& folder : fs::directory_iterator(SF_FUZZ_REGRESSIONS_DIR, ec)) {
        if (!folder.is_directory()) continue;
        for (const auto& file : fs::directory_iterator(folder.path(), ec))
            if (file.is_regular_file() && file.path().filename().string().front() != '.')
                inputs.push_back({folder.path().filename().string(), file.path()});
    }
    // Directory iteration has no fixed order, so sorting by path keeps the test order the same
    // between runs.
    std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.file < b.file; });
    return inputs;
}

// gtest takes only letters, digits and underscores here: target "save" with "a-1.bin" becomes
// "save_a_1_bin". Names must still differ after that, as gtest rejects duplicates.
std::string TestName(const ::testing::TestParamInfo<Input>& info) {
    std::string name = info.param.target + "_" + info.param.file.filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class SavedFuzzInput : public ::testing::TestWithParam<Input> {};

TEST_P(SavedFuzzInput, IsReadWithoutACrash) {
    const Target target = TargetNamed(GetParam().target);
    ASSERT_NE(target, nullptr) << "no fuzz target named '" << GetParam().target << "' (folder of "
                               << GetParam().file << ")";
    std::ifstream in(GetParam().file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A crash ends the test program before this comparison; the 0 checks that the target also
    // returned normally.
    EXPECT_EQ(target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Regressions, SavedFuzzInput, ::testing::ValuesIn(SavedInputs()), TestName);

// Without inputs a target would simply have no replay tests, and nothing would fail. A target
// added to TargetNamed must be added to this list too.
TEST(SavedFuzzInputs, EveryTargetHasSome) {
    for (const char* target :
         {"content", "level_map", "scene", "save", "life_events", "scripted_input", "services_settings",
          "saved_records"}) {
        const auto inputs = SavedInputs();
        EXPECT_TRUE(std::any_of(inputs.begin(), inputs.end(), [&](const Input& i) { return i.target == target; }))
            << "fuzz/regressions/" << target << "/ holds no input";
    }
}

}  // namespace
}  // namespace sf::fuzz
