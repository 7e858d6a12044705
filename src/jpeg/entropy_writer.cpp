#include "jpeg/entropy_writer.h"

#include <bit>

#include "fileio/bits.h"
#include "jpeg/markers.h"

namespace mivo::jpeg {
namespace {

constexpr int kMaxBlockBytes = kBlockSize * sizeof(uint32_t);

// For each value of up to 11 bits, which are all that valid blocks hold: its size, above the bits that are written for
// it. A load in place of the arithmetic shortens the chain from a coefficient to its code.
constexpr int kSizeShift = 11;
constexpr int kTabulated = 1 << kSizeShift;
constexpr auto kSizedValues = [] {
    std::array<uint16_t, 2 * kTabulated> values{};
    for (int value = -kTabulated; value < kTabulated; ++value) {
        const int size = std::bit_width(static_cast<unsigned>(value < 0 ? -value : value));
        const unsigned bits = static_cast<unsigned>(value < 0 ? value - 1 : value) & ((1u << size) - 1);
        values[value + kTabulated] = static_cast<uint16_t>(size << kSizeShift | bits);
    }
    return values;
}();

}  // namespace

HuffmanEncoder::HuffmanEncoder(const HuffmanTable& table) {
    JpegGenerateHuffmanCodes(table, [&](unsigned symbol, unsigned code, unsigned length) {
        const unsigned size = symbol % 16;
        codes_[symbol] = {code << size, length + size};
    });
}

EntropyWriter::EntropyWriter(ByteWriter& out, uint8_t scramble, int blocksBetweenCommits)
    : out_(out),
      scramble_(scramble),
      packed_(blocksBetweenCommits * kMaxBlockBytes + sizeof(uint64_t)),
      cursor_{packed_.data()} {}

// A code with its value has up to 27 bits in a valid block, which with the 7 held do not always fit into 32. The bits
// beyond `count` are shifted out of the word's top.
inline void EntropyWriter::Cursor::JpegPutBits(uint32_t value, unsigned length) {
    constexpr unsigned kLowBits = 16;
    if (count + length > kWordBits) [[unlikely]] {
        JpegPutBits(value >> kLowBits, length - kLowBits);
        value &= (1u << kLowBits) - 1;
        length = kLowBits;
    }
    bits = bits << length | value;
    count += length;
    StoreUnaligned(next, ByteSwap(bits << (-count % kWordBits)));
    next += count / 8;
    count %= 8;
}

// A negative value is written as the low bits of one less, whose higher bits are all ones.
inline void EntropyWriter::Cursor::PutValue(const HuffmanEncoder& table, unsigned run, int value) {
    unsigned size = 0, written = 0;
    if (static_cast<unsigned>(value + kTabulated) < kSizedValues.size()) [[likely]] {
        const unsigned sized = kSizedValues[value + kTabulated];
        size = sized >> kSizeShift;
        written = sized & ((1u << kSizeShift) - 1);
    } else {
        const unsigned sign = value >> 31;
        const unsigned low = value + sign;
        size = 31 - std::countl_zero(2 * (low ^ sign) + 1);
        written = low ^ (sign << size);
    }
    const HuffmanEncoder::Code code = table[run * 16 + size];
    JpegPutBits(code.bits | written, code.length);
}

[[gnu::always_inline]] inline void EntropyWriter::Cursor::PutBlock(const Block& block, int& predictor,
                                                                   const HuffmanEncoder& dc, const HuffmanEncoder& ac) {
    PutValue(dc, 0, block.coefficients[0] - std::exchange(predictor, block.coefficients[0]));
    unsigned position = 1;  // the first after the last that was coded
    // Word by word, which in 32-bit code keeps the search to one instruction.
    for (unsigned first = 0; first < kBlockSize; first += kWordBits) {
        for (auto mask = static_cast<size_t>(block.acMask >> first); mask != 0; mask &= mask - 1) {
            const unsigned found = first + std::countr_zero(mask);
            unsigned run = found - position;
            for (; run > kLongestRun; run -= kLongestRun + 1) PutValue(ac, kLongestRun, 0);
            PutValue(ac, run, block.coefficients[kCoefficientIndex[found]]);
            position = found + 1;
        }
    }
    if (position < kBlockSize) PutValue(ac, 0, 0);
}

void EntropyWriter::JpegEncodeBlock(const Block& block, int& predictor, const HuffmanEncoder& dc,
                                    const HuffmanEncoder& ac) {
    Cursor cursor = cursor_;
    cursor.PutBlock(block, predictor, dc, ac);
    cursor_ = cursor;
}

void EntropyWriter::EncodeMcu(const Block* blocks, std::span<ComponentEncoder* const> encoders) {
    Cursor cursor = cursor_;
    for (ComponentEncoder* encoder : encoders) cursor.PutBlock(*blocks++, encoder->predictor, encoder->dc, encoder->ac);
    cursor_ = cursor;
}

void EntropyWriter::Commit() {
    ByteSpan rest(packed_.data(), std::exchange(cursor_.next, packed_.data()));
    if (scramble_ != 0) std::ranges::for_each(rest, [key = scramble_](uint8_t& byte) { byte ^= key; });
    while (const auto* prefix =
               static_cast<uint8_t*>(std::memchr(rest.data(), kMarkerPrefix ^ scramble_, rest.size()))) {
        const size_t count = prefix + 1 - rest.data();
        out_.Write(rest.first(count));
        out_.U8(kStuffed ^ scramble_);
        rest = rest.subspan(count);
    }
    out_.Write(rest);
}

void EntropyWriter::Flush(Padding padding) {
    const unsigned spare = -cursor_.count % 8;
    cursor_.JpegPutBits(padding == Padding::Ones ? (1u << spare) - 1 : 0, spare);
    Commit();
}

void EntropyWriter::JpegWriteMarker(uint8_t code) {
    Flush(Padding::Ones);
    out_.U8(kMarkerPrefix ^ scramble_);
    out_.U8(code ^ scramble_);
}

}  // namespace mivo::jpeg
