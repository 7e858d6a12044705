#include "formats/tiff/reader.h"

#include "core/settings.h"
#include "fileio/color_table.h"
#include "formats/tiff/units.h"

namespace mivo::tiff {
namespace {

// Pixels beside the picture cost time and memory like the others, but no caller can see them coming.
constexpr int kMaxTileOverhang = UINT16_MAX;

// ---- Pixels ----

int DeliveredBits(const Page& page) {
    return page.bits == kWideGreyBits ? 8 : page.bits;
}

bool HasKnownColors(const Page& page) {
    if (page.sampleBits == 0 || (page.samples > 1 && page.samples != page.bits / page.sampleBits)) return false;
    const bool whole = page.sampleBits == page.bits;  // some give a pixel as a single sample
    const bool rgb = page.photometric == PhotometricRgb;
    switch (page.bits) {
        case 1:
        case 4:
        case 8: return whole;
        case kWideGreyBits: return whole && page.predictor != PredictorHorizontal;
        case 16: return rgb && (whole || (page.sampleBits == 5 && page.planar != PlanarSeparate));
        case 24: return rgb && (whole || page.sampleBits == 8);
        case 32: return (rgb || page.photometric == PhotometricSeparated) && page.sampleBits == 8;
        default: return false;
    }
}

void RequireReadable(const Page& page) {
    Require(!CompressionName(page.compression).empty() && page.compression != CompressionJpeg, ErrTiffCompression);
    Require(HasKnownColors(page) && page.predictor <= PredictorHorizontal, ErrBadFormat);
    Require(page.sampleFormat != SampleSigned && page.sampleFormat != SampleFloat, ErrBadFormat);
    Require(page.width > 0 && page.height > 0 && page.unitWidth > 0, ErrBadImageSize);
    Require(page.unitWidth - page.width <= kMaxTileOverhang, ErrBadImageSize);
}

// The levels lie in the middle of their ranges, so only those of 1 and 8 bits reach black and white.
Palette GreyPalette(int bits, uint32_t photometric) {
    const bool rising = photometric != PhotometricWhiteIsZero;
    if (bits == 1) return rising ? kBlackWhite : kWhiteBlack;
    const int step = kMaxColors >> bits;
    return rising ? GreyLevels(1 << bits, step / 2, step) : GreyLevels(1 << bits, 255 - step / 2, -step);
}

// All the reds, then the greens, then the blues, of which the high bytes count.
void ReadPalette(ByteReader& in, const Page& page, Picture& picture) {
    const size_t stored = page.colorMap ? (page.colorMap->count & UINT16_MAX) / 3 : 0;
    if (!page.colorMap || stored == 0) {
        picture.palette = GreyPalette(picture.bits, page.photometric);
        return;
    }
    in.Seek(page.colorMap->value & INT_MAX);
    const ByteView high = in.Take(3 * 2 * stored).subspan(in.ByteOrder() == std::endian::big ? 0 : 1);
    const size_t colors = std::min<size_t>(stored, ColorsAtDepth(picture.bits));
    for (size_t i = 0; i < colors; ++i) {
        picture.palette[i] = ToQuad({high[2 * i], high[2 * (stored + i)], high[2 * (2 * stored + i)]});
    }
    picture.colors = static_cast<int>(colors);
}

Picture PictureOf(ByteReader& in, const Page& page) {
    Picture picture = {.format = FmtTiff,
                       .width = page.width,
                       .height = page.height,
                       .bits = DeliveredBits(page),
                       .view = page.view,
                       .order = page.Order(),
                       .resolution = Resolution{page.xResolution, page.yResolution},
                       .grayResponseUnit = page.grayResponseUnit,
                       .offers = Offers::OnlyWhatMustFit};
    if (IsPaletteDepth(picture.bits)) ReadPalette(in, page, picture);
    return picture;
}

// ---- Strips and tiles ----

// As far as data can reach without running into a directory.
int64_t RoomAt(int64_t offset, const Directory& directory, int64_t fileSize) {
    int64_t end = fileSize;
    for (const int64_t other : {directory.offset, directory.nextOffset}) {
        if (other > offset) end = std::min(end, other);
    }
    return end - offset;
}

// The byte count of a page's only strip is often missing or wrong, so it sets no limit. Nor does that of a fax
// strip: the EOL at which a damaged last row ends is the next strip's.
Vector<FileRange> LocateUnits(ByteReader& in, const Directory& directory, const Page& page) {
    const auto valuesOf = [&](const std::optional<Entry>& entry) {
        return entry ? ReadValues(in, *entry) : Vector<uint32_t>();
    };
    const Vector<uint32_t> offsets = valuesOf(page.offsets);
    const Vector<uint32_t> counts = valuesOf(page.byteCounts);
    Vector<FileRange> units(offsets.size());
    for (size_t i = 0; i < offsets.size() && offsets[i] != 0; ++i) {
        units[i] = {offsets[i], i < counts.size() ? counts[i] : 0};
        if (offsets.size() == 1 || counts.empty() || IsFax(page.compression)) {
            units[i].size = std::max(units[i].size, RoomAt(offsets[i], directory, in.Size()));
        }
    }
    return units;
}

// A strip also ends where its bytes do, which serves the files that do not tell their rows per strip.
void ReadStrips(const Page& page, UnitReader& strips, Loader& out) {
    const uint32_t rowsPerStrip = page.unitHeight == 0 || strips.Count() == 1 ? page.height : page.unitHeight;
    for (size_t strip = 0; out.RowsLeft() > 0; ++strip) {
        strips.Start(strip);
        for (uint32_t row = 0; row < rowsPerStrip && out.RowsLeft() > 0 && (row == 0 || !strips.Exhausted()); ++row) {
            out.Deliver(strips.NextRow());
        }
    }
}

// The band grows with the rows that are decoded, so a size that is only claimed costs nothing.
void ReadTile(UnitReader& tiles, int rows, size_t left, size_t rowSize, Bytes& band) {
    const size_t stride = RoundUp(rowSize, 4);
    for (int row = 0; row < rows; ++row) {
        const ByteView pixels = tiles.NextRow();
        band.resize(std::max<size_t>(band.size(), CheckedSize(int64_t{row + 1} * static_cast<int64_t>(stride))));
        CopyBytes(ByteSpan(band).subspan(row * stride + left), pixels.first(std::min(pixels.size(), rowSize - left)));
    }
}

void ReadTiles(const Page& page, UnitReader& tiles, Loader& out) {
    const int64_t tileBits = int64_t{page.unitWidth} * DeliveredBits(page);
    Require(page.unitHeight > 0 && (tileBits % 8 == 0 || page.unitWidth > page.width), ErrBadFormat);
    Require(tiles.Count() >= static_cast<size_t>(CeilDiv(page.width, page.unitWidth)), ErrRead);
    const size_t tileSize = RowBytes(page.unitWidth, DeliveredBits(page));
    Bytes band;
    for (size_t tile = 0; out.RowsLeft() > 0;) {
        const int rows = static_cast<int>(std::min<uint32_t>(page.unitHeight, out.RowsLeft()));
        for (size_t left = 0; left < out.RowSize(); left += tileSize) {
            tiles.Start(tile++);
            ReadTile(tiles, rows, left, out.RowSize(), band);
        }
        out.DeliverBand(band, rows);
    }
}

struct Contents {
    Page page;
    Vector<FileRange> units;
};

Contents ReadContents(ByteReader& in) {
    const auto shortIsBad = in.EndGives(ErrBadFormat);
    const Directory directory = ReadDirectory(in, WantedPage());
    const Page page = DescribePage(in, directory);
    return {page, LocateUnits(in, directory, page)};
}

}  // namespace

bool Probe(ByteReader& in, FileInfoRecord& info) {
    if (!HasSignature(in)) return false;
    const Directory directory = ReadDirectory(in, WantedPage());
    const Page page = DescribePage(in, directory);
    const std::string_view compression = CompressionName(page.compression);
    const int format = page.compression == CompressionJpeg ? FmtTiffJpeg : FmtTiff;
    Describe(info, format, page.width, page.height, page.bits, compression);
    info.ViewPerspective = page.view;
    info.ColourOrder = page.Order();
    info.Pages = directory.page;
    info.XResolution = page.xResolution;
    info.YResolution = page.yResolution;
    info.GrayResponseUnit = page.grayResponseUnit;
    return !compression.empty();
}

void Read(ByteReader& in, Loader& out) {
    const Contents contents = ReadContents(in);
    const Page& page = contents.page;
    RequireReadable(page);
    out.Begin(PictureOf(in, page));
    UnitReader units(in, page, contents.units);
    if (page.unitWidth == page.width) return ReadStrips(page, units, out);
    ReadTiles(page, units, out);
}

}  // namespace mivo::tiff
