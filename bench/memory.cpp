// What the program holds in memory, counted on the way to the C library's allocator. Both sides take their memory from
// malloc and its kin: the peers directly or through operator new, we through the stand-in for Windows, whose global
// memory and mappings are malloc blocks too. With no blocks mapped by malloc itself (main.cpp sees to that), there is
// nothing else to count.
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "bench.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

// Signed, so that a block freed here that was taken past the count cannot wrap it.
constinit std::atomic<int64_t> held = 0;
constinit std::atomic<int64_t> peak = 0;

void* Took(void* block) {
    if (!block) return nullptr;
    const int64_t size = malloc_usable_size(block);
    const int64_t now = held.fetch_add(size, std::memory_order_relaxed) + size;
    int64_t top = peak.load(std::memory_order_relaxed);
    while (now > top && !peak.compare_exchange_weak(top, now, std::memory_order_relaxed)) {
    }
    return block;
}

void Giving(void* block) {
    if (block) held.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
}

bool IsPowerOfTwo(size_t alignment) {
    return alignment != 0 && (alignment & (alignment - 1)) == 0;
}

}  // namespace

namespace mivo::bench {

int64_t StartPeak() {
    const int64_t now = held.load(std::memory_order_relaxed);
    peak.store(now, std::memory_order_relaxed);
    return now;
}

int64_t PeakBytes() {
    return peak.load(std::memory_order_relaxed);
}

}  // namespace mivo::bench

extern "C" {

void* malloc(size_t size) {
    return Took(__libc_malloc(size));
}

void* calloc(size_t count, size_t size) {
    return Took(__libc_calloc(count, size));
}

void* realloc(void* block, size_t size) {
    // The old block is given back first: if the new one cannot be had, it is counted again as still held.
    Giving(block);
    void* moved = __libc_realloc(block, size);
    if (moved || (block && size == 0)) return Took(moved);
    Took(block);
    return nullptr;
}

void* reallocarray(void* block, size_t count, size_t size) {
    size_t bytes;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, bytes);
}

void free(void* block) {
    Giving(block);
    __libc_free(block);
}

void* memalign(size_t alignment, size_t size) {
    return Took(__libc_memalign(alignment, size));
}

void* aligned_alloc(size_t alignment, size_t size) {
    if (!IsPowerOfTwo(alignment)) {
        errno = EINVAL;
        return nullptr;
    }
    return memalign(alignment, size);
}

int posix_memalign(void** block, size_t alignment, size_t size) {
    if (!IsPowerOfTwo(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
    void* aligned = memalign(alignment, size);
    if (!aligned) return ENOMEM;
    *block = aligned;
    return 0;
}

void* valloc(size_t size) {
    return memalign(sysconf(_SC_PAGESIZE), size);
}

void* pvalloc(size_t size) {
    const size_t page = sysconf(_SC_PAGESIZE);
    return memalign(page, (size + page - 1) / page * page);
}

}  // extern "C"
