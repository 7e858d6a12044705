// Windows metafiles: perhaps a placeable header with a bounding box, then the header and the records that GDI plays.
#include "formats/wmf.h"

#include "fileio/color_table.h"
#include "fileio/load.h"
#include "fileio/save.h"
#include "formats/formats.h"

namespace mivo {
namespace {

// Loads a metafile by having GDI draw it into a 24-bit bitmap, and saves a bitmap as a metafile
// that holds it in one DIB record. Loading finds a Layout, from the placeable header or from
// extents among the records, and turns it into a size in pixels. ReadMetafile then copies the
// bytes, VetMetafile checks and changes the copy, and PlayMetafile draws it, in that order, since
// GDI relies on what the vetting establishes. Saving goes through RecordWriter, whose totals are
// complete only after the last record, so the header is written twice.
constexpr std::string_view kPlaceableKey = "\xD7\xCD\xC6\x9A";
constexpr int kPlaceableSize = 22;
// The length is given because the bytes include zeros, and the string would otherwise end at the
// first.
constexpr std::string_view kPlainSignature("\1\0\x09\0\0\3", 6);  // type, size of the header, version 3.0
constexpr int kScreenDpi = 96;
constexpr Resolution kScreenResolution = {kScreenDpi, kScreenDpi};
constexpr POINT kDefaultExtent = {640, 480};

// ---- Reading ----

struct Layout {
    int start = 0;  // of the metafile header
    MetafileWindow window{};
    // With this default one unit is one pixel at 96 dpi.
    int unitsPerInch = kScreenDpi;
    std::optional<POINT> viewport{};

