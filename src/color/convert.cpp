// Every loop here works in place: one that lengthens the line runs backwards, and the others forwards.
#include "color/convert.h"

#include <numeric>

#include "core/lines.h"

namespace mivo {
namespace {

using Tables = LineConverter::Tables;
using Routine = LineConverter::Routine;

constexpr PaletteTranslation kIdentity = [] {
    PaletteTranslation table{};
    std::iota(table.begin(), table.end(), 0);
    return table;
}();

// Works from the last pixel to the first, because in place the longer target covers source bytes
// still to be read. The pixels of a partial last byte go one at a time: of 10 pixels at 1 bit
// these are 9 and 8, and then byte 0 yields its eight together.
template <class From, class To>
void LookUpWidening(const Tables& tables, const uint8_t* source, uint8_t* target, size_t width) {
    constexpr size_t kPerByte = 8 / From::kBits;
    size_t x = width;
    for (; x % kPerByte != 0; --x) To::Put(target, x - 1, tables.pixels[From::Get(source, x - 1)]);
    for (size_t at = x / kPerByte; at-- > 0;) {
        // Kept in a copy, since in place the pixels of byte 0 are written over byte 0 itself.
        const uint8_t byte = source[at];
        for (size_t i = 0; i < kPerByte; ++i) To::Put(target, at * kPerByte + i, tables.pixels[From::Get(&byte, i)]);
    }
}

template <class From, class To>
void LookUp(const Tables& tables, const uint8_t* source, uint8_t* target, size_t width) {
    if constexpr (To::kBits > From::kBits) {
        LookUpWidening<From, To>(tables, source, target, width);
    } else {
        StorePixels<To::kBits>(target, width, [&](size_t x) { return tables.pixels[From::Get(source, x)]; });
    }
}

template <class From>
void ToGrey(const Tables&, const uint8_t* source, uint8_t* target, size_t width) {
    for (size_t x = 0; x < width; ++x) target[x] = GreyValue(From::Get(source, x));
}

template <class From, class To>
void ToNearest(const Tables& tables, const uint8_t* source, uint8_t* target, size_t width) {
    // The search is confined to entries that an index of the target's depth can name.
    const PaletteView palette = PaletteView(tables.palette).first(ColorsAtDepth(To::kBits));
    for (size_t x = 0; x < width; ++x) To::Put(target, x, FindNearestPaletteIndex(palette, From::Get(source, x)));
}

template <class From, class To>
void ToDirect(const Tables&, const uint8_t* source, uint8_t* target, size_t width) {
    // Two formats of equal size differ here only in colour order, because PrepareFromDirect
    // answers identical ones with null. Exchanging red and blue is then the whole conversion.
    if constexpr (From::kBits == To::kBits && To::kBits > 16) {
        const ByteSpan line(target, width * (To::kBits / 8));
        if (target != source) CopyBytes(line, {source, line.size()});
        SwapRedBlue(line, static_cast<int>(width), To::kBits);
    } else if constexpr (To::kBits > From::kBits) {
        for (size_t x = width; x-- > 0;) To::Put(target, x, From::Get(source, x));
    } else {
        for (size_t x = 0; x < width; ++x) To::Put(target, x, From::Get(source, x));
    }
}

// Null when there is nothing to do.
Routine PrepareFromDirect(const PixelFormat& from, const PixelFormat& to, Tables& tables) {
    return WithDirectFormat(from.bits, from.order, [&]<class From>(From) -> Routine {
        if (to.bits == BitsGrey) return ToGrey<From>;
        if (IsPaletteDepth(to.bits)) {
            tables.palette = to.palette;
            return WithPaletteDepth(to.bits, []<class To>(To) -> Routine { return ToNearest<From, To>; });
        }
        return WithDirectFormat(to.bits, to.order, []<class To>(To) -> Routine {
            if constexpr (std::is_same_v<From, To>) {
                return nullptr;
            } else {
                return ToDirect<From, To>;
            }
        });
    });
}

// Empty for grey.
PaletteView EntriesOf(const PixelFormat& format) {
    return PaletteView(format.palette).first(ColorsAtDepth(format.bits));
}

void TabulateColors(PaletteView colors, const PixelFormat& to, Tables& tables) {
    WithDirectFormat(to.bits, to.order, [&](auto format) {
        std::ranges::transform(colors, tables.pixels.begin(), [&](RGBQUAD entry) {
            // Each colour is laid out once as a pixel of the target. The zeroed bytes give the
            // unused part of the table entry a defined value at 16 and 24 bits.
            uint8_t pixel[sizeof(uint32_t)] = {};
            format.Put(pixel, 0, ToRgb(entry));
            return LoadUnaligned<uint32_t>(pixel);
        });
    });
}

Routine PrepareFromIndices(const PixelFormat& from, const PixelFormat& to, Tables& tables) {
    if (IsDirectDepth(to.bits)) {
        TabulateColors(from.bits == BitsGrey ? GreyRamp() : EntriesOf(from), to, tables);
    } else {
        const PaletteTranslation translation = BuildPaletteTranslation(EntriesOf(from), EntriesOf(to));
        // Unchanged indices alone do not make a plain copy: from 1 to 4 bits they may stay the
        // same but still have to be repacked. Grey counts as 8 bits here.
        if (translation == kIdentity && StoredBits(from.bits) == StoredBits(to.bits)) return nullptr;
        std::ranges::copy(translation, tables.pixels.begin());
    }
    return WithPaletteDepth(StoredBits(from.bits), [&]<class From>(From) {
        return WithDepth(StoredBits(to.bits), []<class To>(To) -> Routine { return LookUp<From, To>; });
    });
}

}  // namespace

PixelFormat FormatOf(const BitmapRecord& bitmap) {
    return {bitmap.BitsPerPixel, OrderOf(bitmap), ColorsOf(bitmap)};
}

LineConverter GreyConverter(const BitmapRecord& bitmap) {
    RequirePalette(bitmap);
    Require(!IsPaletteDepth(bitmap.BitsPerPixel) || ColorCount(bitmap) > 0, ErrNoBitmap);
    return {FormatOf(bitmap), {BitsGrey}};
}

LineConverter::LineConverter(const PixelFormat& from, const PixelFormat& to)
    : sourceBits_(StoredBits(from.bits)), targetBits_(StoredBits(to.bits)), tables_{} {
    Require(IsDepth(sourceBits_) && IsDepth(targetBits_), ErrBadParameter);
    routine_ = IsDirectDepth(from.bits) ? PrepareFromDirect(from, to, tables_) : PrepareFromIndices(from, to, tables_);
}

void LineConverter::Convert(ByteView source, ByteSpan target, int width) const {
    const size_t sourceBytes = RowBytes(width, sourceBits_);
    Require(width >= 0 && source.size() >= sourceBytes && std::ssize(target) >= RowBytes(width, targetBits_),
            ErrBadParameter);
    // Without a routine the line only has to be moved, and in place not even that.
    if (routine_) {
        routine_(tables_, source.data(), target.data(), width);
    } else if (source.data() != target.data()) {
        CopyBytes(target, source.first(sourceBytes));
    }
}

PaletteTranslation BuildPaletteTranslation(PaletteView source, PaletteView target) {
    PaletteTranslation table = kIdentity;
    // When the target begins with the source's entries, every index stays as it is. A search would
    // merge equal entries: with black at both 0 and 5, the two would end up at one index.
    const bool contained = !source.empty() && source.size() <= target.size();
    if (contained && SameEntries(source, target.first(source.size()))) return table;
    if (source.empty()) source = GreyRamp();
    for (size_t i = 0; i < std::min(source.size(), table.size()); ++i) {
        const Rgb color = ToRgb(source[i]);
        table[i] = target.empty() ? GreyValue(color) : static_cast<uint8_t>(FindNearestPaletteIndex(target, color));
    }
    return table;
}

void ConvertPixelBytes(ByteSpan line, int pixels, int sourceBytes) {
    using Target = DirectPixel<24, OrderRgb>;
    // The line must have room for the longer of its two forms: 12 bytes serve 4 pixels of 2 bytes,
    // which grow to 3 each, but only 3 pixels of 4 bytes.
    Require(
        (sourceBytes == 2 || sourceBytes == 4) && pixels >= 0 && pixels <= std::ssize(line) / std::max(sourceBytes, 3),
        ErrBadParameter);
    if (sourceBytes == 4) {
        // Reading and writing name the same order, so the channels keep their places whichever
        // order the line really has.
        for (int x = 0; x < pixels; ++x) Target::Put(line.data(), x, DirectPixel<32, OrderRgb>::Get(line.data(), x));
        return;
    }
    // A channel of 8 becomes 15 and one of 248 becomes 255, while 0 stays 0.
    const auto fill = [](uint8_t channel) -> uint8_t { return channel != 0 ? channel | 7 : 0; };
    // Backwards, because pixel 1 is written to bytes 3 to 5 while pixel 2 is still to be read from
    // bytes 4 and 5.
    for (int x = pixels; x-- > 0;) {
        const Rgb color = DirectPixel<16, OrderRgb>::Get(line.data(), x);
        Target::Put(line.data(), x, {fill(color.red), fill(color.green), fill(color.blue)});
    }
}

}  // namespace mivo

