/*
 * Codes each block as the residuals of its cheapest difference order, and restores it by summing
 * them up again. The encoder writes a changed shift, the order, the Rice parameter and the
 * residuals; the decoder reads them in that sequence and shifts back last. Both carry the shift
 * and the last values of orders 0 to 2 from block to block, so they must update these alike.
 */
#include "codecs/predictor.h"

#include <algorithm>
#include <cstdlib>

namespace mivo {
namespace {

using Block = NolossBlockState::Block;
constexpr size_t kBlockSize = NolossBlockState::kBlockSize;
constexpr int kHighestOrder = NolossBlockState::kHighestOrder;

constexpr int kHeadParameter = 2;                // the Rice parameter of orders and shifts
constexpr int kShiftChange = kHighestOrder + 1;  // in place of an order
constexpr int kLargestShift = 8;
constexpr int kLargestParameter = 8;

// Folds signed residuals into small codes: 0, -1, 1, -2 become 0, 1, 2, 3.
unsigned Zigzag(uint8_t residual) {
    return static_cast<uint8_t>(residual << 1 ^ static_cast<int8_t>(residual) >> 7);
}

uint8_t FromZigzag(unsigned value) {
    return static_cast<uint8_t>(value >> 1 ^ -(value & 1));
}

unsigned Cost(const Block& residuals, size_t count) {
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i) sum += std::abs(static_cast<int8_t>(residuals[i]));
    return sum;
}

// Only the stream's last block can be short, so what lies past its end and what `last` becomes after it do not matter.
Block Differences(const Block& values, uint8_t& last) {
    Block differences;
    differences[0] = values[0] - std::exchange(last, values.back());
    for (size_t i = 1; i < kBlockSize; ++i) differences[i] = values[i] - values[i - 1];
    return differences;
}

void Integrate(Block& values, uint8_t& last) {
    uint8_t sum = last;
    for (uint8_t& value : values) value = sum += value;
    last = sum;
}

}  // namespace

void NolossEncoder::Write(ByteView bytes) {
    while (!bytes.empty()) {
        if (used_ == kBlockSize) EncodeBlock();
        const size_t count = std::min(bytes.size(), kBlockSize - used_);
        CopyBytes(ByteSpan(state_.block).subspan(used_), bytes.first(count));
        used_ += count;
        bytes = bytes.subspan(count);
    }
    bits_.FlushWholeBytes();
}

void NolossEncoder::Finish() {
    // EncodeBlock divides by the byte count, so an empty block must not reach it. The remaining
    // bits pass through the LZARI coder, which therefore finishes last.
    if (used_ > 0) EncodeBlock();
    bits_.Flush();
    lzari_.Finish();
}

void NolossEncoder::EncodeBlock() {
    NormalizeShift();
    std::array<Block, kHighestOrder + 1> orders = {state_.block};
    std::array<unsigned, kHighestOrder + 1> costs = {Cost(state_.block, used_)};
    for (int order = 1; order <= kHighestOrder; ++order) {
        orders[order] = Differences(orders[order - 1], state_.last[order - 1]);
        costs[order] = Cost(orders[order], used_);
    }
    const auto best = static_cast<unsigned>(std::ranges::min_element(costs) - costs.begin());
    // The parameter is the bit width of the mean magnitude: a sum of 320 over 64 bytes gives 5,
    // hence 3. The largest possible mean, 128, gives 8.
    const int parameter = std::bit_width(costs[best] / used_);
    WriteRice(kHeadParameter, best);
    WriteRice(0, parameter);
    for (const uint8_t residual : ByteView(orders[best]).first(used_)) WriteRice(parameter, Zigzag(residual));
    used_ = 0;
}

void NolossEncoder::NormalizeShift() {
    uint8_t any = 0;
    for (const uint8_t byte : ByteView(state_.block).first(used_)) any |= byte;
    // The lowest bit set in any byte gives the shift: 0x10 and 0x18 give 3. A block of zeros gives
    // 8.
    const int shift = std::countr_zero(any);
    for (uint8_t& byte : state_.block) byte >>= shift;
    if (shift == std::exchange(state_.shift, shift)) return;
    WriteRice(kHeadParameter, kShiftChange);
    WriteRice(kHeadParameter, shift);
}

// Value 10 at parameter 3 becomes 01010: one zero for 10 >> 3, the stop bit, then the low bits
// 010. Longer runs of zeros go out in pieces, which keeps the last Write within 25 bits.
void NolossEncoder::WriteRice(int parameter, unsigned value) {
    constexpr int kZerosAtOnce = 16;
    int zeros = static_cast<int>(value >> parameter);
    for (; zeros > kZerosAtOnce; zeros -= kZerosAtOnce) bits_.Write(0, kZerosAtOnce);
    const unsigned stop = 1u << parameter;
    bits_.Write(stop | (value & (stop - 1)), zeros + 1 + parameter);
}

void NolossDecoder::Read(ByteSpan bytes) {
    while (!bytes.empty()) {
        if (ready_.empty()) DecodeBlock();
        const size_t count = std::min(bytes.size(), ready_.size());
        CopyBytes(bytes, ready_.first(count));
        ready_ = ready_.subspan(count);
        bytes = bytes.subspan(count);
    }
}

void NolossDecoder::DecodeBlock() {
    Require(undecoded_ > 0, ErrRead);
    const ByteSpan block = ByteSpan(state_.block).first(std::min<uint64_t>(undecoded_, kBlockSize));
    const int order = ReadOrder();
    const int parameter = static_cast<int>(ReadRice(0, kLargestParameter));
    for (uint8_t& residual : block) residual = FromZigzag(ReadRice(parameter, UINT8_MAX));

    // The encoder has differenced the block to every order, whichever it chose.
    Block higher = state_.block;
    // Differencing further serves only to renew `last`, and needs a copy because Integrate
    // overwrites the residuals. For order 1 this loop sets last[1] and last[2], and the next one
    // last[0].
    for (int i = order; i < kHighestOrder; ++i) higher = Differences(higher, state_.last[i]);
    for (int i = order - 1; i >= 0; --i) Integrate(state_.block, state_.last[i]);
    if (const int shift = state_.shift; shift > 0) {
        for (uint8_t& byte : state_.block) byte <<= shift;
    }
    undecoded_ -= block.size();
    ready_ = block;
}

int NolossDecoder::ReadOrder() {
    const unsigned order = ReadRice(kHeadParameter, kShiftChange);
    if (order != kShiftChange) return static_cast<int>(order);
    state_.shift = static_cast<int>(ReadRice(kHeadParameter, kLargestShift));
    // A second shift change in a row exceeds this limit and fails.
    return static_cast<int>(ReadRice(kHeadParameter, kHighestOrder));
}

inline unsigned NolossDecoder::ReadRice(int parameter, unsigned most) {
    const unsigned high = bits_.ReadUnary(most >> parameter);
    const unsigned value = high << parameter | bits_.Read(parameter);
    // The unary limit alone is not enough: with `most` 4 and parameter 2, one zero and the low
    // bits 3 would make 7.
    Require(value <= most, ErrRead);
    return value;
}

}  // namespace mivo