    // A window may run either way along an axis.
    POINT SizeAt(Resolution dpi) const {
        // 1440 units at 1440 to the inch make 96 pixels at 96 dpi and 300 at 300 dpi. A viewport
        // is taken as pixels already, whatever the dpi.
        const auto pixels = [&](int64_t units, int perInch) {
            return CheckedSize(std::abs(units) * perInch / unitsPerInch);
        };
        return viewport ? *viewport : POINT{pixels(window.extent.x, dpi.x), pixels(window.extent.y, dpi.y)};
    }
};

Layout ReadPlaceableHeader(ByteReader& in) {
    in.Skip(2);  // handle
    // Braces evaluate from left to right, so the four reads keep the order of the file.
    const RECT box = {in.I16(), in.I16(), in.I16(), in.I16()};
    // Zero would become a divisor in SizeAt, so the screen's value replaces it.
    const int unitsPerInch = in.U16();
    return {.start = kPlaceableSize,
            .window = {{box.left, box.top}, {box.right - box.left, box.bottom - box.top}},
            .unitsPerInch = unitsPerInch != 0 ? unitsPerInch : kScreenDpi};
}

POINT ReadExtent(ByteReader& in) {
    // The record holds y before x, while POINT takes x first.
    const int y = in.I16();
    return {in.I16(), y};
}

// A plain metafile tells its size only by the extents that it sets.
Layout FindExtents(ByteReader& in) {
    Layout layout;
    bool hasWindow = false;
    // Ends early once both extents are known; until then a later window extent replaces an earlier
    // one.
    for (int64_t position = int64_t{2} * kMetaHeaderWords; !hasWindow || !layout.viewport;) {
        in.Seek(position);
        const int64_t words = in.U32();
        const int function = in.U16();
        // A size below the record's own header is invalid, and a size of 0 would keep the loop at
        // the same position for ever.
        if (function == MetaEnd || words < kRecordHeaderWords) break;
        if (function == MetaSetWindowExt) {
            layout.window.extent = ReadExtent(in);
            hasWindow = true;
        } else if (function == MetaSetViewportExt) {
            const POINT extent = ReadExtent(in);
            layout.viewport = {std::abs(extent.x), std::abs(extent.y)};
        }
        position += 2 * words;
    }
    return layout;
}

std::optional<Layout> ReadLayout(ByteReader& in) {
    const auto shortIsBad = in.EndGives(ErrBadFormat);
    const bool placeable = in.Match(kPlaceableKey);
    if (!placeable && !in.Match(kPlainSignature)) return std::nullopt;
    Layout layout = placeable ? ReadPlaceableHeader(in) : FindExtents(in);
    // A zero width brings in the default for both axes. A zero height alone stays, and unless
    // there is a viewport, Render refuses it with ErrBadImageSize.
    if (layout.window.extent.x == 0) layout.window.extent = kDefaultExtent;
    return layout;
}

bool Probe(ByteReader& in, FileInfoRecord& info) {
    const std::optional<Layout> layout = ReadLayout(in);
    if (!layout) return false;
    const POINT size = layout->SizeAt(kScreenResolution);
    Describe(info, FmtWmf, size.x, size.y, 24);
    info.ViewPerspective = ViewBottomUp;
    info.ColourOrder = OrderRgb;
    return true;
}

Bytes ReadMetafile(ByteReader& in, int start) {
    const auto shortIsBad = in.EndGives(ErrBadFormat);
    in.Seek(start + 2);
    Require(in.U16() == kMetaHeaderWords, ErrBadFormat);
    in.Seek(start + kMetaSizeOffset);
    const int64_t words = in.U32();
    // VetMetafile reads the object count and steps over the header without checking the length, so
    // the 9 words, or 18 bytes, must be there.
    Require(words >= kMetaHeaderWords, ErrBadFormat);
    in.Seek(start);
    const ByteView bytes = in.Take(CheckedSize(2 * words, ErrBadFormat));
    return {bytes.begin(), bytes.end()};
}

void Render(ByteReader& in, Resolution dpi, OwnedBitmap& bitmap) {
    const std::optional<Layout> layout = ReadLayout(in);
    if (!layout) Fail(ErrBadFormat);
    const POINT size = layout->SizeAt(dpi);
    const POINT extent = layout->window.extent;
    Require(size.x > 0 && size.y > 0, ErrBadImageSize);
    Bytes metafile = ReadMetafile(in, layout->start);
    // A record that asks for one pixel to the unit would undo the scaling, so VetMetafile must
    // know whether there is any. An extent of 1440 drawn on 96 pixels is scaled; 300 on 300 is
    // not.
    VetMetafile(metafile, !layout->viewport && (size.x != std::abs(extent.x) || size.y != std::abs(extent.y)));

    InitBitmap(bitmap, size.x, size.y, 24);
    AllocateStorage(bitmap);
    bitmap.SourceFormat = FmtWmf;
    bitmap.XResolution = dpi.x;
    bitmap.YResolution = dpi.y;
    // The records need not cover the whole picture, and what they leave out shows as white.
    Check(MV_FillBitmap(&bitmap, ToColorRef(kWhite)));
    PlayMetafile(metafile, layout->window, bitmap);
}

void Read(ByteReader& in, Loader& out) {
    OwnedBitmap bitmap;
    Render(in, kScreenResolution, bitmap);
    out.Begin({.format = FmtWmf,
               .width = bitmap.Width,
               .height = bitmap.Height,
               .bits = 24,
               .view = ViewBottomUp,
               .order = OrderBgr,
               .resolution = kScreenResolution});
    BitmapRows rows(bitmap);
    for (int row = 0; row < bitmap.Height; ++row) out.Deliver(rows.Read(row));
}

// Not through the functions of MV_RedirectIO.
void RenderFile(const char* fileName, Resolution dpi, BitmapRecord& target) {
    const int handle =
        FileOpenDefault(&Required(fileName, ErrNoFileName), static_cast<int>(OpenMode::Read), PermitRead);
    Require(handle >= 0, ErrOpen);
    // Declared before the stream and the reader, so the handle is closed after both are gone, also
    // when Render throws.
    const ScopeExit close([&] { FileCloseDefault(handle); });
    FileStream file(FileHandle(handle));
    ByteReader in(file);
    OwnedBitmap bitmap;
    Render(in, dpi, bitmap);
    // The target changes only here, once rendering has succeeded.
    bitmap.MoveTo(target);
}

// ---- Writing ----

constexpr int kVersion = 0x300;

// Keeps the two sizes that the metafile header wants.
class RecordWriter {
public:
    explicit RecordWriter(ByteWriter& out) : out_(out) {}

    // The caller writes `moreWords` after the parameters.
    void Write(MetafileFunction function, std::initializer_list<int> parameters = {}, size_t moreWords = 0) {
        // The size includes the record's own 3 words, so one parameter makes 4. The next record is
        // found only if the caller writes exactly 2 * moreWords bytes.
        const auto words = static_cast<uint32_t>(kRecordHeaderWords + parameters.size() + moreWords);
        out_.U32(words);
        out_.U16(function);
        for (const int parameter : parameters) out_.U16(parameter);
        total_ += words;
        largest_ = std::max(largest_, words);
    }

