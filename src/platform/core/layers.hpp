#pragma once
// Layers: every level object is on one of kLayerCount layers, and the project names them
// (project.json's "layers"). Content and code speak of a layer by its name (an object's
// "layer": "UI" in a scene, Layers::NameToLayer("UI") in code), so reordering the project's
// layers changes nothing; the only numbers a layer has in code are these.
#include <cstdint>

namespace sf {

inline constexpr int kLayerCount = 32;
inline constexpr int kLastLayer = kLayerCount - 1;
// A mask with every layer in it: a query that filters nothing.
inline constexpr std::uint32_t kEveryLayer = ~std::uint32_t{0};

}  // namespace sf
