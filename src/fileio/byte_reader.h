// Buffered reading that throws when the data end, so that a decoder holds nothing but its format.
#pragma once

#include <array>
#include <bit>
#include <string_view>

#include "fileio/stream.h"

namespace mivo {

// Hands out bytes a run at a time, for decoders that keep their own cursor.
class ChunkSource {
public:
    // Good until the next call; empty at the end of the data.
    virtual ByteView NextChunk() = 0;

protected:
    ~ChunkSource() = default;
};

class ByteReader final : public ChunkSource, Pinned {
public:
    static constexpr size_t kBufferSize = 32768;

    explicit ByteReader(Stream& stream);

    Stream& Input() const { return stream_; }

    // Back to the start, little-endian, with no limit.
    void Rewind();

    void SetByteOrder(std::endian order) { order_ = order; }
    std::endian ByteOrder() const { return order_; }

    // What running out of data throws while the result lives. Otherwise it is ErrRead.
    [[nodiscard]] ScopedValue<int> EndGives(int status) { return {endStatus_, status}; }

    // ---- Position. Seeking past the end is no error; reading there is. ----

    int64_t Size() const { return size_; }
    int64_t Position() const { return windowStart_ + (next_ - window_.data()); }
    int64_t Remaining() const { return std::max<int64_t>(limit_ - Position(), 0); }
    bool AtEnd() const { return next_ == end_ && Remaining() == 0; }
    void Seek(int64_t position);
    void Skip(int64_t count) { Seek(Position() + count); }

    // Seeks, and lets the data end `count` bytes on, until the next Select or Rewind.
    void Select(int64_t position, int64_t count);

    // ---- Reading ----

    uint8_t U8() { return next_ != end_ ? *next_++ : Take(1)[0]; }
    uint16_t U16() { return static_cast<uint16_t>(Number(2)); }
    uint32_t U32() { return Number(4); }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    int32_t I32() { return static_cast<int32_t>(U32()); }

    // The next `count` bytes, or all that are left if those are fewer, without moving on. Like the result of Take,
    // they are good until the next call. No more is allocated than the file holds.
    ByteView Peek(size_t count) {
        if (static_cast<size_t>(end_ - next_) < count) Refill(count);
        return {next_, std::min<size_t>(count, end_ - next_)};
    }

    ByteView Take(size_t count) {
        const ByteView bytes = Peek(count);
        Require(bytes.size() == count, endStatus_);
        next_ += count;
        return bytes;
    }

    // Fills the bytes, which lie outside the reader. A read longer than the buffer goes straight into them.
    void Read(ByteSpan bytes);

    // Moves past the text if it comes next.
    bool Match(std::string_view text);

    ByteView NextChunk() override;

private:
    uint32_t Number(size_t size);
    void Refill(size_t count);
    void Point(int64_t position);

    Stream& stream_;
    int64_t size_;
    int64_t limit_;
    Bytes buffer_;
    ByteView window_;  // the bytes at hand: part of the buffer, or all of a stream that lies in memory
    int64_t windowStart_ = 0;
    const uint8_t* next_ = nullptr;
    const uint8_t* end_ = nullptr;  // of the window or of the selection, whichever comes first
    std::endian order_ = std::endian::little;
    int endStatus_ = ErrRead;
};

}  // namespace mivo
