#include "core/memory.h"

#include <algorithm>

namespace mivo {

// A movable block of no bytes counts as discarded and cannot be locked.
static size_t Lockable(size_t size) {
    return std::max<size_t>(size, 1);
}

void* MemAllocLocked(size_t size, Fill fill) {
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | (fill == Fill::Zero ? GMEM_ZEROINIT : 0), Lockable(size));
    return handle ? GlobalLock(handle) : nullptr;
}

void* MemReallocLocked(void* block, size_t size) {
    // GMEM_MOVEABLE lets the block move while it is locked, so a failure leaves the old pointer good.
    HGLOBAL handle = GlobalReAlloc(GlobalHandle(block), Lockable(size), GMEM_MOVEABLE);
    if (!handle) return nullptr;
    GlobalUnlock(handle);
    return GlobalLock(handle);
}

void MemFree(void* block) {
    if (!block) return;
    HGLOBAL handle = GlobalHandle(block);
    GlobalUnlock(handle);
    GlobalFree(handle);
}

}  // namespace mivo
