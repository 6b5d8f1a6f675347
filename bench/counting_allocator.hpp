#pragma once
// Counts every heap allocation of the process, for benchmarks that prove a loop allocates
// nothing. Include in exactly one translation unit per benchmark program.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // malloc/free behind replaced new/delete
#include <atomic>
#include <cstdlib>
#include <new>

namespace sf::bench {
inline std::atomic<long long> gAllocations{0};
inline long long Allocations() { return gAllocations.load(std::memory_order_relaxed); }
}  // namespace sf::bench

void* operator new(std::size_t n) {
    sf::bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    sf::bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::aligned_alloc(static_cast<std::size_t>(a), (n + static_cast<std::size_t>(a) - 1) & ~(static_cast<std::size_t>(a) - 1)))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
