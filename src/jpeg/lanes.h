// Eight 16-bit numbers worked on at once. The transforms and the colour conversion are written once, over a type of
// lanes: Sse2Lanes is the one in use, and its twin ScalarLanes says in plain C++ what each operation must give.
// Sums and products wrap.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace mivo::jpeg {

inline constexpr int kLanes = 8;

// Pixels are taken apart and put together in groups of this many.
inline constexpr int kPixelGroup = 32;

// A group of pixels: blue, green and red, each from left to right.
template <class Lanes>
using Channels = std::array<std::array<Lanes, kPixelGroup / kLanes>, 3>;

// StoreBgr may write this many bytes past its pixels.
inline constexpr int kStoreSlack = 2;

struct ScalarLanes {
    using L = ScalarLanes;
    std::array<int16_t, kLanes> v;

    template <class Lane>
    static L Each(Lane lane) {
        L result;
        for (int i = 0; i < kLanes; ++i) result.v[i] = static_cast<int16_t>(lane(i));
        return result;
    }
    unsigned Unsigned(int i) const { return static_cast<uint16_t>(v[i]); }

    // clang-format off
    static L All(int value) { return Each([&](int) { return value; }); }
    static L Load(const int16_t* from) { return Each([&](int i) { return from[i]; }); }
    void Store(int16_t* to) const { std::ranges::copy(v, to); }

    friend L operator+(L a, L b) { return Each([&](int i) { return a.v[i] + b.v[i]; }); }
    friend L operator-(L a, L b) { return Each([&](int i) { return a.v[i] - b.v[i]; }); }
    friend L operator*(L a, L b) { return Each([&](int i) { return a.v[i] * b.v[i]; }); }
    friend L operator^(L a, L b) { return Each([&](int i) { return a.v[i] ^ b.v[i]; }); }
    friend L operator<<(L a, int bits) { return Each([&](int i) { return a.Unsigned(i) << bits; }); }
    friend L operator>>(L a, int bits) { return Each([&](int i) { return a.v[i] >> bits; }); }
    friend L Min(L a, L b) { return Each([&](int i) { return std::min(a.v[i], b.v[i]); }); }
    friend L Max(L a, L b) { return Each([&](int i) { return std::max(a.v[i], b.v[i]); }); }

    // The upper halves of the products.
    friend L MulHigh(L a, L b) { return Each([&](int i) { return a.v[i] * b.v[i] >> 16; }); }
    friend L MulHighUnsigned(L a, L b) { return Each([&](int i) { return a.Unsigned(i) * b.Unsigned(i) >> 16; }); }

    // Each number of one half twice; and the sums of neighbours, of `a` and then of `b`, which must not wrap.
    friend L DoubleLow(L a) { return Each([&](int i) { return a.v[i / 2]; }); }
    friend L DoubleHigh(L a) { return Each([&](int i) { return a.v[(kLanes + i) / 2]; }); }
    friend L PairSums(L a, L b) {
        return Each([&](int i) { const L& from = i < 4 ? a : b; return from.v[i % 4 * 2] + from.v[i % 4 * 2 + 1]; });
    }
    // clang-format on

    // A bit for each number of `a` and then of `b`.
    friend unsigned NonZeroBits(L a, L b) {
        unsigned bits = 0;
        for (int i = 0; i < kLanes; ++i) bits |= (a.v[i] != 0) << i | (b.v[i] != 0) << (kLanes + i);
        return bits;
    }

    static void Transpose(std::array<L, kLanes>& rows) {
        for (int y = 0; y < kLanes; ++y) {
            for (int x = 0; x < y; ++x) std::swap(rows[y].v[x], rows[x].v[y]);
        }
    }

    static Channels<L> LoadBgr(const uint8_t* pixels) {
        Channels<L> channels;
        for (int i = 0; i < 3 * kPixelGroup; ++i) channels[i % 3][i / 3 / kLanes].v[i / 3 % kLanes] = pixels[i];
        return channels;
    }

    // Sixteen bytes, or sixteen pixels, each limited to 0..255.
    static void StoreBytes(uint8_t* to, std::array<L, 2> values) {
        for (int i = 0; i < 2 * kLanes; ++i) to[i] = std::clamp<int>(values[i / kLanes].v[i % kLanes], 0, UINT8_MAX);
    }
    static void StoreBgr(uint8_t* to, const std::array<std::array<L, 2>, 3>& channels) {
        uint8_t bytes[3][2 * kLanes];
        for (int c = 0; c < 3; ++c) StoreBytes(bytes[c], channels[c]);
        for (int i = 0; i < 3 * 2 * kLanes; ++i) to[i] = bytes[i % 3][i / 3];
    }
};

struct Sse2Lanes {
    using L = Sse2Lanes;
    __m128i v;

    static L All(int value) { return {_mm_set1_epi16(static_cast<int16_t>(value))}; }
    static L Load(const void* from) { return {_mm_loadu_si128(static_cast<const __m128i*>(from))}; }
    void Store(void* to) const { _mm_storeu_si128(static_cast<__m128i*>(to), v); }

