// Global memory and mappings, each an exact-size malloc block so that ASan sees every overrun.
#include <sanitizer/asan_interface.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "support/ledger.h"

using namespace mivo::test;

namespace {

#ifdef MIVO_SANITIZE
constexpr size_t kMostJunk = 16 << 20;
#else
constexpr size_t kMostJunk = 0;  // The benchmark pays what malloc costs and no more.
#endif
constexpr int kJunk = 0xA5;
constexpr intptr_t kDescriptorLimit = 1 << 20;  // A handle below this is a file, one above it a mapping.

// A handle points at its Block, which is 16-byte aligned. The data of global memory lie 8 bytes past such a boundary,
// which is all that Windows promises and tells a fixed block's address from a handle.
struct Block {
    BYTE* data = nullptr;
    size_t size = 0;
    bool fixed = false;
    int locks = 0;      // of global memory; of a mapping, its views
    bool open = false;  // whether a mapping still has its handle
};
constexpr size_t kGlobalPrefix = 8;
constexpr size_t kMappingPrefix = 16;

// Gives the block new data, after a poisoned prefix that leads back to the block. It is cleared with memset, as the
// benchmark's peers clear their own blocks: calloc in the 32-bit C library clears with a slower loop of its own.
bool GiveData(Block& block, size_t size, size_t prefix, bool zeroed) {
    auto* start = static_cast<BYTE*>(std::malloc(prefix + size));
    if (!start) return false;
    block.data = start + prefix;
    block.size = size;
    std::memset(block.data, zeroed ? 0 : kJunk, zeroed ? size : std::min(size, kMostJunk));
    reinterpret_cast<Block**>(block.data)[-1] = &block;
    ASAN_POISON_MEMORY_REGION(start, prefix);
    return true;
}

Block* NewBlock(size_t size, size_t prefix, bool zeroed) {
    if (!ledger::MayAllocate(size)) return nullptr;
    auto* block = new Block;
    if (GiveData(*block, size, prefix, zeroed)) return block;
    delete block;
    return nullptr;
}

Block* OwnerOf(const void* data) {
    Block* const* link = static_cast<Block* const*>(data) - 1;
    ASAN_UNPOISON_MEMORY_REGION(link, sizeof(Block*));
    Block* block = *link;
    ASAN_POISON_MEMORY_REGION(link, sizeof(Block*));
    return block;
}

Block* GlobalBlock(HGLOBAL handle) {
    return reinterpret_cast<uintptr_t>(handle) % 16 == kGlobalPrefix ? OwnerOf(handle) : static_cast<Block*>(handle);
}

HGLOBAL HandleOf(Block* block) {
    return block->fixed ? static_cast<HGLOBAL>(block->data) : block;
}

// How much of a mapping is poisoned while it has no view: enough to catch a stale pointer, little enough to be cheap.
[[maybe_unused]] size_t GuardedSize(const Block& mapping) {
    return std::min<size_t>(mapping.size, 64 << 10);
}

void SettleMapping(Block* mapping) {
    if (mapping->locks > 0) return;
    if (mapping->open) {
        ASAN_POISON_MEMORY_REGION(mapping->data, GuardedSize(*mapping));
    } else {
        std::free(mapping->data - kMappingPrefix);
        delete mapping;
    }
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T size) {
    Block* block = NewBlock(size, kGlobalPrefix, flags & GMEM_ZEROINIT);
    if (!block) return nullptr;
    block->fixed = !(flags & GMEM_MOVEABLE);
    ledger::Made(Resource::GlobalMemory, HandleOf(block), size);
    return HandleOf(block);
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, SIZE_T size, UINT flags) {
    if (!handle || !ledger::MayAllocate(size)) return nullptr;
    Block* block = GlobalBlock(handle);
    const Block old = *block;
    if ((old.fixed || old.locks > 0) && !(flags & GMEM_MOVEABLE)) return nullptr;  // It may not move.
    ASAN_UNPOISON_MEMORY_REGION(old.data - kGlobalPrefix, kGlobalPrefix);
    auto* start = static_cast<BYTE*>(std::realloc(old.data - kGlobalPrefix, kGlobalPrefix + size));
    if (!start) return nullptr;
    ASAN_POISON_MEMORY_REGION(start, kGlobalPrefix);
    block->data = start + kGlobalPrefix;
    block->size = size;
    if (size > old.size) {
        const size_t added = size - old.size;
        const bool zeroed = flags & GMEM_ZEROINIT;
        std::memset(block->data + old.size, zeroed ? 0 : kJunk, zeroed ? added : std::min(added, kMostJunk));
    }
    ledger::Resized(handle, HandleOf(block), size);
    return HandleOf(block);
}

LPVOID GlobalLock(HGLOBAL handle) {
    if (!handle) return nullptr;
    Block* block = GlobalBlock(handle);
    if (block->fixed) return block->data;
    if (block->size == 0) return nullptr;  // An empty movable block counts as discarded.
    ++block->locks;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL handle) {
    if (!handle) return FALSE;
    Block* block = GlobalBlock(handle);
    return block->fixed || (block->locks > 0 && --block->locks > 0);
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    if (!handle) return nullptr;
    Block* block = GlobalBlock(handle);
    ledger::Gone(Resource::GlobalMemory, handle);
    std::free(block->data - kGlobalPrefix);
    delete block;
    return nullptr;
}

HGLOBAL GlobalHandle(LPCVOID address) {
    return address ? HandleOf(OwnerOf(address)) : nullptr;
}

SIZE_T GlobalSize(HGLOBAL handle) {
    return handle ? GlobalBlock(handle)->size : 0;
}

HANDLE CreateFileMappingA(HANDLE, void*, DWORD, DWORD sizeHigh, DWORD size, LPCSTR) {
    Block* mapping = sizeHigh == 0 && size > 0 ? NewBlock(size, kMappingPrefix, true) : nullptr;
    if (!mapping) return nullptr;
    mapping->open = true;
    SettleMapping(mapping);
    ledger::Made(Resource::Handle, mapping, size);
    return mapping;
}

LPVOID MapViewOfFile(HANDLE handle, DWORD, DWORD, DWORD, SIZE_T size) {
    auto* mapping = static_cast<Block*>(handle);
    if (!mapping || size > mapping->size || !ledger::MayAllocate(0)) return nullptr;
    ++mapping->locks;
    ASAN_UNPOISON_MEMORY_REGION(mapping->data, GuardedSize(*mapping));
    ledger::Made(Resource::View, mapping->data);
    return mapping->data;
}

BOOL UnmapViewOfFile(LPCVOID view) {
    if (!view) return FALSE;
    Block* mapping = OwnerOf(view);
    if (mapping->locks == 0) return FALSE;
    --mapping->locks;
    ledger::Gone(Resource::View, view);
    SettleMapping(mapping);
    return TRUE;
}

SIZE_T VirtualQuery(LPCVOID address, MEMORY_BASIC_INFORMATION* region, SIZE_T size) {
    if (!address || !region || size < sizeof *region) return 0;
    const Block* mapping = OwnerOf(address);
    *region = {.BaseAddress = mapping->data,
               .AllocationBase = mapping->data,
               .AllocationProtect = PAGE_READWRITE,
               .RegionSize = mapping->size,
               .State = mapping->locks > 0 ? DWORD{MEM_COMMIT} : DWORD{MEM_FREE},
               .Protect = PAGE_READWRITE,
               .Type = MEM_MAPPED};
    return sizeof *region;
}

BOOL CloseHandle(HANDLE handle) {
    ledger::Gone(Resource::Handle, handle);
    const auto value = reinterpret_cast<intptr_t>(handle);
    if (value < kDescriptorLimit) return value > STDERR_FILENO && close(value) == 0;
    auto* mapping = static_cast<Block*>(handle);
    mapping->open = false;
    SettleMapping(mapping);
    return TRUE;
}