using namespace mivo;

// Converts one line in place. No buffer size is passed, so the caller must provide room for the
// longer of the two forms: 100 pixels from 8 to 32 bits take 400 bytes. A palette that is given
// must have as many entries as its depth has colours; a null one stands for the fixed palette.
int MV_API MV_ConvertBuffer(void* buffer, int width, int srcBits, int dstBits, int srcOrder, int dstOrder,
                            const RGBQUAD* srcPalette, const RGBQUAD* dstPalette) {
    const auto formatOf = [width](int bits, int order, const RGBQUAD* palette) {
        // The product is taken in 64 bits, as a width that fits an int can still give a line that
        // does not: 1,000,000,000 pixels of 32 bits take 4,000,000,000 bytes.
        Require(IsDepth(StoredBits(bits)) && int64_t{width} * StoredBits(bits) / 8 < INT_MAX, ErrBadParameter);
        Require(!IsDirectDepth(bits) || order == OrderRgb || order == OrderBgr, ErrBadParameter);
        return PixelFormat{bits, order,
                           ToPalette(palette ? PaletteView(palette, ColorsAtDepth(bits)) : FixedPalette(bits))};
    };
    return Guard([&] {
        Require(buffer && width > 0, ErrBadParameter);
        // The formats are built inside Guard and after the width check, because formatOf uses the
        // width and has requirements of its own that can fail.
        const LineConverter converter(formatOf(srcBits, srcOrder, srcPalette), formatOf(dstBits, dstOrder, dstPalette));
        const ByteSpan line(static_cast<uint8_t*>(buffer),
                            RowBytes(width, std::max(StoredBits(srcBits), StoredBits(dstBits))));
        converter.Convert(line, line, width);
    });
}