    friend L operator+(L a, L b) { return {_mm_add_epi16(a.v, b.v)}; }
    friend L operator-(L a, L b) { return {_mm_sub_epi16(a.v, b.v)}; }
    friend L operator*(L a, L b) { return {_mm_mullo_epi16(a.v, b.v)}; }
    friend L operator^(L a, L b) { return {_mm_xor_si128(a.v, b.v)}; }
    friend L operator<<(L a, int bits) { return {_mm_slli_epi16(a.v, bits)}; }
    friend L operator>>(L a, int bits) { return {_mm_srai_epi16(a.v, bits)}; }
    friend L Min(L a, L b) { return {_mm_min_epi16(a.v, b.v)}; }
    friend L Max(L a, L b) { return {_mm_max_epi16(a.v, b.v)}; }
    friend L MulHigh(L a, L b) { return {_mm_mulhi_epi16(a.v, b.v)}; }
    friend L MulHighUnsigned(L a, L b) { return {_mm_mulhi_epu16(a.v, b.v)}; }
    friend L DoubleLow(L a) { return {_mm_unpacklo_epi16(a.v, a.v)}; }
    friend L DoubleHigh(L a) { return {_mm_unpackhi_epi16(a.v, a.v)}; }

    friend L PairSums(L a, L b) {
        return {_mm_packs_epi32(_mm_madd_epi16(a.v, All(1).v), _mm_madd_epi16(b.v, All(1).v))};
    }

    friend unsigned NonZeroBits(L a, L b) {
        return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_packs_epi16(a.v, b.v), _mm_setzero_si128())) ^ UINT16_MAX;
    }

    // A riffle of 64 numbers rotates the six bits of each one's index by one place, so three exchange row and column.
    static void Transpose(std::array<L, kLanes>& rows) { rows = Riffle<16>(Riffle<16>(Riffle<16>(rows))); }

    // A riffle of 96 bytes doubles each index modulo 95, so five take byte 3x + c to 32c + x.
    static Channels<L> LoadBgr(const uint8_t* pixels) {
        std::array<L, 6> bytes;
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = Load(pixels + sizeof(L) * i);
        bytes = Riffle<8>(Riffle<8>(Riffle<8>(Riffle<8>(Riffle<8>(bytes)))));
        Channels<L> channels;
        for (size_t i = 0; i < bytes.size(); ++i) {
            channels[i / 2][i % 2 * 2] = {_mm_unpacklo_epi8(bytes[i].v, _mm_setzero_si128())};
            channels[i / 2][i % 2 * 2 + 1] = {_mm_unpackhi_epi8(bytes[i].v, _mm_setzero_si128())};
        }
        return channels;
    }

    static void StoreBytes(uint8_t* to, std::array<L, 2> values) { Narrow(values).Store(to); }

    static void StoreBgr(uint8_t* to, const std::array<std::array<L, 2>, 3>& channels) {
        const auto blueGreen = Riffle<8>(std::array{Narrow(channels[0]), Narrow(channels[1])});
        const auto red = Riffle<8>(std::array{Narrow(channels[2]), All(0)});
        for (const L pixels : Riffle<16>(std::array{blueGreen[0], blueGreen[1], red[0], red[1]})) {
            // Each half holds two pixels of four bytes. Close the gap between them.
            const __m128i first = _mm_and_si128(pixels.v, _mm_set1_epi64x(UINT32_MAX));
            const __m128i pairs = _mm_or_si128(first, _mm_slli_epi64(_mm_srli_epi64(pixels.v, 32), 24));
            _mm_storeu_si64(to, pairs);
            _mm_storeu_si64(to + 6, _mm_unpackhi_epi64(pairs, pairs));
            to += 12;
        }
    }

private:
    static L Narrow(std::array<L, 2> values) { return {_mm_packus_epi16(values[0].v, values[1].v)}; }

    // Interleaves the elements of the first half with those of the second.
    template <int Bits, size_t N>
    static std::array<L, N> Riffle(const std::array<L, N>& in) {
        std::array<L, N> out;
        for (size_t i = 0; i < N / 2; ++i) {
            const __m128i a = in[i].v;
            const __m128i b = in[N / 2 + i].v;
            out[2 * i].v = Bits == 8 ? _mm_unpacklo_epi8(a, b) : _mm_unpacklo_epi16(a, b);
            out[2 * i + 1].v = Bits == 8 ? _mm_unpackhi_epi8(a, b) : _mm_unpackhi_epi16(a, b);
        }
        return out;
    }
};

// A number between -0.5 and 0.5 as the operand of MulHigh.
consteval int Fraction(double value) {
    return static_cast<int>(value * 65536 + (value < 0 ? -0.5 : 0.5));
}

// MulHigh, rounded to the nearest.
template <class L>
L MulRounded(L a, L b) {
    return MulHigh(a, b) - (a * b >> 15);
}

}  // namespace mivo::jpeg
