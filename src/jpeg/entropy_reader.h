// Bits and Huffman symbols from entropy-coded data. The data are first freed of their stuffing into a buffer that holds
// more than any MCU can use, so that within an MCU bits are taken without a test. Whether more were taken than there
// were is found out afterwards, before any pixel is made of them.
#pragma once

#include "fileio/byte_reader.h"
#include "jpeg/params.h"

namespace mivo::jpeg {

// A place in that buffer. Loops work on a local copy, which the compiler keeps in registers.
struct BitCursor {
    static constexpr unsigned kWordBits = 8 * sizeof(size_t);
    static constexpr unsigned kRefilledBits = 24;  // the least that Refill leaves, on the 32-bit build

    const uint8_t* next = nullptr;
    size_t bits = 0;  // beyond `count` they are zero or the very bits that come next
    unsigned count = 0;

    void Refill() {
        const auto word = LoadUnaligned<size_t>(next);
        bits |= static_cast<size_t>(kWordBits == 64 ? __builtin_bswap64(word) : __builtin_bswap32(word)) >> count;
        next += (kWordBits - 1 - count) / 8;
        count |= kWordBits - 8;
    }

    unsigned Peek(unsigned length) const { return bits >> 1 >> (kWordBits - 1 - length); }

    unsigned Take(unsigned length) {
        const unsigned value = Peek(length);
        bits <<= length;
        count -= length;
        return value;
    }

    unsigned Read(unsigned length) {
        Refill();
        return Take(length);
    }

    // Take for a length of at least 1, in one shift: the shift count wraps, and a word's width less the length is its
    // negation.
    unsigned TakeSome(unsigned length) {
        const unsigned value = bits >> (-length & (kWordBits - 1));
        bits <<= length;
        count -= length;
        return value;
    }
};

// A run of zeros and the value after it, which is 0 only if the symbol has none.
struct Symbol {
    unsigned run;
    unsigned mask;  // as many ones as the value has bits
    unsigned bits;

    // EXTEND of T.81 F.2.2.1.
    int Value() const { return static_cast<int>(bits - (2 * bits <= mask ? mask : 0)); }
};

class HuffmanDecoder {
public:
    void JpegBuildHuffmanDecoder(const HuffmanTable& table);

    // Takes a code and the bits of its value. ErrJpegData if the table has no such code.
    Symbol Decode(BitCursor& in) const {
        in.Refill();
        Entry entry = entries_[in.Peek(kLookahead)];
        if (entry.length == 0) [[unlikely]] {
            entry = FindLongCode(in.Peek(kMaxCodeLength));
            in.Take(entry.length);
            return {entry.run, entry.mask, in.Read(std::bit_width(entry.mask))};
        }
        return {entry.run, entry.mask, in.TakeSome(entry.length) & entry.mask};
    }

private:
    static constexpr int kLookahead = 11;

    struct Entry {
        uint8_t length;  // of code and value together; 0 if that takes a search
        uint8_t run;
        uint16_t mask;
    };

    // Here the length is that of the code alone.
    Entry FindLongCode(unsigned bits) const;

    std::array<Entry, 1 << kLookahead> entries_{};
    std::array<uint32_t, kMaxCodeLength + 1> limits_{};  // by length: the first 16 bits that start with no such code
    std::array<int, kMaxCodeLength + 1> offsets_{};      // by length: from a code to its place among the symbols
    std::optional<HuffmanTable> table_;
};

// Restarts and the end of the data are decided here alone. The coded data of an interval run up to a stop: a marker, or
// the end of the input, which counts as EOI. Between the last MCU of an interval and its stop there is only fill, which
// is never data (T.81 F.1.2.3): fewer than a byte of bits, all ones, and perhaps a few stray bytes. No Huffman code is
// all ones, so that fill cannot hold an MCU that starts with a code. Where a restart may stand, only one kind starts
// with none, and fill can pass for it: in a scan that refines DC, a bit to each block. A block inside an end-of-band
// run takes correction bits or none, but a writer ends its runs at each restart: a run still open at a count's end
// shows that the writer left the marker out there. Before each MCU:
//
// Where an interval has just ended by its count, a restart marker within kStrayBits starts the next one. Before an MCU
// that fill can pass for, EOI behind nothing but fill (fewer than a byte of ones) means that the data have ended with
// MCUs still to come: ErrJpegData. A file cut before a restart marker ends there, and so stops at EOI; a marker that
// begins another segment was put there by the writer, where the scan ended. Otherwise the writer left its markers out,
// and the interval goes on; had the data ended, the next MCU would take bits beyond the stop.
//
// Where no count is known, a restart marker is obeyed where fewer than a byte of ones stand before it. The decoder
// does not ask inside a run, and takes the count of the first restart in a progressive frame for the rest of it
// (ScanDecoder::PrepareMcu). In a scan that refines DC fill and data cannot be told apart: there, a restart marker that
// no count places is ErrJpegData.
//
// Bits taken beyond a stop are not data; having taken any is ErrJpegData, found out before pixels are made of them.
class EntropyReader : Pinned {
public:
    EntropyReader(ByteReader& in, uint8_t scramble) : in_(in), scramble_(scramble), data_(kCapacity + 2 * kMcuBytes) {}

    // At the input's position, which is the start of a scan or tile.
    BitCursor Start();

    // Whether the next MCU needs a call of Supply first: it might run past the buffer, or it starts near the stop.
    bool RunsLow(const BitCursor& at) const { return at.next >= lowMark_; }
    BitCursor Supply(BitCursor at);

    // ErrJpegData if bits have been taken that the data did not have.
    void CheckNotPastEnd(const BitCursor& at) const { Require(BitsLeft(at) >= 0, ErrJpegData); }

    // Whether a restart marker comes before the next MCU, by the rules above: `counted` says that an interval has just
    // ended by its count, else none is known; `fillMayPass` that fill can pass for the next MCU. ErrJpegData where the
    // data have ended before such an MCU, or where a marker cannot be placed.
    bool RestartsHere(const BitCursor& at, bool counted, bool fillMayPass) const;

    // Goes on behind that marker.
    BitCursor JpegProcessRestart(const BitCursor& at);

    // Leaves the input at the first marker that is no restart, or at its end.
    void SkipRestOfScan();

private:
    static constexpr int kCapacity = 16384;
    static constexpr int kMcuBytes = kMaxBlocksInMcu * kBlockSize * sizeof(uint32_t) + 4 * sizeof(size_t);
    static constexpr int kFillBits = 8;    // fill is fewer bits than a byte
    static constexpr int kStrayBits = 32;  // fill and up to three stray bytes

    ptrdiff_t BitsLeft(const BitCursor& at) const { return 8 * (end_ - at.next) + static_cast<int>(at.count); }
    bool StopsAtRestart() const;
    BitCursor Resume();
    void JpegRefillInput();
    void ReadPrefixedByte();

    ByteReader& in_;
    uint8_t scramble_;
    Bytes data_;
    uint8_t* end_ = nullptr;
    const uint8_t* lowMark_ = nullptr;
    std::optional<uint8_t> stop_;  // the marker, still unread, that follows the data; EOI where the input ends
};

}  // namespace mivo::jpeg
