/*
 * Writes the TIFF side of a JPEG-coded page: first the directory with the values and coding tables
 * it points at, later the places of the tiles. TiffJpegWriteIfd runs before any tile is coded and
 * leaves room for the tile arrays; TiffJpegWriteTileArrays runs after the last one and fills them.
 * The two share the PageWriter and one layout rule: the arrays end exactly where the first tile
 * begins.
 */
#include "formats/tiff/comments.h"
#include "jpeg/geometry.h"
#include "jpeg/tiff_jpeg.h"

namespace mivo::jpeg {
namespace {

using namespace tiff;

void AddPictureEntries(PageWriter& page, const JpegParams& params) {
    const bool grey = params.componentCount == 1;
    page.AddLong(Tag::NewSubfileType, 0);
    page.AddLong(Tag::ImageWidth, params.size.width);
    page.AddLong(Tag::ImageLength, params.size.height);
    // One value fits in the entry itself. For three components WritePictureValues later turns the
    // entry into an offset.
    page.Add(Tag::BitsPerSample, Type::Short, params.componentCount, kBitsPerSample);
    page.AddShort(Tag::Photometric, grey ? PhotometricBlackIsZero : PhotometricYCbCr);
    page.AddShort(Tag::Orientation, params.topDown ? OrientationTopLeft : OrientationBottomRight);
    page.AddShort(Tag::SamplesPerPixel, params.componentCount);
    page.Add(Tag::XResolution, Type::Rational, 1);
    page.Add(Tag::YResolution, Type::Rational, 1);
    page.AddShort(Tag::PlanarConfiguration, PlanarChunky);
    // TIFF counts none, inch and centimetre from 1 and JFIF from 0, so the sum holds only while
    // DensityUnits keeps that order.
    page.AddShort(Tag::ResolutionUnit, UnitNone + static_cast<uint32_t>(params.density.units));
    if (grey) return;
    // Two shorts share the field, the first in the low half: 2 across and 1 down give 2 | 65536 =
    // 65538.
    page.Add(Tag::YCbCrSubSampling, Type::Short, 2, params.components[0].across | params.components[0].down << 16);
    page.AddShort(Tag::YCbCrPositioning, kCosited);
    page.Add(Tag::ReferenceBlackWhite, Type::Rational, kYCbCrReference.size());
}

void AddCodingEntries(PageWriter& page, const JpegParams& params) {
    page.AddShort(Tag::Compression, CompressionJpeg);
    page.AddSize(Tag::TileWidth, NominalTileSize(params).width);
    page.AddSize(Tag::TileLength, NominalTileSize(params).height);
    for (const Tag tag : {Tag::TileOffsets, Tag::TileByteCounts})
        page.Add(tag, Type::Long, CheckedSize(TileCount(params)));
    page.AddShort(Tag::JpegProc, kBaselineProcess);
    page.AddShort(Tag::JpegRestartInterval, params.restartInterval);
    for (const Tag tag : {Tag::JpegQTables, Tag::JpegDcTables, Tag::JpegAcTables}) {
        page.Add(tag, Type::Long, params.componentCount);
    }
}

// The bits and the references have their place in a grey page too, though nothing points at them there.
void WritePictureValues(PageWriter& page, const JpegParams& params) {
    const bool grey = params.componentCount == 1;
    if (!grey) page.PointHere(Tag::BitsPerSample);
    for (int c = 0; c < params.componentCount; ++c) page.Out().U16(kBitsPerSample);
    page.PointHere(Tag::ReferenceBlackWhite);
    for (const uint32_t numerator : grey ? kGreyReference : kYCbCrReference) {
        page.Out().U32(numerator);
        page.Out().U32(1);
    }
    // A TIFF rational is unsigned, so a negative density is stored as 0.
    page.WriteRational(Tag::XResolution, std::max(params.density.x, 0));
    page.WriteRational(Tag::YResolution, std::max(params.density.y, 0));
}

Bytes StoredTable(const JpegParams& params, const Component& component, Tag tag) {
    if (tag == Tag::JpegQTables) {
        const QuantTable& table = params.QuantTableOf(component);
        return {table.begin(), table.end()};
    }
    const HuffmanTable& table =
        params.HuffmanTableOf(component, tag == Tag::JpegDcTables ? TableClass::Dc : TableClass::Ac);
    // The counts and then the symbols, with no length in front: 16 counts and 12 symbols take 28
    // bytes.
    Bytes bytes(table.counts.size() + table.SymbolCount());
    std::ranges::copy(table.Symbols(), std::ranges::copy(table.counts, bytes.begin()).out);
    return bytes;
}

// An offset for each component, and then a table for each.
void WriteTables(PageWriter& page, const JpegParams& params, Tag tag) {
    // With three components and Here() at 1000, the array fills 1000 to 1011 and the first table
    // starts at 1012.
    uint32_t offset = page.Here() + params.componentCount * sizeof(uint32_t);
    // A single offset fits in the entry, which then names the table itself and passes over the
    // array of one.
    page.Set(tag, params.componentCount == 1 ? offset : page.Here());
    for (const Component& component : params.Components()) {
        page.Out().U32(offset);
        // Must grow by just what the loop below writes. Components that share a table each get a
        // copy of it.
        offset += StoredTable(params, component, tag).size();
    }
    for (const Component& component : params.Components()) page.Out().Write(StoredTable(params, component, tag));
}

}  // namespace

void TiffJpegWriteIfd(PageWriter& page, const JpegParams& params, Comments comments) {
    AddPictureEntries(page, params);
    AddCodingEntries(page, params);
    if (comments == Comments::FromSlots) AddCommentEntries(page);
    page.Reserve();
    WritePictureValues(page, params);
    if (comments == Comments::FromSlots) WriteCommentTexts(page, CommentPadding::None);
    for (const Tag tag : {Tag::JpegQTables, Tag::JpegDcTables, Tag::JpegAcTables}) WriteTables(page, params, tag);

    page.PointHere(Tag::TileOffsets);  // at the array, or at the only tile
    // A single tile needs no arrays, and its data must start right here. Six tiles take two arrays
    // of 24 bytes, offsets first.
    if (const int64_t tiles = TileCount(params); tiles > 1) {
        page.Out().Zeros(tiles * sizeof(uint32_t));
        page.PointHere(Tag::TileByteCounts);
        page.Out().Zeros(tiles * sizeof(uint32_t));
    }
    page.Rewrite();
}

void TiffJpegWriteTileArrays(PageWriter& page, std::span<const FileRange> tiles) {
    if (tiles.size() == 1) {
        page.Update(Tag::TileOffsets, tiles[0].offset);
        page.Update(Tag::TileByteCounts, tiles[0].size);
    } else {
        // Counts back from the first tile: with six tiles and the first at 1048, the offsets go to
        // 1000 and the sizes to 1024. Anything written between the arrays and that tile would
        // break this.
        page.Out().Patch(tiles[0].offset - 2 * tiles.size() * sizeof(uint32_t), [&] {
            for (const FileRange& tile : tiles) page.Out().U32(tile.offset);
            for (const FileRange& tile : tiles) page.Out().U32(tile.size);
        });
    }
    page.LinkIn();
}

}  // namespace mivo::jpeg
