// The two ends of the lossless stream: a caller's buffer, which the caller's callback empties or fills. When the
// callbacks are called is part of the interface, so nothing here or in the coders runs further ahead than it must.
#pragma once

#include <bit>

#include "core/memory.h"

namespace mivo {

class StagingWriter : Pinned {
public:
    StagingWriter(ByteSpan buffer, CompressDataWriteCallback callback, void* userData)
        : buffer_(buffer), callback_(callback), userData_(userData) {}

    void Write(ByteView bytes) {
        for (const uint8_t byte : bytes) {
            if (used_ == buffer_.size()) Flush();
            buffer_[used_++] = byte;
        }
    }

    void Flush() {
        if (used_ > 0) callback_(buffer_.data(), static_cast<unsigned>(std::exchange(used_, 0)), userData_);
    }

private:
    ByteSpan buffer_;
    CompressDataWriteCallback callback_;
    void* userData_;
    size_t used_ = 0;
};

// Its data never end: the callback cannot say so.
class StagingReader : Pinned {
public:
    StagingReader(ByteSpan buffer, DecompressDataReadCallback callback, void* userData)
        : buffer_(buffer), callback_(callback), userData_(userData), used_(buffer.size()) {}

    uint8_t U8() {
        if (used_ == buffer_.size()) {
            callback_(buffer_.data(), static_cast<unsigned>(buffer_.size()), userData_);
            used_ = 0;
        }
        return buffer_[used_++];
    }

    void Read(ByteSpan bytes) {
        for (uint8_t& byte : bytes) byte = U8();
    }

    void Skip(int count) {
        for (int i = 0; i < count; ++i) U8();
    }

private:
    ByteSpan buffer_;
    DecompressDataReadCallback callback_;
    void* userData_;
    size_t used_;
};

// Bits from the top of each byte. Unlike BitReader, it takes a byte from `Source` only when it needs one of its bits.
template <class Source>
class LazyBitReader {
public:
    explicit LazyBitReader(Source& source) : source_(&source) {}

    // 0 to 24 bits.
    uint32_t Read(int count) {
        for (; count_ < count; count_ += 8) bits_ = bits_ << 8 | source_->U8();
        count_ -= count;
        const uint32_t value = bits_ >> count_;
        bits_ ^= value << count_;
        return value;
    }

    // Reads up to and including the next 1 and counts the zeros before it. More than `most` throw ErrRead.
    uint32_t ReadUnary(uint32_t most) {
        uint32_t zeros = 0;
        for (; bits_ == 0; count_ = 8) {
            zeros += count_;
            Require(zeros <= most, ErrRead);
            bits_ = source_->U8();
        }
        const int rest = 31 - std::countl_zero(bits_);
        zeros += count_ - rest - 1;
        Require(zeros <= most, ErrRead);
        count_ = rest;
        bits_ ^= 1u << rest;
        return zeros;
    }

private:
    Source* source_;
    uint32_t bits_ = 0;  // nothing is set above the low count_
    int count_ = 0;
};

}  // namespace mivo
