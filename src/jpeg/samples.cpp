/*
 * Converts lines of pixels to luminance and chroma samples and back, several lanes at a time, by
 * way of planes that hold one span. Sampler converts each line, extends it to whole MCUs, and
 * averages chroma only when all lines are in. Painter expects planes already filled through Row
 * and sends each line by one of three routes, depending on the frame and the pixel layout. Both
 * use bgr_ as scratch for the current line, so one object cannot serve two lines at once.
 */
#include "jpeg/samples.h"

#include <bit>

#include "color/fixed_index.h"
#include "color/screens.h"
#include "core/pixels.h"

namespace mivo::jpeg {
namespace {

// The shares of red and blue in luminance, and what the chroma differences are divided by (T.871 clause 7).
constexpr double kRedShare = 0.299;
constexpr double kBlueShare = 0.114;
constexpr double kGreenShare = 1 - kRedShare - kBlueShare;
// Blue differs from luminance by at most 0.886 of the full scale, so dividing by 1.772 brings the
// difference to half a scale either way. For red the divisor is 1.402.
constexpr double kCbRange = 2 * (1 - kBlueShare);
constexpr double kCrRange = 2 * (1 - kRedShare);

using Bgr = DirectPixel<24, OrderBgr>;

// A luminance sample as a level that still has its fraction, and half a level more for the rounding.
template <class L>
L LoadLevel(const int16_t* samples) {
    // Shifted one place less, 2 * kMidLevel + 1 is kMidLevel and a half, so the callers' shift to
    // the right rounds to nearest instead of down.
    return L::Load(samples) + L::All((2 * kMidLevel + 1) << (kInverseFraction - 1));
}

// What chroma adds to blue, green and red. The samples are made four times larger to make the factors fractions.
template <class L>
std::array<L, 3> ChromaTerms(const int16_t* cbSamples, const int16_t* crSamples) {
    const L cb = L::Load(cbSamples) << 2;
    const L cr = L::Load(crSamples) << 2;
    // Blue takes 1.772 / 4 = 0.443 of the enlarged Cb, and red 1.402 / 4 = 0.3505 of the enlarged
    // Cr. Green loses 0.344 of Cb and 0.714 of Cr, just enough to keep the weighted sum of the
    // three equal to luminance.
    return {MulHigh(cb, L::All(Fraction(kCbRange / 4))),
            MulHigh(cb, L::All(Fraction(-kCbRange * kBlueShare / kGreenShare / 4))) +
                MulHigh(cr, L::All(Fraction(-kCrRange * kRedShare / kGreenShare / 4))),
            MulHigh(cr, L::All(Fraction(kCrRange / 4)))};
}

// With half-width chroma one load of kLanes samples serves 2 * kLanes pixels: the terms are worked
// out once, and each is then doubled for two neighbours.
template <class L, ChromaWidth Chroma>
void InverseConvertLine(YccLines in, uint8_t* bgr, int width) {
    constexpr bool kHalf = Chroma == ChromaWidth::Half;
    for (int x = 0; x < width; x += 2 * kLanes) {
        const int at = kHalf ? x / 2 : x;
        const std::array<L, 3> terms = ChromaTerms<L>(in.cb + at, in.cr + at);
        const std::array<L, 3> next = kHalf ? terms : ChromaTerms<L>(in.cb + at + kLanes, in.cr + at + kLanes);
        const L left = LoadLevel<L>(in.y + x);
        const L right = LoadLevel<L>(in.y + x + kLanes);
        std::array<std::array<L, 2>, 3> channels;
        for (int c = 0; c < 3; ++c) {
            channels[c] = {(left + (kHalf ? DoubleLow(terms[c]) : terms[c])) >> kInverseFraction,
                           (right + (kHalf ? DoubleHigh(terms[c]) : next[c])) >> kInverseFraction};
        }
        L::StoreBgr(bgr + 3 * x, channels);
    }
}

}  // namespace

template <class L>
void JpegForwardConvert(const uint8_t* bgr, YccLines lines, int width) {
    constexpr int kHeadroom = 7;                           // the bits by which a level can be raised in a lane
    constexpr int kExcess = kHeadroom - kForwardFraction;  // and those of them that a sample does not keep
    constexpr int kBias = 5 - (kMidLevel << kHeadroom);    // the 5 rounds, and makes up for two MulHigh
    for (int group = 0; group < width; group += kPixelGroup) {
        const Channels<L> channels = L::LoadBgr(bgr + 3 * group);
        for (int i = 0, x = group; i < kPixelGroup / kLanes; ++i, x += kLanes) {
            // 255 << 7 is 32640, so a level, and also the difference of two levels, still fits a
            // signed 16-bit lane. One more bit would overflow it.
            const L blue = channels[0][i] << kHeadroom;
            const L green = channels[1][i] << kHeadroom;
            const L red = channels[2][i] << kHeadroom;
            // Green's share is what the other two leave, which saves a product. For a grey pixel
            // both differences are zero, so y equals green exactly and chroma comes out as exactly
            // zero.
            const L y = green + MulHigh(blue - green, L::All(Fraction(kBlueShare))) +
                        MulHigh(red - green, L::All(Fraction(kRedShare)));
            ((y + L::All(kBias)) >> kExcess).Store(lines.y + x);
            // This takes y before its bias and shift, so no precision is lost and the mid level
            // does not enter. One factor both divides by the range and drops the excess bits.
            MulHigh(blue - y, L::All(Fraction(1 / kCbRange / (1 << kExcess)))).Store(lines.cb + x);
            MulHigh(red - y, L::All(Fraction(1 / kCrRange / (1 << kExcess)))).Store(lines.cr + x);
        }
    }
}

// Neighbours 1, 2 above 3, 4 sum to 10, and (10 + 2) >> 2 gives 3. `mean` may be the upper line
// itself, because each store lands behind the samples that are still to be loaded.
template <class L>
void HalveChroma(const int16_t* upper, const int16_t* lower, int16_t* mean, int width) {
    for (int x = 0; x < width; x += 2 * kLanes) {
        const L left = L::Load(upper + x) + L::Load(lower + x);
        const L right = L::Load(upper + x + kLanes) + L::Load(lower + x + kLanes);
        ((PairSums(left, right) + L::All(2)) >> 2).Store(mean + x / 2);
    }
}

template <class L>
void JpegInverseConvert(YccLines lines, ChromaWidth chroma, uint8_t* bgr, int width) {
    if (chroma == ChromaWidth::Half) return InverseConvertLine<L, ChromaWidth::Half>(lines, bgr, width);
    InverseConvertLine<L, ChromaWidth::Full>(lines, bgr, width);
}

template <class L>
void JpegInverseConvertGray(const int16_t* samples, uint8_t* levels, int width) {
    for (int x = 0; x < width; x += 2 * kLanes) {
        L::StoreBytes(levels + x, {LoadLevel<L>(samples + x) >> kInverseFraction,
                                   LoadLevel<L>(samples + x + kLanes) >> kInverseFraction});
    }
}

// The templates are defined in this file, so another lane type needs its own instantiations here
// to link.
template void JpegForwardConvert<Sse2Lanes>(const uint8_t*, YccLines, int);
template void JpegForwardConvert<ScalarLanes>(const uint8_t*, YccLines, int);
template void HalveChroma<Sse2Lanes>(const int16_t*, const int16_t*, int16_t*, int);
template void HalveChroma<ScalarLanes>(const int16_t*, const int16_t*, int16_t*, int);
template void JpegInverseConvert<Sse2Lanes>(YccLines, ChromaWidth, uint8_t*, int);
template void JpegInverseConvert<ScalarLanes>(YccLines, ChromaWidth, uint8_t*, int);
template void JpegInverseConvertGray<Sse2Lanes>(const int16_t*, uint8_t*, int);
template void JpegInverseConvertGray<ScalarLanes>(const int16_t*, uint8_t*, int);

// Room is made for four full-size planes whatever the component count: colour pixels for a grey
// frame still write rows of planes 1 and 2, and Sampler holds chroma at full resolution before
// halving it.
SamplePlanes::SamplePlanes(const JpegParams& params)
    : mcu_(JpegCheckSamplingFactors(params)),
      componentCount_(params.componentCount),
      samples_(kMaxComponents * mcu_.height * kStride) {
    for (int c = 0; c < componentCount_; ++c) {
        const Component& component = params.components[c];
        // For 2x2 luminance with 1x1 chroma the MCU is 16 pixels wide, which gives 16 / 8 / 2 = 1
        // pixel per luminance sample and 16 / 8 / 1 = 2 per chroma sample. Entries past the count
        // stay zero.
        pixelsPerSample_[c] = {mcu_.width / kBlockSide / component.across, mcu_.height / kBlockSide / component.down};
    }
}

// ---- Sampler ----

Sampler::Sampler(const JpegParams& params, PixelLayout layout) : SamplePlanes(params), layout_(layout) {
    // Called for its check alone: Sample can halve chroma only by the factors of the four known
    // samplings.
    SamplingOf(params);
    Require(IsDirectDepth(BitsOf(layout)) || layout == PixelLayout::Bytes, ErrJpegPixelLayout);
}

void Sampler::Sample(const uint8_t* pixels, int stride, Size given, int width) {
    for (int line = 0; line < mcu_.height; ++line) {
        const size_t source = std::clamp(given.height - 1, 0, line);
        SampleLine(pixels + source * stride, given.width, line, width);
    }
    // A grey frame has zero here and also stops.
    if (pixelsPerSample_[1].width != 2) return;
    const int lines = pixelsPerSample_[1].height;
    // Halving runs in place from the top down, and row y is written only after the rows it comes
    // from are read. With 2x1 sampling `lines` is 1, so both sources are row y, which counts twice
    // and leaves the mean unchanged.
    for (const int c : {1, 2}) {
        for (int y = 0; y < kBlockSide; ++y)
            HalveChroma(Row(c, y * lines), Row(c, (y + 1) * lines - 1), Row(c, y), width);
    }
}

void Sampler::SampleLine(const uint8_t* pixels, int count, int line, int width) {
    if (layout_ == PixelLayout::Bytes) {  // the chroma planes stay zero
        std::transform(pixels, pixels + count, Row(0, line),
                       [](int level) { return (level - kMidLevel) * (1 << kForwardFraction); });
    } else {
        JpegForwardConvert(ToBgr(pixels, count), {Row(0, line), Row(1, line), Row(2, line)}, count);
    }
    // With 20 pixels given, an MCU 16 wide and a width of 48, columns 20 to 31 repeat column 19
    // and 32 to 47 become zero. This also replaces what the converter stored past `count` when it
    // finished its last group.
    const int covered = RoundUp(count, mcu_.width);
    for (int c = 0; c < componentCount_ && count < width; ++c) {
        int16_t* row = Row(c, line);
        if (count > 0) std::fill(row + count, row + covered, row[count - 1]);
        std::fill(row + covered, row + width, 0);
    }
}

const uint8_t* Sampler::ToBgr(const uint8_t* pixels, int count) {
    // The converter reads whole groups, so the caller's line is used directly only if it ends on
    // one. Otherwise a read past its end would follow, and the line is copied to bgr_, which has
    // the room.
    if (layout_ == PixelLayout::Bgr && count % kPixelGroup == 0) return pixels;
    if (layout_ == PixelLayout::Bgr) {
        std::copy_n(pixels, 3 * count, bgr_.data());
    } else if (layout_ == PixelLayout::BgrPadded) {
        for (int x = 0; x < count; ++x) RawPixel<24>::Put(bgr_.data(), x, RawPixel<32>::Get(pixels, x));
    } else {
        for (int x = 0; x < count; ++x) Bgr::Put(bgr_.data(), x, DirectPixel<16, OrderBgr>::Get(pixels, x));
        for (int i = 0; i < 3 * count; ++i) bgr_[i] &= 0xF8;  // a field counts as eight times its value
    }
    return bgr_.data();
}

// ---- Painter ----

Painter::Painter(const JpegParams& params, PixelLayout layout)
    : SamplePlanes(params), layout_(layout), hasBlack_(params.adobe && params.componentCount == kMaxComponents) {}

// `part` must lie within `span`. Conversion starts at the span's left edge, so a part that begins
// 5 columns in has those 5 converted and then dropped. That is why the direct route for Bgr
// demands that nothing is skipped: it would write them in front of the part.
void Painter::Paint(const Rect& span, const Rect& part, uint8_t* pixels, int origin, int stride) {
    const int skipped = part.left - span.left;
    const int width = part.right - span.left;
    for (int y = part.top; y < part.bottom; ++y) {
        uint8_t* line = pixels + static_cast<size_t>(y - part.top) * stride;
        if (componentCount_ == 1 && layout_ == PixelLayout::Bytes) {
            JpegInverseConvertGray(Row(0, y - span.top), levels_.data(), width);
            std::copy_n(&levels_[skipped], part.Width(), line + (part.left - origin));
        } else if (componentCount_ > 1 && !hasBlack_ && layout_ == PixelLayout::Bgr && skipped == 0) {
            ColorLineInPlace(y - span.top, width, line + 3 * (part.left - origin));
        } else {
            componentCount_ == 1 ? GreyLine(y - span.top, width) : ColorLine(y - span.top, width);
            Pack(&bgr_[3 * skipped], part, y, line, origin);
        }
    }
}

// Returns the plane's own row if no widening is needed. Otherwise the result lies in a buffer of
// that component, so rows of different components stay valid together, but a second call for the
// same one overwrites the first. Factors of 1, 2 and 4 make the scale a power of two: at 4, pixels
// 0 to 3 take sample 0.
int16_t* Painter::FullWidthRow(int component, int line, int width) {
    const Size scale = pixelsPerSample_[component];
    int16_t* row = Row(component, line / scale.height);
    if (scale.width == 1) return row;
    const int shift = std::countr_zero<unsigned>(scale.width);
    for (int x = 0; x < width; ++x) widened_[component][x] = row[x >> shift];
    return widened_[component].data();
}

void Painter::GreyLine(int line, int width) {
    JpegInverseConvertGray(Row(0, line), levels_.data(), width);
    for (int x = 0; x < width; ++x) Bgr::Put(bgr_.data(), x, Grey(levels_[x]));
}

YccLines Painter::ColorRows(int line, int width) {
    const auto chroma = [&](int c) {
        return HalvesChroma() ? Row(c, line / pixelsPerSample_[c].height) : FullWidthRow(c, line, width);
    };
    return {FullWidthRow(0, line, width), chroma(1), chroma(2)};
}

// Both must be halved, since the converter takes one width for the pair. If only one is,
// FullWidthRow widens it.
bool Painter::HalvesChroma() const {
    return pixelsPerSample_[1].width == 2 && pixelsPerSample_[2].width == 2;
}

void Painter::ColorLine(int line, int width) {
    JpegInverseConvert(ColorRows(line, width), HalvesChroma() ? ChromaWidth::Half : ChromaWidth::Full, bgr_.data(),
                       width);
    if (!hasBlack_) return;
    JpegInverseConvertGray(FullWidthRow(kMaxComponents - 1, line, width), levels_.data(), width);
    // The converted channels act as ink, taken from the light that the fourth component leaves:
    // 200 with 50 of ink gives 150. 40 with 90 is held at 0, as -50 would wrap to 206 in a byte.
    for (int i = 0; i < 3 * width; ++i) bgr_[i] = std::max(levels_[i / 3] - bgr_[i], 0);
}

// The converter stores whole groups of pixels and a little more, so only those that end well inside the line go
// straight there. The rest pass through the line buffer.
void Painter::ColorLineInPlace(int line, int width, uint8_t* bgr) {
    constexpr int kGroup = 2 * kLanes;
    // The slack is taken off before rounding down to groups, so even a line of exactly two groups
    // sends its second one through the buffer.
    const int direct = (3 * width - kStoreSlack) / (3 * kGroup) * kGroup;
    const ChromaWidth chroma = HalvesChroma() ? ChromaWidth::Half : ChromaWidth::Full;
    const int chromaShift = chroma == ChromaWidth::Half ? 1 : 0;
    YccLines rows = ColorRows(line, width);
    JpegInverseConvert(rows, chroma, bgr, direct);
    if (direct == width) return;
    // `direct` is a multiple of 2 * kLanes and therefore even, so halving it for the chroma rows
    // is exact.
    rows = {rows.y + direct, rows.cb + (direct >> chromaShift), rows.cr + (direct >> chromaShift)};
    JpegInverseConvert(rows, chroma, bgr_.data(), width - direct);
    std::copy_n(bgr_.data(), 3 * (width - direct), bgr + 3 * direct);
}

void Painter::Pack(const uint8_t* bgr, const Rect& part, int y, uint8_t* pixels, int origin) const {
    const auto each = [&](auto put) {
        // Thresholds go by position in the picture, not in the part, so the dither pattern runs on
        // unbroken between parts painted separately.
        const ScreenRow& thresholds = kOrderedDitherMatrix[y % kScreenSize];
        for (int x = part.left; x < part.right; ++x)
            put(x - origin, Bgr::Get(bgr, x - part.left), thresholds[x % kScreenSize]);
    };
    switch (layout_) {
        case PixelLayout::Bgr: std::copy_n(bgr, 3 * part.Width(), pixels + 3 * (part.left - origin)); return;
        case PixelLayout::BgrPadded: return each([&](size_t x, Rgb color, int) { Bgr::Put(pixels + 4 * x, 0, color); });
        case PixelLayout::Words:
            return each([&](int x, Rgb color, int) { DirectPixel<16, OrderBgr>::Put(pixels, x, color); });
        case PixelLayout::Bytes:
            return each([&](int x, Rgb color, int level) { pixels[x] = OrderedIndexFor<8>(color, level); });
        case PixelLayout::Nibbles:
            // x ^ 1 swaps the pixels of each pair, 0 with 1 and 2 with 3, to bring the left one
            // into the low bits.
            return each([&](int x, Rgb color, int level) {
                RawPixel<4>::Put(pixels, x ^ 1, OrderedIndexFor<4>(color, level));
            });
    }
}

}  // namespace mivo::jpeg
