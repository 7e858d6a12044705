/*
 * Moves bytes between callers and a file, a memory block or a part of another stream, at offsets
 * given with each call. FileStream remembers where the handle stands, so that transfers in
 * sequence need no seek, and forgets it before anything that may fail. GrowingStream keeps
 * capacity apart from size until Detach cuts the block to fit.
 */
#include "fileio/stream.h"

#include <algorithm>

namespace mivo {
namespace {

// How many of the `wanted` bytes at `offset` lie inside a file of this size.
size_t Available(int64_t size, int64_t offset, size_t wanted) {
    Require(offset >= 0, ErrSeek);
    // Of 20 bytes wanted at offset 90 in a file of 100, 10 are available; at offset 120 none are.
    return static_cast<size_t>(std::clamp<int64_t>(size - offset, 0, static_cast<int64_t>(wanted)));
}

}  // namespace

void Stream::WriteAt(int64_t /*offset*/, ByteView /*bytes*/) {
    Fail(ErrWrite);
}

// The path is kept as a pointer, so the caller's string must outlive the stream.
FileStream::FileStream(const char* path) : io_(CurrentIo()), path_(&Required(path, ErrNoFileName)) {}

FileStream::FileStream(HANDLE file) : handle_(FileNumber(file)) {}

bool FileStream::Open(OpenMode mode) {
    Release();
    handle_ = io_.open(path_, static_cast<int>(mode), mode == OpenMode::Read ? PermitRead : PermitWrite);
    position_ = mode == OpenMode::Append ? kUnknown : 0;
    return handle_ >= 0;
}

bool FileStream::Release() {
    // The handle is cleared before the close, so a close that fails is not tried again by the
    // destructor. A stream without a path leaves its handle open.
    return !path_ || handle_ < 0 || io_.close(std::exchange(handle_, -1)) >= 0;
}

// Leaves the position unknown, for the transfer that follows to set when it has succeeded.
void FileStream::MoveTo(int64_t offset) {
    // An offset of -1 would equal kUnknown, so the second test sends it on to be refused.
    if (std::exchange(position_, kUnknown) == offset && offset >= 0) return;
    Require(io_.seek(handle_, CheckedSize(offset, ErrSeek), SeekStart) == offset, ErrSeek);
}

size_t FileStream::ReadAt(int64_t offset, ByteSpan bytes) {
    bytes = bytes.first(Available(INT_MAX, offset, bytes.size()));
    if (bytes.empty()) return 0;
    MoveTo(offset);
    size_t done = 0;
    // A short read is followed by another; a count of 0 marks the end of the file.
    for (int count = 1; count > 0 && done < bytes.size(); done += count) {
        const int wanted = static_cast<int>(bytes.size() - done);
        count = io_.read(handle_, &bytes[done], wanted);
        Require(count >= 0 && count <= wanted, ErrRead);
    }
    position_ = offset + static_cast<int64_t>(done);
    return done;
}

void FileStream::WriteAt(int64_t offset, ByteView bytes) {
    const int end = CheckedSize(offset + std::ssize(bytes), ErrWrite);
    const int count = static_cast<int>(bytes.size());
    MoveTo(offset);
    Require(io_.write(handle_, bytes.data(), count) == count, ErrWrite);
    position_ = end;
}

int64_t FileStream::Size() {
    position_ = kUnknown;
    return position_ = CheckedSize(io_.seek(handle_, 0, SeekEnd), ErrSeek);
}

int FileStream::LendHandle() {
    // The position stays unknown afterwards, so the next transfer seeks wherever the callback has
    // left the handle.
    MoveTo(0);
    return handle_;
}

size_t MemoryStream::ReadAt(int64_t offset, ByteSpan bytes) {
    const size_t count = Available(Size(), offset, bytes.size());
    if (count > 0) CopyBytes(bytes, bytes_.subspan(static_cast<size_t>(offset), count));
    return count;
}

bool GrowingStream::Reallocate(int capacity) {
    void* block = block_ ? MemReallocLocked(block_, capacity) : MemAlloc(capacity);
    if (!block) return false;
    block_ = static_cast<uint8_t*>(block);
    capacity_ = capacity;
    return true;
}

void GrowingStream::WriteAt(int64_t offset, ByteView bytes) {
    if (bytes.empty()) return;
    const int start = CheckedSize(offset, ErrSeek);
    const int end = CheckedSize(offset + std::ssize(bytes), ErrWrite);
    if (end > capacity_) {
        // Doubling keeps reallocations few: a capacity of 1000 becomes 2000 for an end of 1001,
        // but 5000 for an end of 5000. If that much cannot be had, the exact size is tried.
        const int ample = static_cast<int>(std::clamp<int64_t>(2 * int64_t{capacity_}, end, INT_MAX));
        Require(Reallocate(ample) || Reallocate(end), ErrWrite);
    }
    if (start > size_) std::fill(block_ + size_, block_ + start, 0);
    std::memcpy(block_ + start, bytes.data(), bytes.size());
    size_ = std::max(size_, end);
}

void GrowingStream::Reserve(int64_t size) {
    if (size > capacity_) Require(Reallocate(CheckedSize(size, ErrWrite)), ErrWrite);
}

HGLOBAL GrowingStream::Detach() {
    Require((block_ && size_ == capacity_) || Reallocate(size_), ErrNoMemory);
    // Taking the pointer out of block_ keeps the destructor from freeing what the caller now owns.
    HGLOBAL handle = GlobalHandle(std::exchange(block_, nullptr));
    GlobalUnlock(handle);
    capacity_ = size_ = 0;
    return handle;
}

size_t WindowStream::ReadAt(int64_t offset, ByteSpan bytes) {
    return outer_.ReadAt(start_ + offset, bytes.first(Available(size_, offset, bytes.size())));
}

void WindowStream::WriteAt(int64_t offset, ByteView bytes) {
    // A negative offset could otherwise reach bytes of the outer stream before the window.
    Require(offset >= 0, ErrSeek);
    outer_.WriteAt(start_ + offset, bytes);
    size_ = std::max(size_, offset + std::ssize(bytes));
}

}  // namespace mivo
