#include "jpeg/dct.h"

#include <cmath>
#include <numbers>

namespace mivo::jpeg {
namespace {

template <class L>
using Rows = std::array<L, kBlockSide>;

constexpr double kSqrt2 = std::numbers::sqrt2;
constexpr double kCos = 0.92387953251128674;  // of pi / 8
constexpr double kSin = 0.38268343236508977;

// Beside its factor of 8, what the factorisation leaves in the coefficient at an index: the product of
// sqrt(2) cos(k pi / 16), or 1 for k = 0, over its two frequencies.
constexpr double AanFactor(int index) {
    constexpr double kFactors[kBlockSide] = {1, 1.387039845, 1.306562965, 1.175875602,
                                             1, 0.785694958, 0.541196100, 0.275899379};
    return kFactors[index / kBlockSide] * kFactors[index % kBlockSide];
}
constexpr int kGainBits = 3;

// ---- Forward ----

// One pass multiplies by up to 10.1, so this much of the fraction has to go before the second.
constexpr int kBitsDropped = 3;

template <class L>
[[gnu::always_inline]] inline void ForwardPass(Rows<L>& v) {
    const auto times = [](L x, int fraction) { return MulRounded(x, L::All(fraction)); };
    const auto overSqrt2 = [&](L x) { return x + times(x, Fraction(1 / kSqrt2 - 1)); };
    const L s0 = v[0] + v[7], s1 = v[1] + v[6], s2 = v[2] + v[5], s3 = v[3] + v[4];
    const L d0 = v[0] - v[7], d1 = v[1] - v[6], d2 = v[2] - v[5], d3 = v[3] - v[4];

    const L outer = s0 + s3, inner = s1 + s2, slope = s0 - s3, bend = overSqrt2(s1 - s2 + slope);
    v[0] = outer + inner, v[4] = outer - inner, v[2] = slope + bend, v[6] = slope - bend;

    const L p = d3 + d2, q = d1 + d0, middle = overSqrt2(d2 + d1), shared = times(p - q, Fraction(kSin));
    const L turnedP = p + times(p, Fraction(kCos - kSin - 1)) + shared;
    const L turnedQ = q + times(q, Fraction(kCos + kSin - 1)) + shared;
    const L sum = d0 + middle, difference = d0 - middle;
    v[1] = sum + turnedQ, v[7] = sum - turnedQ, v[5] = difference + turnedP, v[3] = difference - turnedP;
}

// Rounds halves away from zero.
template <class L>
L Quantise(L value, L mantissa, L power) {
    const L sign = value >> 15;
    const L halves = MulHighUnsigned(MulHighUnsigned(((value ^ sign) - sign) << 1, mantissa), power);
    return (((halves + L::All(1)) >> 1) ^ sign) - sign;
}

// For each row of Coefficients and each pattern of eight bits, the same bits at their zig-zag positions.
constexpr auto kZigZagBits = [] {
    std::array<std::array<uint64_t, 256>, kBlockSide> bits{};
    for (int position = 1; position < kBlockSize; ++position) {
        const int index = kCoefficientIndex[position];
        for (int pattern = 0; pattern < 256; ++pattern) {
            if (pattern >> index % kBlockSide & 1) bits[index / kBlockSide][pattern] |= uint64_t{1} << position;
        }
    }
    return bits;
}();

// ---- Inverse ----

// A step is the table's value with as many bits more as a valid coefficient, 11 bits and a sign, leaves free.
constexpr int kStepBits = 4;

constexpr auto kInverseFactors = [] {
    Coefficients factors{};
    constexpr int kOne = 1 << (16 + kInverseFraction - kGainBits - kStepBits);
    for (int i = 0; i < kBlockSize; ++i)
        factors[i] = static_cast<int16_t>(static_cast<int>(2 * AanFactor(i) * kOne + 1) / 2);
    return factors;
}();

template <class L>
[[gnu::always_inline]] inline void InversePass(Rows<L>& v) {
    const auto times = [](L x, int fraction) { return MulHigh(x, L::All(fraction)); };
    const auto timesSqrt2 = [&](L x) { return x + times(x, Fraction(kSqrt2 - 1)); };
    const L outer = v[0] + v[4], inner = v[0] - v[4], slope = v[2] + v[6], bend = timesSqrt2(v[2] - v[6]) - slope;
    const L s0 = outer + slope, s1 = inner + bend, s2 = inner - bend, s3 = outer - slope;

    const L p = v[5] - v[3], q = v[1] - v[7], middle = v[5] + v[3], ends = v[1] + v[7], both = p + q;
    const L shared = both + both + times(both, Fraction(2 * kCos - 2));
    const L d0 = ends + middle;
    const L d1 = shared - (p + p + p + times(p, Fraction(2 * (kCos + kSin) - 3))) - d0;
    const L d2 = timesSqrt2(ends - middle) - d1;
    const L d3 = shared - (q + times(q, Fraction(2 * (kCos - kSin) - 1))) - d2;
    v = {s0 + d0, s1 + d1, s2 + d2, s3 + d3, s3 - d3, s2 - d2, s1 - d1, s0 - d0};
}

template <class L>
L Dequantise(const Block& block, const Dequantiser& dequantiser, int row) {
    const int at = row * kBlockSide;
    return MulRounded(L::Load(&block.coefficients[at]) * L::Load(&dequantiser.steps[at]),
                      L::Load(&kInverseFactors[at]));
}

template <class L>
L Limit(L sample) {
    constexpr int kHalfRange = 128 << kInverseFraction;
    return Min(Max(sample, L::All(-kHalfRange)), L::All(kHalfRange - 1));
}

}  // namespace

Quantiser::Quantiser(const QuantTable& table) {
    for (int position = 0; position < kBlockSize; ++position) {
        const int index = kCoefficientIndex[position];
        const double divisor =
            table[position] * AanFactor(index) * (1 << (kGainBits + kForwardFraction - kBitsDropped));
        int exponent = 0;
        const double mantissa = std::frexp(1 / divisor, &exponent);
        mantissas[index] = static_cast<int16_t>(std::min<int>(std::ceil(std::ldexp(mantissa, 16)), UINT16_MAX));
        powers[index] = static_cast<int16_t>(0x10000 >> -exponent);
    }
}

Dequantiser::Dequantiser(const QuantTable& table) {
    for (int i = 0; i < kBlockSize; ++i) steps[kCoefficientIndex[i]] = static_cast<int16_t>(table[i] << kStepBits);
}

template <class L>
void JpegForwardDct(const int16_t* samples, int stride, const Quantiser& quantiser, Block& block) {
    Rows<L> v;
    for (int y = 0; y < kBlockSide; ++y) v[y] = L::Load(samples + y * stride);
    ForwardPass(v);
    for (L& row : v) row = (row + L::All(1 << (kBitsDropped - 1))) >> kBitsDropped;
    L::Transpose(v);
    ForwardPass(v);
    for (int row = 0, at = 0; row < kBlockSide; ++row, at += kBlockSide) {
        v[row] = Quantise(v[row], L::Load(&quantiser.mantissas[at]), L::Load(&quantiser.powers[at]));
        v[row].Store(&block.coefficients[at]);
    }
    uint64_t mask = 0;
    for (int row = 0; row < kBlockSide; row += 2) {
        const unsigned bits = NonZeroBits(v[row], v[row + 1]);
        mask |= kZigZagBits[row][bits & UINT8_MAX] | kZigZagBits[row + 1][bits >> kLanes];
    }
    block.acMask = mask;
}

namespace {

// Both passes over rows of which only the first `Used` can hold anything but zeros. The zeros are constants, which
// the compiler takes out of the sums; a sum with zero is the other term, so the results are those of the whole pass.
template <class L, int Used>
void InverseTransform(const Block& block, const Dequantiser& dequantiser, int16_t* samples, int stride) {
    Rows<L> v;
    for (int row = 0; row < kBlockSide; ++row) v[row] = row < Used ? Dequantise<L>(block, dequantiser, row) : L::All(0);
    InversePass(v);
    L::Transpose(v);
    // The lanes beyond `Used` came from coefficients that are zero in every row, and each pass keeps lanes apart.
    for (int row = Used; row < kBlockSide; ++row) v[row] = L::All(0);
    InversePass(v);
    for (int y = 0; y < kBlockSide; ++y) Limit(v[y]).Store(samples + y * stride);
}

// The zig-zag positions whose coefficients lie in the first four rows and columns.
constexpr uint64_t kLowFrequencies = [] {
    uint64_t mask = 0;
    for (int position = 0; position < kBlockSize; ++position) {
        if (kZigZag[position] / kBlockSide < 4 && kZigZag[position] % kBlockSide < 4) mask |= uint64_t{1} << position;
    }
    return mask;
}();

}  // namespace

template <class L>
void JpegInverseDct(const Block& block, const Dequantiser& dequantiser, int16_t* samples, int stride) {
    if (block.acMask == 0) {  // the DC value would pass both stages unchanged
        const L step = L::All(dequantiser.steps[0]);
        const L flat = Limit(MulRounded(L::All(block.coefficients[0]) * step, L::All(kInverseFactors[0])));
        for (int y = 0; y < kBlockSide; ++y) flat.Store(samples + y * stride);
        return;
    }
    // Most blocks of a photograph end early, and half the work of a pass, and most of its registers, go.
    if ((block.acMask & ~kLowFrequencies) == 0) return InverseTransform<L, 4>(block, dequantiser, samples, stride);
    InverseTransform<L, kBlockSide>(block, dequantiser, samples, stride);
}

template void JpegForwardDct<Sse2Lanes>(const int16_t*, int, const Quantiser&, Block&);
template void JpegForwardDct<ScalarLanes>(const int16_t*, int, const Quantiser&, Block&);
template void JpegInverseDct<Sse2Lanes>(const Block&, const Dequantiser&, int16_t*, int);
template void JpegInverseDct<ScalarLanes>(const Block&, const Dequantiser&, int16_t*, int);

}  // namespace mivo::jpeg
