/*
 * Creates, maps, reads and frees the bytes behind a bitmap record. The record's flags say which
 * kind of storage it has and whether it is accessed, and every function here chooses its path by
 * them. Memory must be accessed before ReadStorage or WriteStorage can use it, while a temporary
 * file is read and written through its handle at any time after allocation.
 */
#include "core/storage.h"

#include "core/bitmap.h"
#include "core/io_functions.h"
#include "core/settings.h"

namespace mivo {
namespace {

// Data has two meanings: for a temporary file it holds the path until the storage is freed, and
// for memory it stays null until AccessStorage maps it. The old storage flags are cleared, so new
// storage is never marked as accessed.
void Attach(BitmapRecord& bitmap, HANDLE handle, BitmapFlag kind, void* path = nullptr) {
    bitmap.StorageHandle = handle;
    bitmap.Data = static_cast<unsigned char*>(path);
    bitmap.Flags = (bitmap.Flags & ~kStorageFlags) | BmpFlagAllocated | kind;
}

HANDLE CreateMemory(unsigned size) {
    constexpr unsigned kGlobalBlockSlack = 16;
    // Both kinds start as zeros: the global block by GMEM_ZEROINIT, the mapping because Windows
    // clears pages that the page file backs.
    return settings.win32s ? GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, size + kGlobalBlockSlack)
                           : CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, nullptr);
}

// Windows picks a name that is not in use, and creates the empty file.
UniqueHandle<char*, MemFree> MakeTempFileName() {
    char folder[MAX_PATH];
    UniqueHandle<char*, MemFree> path(Allocator<char>().allocate(MAX_PATH));
    const DWORD length = GetTempPathA(MAX_PATH, folder);
    // GetTempPathA returns 0 on failure, and the size it needs when the buffer is too short, so
    // both ends of the range are tested.
    Require(length > 0 && length < MAX_PATH && GetTempFileNameA(folder, "MV", 0, path.get()) != 0, ErrNoMemory);
    return path;
}

// Temporary files use the default I/O functions, so that MV_RedirectIO cannot reach a bitmap's storage.
void AllocateTempFile(BitmapRecord& bitmap) {
    auto path = MakeTempFileName();
    ScopeExit remove([&] { DeleteFileA(path.get()); });
    const int file = FileOpenDefault(path.get(), OpenReadWrite | OpenCreate, PermitRead | PermitWrite);
    Require(file >= 0, ErrNoMemory);
    // Declared after `remove` and so run before it on failure: the file is closed by the time it
    // is deleted.
    ScopeExit close([&] { FileCloseDefault(file); });

    const int size = static_cast<int>(bitmap.ImageSize);
    const uint8_t zero = 0;
    // Writing one byte at offset ImageSize stretches the file at once: an image of 1000 bytes gets
    // a file of 1001. A full disk can thus show here and not first in the middle of later work.
    Require(FileSeekDefault(file, size, SeekStart) == size, ErrNoMemory);
    Require(FileWriteDefault(file, &zero, 1) == 1, ErrWrite);
    close.Dismiss();
    remove.Dismiss();
    // From here the record owns both the file and the path, and FreeStorage gives them back.
    Attach(bitmap, FileHandle(file), BmpFlagTempFile, path.release());
}

void CheckRange(const BitmapRecord& bitmap, int64_t offset, size_t count) {
    // The end is exclusive: in an image of 100 bytes, offset 90 takes 10 bytes but not 11. The
    // limit on count lets the callers cast it to int.
    Require(offset >= 0 && count <= INT_MAX && offset + static_cast<int64_t>(count) <= bitmap.ImageSize,
            ErrBadParameter);
}

ByteSpan MemoryAt(const BitmapRecord& bitmap, int64_t offset, size_t count) {
    Require(IsAccessed(bitmap), ErrNoMemory);
    return {bitmap.Data + offset, count};
}

int TempFileAt(const BitmapRecord& bitmap, int64_t offset) {
    const int file = FileNumber(bitmap.StorageHandle);
    // Seeks before every transfer, so none depends on where the last one left the file.
    Require(FileSeekDefault(file, static_cast<int>(offset), SeekStart) == offset, ErrSeek);
    return file;
}

}  // namespace

void AllocateStorage(BitmapRecord& bitmap, int memoryType) {
    Require(bitmap.ImageSize > 0 && bitmap.ImageSize <= INT_MAX, ErrBadImageSize);
    Require(memoryType == AllocTypeDefault || memoryType == AllocTypeDisk || memoryType == AllocTypeMemoryOnly,
            ErrBadParameter);
    // Only Win32s ever falls back to a temporary file; elsewhere a request for disk gets memory
    // too, and a failed mapping is final.
    if (!settings.win32s) memoryType = AllocTypeMemoryOnly;

    if (HANDLE memory = memoryType == AllocTypeDisk ? nullptr : CreateMemory(bitmap.ImageSize)) {
        Attach(bitmap, memory, BmpFlagMemory);
    } else {
        Require(memoryType != AllocTypeMemoryOnly, ErrNoMemory);
        AllocateTempFile(bitmap);
    }
}

