/*
 * Translates between the container's header and JpegParams. Reading checks the fixed fields,
 * passes a stamp on as an APP0 marker, skips a palette and leaves the rest of the input as a
 * single tile. Writing puts the same fields out in the same order, followed by the stamp and then
 * the palette, so a change to one side needs its match in the other.
 */
#include "jpeg/container.h"

#include "fileio/color_table.h"
#include "jpeg/markers.h"
#include "jpeg/stamp_block.h"

namespace mivo::jpeg {
namespace {

constexpr std::string_view kMagic = "MIVO";

struct MivoContainerHeader {
    // Magic 4, a zero byte, parts and coding 1 each, resolution 4, reserved 5, size 4, bits and
    // order 1 each, quality factor 2.
    static constexpr size_t kSize = 24;
    static constexpr int kReservedSize = 5;
    static constexpr uint8_t kHasPalette = 0x01, kHasStamp = 0x10;      // in `parts`
    static constexpr uint8_t kSamplingMask = 0x70, kHalfHeight = 0x80;  // in `coding`
    static constexpr uint8_t kTopDown = 0x20;                           // in `order`

    uint8_t parts;
    uint8_t coding;
    Size resolution;
    Size size;
    uint8_t bits;
    uint8_t order;
    int qualityFactor;
};
using Header = MivoContainerHeader;

// In the order of Sampling.
constexpr std::array<uint8_t, 4> kSamplingCodes = {0x60, 0x00, 0x20, 0x10};

Header ReadFields(ByteReader& in) {
    Require(in.Peek(Header::kSize).size() == Header::kSize, ErrJpegStream);
    Require(in.Match(kMagic), ErrBadFormat);
    in.Skip(1);
    // Braces evaluate their reads from left to right, as the byte order needs; function arguments
    // would not promise that.
    Header header = {in.U8(), in.U8(), {in.U16(), in.U16()}};
    in.Skip(Header::kReservedSize);
    header.size = {in.U16(), in.U16()};
    header.bits = in.U8();
    header.order = in.U8();
    header.qualityFactor = in.U16();
    return header;
}

}  // namespace

JpegParams MivoReadHeader(ByteReader& in, JpegMarkerCallback callback) {
    const auto ending = in.EndGives(ErrJpegStream);
    const Header header = ReadFields(in);
    // The index of the code found is the Sampling. A coding of 0xA0 masks to 0x20, index 2, and
    // its top bit separately means half height; 0x30 is in no entry and is refused.
    const auto code = std::ranges::find(kSamplingCodes, header.coding & Header::kSamplingMask);
    Require(code != kSamplingCodes.end() && header.bits != 1, ErrBadFormat);
    const auto sampling = static_cast<Sampling>(code - kSamplingCodes.begin());

    JpegParams params = JpegSetDefaultParams(JpegVariantContainer, header.size, sampling, header.qualityFactor);
    params.topDown = header.order & Header::kTopDown;
    params.halfHeight = header.coding & Header::kHalfHeight;
    // A zero on either axis leaves the default density in place.
    if (const auto [x, y] = header.resolution; x != 0 && y != 0) params.density = {DensityUnits::PerInch, x, y};
    if (header.parts & Header::kHasStamp) {
        // The stamp's own header comes first because it tells how long the body is.
        const StampBlock stamp = StampBlock::Of(in.Take(StampBlock::kHeaderSize));
        callback(kApp0, stamp.With(in.Take(stamp.BodySize())));
    }
    if (header.parts & Header::kHasPalette) in.Skip(StampBlock::kPaletteSize);
    // Taken only after the optional parts, so that the position is that of the first coded byte.
    params.tiles = {{in.Position(), in.Remaining()}};
    return params;
}

void MivoWriteHeader(ByteWriter& out, const JpegParams& params, ByteView stamp, PaletteView palette) {
    const Size resolution = params.density.DotsPerInch();
    out.Text(kMagic);
    out.U8(0);
    // These flags must agree with the blocks written at the end, or a reader would take the wrong
    // bytes for coded data.
    out.U8((stamp.empty() ? 0 : Header::kHasStamp) | (palette.empty() ? 0 : Header::kHasPalette));
    out.U8(kSamplingCodes[static_cast<int>(SamplingOf(params))] | (params.halfHeight ? Header::kHalfHeight : 0));
    // The field has 16 bits: 70000 is stored as 65535 instead of wrapping to 4464.
    out.U16(std::clamp(resolution.width, 0, UINT16_MAX));
    out.U16(std::clamp(resolution.height, 0, UINT16_MAX));
    out.Zeros(Header::kReservedSize);
    out.U16(params.size.width);
    out.U16(params.size.height);
    out.U8(kBitsPerSample * params.componentCount);
    out.U8(params.topDown ? Header::kTopDown : 0);
    out.U16(params.qualityFactor);
    out.Write(stamp);
    WriteColorTable(out, palette, EntryLayout::Rgb);
}

}  // namespace mivo::jpeg
