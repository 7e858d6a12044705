/*
 * Turns coded scans into bands of pixels. JpegDecompressRows starts a picture when none is under
 * way, then walks a band span by span, transforming blocks from the store and painting the part
 * inside the region. A sequential frame refills one row of the store just before each span is
 * transformed, while a multi-scan frame has its scans decoded by StartPicture beforehand. Markers
 * between scans update the shared params, so tables are taken from them anew for each scan.
 */
#include "jpeg/decoder.h"

#include "core/pixels.h"
#include "jpeg/jfif.h"

namespace mivo::jpeg {

Decoder::Decoder(ByteReader& in, JpegParams& params, const DecodeOptions& options)
    : in_(in),
      params_(params),
      layout_(options.layout),
      geometry_(params, options.band, BitsOf(layout_)),
      region_(options.region & geometry_.Picture()),
      painter_(params, layout_),
      scans_(in, params),
      progression_(params.componentCount, options.display),
      store_(params, StoredMcus()) {
    // Painting starts on a whole byte: at 4 bits a pixel, a left edge of 3 is bit 12 and is
    // refused, while 4 is bit 16.
    Require(!region_.Empty() && int64_t{region_.left} * BitsOf(layout_) % 8 == 0, ErrJpegRegion);
}

Size Decoder::StoredMcus() const {
    const Size mcu = geometry_.Mcu();
    if (!params_.multiScan) return {kMaxSpanWidth / mcu.width, 1};
    // A picture of 100 x 50 with MCUs of 16 x 16 needs 7 x 4, so the input must have at least 4
    // bytes.
    const Size mcus = {CeilDiv(params_.size.width, mcu.width), CeilDiv(params_.size.height, mcu.height)};
    // Each takes at least a bit, so a small file cannot ask for a large store.
    Require(int64_t{mcus.width} * mcus.height <= 8 * in_.Size(), ErrJpegData);
    return mcus;
}

std::optional<Rect> Decoder::JpegDecompressRows(ByteSpan pixels, int stride) {
    Rect band;
    do {
        if ((!begun_ || geometry_.Done()) && !StartPicture()) return std::nullopt;
        band = geometry_.Band() & region_;
        const auto lineAt = [&](int y) { return int64_t{y - band.top} * stride; };
        // The last line needs only its pixels, not a full stride: three lines of 90 bytes at a
        // stride of 100 take 290.
        Require(band.Empty() || lineAt(band.bottom - 1) + RowBytes(band.Width(), BitsOf(layout_)) <= std::ssize(pixels),
                ErrBadParameter);

        geometry_.WalkBand([&](const Rect& span, bool startsTile) {
            // Spans outside the region are decoded too, since the coded data can only be read in
            // sequence; just their transform and painting are left out.
            if (!params_.multiScan && span.top < params_.size.height) {  // a last strip has no lines of padding
                if (startsTile) StartTile();
                scans_.DecodeRow(store_, 0, span.Width() / geometry_.Mcu().width);
            }
            const Rect part = span & band;
            if (part.Empty()) return;
            Transform(span);
            painter_.Paint(span, part, &pixels[lineAt(part.top)], band.left, stride);
        });
    } while (band.Empty());
    return Rect{band.left - region_.left, band.top - region_.top, band.right - region_.left, band.bottom - region_.top};
}

// Decodes scans up to the next that is to be shown, or to the last. False when none is left.
bool Decoder::StartPicture() {
    // The first picture uses the scan already described in the params; later ones must find
    // theirs.
    if (std::exchange(begun_, true) && !FindNextScan()) return false;
    geometry_.Rewind();
    bool show = false;
    do {
        show = progression_.Add(params_.scan);
        // A table may be redefined between scans, so the components of this scan get theirs afresh
        // and the others keep what they had.
        for (const int c : params_.scan.Components())
            dequantisers_[c] = Dequantiser(params_.QuantTableOf(params_.components[c]));
        scans_.StartScan();
        if (params_.multiScan) DecodeScan();
    } while (!show && FindNextScan());
    return true;
}

// A frame may end, with EOI or with the input, after any scan once every component has begun; data that stop inside a
// scan have been cut short, which the scan decoder finds.
bool Decoder::FindNextScan() {
    if (ended_ || progression_.Complete()) return false;
    scans_.SkipRestOfScan();
    ended_ = !JpegReadInterScanMarkers(in_, params_);
    Require(!ended_ || progression_.AllHaveBegun(), ErrJpegData);
    return !ended_;
}

void Decoder::DecodeScan() {
    // Only the first scan selects a range of the input; later ones go on from where the markers
    // ended.
    if (tilesStarted_ == 0) {
        StartTile();
    } else {
        scans_.JpegStartDecodeSegment();
    }
    const Size mcu = geometry_.Mcu();
    const Component& alone = params_.components[params_.scan.components[0]];
    // A scan of one component is coded in single blocks without the padding to whole MCUs. With
    // MCUs of 16 x 16 and a component of 2 x 2 blocks the unit is 8 x 8, so a width of 100 has 13
    // blocks to a row, not 14.
    const Size unit = params_.scan.componentCount > 1 ? mcu : Size{mcu.width / alone.across, mcu.height / alone.down};
    for (int row = 0; row < CeilDiv(params_.size.height, unit.height); ++row) {
        scans_.DecodeRow(store_, row, CeilDiv(params_.size.width, unit.width));
    }
}

void Decoder::StartTile() {
    Require(tilesStarted_ < params_.tiles.size(), ErrJpegData);
    const FileRange tile = params_.tiles[tilesStarted_++];
    in_.Select(tile.offset, tile.size);
    scans_.JpegStartDecodeSegment();
}

void Decoder::Transform(const Rect& span) {
    const Size mcu = geometry_.Mcu();
    // The store of a sequential frame holds just the current span, from its first block on; that
    // of a multi-scan frame is indexed by place in the picture.
    const int column = params_.multiScan ? span.left / mcu.width : 0;
    const int row = params_.multiScan ? span.top / mcu.height : 0;
    for (int c = 0; c < params_.componentCount; ++c) {
        const Component& component = params_.components[c];
        const int count = span.Width() / mcu.width * component.across;
        for (int y = 0; y < component.down; ++y) {
            const Block* blocks = store_.Row(c, row * component.down + y) + column * component.across;
            int16_t* samples = painter_.Row(c, y * kBlockSide);
            for (int x = 0; x < count; ++x)
                JpegInverseDct(blocks[x], dequantisers_[c], samples + x * kBlockSide, Painter::kStride);
        }
    }
}

}  // namespace mivo::jpeg
