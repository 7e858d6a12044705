// Between the caller's pixels and the samples of one span: the colour equations of T.871, chroma averaged on the way
// in and replicated on the way out.
#pragma once

#include "jpeg/dct.h"
#include "jpeg/geometry.h"

namespace mivo::jpeg {

// The caller's pixels, by their bits. Colours are in blue, green, red order. On output from a colour frame Bytes are
// dithered 3-3-2 indices. Nibbles, which are output only, index the 16 fixed colours, left pixel in the low bits.
enum class PixelLayout { Nibbles = 4, Bytes = 8, Words = 16, Bgr = 24, BgrPadded = 32 };

constexpr int BitsOf(PixelLayout layout) {
    return static_cast<int>(layout);
}

// ---- Lines. These work on whole groups of pixels, so buffers must have room for the width rounded up. ----

struct YccLines {
    int16_t* y;
    int16_t* cb;
    int16_t* cr;
};

template <class Lanes = Sse2Lanes>
void JpegForwardConvert(const uint8_t* bgr, YccLines lines, int width);

// Each sample of `mean` is that of two neighbours in each line.
template <class Lanes = Sse2Lanes>
void HalveChroma(const int16_t* upper, const int16_t* lower, int16_t* mean, int width);

enum class ChromaWidth { Full, Half };

template <class Lanes = Sse2Lanes>
void JpegInverseConvert(YccLines lines, ChromaWidth chroma, uint8_t* bgr, int width);
template <class Lanes = Sse2Lanes>
void JpegInverseConvertGray(const int16_t* samples, uint8_t* levels, int width);

// ---- Spans ----

// The samples of each component, at its own resolution.
class SamplePlanes {
public:
    // Not a power of two, so that the rows of a block fall into different cache sets.
    static constexpr int kStride = kMaxSpanWidth + kPixelGroup;

    explicit SamplePlanes(const JpegParams& params);

    int16_t* Row(int component, int row) { return &samples_[(component * mcu_.height + row) * kStride]; }

protected:
    using BgrLine = std::array<uint8_t, 3 * kMaxSpanWidth + kStoreSlack>;

    Size mcu_;
    int componentCount_;
    std::array<Size, kMaxComponents> pixelsPerSample_;
    Vector<int16_t> samples_;
    BgrLine bgr_{};
};

class Sampler : public SamplePlanes {
public:
    Sampler(const JpegParams& params, PixelLayout layout);

    // Fills `width` columns of whole MCUs from the `given` pixels at their top left, repeating the last column and
    // line. MCUs that hold none of them are mid grey.
    void Sample(const uint8_t* pixels, int stride, Size given, int width);

private:
    void SampleLine(const uint8_t* pixels, int count, int line, int width);
    const uint8_t* ToBgr(const uint8_t* pixels, int count);

    PixelLayout layout_;
};

class Painter : public SamplePlanes {
public:
    Painter(const JpegParams& params, PixelLayout layout);

    // Paints `part` of the span. `pixels` is the pixel in column `origin` of the part's first line.
    void Paint(const Rect& span, const Rect& part, uint8_t* pixels, int origin, int stride);

private:
    int16_t* FullWidthRow(int component, int line, int width);
    void GreyLine(int line, int width);
    YccLines ColorRows(int line, int width);
    bool HalvesChroma() const;
    void ColorLine(int line, int width);
    void ColorLineInPlace(int line, int width, uint8_t* bgr);
    void Pack(const uint8_t* bgr, const Rect& part, int y, uint8_t* pixels, int origin) const;

    PixelLayout layout_;
    bool hasBlack_;
    std::array<std::array<int16_t, kMaxSpanWidth>, kMaxComponents> widened_{};
    std::array<uint8_t, kMaxSpanWidth> levels_{};
};

}  // namespace mivo::jpeg
