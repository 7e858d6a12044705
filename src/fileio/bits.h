// Codes of up to 32 bits, packed from either end of the byte. Both classes are cheap to copy: an inner loop that works
// on a local copy lets the compiler keep it in registers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "fileio/byte_reader.h"
#include "fileio/byte_writer.h"

namespace mivo {

enum class BitOrder { MsbFirst, LsbFirst };

template <class Word>
Word ByteSwap(Word word) {
    if constexpr (sizeof(Word) == 8) {
        return __builtin_bswap64(word);
    } else {
        return __builtin_bswap32(word);
    }
}

// Reads ahead, so its source ends up further on than the last bit that was used. A `Word` of 32 bits, which is quicker
// in 32-bit code, serves codes of up to 24 bits.
template <BitOrder Order, class Word = uint64_t>
class BitReader {
public:
    // Using a bit that the source does not have throws `endStatus`.
    explicit BitReader(ChunkSource& source, int endStatus = ErrRead) : source_(&source), endStatus_(endStatus) {}

    // The next 1 to kMostBits bits. Those past the end of the data are zeros.
    uint32_t Peek(int count) {
        if (count_ < count) Refill();
        return static_cast<uint32_t>(kMsb ? bits_ >> (kWordBits - count) : bits_ & ((Word{1} << count) - 1));
    }

    // Uses up bits that have been peeked at.
    void Drop(int count) {
        Require(count <= count_, endStatus_);
        bits_ = kMsb ? bits_ << count : bits_ >> count;
        count_ -= count;
    }

    uint32_t Read(int count) {
        const uint32_t value = Peek(count);
        Drop(count);
        return value;
    }

    bool Has(int count) {
        if (count_ < count) Refill();
        return count_ >= count;
    }

    void AlignToByte() { Drop(count_ % 8); }

    static constexpr int kWordBits = 8 * sizeof(Word);
    static constexpr int kMostBits = std::min(kWordBits - 8, 32);

    // Codes of up to 25 bits read straight from the source's current chunk, for a loop that reads many: each is one
    // load, with neither a refill nor a test for the end, and the loop asks beforehand how many the chunk holds.
    class Window {
    public:
        // At least this many codes of `count` bits can be read.
        size_t Codes(int count) const { return position_ < limit_ ? (limit_ - position_) / count : 0; }

        uint32_t Peek(int count) const {
            const uint32_t word = LoadUnaligned<uint32_t>(bytes_ + position_ / 8);
            return kMsb ? (ByteSwap(word) << position_ % 8) >> (32 - count)
                        : (word >> position_ % 8) & ((uint32_t{1} << count) - 1);
        }

        void Drop(int count) { position_ += count; }

    private:
        friend BitReader;
        Window(const uint8_t* bytes, size_t position, size_t limit)
            : bytes_(bytes), position_(position), limit_(limit) {}

        const uint8_t* bytes_;
        size_t position_;  // in bits from bytes_
        size_t limit_;     // beyond which a code's load would pass the end of the chunk
    };

    // Where the reader is, as a window; none to read from when some of the bits that it holds came from an earlier
    // chunk. The reader must not be used until Resume.
    Window Open() const {
        const ptrdiff_t held = (count_ + 7) / 8;
        if (next_ - start_ < held || end_ - next_ + held < 4) return {next_, 0, 0};
        return {next_ - held, static_cast<size_t>(8 * held - count_), static_cast<size_t>(end_ - next_ + held - 3) * 8};
    }

    // Goes on after the last code that was read through the window.
    void Resume(const Window& window) {
        if (window.limit_ == 0) return;
        next_ = window.bytes_ + window.position_ / 8;
        bits_ = 0;
        count_ = 0;
        if (const int used = static_cast<int>(window.position_ % 8)) {
            Refill();
            Drop(used);
        }
    }

private:
    static_assert(std::is_same_v<Word, uint64_t> || std::is_same_v<Word, uint32_t>);
    static constexpr bool kMsb = Order == BitOrder::MsbFirst;

    // Bits beyond count_ are either zero or the very bits that come next, so they can be merged in again.
    void Refill() {
        if (end_ - next_ >= static_cast<ptrdiff_t>(sizeof(Word))) [[likely]] {
            const auto word = LoadUnaligned<Word>(next_);
            bits_ |= kMsb ? ByteSwap(word) >> count_ : word << count_;
            next_ += (kWordBits - 1 - count_) >> 3;
            count_ |= kWordBits - 8;
            return;
        }
        for (; count_ < kWordBits - 8 && (next_ != end_ || FetchChunk()); count_ += 8) {
            bits_ |= Word{*next_++} << (kMsb ? kWordBits - 8 - count_ : count_);
        }
    }

    bool FetchChunk() {
        const ByteView chunk = source_->NextChunk();
        start_ = chunk.data();
        next_ = chunk.data();
        end_ = next_ + chunk.size();
        return !chunk.empty();
    }

    ChunkSource* source_;
    const uint8_t* start_ = nullptr;
    const uint8_t* next_ = nullptr;
    const uint8_t* end_ = nullptr;
    Word bits_ = 0;
    int count_ = 0;
    int endStatus_;
};

// `Sink` is anything with Write(ByteView). As with the reader, a `Word` of 32 bits is quicker in 32-bit code; it
// takes codes of up to 16 bits.
template <BitOrder Order, class Sink = ByteWriter, class Word = uint64_t>
class BitWriter {
public:
    explicit BitWriter(Sink& sink) : sink_(&sink) {}

    // `value` has no bits above the low `count`, which is 0 to kMostBits.
    void Write(uint32_t value, int count) {
        bits_ = kMsb ? bits_ << count | value : bits_ | Word{value} << count_;
        count_ += count;
        if (count_ >= kMostBits) Emit(kMostBits / 8);
    }

    int BitsInLastByte() const { return count_ % 8; }

    // Fills the last byte with zeros.
    void AlignToByte() { Write(0, -count_ & 7); }

    // Hands the sink all but the bits of an incomplete byte.
    void FlushWholeBytes() {
        if (count_ >= 8) Emit(count_ / 8);
    }

    // Aligns, and hands everything to the sink.
    void Flush() {
        AlignToByte();
        FlushWholeBytes();
    }

    static constexpr int kMostBits = 4 * sizeof(Word);

private:
    static_assert(std::is_same_v<Word, uint64_t> || std::is_same_v<Word, uint32_t>);
    static constexpr bool kMsb = Order == BitOrder::MsbFirst;
    static constexpr int kWordBits = 8 * sizeof(Word);

    // Fewer bytes than the word has.
    void Emit(int bytes) {
        uint8_t packed[sizeof(Word)];
        StoreUnaligned(packed, kMsb ? ByteSwap(bits_ << (kWordBits - count_)) : bits_);
        if (!kMsb) bits_ >>= 8 * bytes;
        count_ -= 8 * bytes;
        sink_->Write(ByteView(packed, bytes));
    }

    Sink* sink_;
    Word bits_ = 0;
    int count_ = 0;
};

}  // namespace mivo
