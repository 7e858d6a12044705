/*
 * Turns bands of pixels into entropy-coded tiles. JpegCompressRows takes the bands in order, has
 * the sampler fill component rows for each span, and lets EncodeSpan transform and code them.
 * Starting a tile closes the one before, and the last band closes the final one, so the recorded
 * byte ranges are complete only when Done holds.
 */
#include "jpeg/encoder.h"

#include "core/pixels.h"
#include "jpeg/markers.h"

namespace mivo::jpeg {
namespace {

// No sampling that is written has more than three blocks to a column of blocks.
constexpr int kMaxSpanBlocks = 3 * kMaxSpanWidth / kBlockSide;

}  // namespace

Encoder::Encoder(ByteWriter& out, const JpegParams& params, PixelLayout layout, BandRequest band)
    : out_(out),
      params_(params),
      layout_(layout),
      sampler_(params, layout),
      geometry_(params, band, BitsOf(layout)),
      entropy_(out, params.Scramble(), kMaxSpanBlocks),
      blocks_(kMaxSpanBlocks) {
    coders_.reserve(params.componentCount);
    for (const Component& component : params.Components()) {
        coders_.push_back({Quantiser(params.QuantTableOf(component)),
                           {HuffmanEncoder(params.HuffmanTableOf(component, TableClass::Dc)),
                            HuffmanEncoder(params.HuffmanTableOf(component, TableClass::Ac))}});
    }
    // The pointers go into coders_, which must not grow from here on. They follow the order of
    // blocks in an MCU: components of 2 x 2, 1 x 1 and 1 x 1 blocks give six entries, four of them
    // for the first.
    for (int c = 0; c < params.componentCount; ++c) {
        const Component& component = params.components[c];
        mcuEncoders_.insert(mcuEncoders_.end(), component.across * component.down, &coders_[c].encoder);
    }
}

void Encoder::JpegCompressRows(ByteView pixels, int stride) {
    Require(!Done(), ErrJpegNotRunning);
    const Rect band = Band();
    const auto offset = [&](int x, int y) {
        return int64_t{y - band.top} * stride + RowBytes(x - band.left, BitsOf(layout_));
    };
    Require(offset(band.right, band.bottom - 1) <= std::ssize(pixels), ErrBadParameter);

    geometry_.WalkBand([&](const Rect& span, bool startsTile) {
        if (startsTile) StartTile();
        // A span wholly in the padding lies outside the band. It gets an empty rectangle at the
        // band's corner, which keeps the index below within the pixels.
        const Rect given = (span & band).Empty() ? Rect{band.left, band.top, band.left, band.top} : span & band;
        sampler_.Sample(&pixels[offset(given.left, given.top)], stride, {given.Width(), given.Height()}, span.Width());
        EncodeSpan(span.Width() / geometry_.Mcu().width);
    });
    if (Done()) EndTile();
}

void Encoder::StartTile() {
    // The old tile's last bits must be flushed before the new offset is taken, or they would be
    // counted in the new tile.
    if (!tiles_.empty()) EndTile();
    tiles_.push_back({out_.Position()});
    restartNumber_ = 0;
    StartInterval();
}

void Encoder::EndTile() {
    // JPEG fills the last byte with ones. The size is taken after this, so it includes the
    // padding.
    entropy_.Flush(params_.variant == JpegVariantJfif ? Padding::Ones : Padding::Zeros);
    tiles_.back().size = out_.Position() - tiles_.back().offset;
}

void Encoder::StartInterval() {
    // DC values are coded as differences, and a decoder starts again from zero at the same points.
    for (ComponentCoder& coder : coders_) coder.encoder.predictor = 0;
    mcusToRestart_ = params_.restartInterval;
}

// All the transforms come first: apart from the unpredictable branches of the coding, they overlap one another.
void Encoder::EncodeSpan(int mcus) {
    const auto eachBlock = [&](auto visit) {
        for (int c = 0; c < params_.componentCount; ++c) {
            const Component& component = params_.components[c];
            for (int y = 0; y < component.down; ++y) {
                for (int x = 0; x < component.across; ++x) visit(c, x, y);
            }
        }
    };
    Block* block = blocks_.data();
    for (int mcu = 0; mcu < mcus; ++mcu) {
        eachBlock([&](int c, int x, int y) {
            // Blocks lie side by side in a component's rows: MCU 3 of a component two blocks
            // across, at x = 1, starts at sample (3 * 2 + 1) * 8 = 56.
            const int16_t* samples =
                sampler_.Row(c, y * kBlockSide) + (mcu * params_.components[c].across + x) * kBlockSide;
            JpegForwardDct(samples, Sampler::kStride, coders_[c].quantiser, *block++);
        });
    }
    block = blocks_.data();
    for (int mcu = 0; mcu < mcus; ++mcu, block += mcuEncoders_.size()) {
        entropy_.EncodeMcu(block, mcuEncoders_);
        // An interval of 0 means no restarts, and the counter then stays at 0. With an interval of
        // 4 the marker follows the fourth MCU, when the count reaches 0.
        if (mcusToRestart_ == 0 || --mcusToRestart_ > 0) continue;
        entropy_.JpegWriteMarker(kRst0 + restartNumber_);
        restartNumber_ = (restartNumber_ + 1) % kRestartMarkers;
        StartInterval();
    }
    entropy_.Commit();
}

}  // namespace mivo::jpeg
