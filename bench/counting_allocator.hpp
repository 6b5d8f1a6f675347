#pragma once
// Counts every heap allocation of the process, for benchmarks that prove a loop allocates
// nothing. Include in exactly one translation unit per benchmark program.
//
// The program itself defines the C allocator's entry points (malloc, calloc, realloc and the
// aligned ones), so the dynamic linker binds every library of the process to them: our code,
// operator new (libstdc++ calls malloc), SDL, OpenAL Soft and its mixing thread, SQLite, libc's
// own calls, all threads. Each counts one and hands the work to glibc's allocator underneath
// (its __libc_ entry points), so the memory is the same as without the counter.
#include <atomic>
#include <cstddef>
#include <cstdlib>

#include <unistd.h>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace sf::bench {
inline std::atomic<long long> gAllocations{0};
// Every allocation of the process so far, from any thread or library.
inline long long Allocations() { return gAllocations.load(std::memory_order_relaxed); }
inline void CountAllocation() { gAllocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace sf::bench

extern "C" {
void* malloc(std::size_t size) noexcept {
    sf::bench::CountAllocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    sf::bench::CountAllocation();
    return __libc_calloc(count, size);
}
// A realloc that frees (size 0 of a block) makes nothing; any other one may move the block.
void* realloc(void* p, std::size_t size) noexcept {
    if (p == nullptr || size != 0) sf::bench::CountAllocation();
    return __libc_realloc(p, size);
}
void free(void* p) noexcept { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    sf::bench::CountAllocation();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    sf::bench::CountAllocation();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
    sf::bench::CountAllocation();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr && size != 0) return 12;  // ENOMEM
    *out = p;
    return 0;
}
void* valloc(std::size_t size) noexcept {
    sf::bench::CountAllocation();
    return __libc_memalign(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), size);
}
}