    // Adds nothing to the totals, so it can be called again for the final header. total_ starts
    // with the header's own 9 words.
    void WriteHeader(int objects) {
        out_.Text(kPlainSignature);
        out_.U32(total_);
        out_.U16(objects);
        out_.U32(largest_);
        out_.U16(0);
    }

private:
    ByteWriter& out_;
    uint32_t total_ = kMetaHeaderWords;
    uint32_t largest_ = 0;
};

// The checksum is the exclusive or of the ten words before it, and with it the header fills the 22
// bytes of kPlaceableSize. The box is in pixels at 96 to the inch, so Probe finds the size that
// was saved.
void WritePlaceableHeader(ByteWriter& out, int width, int height) {
    const auto key = LoadUnaligned<uint32_t>(kPlaceableKey.data());
    int checksum = 0;
    for (const int word :
         std::initializer_list<int>{LOWORD(key), HIWORD(key), 0, 0, 0, width, height, kScreenDpi, 0, 0}) {
        out.U16(word);
        checksum ^= word;
    }
    out.U16(checksum);
}

void WritePalette(ByteWriter& out, RecordWriter& records, PaletteView colors) {
    // An entry takes 4 bytes, hence two more words for each colour.
    records.Write(MetaCreatePalette, {kVersion, static_cast<int>(colors.size())}, 2 * colors.size());
    for (const RGBQUAD color : colors) out.U32(ToColorRef(ToRgb(color)));
    // The palette is object 0, as the file creates no other.
    records.Write(MetaSelectPalette, {0});
    records.Write(MetaRealizePalette);
}

void WriteDib(ByteWriter& out, RecordWriter& records, const SaveJob& job, SaveRows& rows, DWORD imageSize) {
    constexpr uint32_t kSourceCopy = 0x00CC0020;
    const int width = job.Width();
    const int height = job.Height();
    const auto colors = static_cast<DWORD>(rows.Colors().size());
    const BITMAPINFOHEADER header = {
        sizeof header, width, height, 1, static_cast<WORD>(job.Bits()), BI_RGB, imageSize, 0, 0, colors, colors};
    // The parameters stand in the reverse order of those of StretchDIBits. For 10 by 2 pixels at
    // 24 bits, rows of 30 bytes are padded to 32, so 40 + 0 + 64 bytes make 52 words; with 11
    // parameters and 3 words of header the record has 66.
    records.Write(MetaStretchDib,
                  {LOWORD(kSourceCopy), HIWORD(kSourceCopy), 0, height, width, 0, 0, height, width, 0, 0},
                  (sizeof header + sizeof(RGBQUAD) * colors + imageSize) / 2);
    out.Write({reinterpret_cast<const uint8_t*>(&header), sizeof header});
    WriteColorTable(out, rows.Colors(), EntryLayout::Bgr0);
    rows.ForEach(ViewBottomUp, [&](ByteView row) { out.WritePadded(row, 4); });
}

void Write(SaveJob& job) {
    job.RequireDepth({8, 24});
    // Extents and boxes are read back as signed 16-bit numbers.
    job.RequireSizeUpTo(INT16_MAX, INT16_MAX);
    // Must equal the padded rows that WriteDib puts out. An overflow is caught before the file is
    // created.
    const int imageSize = CheckedSize(int64_t{GetBytesPerLine(job.Width(), job.Bits())} * job.Height());
    SaveRows rows(job, OrderBgr);
    const int objects = rows.Colors().empty() ? 0 : 1;

    ByteWriter& out = job.Create();
    RecordWriter records(out);
    WritePlaceableHeader(out, job.Width(), job.Height());
    records.WriteHeader(objects);
    records.Write(MetaSetMapMode, {MapText});
    records.Write(MetaSetWindowOrg, {0, 0});
    // Height first, as ReadExtent expects.
    records.Write(MetaSetWindowExt, {job.Height(), job.Width()});
    if (objects > 0) WritePalette(out, records, rows.Colors());
    WriteDib(out, records, job, rows, imageSize);
    records.Write(MetaEnd);
    // Replaces the first header, right behind the placeable one, now that the end record is
    // counted too.
    out.Patch(kPlaceableSize, [&] { records.WriteHeader(objects); });
}

}  // namespace

const Format kWmf = {.probe = Probe, .reads = {FmtWmf}, .read = Read, .writes = {FmtWmf}, .write = Write};

}  // namespace mivo

using namespace mivo;

int MV_API MV_LoadWMFBitmap(const char* fileName, BitmapRecord* bitmap, int dpiX, int dpiY) {
    return Guard([&] {
        // One zero gives up both values: 300 and 0 load at 96 by 96.
        const Resolution dpi = dpiX == 0 || dpiY == 0 ? kScreenResolution : Resolution{dpiX, dpiY};
        Require(dpi.x > 0 && dpi.y > 0, ErrBadParameter);
        RenderFile(fileName, dpi, Required(bitmap, ErrNoBitmap));
    });
}

int MV_API MV_SaveWMFBitmap(const char* fileName, BitmapRecord* bitmap, int bits) {
    return SaveFormatBitmap(fileName, bitmap, {.format = FmtWmf, .bits = bits});
}
