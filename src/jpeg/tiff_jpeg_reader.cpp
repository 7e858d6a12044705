#include "jpeg/tiff_jpeg.h"

#include "jpeg/markers.h"

namespace mivo::jpeg {
namespace {

using namespace tiff;

class IfdReader {
public:
    IfdReader(ByteReader& in, int page) : in_(in), directory_(ReadDirectory(in, page, 0)), order_(in.ByteOrder()) {}

    JpegParams Read(JpegMarkerCallback callback);

private:
    const Entry* FindSingle(Tag tag) const;
    uint32_t Single(Tag tag, uint32_t absent) const;
    Vector<uint32_t> Values(Tag tag, Tag otherName = {});
    Vector<uint32_t> PerComponent(Tag tag);
    bool IsLegacy() const;

    void CheckKind() const;
    void ReadComponents();
    int ReadReference(int components);
    void ReadPlacement();
    int ReadResolution(Tag tag);
    void ReadTiling();
    Vector<FileRange> LocateTiles();
    void ReadTables();
    HuffmanTable ReadHuffmanTable(uint32_t offset, TableClass kind);
    bool ReadEmbeddedStream(uint32_t offset, JpegMarkerCallback callback);
    bool FirstTileStartsWithScan();
    void PlaceEmbeddedData(Vector<FileRange> tiles);

