#pragma once
// Small helpers over sequences.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/random.hpp"

namespace sf {

class CollectionHelpers {
public:
    // Up to `elementsCount` elements of `list` in random order, each at most once: every element
    // gets a fresh random v4 UUID as its sort key, the keys are sorted (stably), and the first
    // elements are taken. A count of 0 or less gives an empty list.
    template <class T>
    static std::vector<T> GetRandomElements(const std::vector<T>& list, int elementsCount) {
        std::vector<std::pair<Uuid, const T*>> keyed;
        keyed.reserve(list.size());
        for (const T& e : list) keyed.emplace_back(Random::Uuid4(), &e);
        std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
        std::vector<T> out;
        std::size_t n = elementsCount <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(elementsCount), keyed.size());
        out.reserve(n);
        for (std::size_t i = 0; i < n; ++i) out.push_back(*keyed[i].second);
        return out;
    }
};

}  // namespace sf
