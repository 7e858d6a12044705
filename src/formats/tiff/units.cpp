/*
 * Turns the stored bytes of a strip or tile into rows of bitmap pixels. A UnitReader keeps one
 * PlaneDecoder per plane: Start points each of them at its own byte range, and NextRow then
 * decodes a row, undoes the predictor, interleaves the planes and converts CMYK or 12-bit grey.
 * Start has to come before the first row of a unit, and rows can only be taken in order, since the
 * decoders carry their state along. The page and the unit ranges are held by reference and must
 * outlive the reader.
 */
#include "formats/tiff/units.h"

#include "core/lines.h"
#include "core/pixels.h"
#include "core/planes.h"
#include "fileio/row_builder.h"

namespace mivo::tiff {
namespace {

CcittCoding CodingOf(const Page& page) {
    if (page.compression == CompressionHuffman) return CcittCoding::ModifiedHuffman;
    if (page.compression == CompressionT6) return CcittCoding::Group4;
    return page.t4Options & T4TwoDimensional ? CcittCoding::Group3TwoD : CcittCoding::Group3;
}

// To the fax codings, any value but the usual one means the other order.
bool IsLsbFirst(const Page& page) {
    return IsFax(page.compression) ? page.fillOrder != FillOrderMsbFirst : page.fillOrder == FillOrderLsbFirst;
}

// An empty optional means that the decoder was not in use, so it is built; otherwise the existing
// one is reused for the next unit.
template <class Decoder>
void Restart(std::optional<Decoder>& decoder, ChunkSource& source) {
    if (decoder) {
        decoder->Restart(source);
    } else {
        decoder.emplace(source);
    }
}

// Adds each pixel to the next, in fields whose top bits are `TopBits`: no carry may cross from one into another.
template <int Bits, uint32_t TopBits>
void Accumulate(ByteSpan row) {
    uint32_t sum = RawPixel<Bits>::Get(row.data(), 0);
    // For 0x4210 this gives 0x7FFF & ~0x4210 = 0x3DEF. For 0x80808080 the doubling wraps to 0, and
    // the subtraction then sets all 32 bits, as needed.
    const uint32_t lowBits = (std::bit_floor(TopBits) * 2 - 1) & ~TopBits;
    for (size_t x = 1; x < row.size() / (Bits / 8); ++x) {
        const uint32_t step = RawPixel<Bits>::Get(row.data(), x);
        // The low bits are added with the top bits cleared, so a carry stops in the top bit of its
        // own field. The XOR then adds the top bits and drops their carry: 0xF0 + 0x20 gives 0x90
        // ^ 0x80 = 0x10.
        sum = ((sum & lowBits) + (step & lowBits)) ^ ((sum ^ step) & TopBits);
        RawPixel<Bits>::Put(row.data(), x, sum);
    }
}

// TIFF 6.0, section 14. Rows of fewer than 8 bits are taken as they are.
void UndoPredictor(ByteSpan row, int bits) {
    switch (bits) {
        case 8: return Accumulate<8, 0x80>(row);
        case 16: return Accumulate<16, 0x4210>(row);
        case 24: return Accumulate<24, 0x808080>(row);
        case 32: return Accumulate<32, 0x80808080>(row);
        default: return;
    }
}

// Black is taken off white first, then each ink, stopping at 0: inks 100, 0, 200 with black 60
// leave 195, and so 95, 195, 0. The exchange also clears the fourth byte.
void CmykToRgb(ByteSpan row) {
    for (size_t i = 0; i < row.size(); i += 4) {
        const int white = 255 - std::exchange(row[i + 3], 0);
        for (uint8_t& ink : row.subspan(i, 3)) ink = static_cast<uint8_t>(std::max(white - ink, 0));
    }
}

// Works in place: x never passes 2 * x, so no sample is overwritten before it is read. 0x0ABC
// becomes 0xAB, and samples above 12 bits are held at 255.
ByteView NarrowGrey(ByteSpan row, std::endian order) {
    const size_t high = order == std::endian::big ? 0 : 1;
    for (size_t x = 0; x < row.size() / 2; ++x) {
        const int sample = row[2 * x + high] << 8 | row[2 * x + 1 - high];
        row[x] = static_cast<uint8_t>(std::min(sample >> (kWideGreyBits - 8), 255));
    }
    return row.first(row.size() / 2);
}

}  // namespace

// The LZW decoders have to wait for Start, as their variant shows only in the data of a unit.
PlaneDecoder::PlaneDecoder(Stream& file, const Page& page) : page_(page), in_(file) {
    if (page.IsCcitt()) ccitt_.emplace(CcittFormat{CodingOf(page), page.unitWidth});
}

void PlaneDecoder::Start(FileRange unit) {
    in_.Select(unit.offset, unit.size);
    if (ccitt_) ccitt_->Start(in_);
    if (page_.compression == CompressionLzw) StartLzw();
}

// The clear code that begins a strip shows from which end of the byte it was written.
void PlaneDecoder::StartLzw() {
    // The clear code is 256 in 9 bits. Written from the low end it gives the bytes 0x00 and 0x01,
    // from the high end 0x80. One decoder is always reset, because DecodeRow goes by which of the
    // two exists.
    const ByteView head = in_.Peek(2);
    if (head.size() == 2 && head[0] == 0 && (head[1] & 1)) {
        lzw_.reset();
        Restart(oldLzw_, in_);
    } else {
        oldLzw_.reset();
        Restart(lzw_, in_);
    }
}

void PlaneDecoder::DecodeRow(ByteSpan row) {
    switch (page_.compression) {
        case CompressionNone: return in_.Read(row);
        case CompressionPackBits: return UnpackBits(in_, RowBuilder(row, RowBuilder::kDropOverrun), Count128::Nothing);
        default:
            if (ccitt_) return ccitt_->DecodeRow(row);
            Require(lzw_ ? lzw_->Read(row) : oldLzw_ && oldLzw_->Read(row), ErrBadCodeData);
    }
}

bool PlaneDecoder::Exhausted() const {
    return (page_.compression == CompressionNone || page_.compression == CompressionPackBits) && in_.AtEnd();
}

size_t UnitReader::ReversedStream::ReadAt(int64_t offset, ByteSpan bytes) {
    const size_t count = inner.ReadAt(offset, bytes);
    for (uint8_t& byte : bytes.first(count)) byte = kReversedBits[byte];
    return count;
}

// Samples of 12-bit grey arrive as two bytes, so their row is sized for 16 bits. The plane row has
// one byte per pixel, which fits separate planes of 8-bit samples only.
UnitReader::UnitReader(ByteReader& in, const Page& page, std::span<const FileRange> units)
    : page_(page),
      units_(units),
      byteOrder_(in.ByteOrder()),
      planeCount_(page.Planes()),
      reversed_(in.Input()),
      row_(RowBytes(page.unitWidth, page.bits == kWideGreyBits ? 16 : page.bits)),
      planeRow_(planeCount_ > 1 ? page.unitWidth : 0) {
    Stream& file = IsLsbFirst(page) ? reversed_ : in.Input();
    for (int plane = 0; plane < planeCount_; ++plane) planes_.at(plane) = MakeOwned<PlaneDecoder>(file, page);
}

void UnitReader::Start(size_t unit) {
    Require(unit < Count(), ErrRead);
    // The ranges run plane by plane: with 3 planes of 10 strips, strip 4 of plane 2 is range 24.
    for (int plane = 0; plane < planeCount_; ++plane) planes_[plane]->Start(units_[plane * Count() + unit]);
}

ByteView UnitReader::NextRow() {
    if (planeCount_ == 1) {
        ReadSamples(*planes_[0], row_);
    } else {
        Interleave();
    }
    // Needs all four inks of a pixel side by side, so it follows the interleaving.
    if (page_.bits == 32 && page_.photometric == PhotometricSeparated) CmykToRgb(row_);
    return page_.bits == kWideGreyBits ? NarrowGrey(row_, byteOrder_) : row_;
}

void UnitReader::ReadSamples(PlaneDecoder& plane, ByteSpan samples) const {
    plane.DecodeRow(samples);
    // Separate planes are differenced on their own: 24 bits in 3 planes are undone as 8-bit rows,
    // but as whole 24-bit pixels if chunky.
    if (page_.predictor == PredictorHorizontal) UndoPredictor(samples, page_.bits / planeCount_);
}

void UnitReader::Interleave() {
    for (int plane = 0; plane < planeCount_; ++plane) {
        ReadSamples(*planes_[plane], planeRow_);
        SpreadPlane(planeRow_, row_, plane, planeCount_);
    }
}

}  // namespace mivo::tiff