    ByteReader& in_;
    Directory directory_;
    std::endian order_;
    JpegParams params_{.variant = JpegVariantTiff};
};

const Entry* IfdReader::FindSingle(Tag tag) const {
    const Entry* entry = directory_.Find(tag);
    Require(!entry || entry->count == 1, ErrBadFormat);
    return entry;
}

uint32_t IfdReader::Single(Tag tag, uint32_t absent) const {
    const Entry* entry = FindSingle(tag);
    return entry ? entry->value : absent;
}

Vector<uint32_t> IfdReader::Values(Tag tag, Tag otherName) {
    const Entry* entry = directory_.Find(tag);
    if (!entry && otherName != Tag{}) entry = directory_.Find(otherName);
    return entry ? ReadValues(in_, *entry) : Vector<uint32_t>();
}

// A single value serves them all. Empty without the entry.
Vector<uint32_t> IfdReader::PerComponent(Tag tag) {
    Vector<uint32_t> values = Values(tag);
    Require(values.size() <= 1 || values.size() >= params_.componentCount, ErrBadFormat);
    if (!values.empty()) values.resize(params_.componentCount, uint32_t{values[0]});
    return values;
}

// Files from before TIFF 6.0 was final: whole numbers for rationals, and the opposite row order.
bool IfdReader::IsLegacy() const {
    const Entry* reference = directory_.Find(Tag::ReferenceBlackWhite);
    return reference && reference->type == Type::Long && directory_.Find(Tag::JpegLegacyMarker);
}

JpegParams IfdReader::Read(JpegMarkerCallback callback) {
    CheckKind();
    ReadComponents();
    ReadPlacement();
    ReadTiling();
    const uint32_t stream = Single(Tag::JpegInterchangeFormat, 0);
    if (stream == 0 || !ReadEmbeddedStream(stream, callback)) ReadTables();
    return std::move(params_);
}

void IfdReader::CheckKind() const {
    Require(Single(Tag::Compression, CompressionNone) == CompressionJpeg &&
                Single(Tag::PlanarConfiguration, PlanarChunky) == PlanarChunky &&
                Single(Tag::JpegProc, kBaselineProcess) <= kBaselineProcess &&
                Single(Tag::YCbCrPositioning, kCosited) == kCosited && !directory_.Find(Tag::YCbCrCoefficients),
            ErrBadFormat);
}

void IfdReader::ReadComponents() {
    const uint32_t samples = Single(Tag::SamplesPerPixel, 1);
    const uint32_t photometric = Single(Tag::Photometric, PhotometricBlackIsZero);
    Require(samples == 1 || samples == 3 || samples == 4, ErrBadFormat);
    Require(photometric <= PhotometricRgb || photometric == PhotometricSeparated || photometric == PhotometricYCbCr,
            ErrBadFormat);

    Vector<uint32_t> factors(2, photometric == PhotometricYCbCr ? 2 : 1);
    if (const Entry* entry = directory_.Find(Tag::YCbCrSubSampling)) {
        Require(entry->type == Type::Short && entry->count == factors.size(), ErrBadFormat);
        factors = ReadValues(in_, *entry);
        Require(std::ranges::all_of(factors, IsFactor), ErrBadFormat);
    }
    const int count = ReadReference(static_cast<int>(samples));
    SetComponents(params_, count, count == 1 ? 1 : factors[0], count == 1 ? 1 : factors[1]);
    for (const uint32_t bits : PerComponent(Tag::BitsPerSample)) Require(bits == kBitsPerSample, ErrBadFormat);
}

// Only the full range of levels is decoded. A reference without chroma makes the picture grey.
int IfdReader::ReadReference(int components) {
    const Entry* entry = directory_.Find(Tag::ReferenceBlackWhite);
    if (!entry) return components;
    Require((entry->type == Type::Long || entry->type == Type::Rational) && entry->count == kGreyReference.size(),
            ErrBadFormat);
    const Vector<uint32_t> values = ReadValues(in_, *entry);
    std::array<uint32_t, kGreyReference.size()> numerators{};
    for (size_t i = 0; i < numerators.size(); ++i) {
        numerators[i] = values[i * values.size() / numerators.size()];
        Require(numerators[i] == kYCbCrReference[i] || numerators[i] == kGreyReference[i], ErrBadFormat);
    }
    if (numerators == kYCbCrReference) return components;
    // Bare data of several samples interleave their blocks, which would decode to noise as one component, whether the
    // reference is the grey one or a mixture such as that of RGB. An embedded stream counts its components itself.
    Require(components == 1 || directory_.Find(Tag::JpegInterchangeFormat), ErrBadFormat);
    return 1;
}

void IfdReader::ReadPlacement() {
    params_.page = directory_.page;
    params_.size = {ToInt(Single(Tag::ImageWidth, 0)), ToInt(Single(Tag::ImageLength, 0))};

    const uint32_t orientation = Single(Tag::Orientation, OrientationTopLeft);
    const bool known = orientation >= OrientationTopLeft && orientation <= OrientationLeftBottom;
    params_.topDown = (known && !IsBottomUp(orientation)) != IsLegacy();

    const uint32_t unit = Single(Tag::ResolutionUnit, UnitNone);
    if (unit == UnitInch) params_.density.units = DensityUnits::PerInch;
    if (unit == UnitCentimetre) params_.density.units = DensityUnits::PerCentimetre;
    params_.density.x = ReadResolution(Tag::XResolution);
    params_.density.y = ReadResolution(Tag::YResolution);
}

int IfdReader::ReadResolution(Tag tag) {
    const Entry* entry = FindSingle(tag);
    return entry ? ToInt(IsLegacy() ? ReadValues(in_, *entry)[0] : ReadRational(in_, *entry)) : 0;
}

void IfdReader::ReadTiling() {
    const Size size = params_.size;
    Size tile = {ToInt(Single(Tag::TileWidth, kOneTile)),
                 ToInt(Single(Tag::TileLength, Single(Tag::RowsPerStrip, kOneTile)))};
    Require(tile.width >= size.width || tile.height >= size.height || tile.height % kBlockSide == 0, ErrBadFormat);
    if (tile.width >= std::max<int>(size.width, UINT16_MAX)) tile.width = kOneTile;
    params_.tileSize = tile;
    params_.tiles = LocateTiles();
    params_.restartInterval = ToInt(Single(Tag::JpegRestartInterval, 0));
}

Vector<FileRange> IfdReader::LocateTiles() {
    const Vector<uint32_t> offsets = Values(Tag::TileOffsets, Tag::StripOffsets);
    const Vector<uint32_t> sizes = Values(Tag::TileByteCounts, Tag::StripByteCounts);
    Require(sizes.empty() || sizes.size() == offsets.size(), ErrBadFormat);
    // The size of a lone tile is unknown in a stream whose writer could not go back to it.
    const bool sized = !sizes.empty() && (sizes.size() > 1 || (sizes[0] != 0 && !IsLegacy()));
    Vector<FileRange> tiles(offsets.size());
    for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = {offsets[i], sized ? sizes[i] : in_.Size()};
    return tiles;
}

void IfdReader::ReadTables() {
    const Vector<uint32_t> quant = PerComponent(Tag::JpegQTables);
    const Vector<uint32_t> dc = PerComponent(Tag::JpegDcTables);
    const Vector<uint32_t> ac = PerComponent(Tag::JpegAcTables);
    if (!dc.empty()) params_.dcTables = {};
    if (!ac.empty()) params_.acTables = {};
    for (int c = 0; c < params_.componentCount; ++c) {
        Component& component = params_.components[c];
        if (!quant.empty()) {
            in_.Seek(quant[c]);
            std::ranges::copy(in_.Take(kBlockSize), params_.quantTables[component.quantSlot = c].emplace().begin());
        }
        if (!dc.empty())
            component.dcSlot = ShareSlot(params_.dcTables, ReadHuffmanTable(dc[c], TableClass::Dc), ErrBadFormat);
        if (!ac.empty())
            component.acSlot = ShareSlot(params_.acTables, ReadHuffmanTable(ac[c], TableClass::Ac), ErrBadFormat);
    }
}

HuffmanTable IfdReader::ReadHuffmanTable(uint32_t offset, TableClass kind) {
    HuffmanTable table;
    in_.Seek(offset);
    in_.Read(table.counts);
    JpegCheckTable(table, kind);
    CopyBytes(table.symbols, in_.Take(table.SymbolCount()));
    return table;
}

// The stream's headers hold over the directory, if they go as far as a scan. False if they do not. They end at the
// stream's length, where that is given: some writers put only the tables and the frame there, and the scan's header at
// the start of the first strip, and then each strip is coded data of its own.
bool IfdReader::ReadEmbeddedStream(uint32_t offset, JpegMarkerCallback callback) {
    JpegParams stream = params_;
    // A length of more than one value is ignored, and the headers then run on to their scan.
    const Entry* lengthEntry = directory_.Find(Tag::JpegInterchangeFormatLength);
    const uint32_t length = lengthEntry && lengthEntry->count == 1 ? lengthEntry->value : 0;
    in_.Seek(offset);
    Require(JfifFindStart(in_), ErrBadFormat);
    MarkerSummary summary =
        JfifReadMarkers(in_, stream, callback, length != 0 ? int64_t{offset} + length : kUnknownEnd);
    if (!summary.hasScan && FirstTileStartsWithScan()) summary.hasScan = JfifReadMarkers(in_, stream, callback).hasScan;
    in_.SetByteOrder(order_);
    if (!summary.hasScan) return false;
    std::swap(params_, stream);
    if (summary.tableSegments < 2) ReadTables();
    PlaceEmbeddedData(std::move(stream.tiles));
    return true;
}

// Whether the first tile begins with a scan's header; the input is then there.
bool IfdReader::FirstTileStartsWithScan() {
    if (params_.tiles.empty()) return false;
    in_.Seek(params_.tiles[0].offset);
    const ByteView head = in_.Peek(2);
    return head.size() == 2 && head[0] == kMarkerPrefix && head[1] == kSos;
}

// The data run on behind the stream's headers, unless the directory cuts them into tiles or puts them further on.
void IfdReader::PlaceEmbeddedData(Vector<FileRange> tiles) {
    const int64_t start = params_.tiles[0].offset;
    if (params_.multiScan || tiles.size() <= 1) params_.tileSize = {kOneTile, kOneTile};
    if (params_.multiScan || tiles.empty() || (tiles.size() == 1 && tiles[0].offset <= start)) return;
    const int64_t end = tiles[0].offset + tiles[0].size;
    if (tiles[0].offset < start && start < end) tiles[0] = {start, end - start};
    params_.tiles = std::move(tiles);
}

}  // namespace

JpegParams TiffJpegReadIfd(ByteReader& in, int page, JpegMarkerCallback callback) {
    const auto ending = in.EndGives(ErrJpegStream);
    return IfdReader(in, page).Read(callback);
}

}  // namespace mivo::jpeg
