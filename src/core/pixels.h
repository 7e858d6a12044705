// How pixels lie in a row: one reader and one writer for each format. Choose the format once, with WithDepth or
// WithDirectFormat, and loop inside.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/memory.h"

namespace mivo {

// Of an 8-bit channel.
inline constexpr int kMaxLevel = 255;
inline constexpr int kMidLevel = 128;

template <class T>
constexpr uint8_t ClampLevel(T value) {
    return static_cast<uint8_t>(std::clamp<T>(value, 0, kMaxLevel));
}

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;

    bool operator==(const Rgb&) const = default;
};

constexpr Rgb ToRgb(RGBQUAD entry) {
    return {entry.rgbRed, entry.rgbGreen, entry.rgbBlue};
}
constexpr Rgb ToRgb(COLORREF color) {
    return {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8), static_cast<uint8_t>(color >> 16)};
}
constexpr RGBQUAD ToQuad(Rgb color) {
    return {color.blue, color.green, color.red, 0};
}
constexpr COLORREF ToColorRef(Rgb color) {
    return color.red | color.green << 8 | color.blue << 16;
}

constexpr Rgb Grey(int level) {
    return {static_cast<uint8_t>(level), static_cast<uint8_t>(level), static_cast<uint8_t>(level)};
}
inline constexpr Rgb kBlack = Grey(0);
inline constexpr Rgb kWhite = Grey(255);

// The library's one measure of brightness.
constexpr uint8_t GreyValue(Rgb color) {
    return static_cast<uint8_t>((2 * color.red + 5 * color.green + color.blue + 4) >> 3);
}

// The low five bits of `field` as an 8-bit channel.
constexpr uint8_t Widen5(unsigned field) {
    field &= 0x1F;
    return static_cast<uint8_t>(field << 3 | field >> 2);
}

constexpr bool IsPaletteDepth(int bits) {
    return bits == 1 || bits == 4 || bits == 8;
}
constexpr bool IsDirectDepth(int bits) {
    return bits == 16 || bits == 24 || bits == 32;
}
constexpr bool IsDepth(int bits) {
    return IsPaletteDepth(bits) || IsDirectDepth(bits);
}

// The bytes that `width` pixels take, and the same padded to a multiple of 4. ErrBadImageSize when that is too many.
inline int RowBytes(int64_t width, int bits) {
    return CheckedSize(CeilDiv(width * bits, 8));
}
inline int GetBytesPerLine(int64_t width, int bits) {
    return CheckedSize(CeilDiv(width * bits, 32) * 4);
}

// A pixel as the number that is stored, whatever it means. Below 8 bits the leftmost pixel is in a byte's top bits.
template <int Bits>
struct RawPixel {
    static constexpr int kBits = Bits;

    static uint32_t Get(const uint8_t* row, size_t x) {
        if constexpr (Bits < 8) {
            return row[x / (8 / Bits)] >> Shift(x) & ((1u << Bits) - 1);
        } else if constexpr (Bits == 24) {
            return LoadUnaligned<uint16_t>(row + 3 * x) | row[3 * x + 2] << 16;
        } else {
            return LoadUnaligned<Word>(row + sizeof(Word) * x);
        }
    }

    static void Put(uint8_t* row, size_t x, uint32_t value) {
        if constexpr (Bits < 8) {
            const unsigned mask = ((1u << Bits) - 1) << Shift(x);
            uint8_t& byte = row[x / (8 / Bits)];
            byte = static_cast<uint8_t>((byte & ~mask) | (value << Shift(x) & mask));
        } else if constexpr (Bits == 24) {
            StoreUnaligned(row + 3 * x, static_cast<uint16_t>(value));
            row[3 * x + 2] = static_cast<uint8_t>(value >> 16);
        } else {
            StoreUnaligned(row + sizeof(Word) * x, static_cast<Word>(value));
        }
    }

private:
    using Word = std::conditional_t<Bits == 8, uint8_t, std::conditional_t<Bits == 16, uint16_t, uint32_t>>;
    static constexpr unsigned Shift(size_t x) { return 8 - Bits - x % (8 / Bits) * Bits; }
};

// A pixel of 16, 24 or 32 bits as a colour. The spare bit or byte is never read, and is written as 0.
template <int Bits, int Order>
struct DirectPixel {
    static constexpr int kBits = Bits;
    static constexpr int kOrder = Order;

    static Rgb Get(const uint8_t* row, size_t x) {
        if constexpr (Bits == 16) {
            const uint32_t word = RawPixel<16>::Get(row, x);
            return {Widen5(word >> 5 * kRed), Widen5(word >> 5), Widen5(word >> 5 * kBlue)};
        } else {
            const uint8_t* pixel = row + Bits / 8 * x;
            return {pixel[kRed], pixel[1], pixel[kBlue]};
        }
    }

    static void Put(uint8_t* row, size_t x, Rgb color) {
        if constexpr (Bits == 16) {
            RawPixel<16>::Put(row, x,
                              color.red >> 3 << 5 * kRed | color.green >> 3 << 5 | color.blue >> 3 << 5 * kBlue);
        } else {
            uint8_t* pixel = row + Bits / 8 * x;
            pixel[kRed] = color.red;
            pixel[1] = color.green;
            pixel[kBlue] = color.blue;
            if constexpr (Bits == 32) pixel[3] = 0;
        }
    }

private:
    static constexpr int kRed = Order == OrderRgb ? 0 : 2;
    static constexpr int kBlue = 2 - kRed;
};

// Calls visit(RawPixel<bits>{}), for 1, 4 or 8 bits.
template <class Visit>
decltype(auto) WithPaletteDepth(int bits, Visit&& visit) {
    switch (bits) {
        case 1: return visit(RawPixel<1>{});
        case 4: return visit(RawPixel<4>{});
        case 8: return visit(RawPixel<8>{});
        default: Fail(ErrBitsPerPixel);
    }
}

// The same for any depth.
template <class Visit>
decltype(auto) WithDepth(int bits, Visit&& visit) {
    switch (bits) {
        case 16: return visit(RawPixel<16>{});
        case 24: return visit(RawPixel<24>{});
        case 32: return visit(RawPixel<32>{});
        default: return WithPaletteDepth(bits, visit);
    }
}

// Calls visit(DirectPixel<bits, order>{}). Any order but OrderRgb counts as OrderBgr.
template <class Visit>
decltype(auto) WithDirectFormat(int bits, int order, Visit&& visit) {
    const bool rgb = order == OrderRgb;
    switch (bits) {
        case 16: return rgb ? visit(DirectPixel<16, OrderRgb>{}) : visit(DirectPixel<16, OrderBgr>{});
        case 24: return rgb ? visit(DirectPixel<24, OrderRgb>{}) : visit(DirectPixel<24, OrderBgr>{});
        case 32: return rgb ? visit(DirectPixel<32, OrderRgb>{}) : visit(DirectPixel<32, OrderBgr>{});
        default: Fail(ErrBitsPerPixel);
    }
}

}  // namespace mivo
