// Buffered writing in which every failure throws. Nothing is certain to have reached the stream before Flush.
#pragma once

#include <algorithm>
#include <bit>
#include <string_view>

#include "fileio/stream.h"

namespace mivo {

class ByteWriter : Pinned {
public:
    static constexpr size_t kBufferSize = 32768;

    explicit ByteWriter(Stream& stream)
        : stream_(stream), buffer_(kBufferSize), unbuffered_(std::min(stream.UnbufferedWriteSize(), kBufferSize)) {}

    Stream& Output() const { return stream_; }

    void SetByteOrder(std::endian order) { order_ = order; }

    int64_t Position() const { return bufferStart_ + static_cast<int64_t>(used_); }
    void Seek(int64_t position);

    // These write the low bits of the value.
    void U8(unsigned value) {
        if (used_ == kBufferSize) Flush();
        buffer_[used_++] = static_cast<uint8_t>(value);
    }
    void U16(unsigned value) { Number(value, 2); }
    void U32(uint32_t value) { Number(value, 4); }

    void Write(ByteView bytes) {
        if (bytes.size() > kBufferSize - used_ || bytes.size() >= unbuffered_) return WriteLong(bytes);
        if (!bytes.empty()) std::memcpy(&buffer_[used_], bytes.data(), bytes.size());
        used_ += bytes.size();
    }
    void Text(std::string_view text) { Write({reinterpret_cast<const uint8_t*>(text.data()), text.size()}); }
    void Repeat(uint8_t value, int64_t count);
    void Zeros(int64_t count) { Repeat(0, count); }

    // The bytes, and zeros up to a multiple of `unit`.
    void WritePadded(ByteView bytes, size_t unit) {
        Write(bytes);
        Zeros(static_cast<int64_t>(RoundUp(bytes.size(), unit) - bytes.size()));
    }

    // Calls write() at an earlier position, for a field that was not known in time, and comes back.
    void Patch(int64_t position, FunctionRef<void()> write);

    void Flush();

private:
    void Number(uint32_t value, int size);
    void WriteLong(ByteView bytes);

    Stream& stream_;
    Bytes buffer_;
    size_t unbuffered_;  // writes of this size or more go straight to the stream
    size_t used_ = 0;
    int64_t bufferStart_ = 0;
    std::endian order_ = std::endian::little;
};

// What write() puts out, held in memory, for a file that must not be touched unless all of it can be made.
struct Draft : GrowingStream {
    explicit Draft(FunctionRef<void(ByteWriter&)> write) {
        ByteWriter out(*this);
        write(out);
        out.Flush();
    }
};

}  // namespace mivo
