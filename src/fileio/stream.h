// Where a file's bytes are: behind the five I/O functions, in memory, or inside another file. Formats see only Stream,
// so loading from memory or from an offset swaps nothing that is process-wide, and such calls may nest.
#pragma once

#include "core/io_functions.h"
#include "core/memory.h"

namespace mivo {

// The ways in which the library opens a file.
enum class OpenMode {
    Read = OpenBinary | OpenReadOnly,
    Create = OpenBinary | OpenCreate | OpenTruncate | OpenReadWrite,
    CreateWriteOnly = OpenBinary | OpenCreate | OpenTruncate | OpenWriteOnly,
    Append = OpenBinary | OpenAppend | OpenReadWrite,
    Update = OpenBinary | OpenReadWrite,
};

// Where some data, such as a strip or a tile, lie in a file.
struct FileRange {
    int64_t offset = 0;
    int64_t size = 0;
};

class Stream : Pinned {
public:
    virtual ~Stream() = default;

    // Only a named file has to be opened and closed. A close that fails has lost data, and throws ErrWrite.
    virtual bool Open(OpenMode /*mode*/) { return true; }
    virtual void Close() {}

    // Reads fewer bytes than asked only at the end of the file. Failures throw ErrSeek, ErrRead or ErrWrite.
    virtual size_t ReadAt(int64_t offset, ByteSpan bytes) = 0;
    virtual void WriteAt(int64_t offset, ByteView bytes);
    virtual int64_t Size() = 0;

    // Makes room for a file of this length, where that saves growing it piece by piece. ErrWrite when it cannot.
    virtual void Reserve(int64_t /*size*/) {}

    // Writes of this many bytes or more cost no more one by one than gathered in a buffer; none do, for a file.
    virtual size_t UnbufferedWriteSize() const { return SIZE_MAX; }

    // The whole file, if it lies in memory and will not change.
    virtual ByteView Contents() const { return {}; }

    // Null when there is no file of that name behind the stream.
    virtual const char* Path() const { return nullptr; }
    const char* Name() const { return Path() ? Path() : "DUMMY"; }

    // A handle for one of the caller's callbacks, positioned at the start.
    virtual int LendHandle() { return kDummyHandle; }

private:
    static constexpr int kDummyHandle = 5;
};

// A file behind the I/O functions that were in force when the stream was made.
class FileStream : public Stream {
public:
    // Not yet open. ErrNoFileName for a null path.
    explicit FileStream(const char* path);

    // A Windows file that the caller has open, and keeps.
    explicit FileStream(HANDLE file);

    ~FileStream() override { Release(); }

    bool Open(OpenMode mode) override;
    void Close() override { Require(Release(), ErrWrite); }
    size_t ReadAt(int64_t offset, ByteSpan bytes) override;
    void WriteAt(int64_t offset, ByteView bytes) override;
    int64_t Size() override;
    const char* Path() const override { return path_; }
    int LendHandle() override;

private:
    static constexpr int kUnknown = -1;

    bool Release();
    void MoveTo(int64_t offset);

    IoFunctions io_;
    const char* path_ = nullptr;
    int handle_ = -1;
    int64_t position_ = kUnknown;
};

// A named file that is open for reading, or else ErrOpen.
struct InputFile : FileStream {
    explicit InputFile(const char* path) : FileStream(path) { Require(FileStream::Open(OpenMode::Read), ErrOpen); }
};

// A caller's block, to be read.
class MemoryStream : public Stream {
public:
    explicit MemoryStream(ByteView bytes) : bytes_(bytes) {}

    size_t ReadAt(int64_t offset, ByteSpan bytes) override;
    int64_t Size() override { return std::ssize(bytes_); }
    ByteView Contents() const override { return bytes_; }

private:
    ByteView bytes_;
};

// A block that grows to hold what is written. Gaps read as zeros.
class GrowingStream : public Stream {
public:
    ~GrowingStream() override { MemFree(block_); }

    size_t ReadAt(int64_t offset, ByteSpan bytes) override { return MemoryStream(Written()).ReadAt(offset, bytes); }
    void WriteAt(int64_t offset, ByteView bytes) override;
    int64_t Size() override { return size_; }
    void Reserve(int64_t size) override;
    size_t UnbufferedWriteSize() const override { return kMemoryWriteSize; }

    ByteView Written() const { return {block_, static_cast<size_t>(size_)}; }

    // Hands over the block, unlocked and cut to its contents.
    HGLOBAL Detach();

private:
    // Beyond a few cache lines, a write is a copy that a buffer would only repeat.
    static constexpr size_t kMemoryWriteSize = 512;

    bool Reallocate(int capacity);

    uint8_t* block_ = nullptr;
    int capacity_ = 0;
    int size_ = 0;
};

// Part of another stream as a file of its own. Writing past its end makes it longer.
class WindowStream : public Stream {
public:
    WindowStream(Stream& outer, int64_t start, int64_t size) : outer_(outer), start_(start), size_(size) {}

    size_t ReadAt(int64_t offset, ByteSpan bytes) override;
    void WriteAt(int64_t offset, ByteView bytes) override;
    int64_t Size() override { return size_; }

private:
    Stream& outer_;
    int64_t start_;
    int64_t size_;
};

}  // namespace mivo
