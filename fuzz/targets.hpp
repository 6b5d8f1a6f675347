#pragma once
// The fuzz targets: each reads one input the way the game reads that kind of file. Whatever the
// bytes, a target must return without crashing, hanging, leaking or tripping a sanitizer; a bad
// input is simply refused. The libFuzzer programs (fuzz/*_fuzzer.cpp, built by scripts/fuzz
// with clang) and the regression test (tests/fuzz, run by ctest with any compiler) call the same
// functions, so every input saved under fuzz/regressions/ is replayed by the normal test run.
#include <cstddef>
#include <cstdint>
#include <string>

namespace sf::fuzz {

// Content: the first byte chooses the file the rest of the input becomes (its value modulo 4):
//   0 a scene, 1 project.json, 2 a prefab placed by a scene, 3 a value asset.
// The file is written into a scratch content folder beside the shipped prefabs, assets, art and
// sounds, then read by the content loader. A scene made only of runtime components (physics,
// drawing, UI, cameras) is also loaded and played for a few frames, so the numbers reach the
// physics engine, the clock and the layout.
int FuzzContent(const std::uint8_t* data, std::size_t size);

// A Tiled map played as Level 1 in the real level scene, with the game's components: the
// shipped content with the input as levels/level1.tmj, loaded, played from the first tap and
// finished with the developer's key.
int FuzzLevelMap(const std::uint8_t* data, std::size_t size);

// A level scene with any of the game's components: the shipped content with the input as
// scenes/level.json, loaded as Level 1's scene and played as the map target plays it. What a
// component needs is checked at load, so whatever loads must play.
int FuzzScene(const std::uint8_t* data, std::size_t size);

// The saved progress: the first byte chooses how the rest makes the store's file (even: the
// rest is the SQLite file itself; odd: records of a key's text, a zero byte and a 32-bit value,
// written through the store). The game then starts from it: the start-up scene opens the saved
// level, a round is played and finished. Progress must never move backwards.
int FuzzSave(const std::uint8_t* data, std::size_t size);

// The app's life on a phone: the first byte is the saved level, each further byte one event
// (background, foreground, focus lost and gained, low memory, the back key, a tap or a second
// finger, the finish key) followed by a few frames, in the real start-up and level scenes.
int FuzzLifeEvents(const std::uint8_t* data, std::size_t size);

// A scripted input file (--input), read and then played out.
int FuzzScriptedInput(const std::uint8_t* data, std::size_t size);

// The save folder's services.json.
int FuzzServicesSettings(const std::uint8_t* data, std::size_t size);

// Saved records as the store hands them back: the first byte chooses the kind of record (its
// value modulo the kinds; today the ghost of a best win is the only one), the rest is the record.
// It is read as its own level's record (encoded again, it must give the same bytes), then set as
// Level 1's saved ghost in the real level scene, which is played before and after the first tap.
int FuzzSavedRecords(const std::uint8_t* data, std::size_t size);

// Silences the log and the sound device, once for every target.
void Quiet();

// The shipped content folder the content target builds on (set by the build).
std::string ShippedContent();

}  // namespace sf::fuzz
