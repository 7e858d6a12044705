/*
 * Writes a page front to back: directory, the values its entries point at, the strip arrays, then
 * the strips. WriteHead produces all that precedes the strips from a StripLayout and a list of
 * strip sizes, for Write and WritePlainHead alike. The sizes of CCITT strips are known only after
 * encoding, so Write first puts plain sizes in their place and later rewrites the arrays where
 * they stand. Nothing may be written between the arrays and the first strip, because the offsets
 * are computed on that basis.
 */
#include "formats/tiff/writer.h"

#include "core/settings.h"
#include "formats/lzw.h"
#include "formats/tiff/ccitt.h"
#include "formats/tiff/comments.h"
#include "formats/tiff/page.h"

namespace mivo::tiff {
namespace {

constexpr int kPlainStripSize = 8192;

// Whether `coding` is set decides more than the encoder: such a mode takes 1-bit pictures only and
// is always described as white is zero.
struct Mode {
    int format;
    Compression compression;
    std::optional<CcittCoding> coding{};
};

constexpr Mode kModes[] = {
    {FmtTiff, CompressionNone},
    {FmtTiffLzw, CompressionLzw},
    {FmtTiffCcittMh, CompressionHuffman, CcittCoding::ModifiedHuffman},
    {FmtTiffFaxG3, CompressionT4, CcittCoding::Group3},
    {FmtTiffFaxG3_2D, CompressionT4, CcittCoding::Group3TwoD},
    {FmtTiffFaxG4, CompressionT6, CcittCoding::Group4},
};

bool IsLsbFirst(const StripLayout& layout) {
    return IsFax(layout.compression) && (settings.options.OptFlags & TiffOptFillOrderLsb);
}

// ---- The directory and its values ----

Photometric PhotometricOf(const StripLayout& layout) {
    // Has to come before the palette test, so that 1-bit pages never get a colour map.
    if (layout.bits == 1) return layout.zeroIsBlack ? PhotometricBlackIsZero : PhotometricWhiteIsZero;
    return IsPaletteDepth(layout.bits) ? PhotometricPalette : PhotometricRgb;
}

void AddPictureEntries(PageWriter& page, const StripLayout& layout) {
    constexpr uint32_t kFullResolution = 1;
    const uint32_t samples = IsDirectDepth(layout.bits) ? 3 : 1;
    if (!(settings.options.OptFlags & TiffOptNoSubfileType)) page.AddShort(Tag::SubfileType, kFullResolution);
    page.AddSize(Tag::ImageWidth, layout.width);
    page.AddSize(Tag::ImageLength, layout.height);
    // Three samples do not fit into the entry itself; WriteValues later points it at the stored
    // sizes. A single sample keeps the value given here.
    page.Add(Tag::BitsPerSample, Type::Short, samples, layout.bits);
    page.AddShort(Tag::Photometric, PhotometricOf(layout));
    page.AddShort(Tag::Orientation, layout.orientation);
    page.AddShort(Tag::SamplesPerPixel, samples);
    page.Add(Tag::XResolution, Type::Rational, 1);
    page.Add(Tag::YResolution, Type::Rational, 1);
    page.AddShort(Tag::PlanarConfiguration, PlanarChunky);
    // Three channels of 2^bits values: 768 at 8 bits.
    if (PhotometricOf(layout) == PhotometricPalette) page.Add(Tag::ColorMap, Type::Short, 3 << layout.bits);
}

void AddStripEntries(PageWriter& page, const StripLayout& layout, uint32_t strips) {
    page.AddShort(Tag::Compression, layout.compression);
    page.Add(Tag::StripOffsets, Type::Long, strips);
    page.AddSize(Tag::RowsPerStrip, layout.rowsPerStrip);
    // A lone LZW strip goes without a byte count, as the size held for it is that of the
    // uncompressed rows.
    if (strips > 1 || IsFax(layout.compression)) page.Add(Tag::StripByteCounts, Type::Long, strips);
    if (!IsFax(layout.compression)) return;
    page.AddShort(Tag::FillOrder, IsLsbFirst(layout) ? FillOrderLsbFirst : FillOrderMsbFirst);
    page.AddLong(Tag::T4Options, layout.t4Options);
    page.AddLong(Tag::T6Options, 0);
}

// Writes the channels one after another, each value in the high byte of 16 bits, which is the byte
// that ReadPalette takes back.
void WriteColorMap(PageWriter& page, const StripLayout& layout) {
    const Palette palette = ToPalette(layout.colors);
    page.PointHere(Tag::ColorMap);
    for (const auto channel : {&RGBQUAD::rgbRed, &RGBQUAD::rgbGreen, &RGBQUAD::rgbBlue}) {
        for (int i = 0; i < ColorsAtDepth(layout.bits); ++i) page.Out().U16(palette[i].*channel << 8);
    }
}

// The three sample sizes are there on every page, whether or not an entry points at them.
void WriteValues(PageWriter& page, const StripLayout& layout) {
    WriteCommentTexts(page, CommentPadding::ToEvenLength);
    page.WriteRational(Tag::XResolution, layout.xResolution);
    page.WriteRational(Tag::YResolution, layout.yResolution);
    if (IsDirectDepth(layout.bits)) page.PointHere(Tag::BitsPerSample);
    for (int i = 0; i < 3; ++i) page.Out().U16(layout.bits == 24 ? 8 : 5);
    if (PhotometricOf(layout) == PhotometricPalette) WriteColorMap(page, layout);
}

// The strips follow these arrays and each other without a gap. A single strip needs no arrays.
void WriteStripArrays(PageWriter& page, std::span<const uint32_t> sizes) {
    // With one strip, this is where its data begins, so the entry holds the offset itself. With
    // more, the same call points the entry at the array.
    page.PointHere(Tag::StripOffsets);
    if (sizes.size() == 1) return page.Set(Tag::StripByteCounts, sizes[0]);
    // Skips both arrays, of 4 bytes per strip each. Three strips with the arrays at 1000 begin at
    // 1024; sizes of 8000, 8000 and 500 then give the offsets 1024, 9024 and 17024.
    uint32_t offset = page.Here() + 2 * static_cast<uint32_t>(sizes.size_bytes());
    for (const uint32_t size : sizes) page.Out().U32(std::exchange(offset, offset + size));
    page.PointHere(Tag::StripByteCounts);
    for (const uint32_t size : sizes) page.Out().U32(size);
}

// Returns the position of the strip arrays.
uint32_t WriteHead(PageWriter& page, const StripLayout& layout, std::span<const uint32_t> sizes) {
    AddPictureEntries(page, layout);
    AddStripEntries(page, layout, static_cast<uint32_t>(sizes.size()));
    AddCommentEntries(page);
    // All entries must have been added by now, since the values that follow are written behind the
    // directory. Rewrite comes once the entries know their positions.
    page.Reserve();
    WriteValues(page, layout);
    const uint32_t arrays = page.Here();
    WriteStripArrays(page, sizes);
    page.Rewrite();
    return arrays;
}

// What the strips take without compression.
Vector<uint32_t> PlainSizes(const StripLayout& layout) {
    const uint32_t rowSize = RowBytes(layout.width, layout.bits);
    // Only here do the sizes describe what is really written, so only here must the total be
    // within bounds.
    if (layout.compression == CompressionNone) CheckedSize(int64_t{rowSize} * layout.height);
    Vector<uint32_t> sizes(CeilDiv(layout.height, layout.rowsPerStrip), rowSize * layout.rowsPerStrip);
    // The last strip takes the remaining rows: 10 rows in strips of 4 leave (9 % 4) + 1 = 2, while
    // 8 rows leave a full 4.
    sizes.back() = rowSize * ((layout.height - 1) % layout.rowsPerStrip + 1);
    return sizes;
}

// ---- The strips ----

void WriteLzwStrip(SaveRows& rows, ByteWriter& out) {
    // One encoder runs through the whole picture, because RowsPerStrip gives LZW a single strip.
    LzwEncoder<kTiffLzw> encoder(out);
    rows.ForEach(ViewTopDown, [&](ByteView row) { encoder.Write(row); });
    encoder.Finish();
}

// Replaces the plain sizes in `sizes` with the encoded ones, measured from the output position.
// The inner loop does not look out for a short last strip: CCITT strips hold either one row or the
// whole picture.
void WriteCcittStrips(SaveRows& rows, PageWriter& page, const StripLayout& layout, CcittCoding coding,
                      std::span<uint32_t> sizes) {
    const BitOrder order = IsLsbFirst(layout) ? BitOrder::LsbFirst : BitOrder::MsbFirst;
    CcittEncoder encoder({coding, layout.width, order}, page.Out(), rows.ZeroIsBlack() ? 0 : 1);
    int line = 0;
    for (uint32_t& size : sizes) {
        const uint32_t start = page.Here();
        for (int row = 0; row < layout.rowsPerStrip; ++row) encoder.EncodeRow(rows.Line(line++));
        encoder.Finish();
        size = page.Here() - start;
    }
}

int RowsPerStrip(const SaveJob& job, Compression compression) {
    if (compression == CompressionNone)
        return RowsPerPlainStrip(job.Width(), job.Height(), job.Bits(), kPlainStripSize);
    return compression == CompressionHuffman ? 1 : job.Height();
}

// For CCITT, zeroIsBlack stays false whatever the bitmap says, because the encoder is told which
// bit value is black.
StripLayout LayoutOf(const SaveJob& job, const SaveRows& rows, const Mode& mode) {
    return {.width = job.Width(),
            .height = job.Height(),
            .bits = job.Bits(),
            .colors = rows.Colors(),
            .rowsPerStrip = RowsPerStrip(job, mode.compression),
            .xResolution = job.Bitmap().XResolution,
            .yResolution = job.Bitmap().YResolution,
            .compression = mode.compression,
            .t4Options = mode.coding == CcittCoding::Group3TwoD ? uint32_t{T4TwoDimensional} : 0,
            .zeroIsBlack = !mode.coding && rows.ZeroIsBlack()};
}

// A file that can be read is never emptied in place of being added to.
PageWriter OpenPage(SaveJob& job) {
    // A file that cannot be opened for reading counts as absent and is created. One that can be
    // read but not opened again for adding fails with ErrCreate.
    if (!job.WantsAppend() || !job.OpenExisting(OpenMode::Read)) return {job.Create(), Placement::NewFile};
    return {Required(job.OpenExisting(), ErrCreate), Placement::Append};
}

}  // namespace

// Rows of 300 bytes in strips of 8192 give 27 rows; a picture of 27 rows or fewer then gets strips
// of one row. A row longer than the strip size still makes a strip.
int RowsPerPlainStrip(int width, int height, int bits, int stripSize) {
    const int rows = std::max(stripSize / RowBytes(width, bits), 1);
    return rows < height ? rows : 1;
}

// The caller must set a height and at least one row per strip, as PlainSizes divides by the
// latter, and must write the rows directly afterwards.
void WritePlainHead(ByteWriter& out, const StripLayout& layout) {
    PageWriter page(out, Placement::NewFile);
    WriteHead(page, layout, PlainSizes(layout));
}

void Write(SaveJob& job) {
    const Mode& mode = *std::ranges::find(kModes, job.Request().format, &Mode::format);
    // The depth is checked before OpenPage, so a picture that cannot be written leaves an existing
    // file as it was.
    job.RequireDepth({1, 4, 8, 16, 24});
    if (mode.coding) job.RequireDepth({1});
    SaveRows rows(job, job.Bits() == 16 ? OrderBgr : OrderRgb);
    const StripLayout layout = LayoutOf(job, rows, mode);
    Vector<uint32_t> sizes = PlainSizes(layout);

    PageWriter page = OpenPage(job);
    const uint32_t arrays = WriteHead(page, layout, sizes);
    if (mode.coding) {
        WriteCcittStrips(rows, page, layout, *mode.coding, sizes);
        // The arrays depend in length on the number of strips alone, so the second version exactly
        // covers the first. It has to start at the same position, from which the offsets are
        // counted.
        page.Out().Patch(arrays, [&] { WriteStripArrays(page, sizes); });
    } else if (mode.compression == CompressionLzw) {
        WriteLzwStrip(rows, page.Out());
    } else {
        rows.ForEach(ViewTopDown, [&](ByteView row) { page.Out().Write(row); });
    }
    page.Finish();
}

}  // namespace mivo::tiff
