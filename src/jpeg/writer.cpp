/*
 * Chooses the JPEG parameters for a format and quality, then gathers lines into a band and has
 * each full band encoded. The constructor settles and checks the parameters before there is any
 * output. JpegCompressStart must come next, as it makes the encoder and writes the headers, and
 * WriteLine then takes every line of the picture in turn. Finish runs by itself, as soon as the
 * encoder has its last band.
 */
#include "jpeg/writer.h"

#include "jpeg/container.h"

namespace mivo::jpeg {
namespace {

// The container's qualities -1 to -9.
constexpr Coding kPresets[] = {
    {JpegVariantContainer, Sampling::Full, 5},
    {JpegVariantContainer, Sampling::Halved2x1, 5},
    {JpegVariantContainer, Sampling::Halved2x1, 15},
    {JpegVariantContainer, Sampling::Halved2x1, 30},
    {JpegVariantContainer, Sampling::Halved2x2, 45},
    {JpegVariantContainer, Sampling::Halved2x2, 90},
    {JpegVariantContainer, Sampling::Halved2x1, 55, true},
    {JpegVariantContainer, Sampling::Halved2x1, 93, true},
    {JpegVariantContainer, Sampling::Halved2x1, 93, true},
};

// Negative qualities pick a preset: -3 is kPresets[2]. Up to 100 the full height is kept and 6 is
// added, so 75 gives factor 81 with 2x2 sampling. Above 100 every second line is dropped and the
// quality halved: 150 gives factor 75.
Coding ContainerCoding(int quality) {
    constexpr int kLastFullHeight = 100, kFactorOffset = 6, kLastFull = 7, kFirst2x2 = 49, kLast2x2 = 94;
    // The signed std::ssize matters: an unsigned size would wrap when negated, and the lower bound
    // would fail.
    Require(quality >= -std::ssize(kPresets) && quality <= kMaxQualityFactor, ErrQuality);
    if (quality < 0) return kPresets[-quality - 1];
    if (quality > kLastFullHeight) return {JpegVariantContainer, Sampling::Halved2x1, quality / 2, true};
    const Sampling halved = quality >= kFirst2x2 && quality <= kLast2x2 ? Sampling::Halved2x2 : Sampling::Halved2x1;
    return {JpegVariantContainer, quality <= kLastFull ? Sampling::Full : halved, quality + kFactorOffset};
}

Coding ColorCoding(int format, int quality) {
    const auto plain = [&](JpegVariant variant, Sampling sampling) {
        Require(quality >= kMinQuality && quality <= kMaxQualityFactor, ErrQuality);
        return Coding{variant, sampling, quality};
    };
    switch (format) {
        case FmtMivoJpeg:
        case FmtMivoJpegAlt: return ContainerCoding(quality);
        case FmtJfif: return plain(JpegVariantJfif, Sampling::Full);
        case FmtJfif2x2: return plain(JpegVariantJfif, Sampling::Halved2x2);
        case FmtJfif2x1: return plain(JpegVariantJfif, Sampling::Halved2x1);
        case FmtTiffJpeg: return plain(JpegVariantTiff, Sampling::Full);
        case FmtTiffJpeg2x2: return plain(JpegVariantTiff, Sampling::Halved2x2);
        case FmtTiffJpeg2x1: return plain(JpegVariantTiff, Sampling::Halved2x1);
        default: Fail(ErrJpegMode);
    }
}

JpegParams ParamsFor(const WriteRequest& request) {
    const Coding coding = JpegMapQualityFactor(request.format, request.bits, request.quality);
    // A single line halves to none, which is refused below as an empty picture.
    const Size stored = {request.size.width, coding.halfHeight ? request.size.height / 2 : request.size.height};
    // A JPEG frame header has 16 bits for each side. The limit applies to the stored height, so at
    // half height up to 131071 lines can be given.
    const int longest = coding.variant == JpegVariantTiff ? kMaxSide : UINT16_MAX;
    Require(stored.width > 0 && stored.height > 0, ErrJpegEmpty);
    Require(stored.width <= longest && stored.height <= longest, ErrBadImageSize);

    JpegParams params = JpegSetDefaultParams(coding.variant, stored, coding.sampling, coding.qualityFactor);
    params.halfHeight = coding.halfHeight;
    params.density = {DensityUnits::PerInch, request.resolution.x, request.resolution.y};
    return params;
}

}  // namespace

Coding JpegMapQualityFactor(int format, int bits, int quality) {
    Coding coding = ColorCoding(format, quality);
    // Only the sampling changes for grey. The quality is still checked against the format's range,
    // and a halved height stays halved.
    if (bits == 8) coding.sampling = Sampling::Grey;
    return coding;
}

int FormatOfType(unsigned type) {
    constexpr int kFormats[] = {FmtMivoJpeg,    FmtJfif,    FmtTiffJpeg,   FmtJfif2x2,
                                FmtTiffJpeg2x2, FmtJfif2x1, FmtTiffJpeg2x1};
    // The type is the index, 0 to 6. A negative number from a caller arrives as a huge unsigned
    // one and is refused here too.
    Require(type < std::size(kFormats), ErrBadParameter);
    return kFormats[type];
}

// Members are initialised in the order of their declaration, and band_ needs params_ and lineSize_
// before it. The request's stamp and palette are views, so what they show must live until
// JpegCompressStart has written the headers.
JpegWriter::JpegWriter(const WriteRequest& request)
    : request_(request),
      params_(ParamsFor(request)),
      lineSize_(RowBytes(request.size.width, request.bits)),
      band_(CheckedSize(int64_t{WholeLines(params_).size.height} * lineSize_, ErrNoMemory)) {}

void JpegWriter::JpegCompressStart(ByteWriter& out, tiff::Placement placement) {
    out_ = &out;
    encoder_.emplace(out, params_, static_cast<PixelLayout>(request_.bits), WholeLines(params_));
    switch (params_.variant) {
        case JpegVariantContainer: return MivoWriteHeader(out, params_, request_.stamp, request_.palette);
        case JpegVariantJfif: return JpegWriteHeaders(out, params_, {.stamp = request_.stamp});
        case JpegVariantTiff: return TiffJpegWriteIfd(page_.emplace(out, placement), params_, request_.comments);
    }
}

// Of an odd height the last line is left out too.
bool JpegWriter::WantsLine() const {
    return !params_.halfHeight || (linesGiven_ % 2 == 0 && LinesLeft() > 1);
}

void JpegWriter::WriteLine(ByteView line) {
    Require(encoder_ && LinesLeft() > 0, ErrJpegNotRunning);
    if (WantsLine()) {
        Require(line.size() >= lineSize_, ErrBadParameter);
        const Rect band = encoder_->Band();
        const int y = params_.halfHeight ? linesGiven_ / 2 : linesGiven_;
        CopyBytes(ByteSpan(band_).subspan((y - band.top) * lineSize_), line.first(lineSize_));
        if (y + 1 == band.bottom) encoder_->JpegCompressRows(band_, static_cast<int>(lineSize_));
        if (encoder_->Done()) Finish();
    }
    // Lines that are not stored count as well, even those that come after Finish at half height.
    ++linesGiven_;
}

// The tile arrays can be written only now that each tile's offset and size are known. The flush
// comes last, to take them along.
void JpegWriter::Finish() {
    if (params_.variant == JpegVariantJfif) JpegWriteEnd(*out_);
    if (params_.variant == JpegVariantTiff) TiffJpegWriteTileArrays(*page_, encoder_->Tiles());
    out_->Flush();
}

}  // namespace mivo::jpeg
