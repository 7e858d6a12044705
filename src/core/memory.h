// Work memory. Every buffer is a locked global block, so that one allocator serves the whole library. Blocks are
// aligned to 8 bytes only, and Windows has a limited number of their handles: allocate per picture, not per row.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "core/scope.h"
#include "core/status.h"

namespace mivo {

using ByteSpan = std::span<uint8_t>;
using ByteView = std::span<const uint8_t>;

enum class Fill { Undefined, Zero };

// These return nullptr on failure; a block that could not be reallocated stays as it was.
void* MemAllocLocked(size_t size, Fill fill);
void* MemReallocLocked(void* block, size_t size);
void MemFree(void* block);
inline void* MemAlloc(size_t size) {
    return MemAllocLocked(size, Fill::Undefined);
}

// A size that was computed in 64 bits, once it is known to fit the 31 that a buffer or a file can have.
inline int CheckedSize(int64_t size, int status = ErrBadImageSize) {
    Require(size >= 0 && size <= INT_MAX, status);
    return static_cast<int>(size);
}

// NOLINTBEGIN(readability-identifier-naming): the standard library chooses these names
template <class T>
struct Allocator {
    static_assert(alignof(T) <= 8);
    using value_type = T;

    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) {}
    bool operator==(const Allocator&) const = default;

    T* allocate(size_t count) {
        Require(count <= INT_MAX / sizeof(T), ErrNoMemory);
        return &Required(static_cast<T*>(MemAlloc(count * sizeof(T))), ErrNoMemory);
    }
    void deallocate(T* block, size_t) { MemFree(block); }
};
// NOLINTEND(readability-identifier-naming)

template <class T>
using Vector = std::vector<T, Allocator<T>>;
using Bytes = Vector<uint8_t>;

struct Destroy {
    template <class T>
    void operator()(T* object) const {
        object->~T();
        MemFree(const_cast<std::remove_const_t<T>*>(object));
    }
};

// An object that is too large for the stack, or that outlives the call that made it.
template <class T>
using Owned = std::unique_ptr<T, Destroy>;

template <class T, class... Args>
Owned<T> MakeOwned(Args&&... args) {
    UniqueHandle<void*, MemFree> block(Allocator<T>().allocate(1));
    T* object = new (block.get()) T(std::forward<Args>(args)...);
    std::ignore = block.release();
    return Owned<T>(object);
}

// Copies all of `source` to the start of `target`, which is at least as long. They may overlap.
inline void CopyBytes(ByteSpan target, ByteView source) {
    Require(source.size() <= target.size(), ErrBadParameter);
    if (!source.empty()) std::memmove(target.data(), source.data(), source.size());
}

// Unaligned values in the processor's own, little-endian, order.
template <class T>
T LoadUnaligned(const void* address) {
    T value;
    std::memcpy(&value, address, sizeof value);
    return value;
}

template <class T>
void StoreUnaligned(void* address, T value) {
    std::memcpy(address, &value, sizeof value);
}

template <class T>
constexpr T CeilDiv(T value, std::type_identity_t<T> divisor) {
    return value / divisor + (value % divisor > 0 ? 1 : 0);
}

template <class T>
constexpr T RoundUp(T value, std::type_identity_t<T> multiple) {
    return CeilDiv(value, multiple) * multiple;
}

}  // namespace mivo
