// The 8 x 8 transforms with their quantisation, in the Arai-Agui-Nakajima factorisation. That leaves each coefficient
// scaled by a factor of its own, which the Quantiser and Dequantiser take out.
#pragma once

#include "jpeg/lanes.h"
#include "jpeg/tables.h"

namespace mivo::jpeg {

// A sample is its offset from 128 with this many bits of fraction: the most that 16-bit lanes have room for.
inline constexpr int kForwardFraction = 4;
inline constexpr int kInverseFraction = 5;

// Coefficients lie column by column, which saves each transform one transposition.
using Coefficients = std::array<int16_t, kBlockSize>;

// Where each position of the zig-zag sequence lies in Coefficients.
inline constexpr auto kCoefficientIndex = [] {
    std::array<uint8_t, kBlockSize> index{};
    for (int i = 0; i < kBlockSize; ++i) index[i] = kZigZag[i] % kBlockSide * kBlockSide + kZigZag[i] / kBlockSide;
    return index;
}();

struct Block {
    Coefficients coefficients;
    uint64_t acMask;  // bit k is clear only if the AC coefficient at zig-zag position k is zero; bit 0 is clear
};

// The lowest position in a mask that is not empty. The 32-bit compiler would make a call of a 64-bit search.
inline unsigned FirstPosition(uint64_t mask) {
    if constexpr (sizeof(size_t) == sizeof mask) return __builtin_ctzll(mask);
    const auto low = static_cast<uint32_t>(mask);
    return low != 0 ? __builtin_ctz(low) : 32 + __builtin_ctz(static_cast<uint32_t>(mask >> 32));
}

// Division as two unsigned MulHigh steps, which keeps 15 bits of the reciprocal whatever the divisor.
struct Quantiser {
    explicit Quantiser(const QuantTable& table);  // of values from 2 up

    Coefficients mantissas{};
    Coefficients powers{};
};

struct Dequantiser {
    Dequantiser() = default;
    explicit Dequantiser(const QuantTable& table);

    Coefficients steps{};
};

// Rows of samples are `stride` samples apart. The inverse limits them to the range of a byte.
template <class Lanes = Sse2Lanes>
void JpegForwardDct(const int16_t* samples, int stride, const Quantiser& quantiser, Block& block);
template <class Lanes = Sse2Lanes>
void JpegInverseDct(const Block& block, const Dequantiser& dequantiser, int16_t* samples, int stride);

}  // namespace mivo::jpeg