void FreeStorage(BitmapRecord& bitmap) {
    if (!(bitmap.Flags & BmpFlagAllocated)) return;
    // Unmaps or unlocks before the handle goes. It does nothing to a temporary file, whose Data
    // must still hold the path for the deletion below.
    ReleaseStorage(bitmap);
    if (bitmap.Flags & BmpFlagTempFile) {
        CloseHandle(bitmap.StorageHandle);
        DeleteFileA(reinterpret_cast<const char*>(bitmap.Data));
        MemFree(bitmap.Data);
    } else if (settings.win32s) {
        GlobalFree(bitmap.StorageHandle);
    } else {
        CloseHandle(bitmap.StorageHandle);
    }
    bitmap.StorageHandle = nullptr;
    bitmap.Data = nullptr;
    // With the flags cleared, a second call returns at once.
    bitmap.Flags &= ~kStorageFlags;
}

void AccessStorage(BitmapRecord& bitmap) {
    if (!(bitmap.Flags & BmpFlagMemory) || IsAccessed(bitmap)) return;
    void* view = settings.win32s ? GlobalLock(bitmap.StorageHandle)
                                 : MapViewOfFile(bitmap.StorageHandle, FILE_MAP_WRITE, 0, 0, 0);
    // Throws before the assignment, so a failed mapping leaves Data and the flags unchanged.
    bitmap.Data = &Required(static_cast<unsigned char*>(view), ErrNoMemory);
    SetFlag(bitmap, BmpFlagAccessed, true);
}

void RequireRoomForImage(const BitmapRecord& bitmap) {
    if (!IsAccessed(bitmap) || !(bitmap.Flags & BmpFlagMemory)) return;
    // Stays 0 when the view fails the tests below, which then ends in ErrNoBitmap.
    size_t room = 0;
    MEMORY_BASIC_INFORMATION region;
    if (settings.win32s) {
        room = GlobalSize(bitmap.StorageHandle);
    } else if (VirtualQuery(bitmap.Data, &region, sizeof region) == sizeof region && region.State == MEM_COMMIT &&
               region.Type == MEM_MAPPED && region.AllocationBase == bitmap.Data) {
        // Only a view that is still mapped where it began counts: a copy of the record may outlive it.
        room = region.RegionSize - (bitmap.Data - static_cast<const unsigned char*>(region.BaseAddress));
    }
    Require(room >= bitmap.ImageSize, ErrNoBitmap);
}

void ReleaseStorage(BitmapRecord& bitmap) {
    if (!(bitmap.Flags & BmpFlagMemory) || !IsAccessed(bitmap)) return;
    if (settings.win32s) {
        GlobalUnlock(bitmap.StorageHandle);
    } else {
        UnmapViewOfFile(bitmap.Data);
    }
    // Cleared only after the unmapping, which needs the address.
    bitmap.Data = nullptr;
    SetFlag(bitmap, BmpFlagAccessed, false);
}

void ReadStorage(const BitmapRecord& bitmap, int64_t offset, ByteSpan bytes) {
    CheckRange(bitmap, offset, bytes.size());
    const int count = static_cast<int>(bytes.size());
    if (bitmap.Flags & BmpFlagTempFile) {
        Require(FileReadDefault(TempFileAt(bitmap, offset), bytes.data(), count) == count, ErrRead);
    } else {
        CopyBytes(bytes, MemoryAt(bitmap, offset, count));
    }
}

void WriteStorage(const BitmapRecord& bitmap, int64_t offset, ByteView bytes) {
    CheckRange(bitmap, offset, bytes.size());
    const int count = static_cast<int>(bytes.size());
    if (bitmap.Flags & BmpFlagTempFile) {
        Require(FileWriteDefault(TempFileAt(bitmap, offset), bytes.data(), count) == count, ErrWrite);
    } else {
        CopyBytes(MemoryAt(bitmap, offset, count), bytes);
    }
}

}  // namespace mivo

using namespace mivo;

int MV_API MV_AllocateBitmap(BitmapRecord* bitmap, int memoryType) {
    return Guard([&] { AllocateStorage(Required(bitmap, ErrNoBitmap), memoryType); });
}

void MV_API MV_AccessBitmap(BitmapRecord* bitmap) {
    // The status is dropped because the export returns nothing; after a failure the caller finds
    // Data still null.
    Guard([&] { AccessStorage(Allocated(bitmap)); });
}

void MV_API MV_ReleaseBitmap(BitmapRecord* bitmap) {
    if (bitmap) ReleaseStorage(*bitmap);
}
