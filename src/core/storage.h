// The pixels behind a record: a mapping backed by the page file or, on Win32s, a global block or a temporary file.
#pragma once

#include "core/memory.h"

namespace mivo {

inline constexpr unsigned kStorageFlags = BmpFlagAllocated | BmpFlagMemory | BmpFlagTempFile | BmpFlagAccessed;

// The storage starts as zeros. A failure leaves the record as it was.
void AllocateStorage(BitmapRecord& bitmap, int memoryType = AllocTypeDefault);
void FreeStorage(BitmapRecord& bitmap);

inline bool IsAccessed(const BitmapRecord& bitmap) {
    return (bitmap.Flags & BmpFlagAccessed) && bitmap.Data;
}

// Makes Data point at storage that is in memory, or throws ErrNoMemory.
void AccessStorage(BitmapRecord& bitmap);
void ReleaseStorage(BitmapRecord& bitmap);

// The caller may have written a larger ImageSize into the record, so the size of accessed memory is asked of Windows.
// Throws ErrNoBitmap when it is smaller. A temporary file needs no such test: it reports a short read instead.
void RequireRoomForImage(const BitmapRecord& bitmap);

// Accesses a bitmap for a scope, and makes sure that the record claims no more than the storage holds. An access that
// the caller holds outlives it.
class AccessBracket : Pinned {
public:
    explicit AccessBracket(BitmapRecord& bitmap) : bitmap_(bitmap), wasAccessed_(IsAccessed(bitmap)) {
        AccessStorage(bitmap);
        ScopeExit release([this] { Release(); });
        RequireRoomForImage(bitmap);
        release.Dismiss();
    }
    ~AccessBracket() { Release(); }

private:
    void Release() {
        if (!wasAccessed_) ReleaseStorage(bitmap_);
    }

    BitmapRecord& bitmap_;
    bool wasAccessed_;
};

// Bytes of a temporary file, or of memory that is accessed. ErrBadParameter outside the storage.
void ReadStorage(const BitmapRecord& bitmap, int64_t offset, ByteSpan bytes);
void WriteStorage(const BitmapRecord& bitmap, int64_t offset, ByteView bytes);

}  // namespace mivo
