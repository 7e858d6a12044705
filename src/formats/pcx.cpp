// PC Paintbrush files: a header with 16 colours, run-length coded rows of one or more planes, and at 8 bits a palette.
#include "core/lines.h"
#include "core/planes.h"
#include "core/settings.h"
#include "fileio/color_table.h"
#include "fileio/load.h"
#include "fileio/runs.h"
#include "formats/dcx.h"
#include "formats/formats.h"

namespace mivo {
namespace {

// Reads and writes single pictures as well as pages of a DCX file, so positions count from the
// start of the page and not of the file. Reading goes from ReadHeader through IsReadable to the
// palette, and then ReadRows decodes a row of planes and, where the layout differs from the
// bitmap's, merges them into pixels. The palette has to come before the rows, because finding one
// at the end of the page also shortens the data that the rows may use. Writing runs the other way:
// WritePage splits each row into planes and codes them one by one.
constexpr int kHeaderSize = 128;
constexpr uint8_t kManufacturer = 10;
constexpr uint8_t kEightColorVersion = 4;
constexpr uint8_t kLatestVersion = 5;
constexpr int kHeaderColors = 16;

constexpr uint8_t kPaletteMarker = 12;

enum : uint8_t { kStored, kRunLength };
constexpr uint8_t kRunMarker = 0xC0;
constexpr uint8_t kLongestRun = 0x3F;

struct Header {
    DcxPage page;
    int version = 0;
    int encoding = 0;
    int planeBits = 0;
    int width = 0;
    int height = 0;
    Resolution resolution{};
    Palette palette{};
    int planes = 0;
    size_t stride = 0;  // of one plane

    int Depth() const { return planeBits * planes; }
    // Depths of 2 and 3 are widened to 4 bits, which MergePlanes does: three planes of 1 bit
    // become a 4-bit picture that uses indexes 0 to 7.
    int Bits() const { return Depth() == 2 || Depth() == 3 ? 4 : Depth(); }
};

// ---- Reading ----

Header ReadHeader(ByteReader& in) {
    // Kept in a local so that it stays in force for all the reads below: a header that is cut
    // short counts as a bad format.
    const auto shortIsBad = in.EndGives(ErrBadFormat);
    Header header = {FindDcxPage(in, WantedPage())};
    in.Seek(header.page.start);
    Require(in.Peek(kHeaderSize).size() == kHeaderSize && in.U8() == kManufacturer, ErrBadFormat);
    header.version = in.U8();
    header.encoding = in.U8();
    header.planeBits = in.U8();
    const POINT first = {in.U16(), in.U16()};
    // Both corners belong to the picture, so columns 0 to 639 make a width of 640. The result is 0
    // or less if the corners are reversed, which Read refuses.
    header.width = in.U16() - first.x + 1;
    header.height = in.U16() - first.y + 1;
    header.resolution = {in.U16(), in.U16()};
    header.palette = ReadColorTable(in, kHeaderColors, EntryLayout::Rgb);
    in.Skip(1);
    header.planes = in.U8();
    header.stride = in.U16();
    return header;
}

bool Probe(ByteReader& in, FileInfoRecord& info) {
    const Header header = ReadHeader(in);
    Describe(info, FmtPcx, header.width, header.height, header.Bits(), "Run Length");
    info.ColourOrder = OrderRgb;
    info.Pages = header.page.number;
    return header.version <= kLatestVersion;
}

// The stride must hold a full row of pixels, or MergePlanes would run from one plane into the
// next, and out of the last. Fields of 2 or 4 bits are taken in a single plane only.
bool IsReadable(const Header& header) {
    if (header.stride < RowBytes(header.width, header.planeBits) || header.planes > 4) return false;
    if (header.planeBits == 8) return header.planes != 2;
    return header.planeBits == 1 || (header.planes == 1 && (header.planeBits == 2 || header.planeBits == 4));
}

// Takes the 256 colours off the end of the page, if they are there.
Palette TakeTrailingPalette(ByteReader& in, DcxPage& page) {
    // The marker is the first of these bytes and the colours follow it. A page too short to hold
    // them after its header gets a grey ramp, as does one without the marker.
    const int64_t start = page.end - kPcxPaletteSize;
    if (start < page.start + kHeaderSize) return ToPalette(GreyRamp());
    in.Seek(start);
    if (in.U8() != kPaletteMarker) return ToPalette(GreyRamp());
    // Keeps the palette out of the bytes that Read selects for the rows.
    page.end = start;
    return ReadColorTable(in, kMaxColors, EntryLayout::Rgb);
}

Palette HeaderPalette(const Header& header) {
    Palette palette{};
    // Two equal colours would leave nothing to see.
    if (header.Depth() == 1 && ToRgb(header.palette[0]) == ToRgb(header.palette[1])) return kBlackWhite;
    if (header.Depth() == 3 && header.version == kEightColorVersion) {
        // Bit 2 of the index is red, bit 1 green and bit 0 blue: index 5 gives full red and blue,
        // so magenta.
        for (int i = 0; i < 8; ++i) palette[i] = ToQuad(ToRgb(RGB((i >> 2) * 255, (i >> 1 & 1) * 255, (i & 1) * 255)));
        return palette;
    }
    return ToPalette(PaletteView(header.palette).first(ColorsAtDepth(header.Bits())));
}

// The run must have room for 63 bytes. C5 07 gives five bytes of 07, and 41 stands for itself. C0
// takes its value byte and yields nothing. The count is worked out before the fill, which
// overwrites run[0].
size_t DecodeRun(ByteReader& in, ByteSpan run) {
    run[0] = in.U8();
    if (run[0] < kRunMarker) return 1;
    const size_t count = run[0] - kRunMarker;
    std::ranges::fill(run.first(count), in.U8());
    return count;
}

// Plane k has byte k of each pixel, or below 8 bits the field k, counted from the lowest.
template <int PlaneBits>
void MergePlanes(ByteView planes, const Header& header, ByteSpan row) {
    const int count = header.planes;
    for (int x = 0; x < header.width; ++x) {
        uint32_t index = 0;
        for (int k = 0; k < count; ++k) {
            const uint32_t field = RawPixel<PlaneBits>::Get(&planes[k * header.stride], x);
            if constexpr (PlaneBits == 8) row[x * count + k] = static_cast<uint8_t>(field);
            // Plane 0 gives the lowest bits: single bits 1, 0, 1, 1 from planes 0 to 3 make 1 + 4
            // + 8 = 13.
            index |= field << k * PlaneBits;
        }
        if constexpr (PlaneBits < 8) RawPixel<4>::Put(row.data(), x, index);
    }
}

// Some files that claim to be stored plain are coded all the same. Their length tells.
void ReadRows(ByteReader& in, Loader& out, const Header& header) {
    const size_t size = header.stride * header.planes;
    // Leaves out the padding of the last plane only. At 24 bits, a width of 101 and a stride of
    // 102, the size is 306 and this is 305.
    const size_t unpadded = size - header.stride + RowBytes(header.width, header.planeBits);
    const bool stored = header.encoding == kStored && in.Remaining() >= static_cast<int64_t>(size) * header.height;
    const auto merge = header.planeBits == 8 ? MergePlanes<8> : header.planeBits == 2 ? MergePlanes<2> : MergePlanes<1>;
    const auto decode = [&](ByteSpan run) { return DecodeRun(in, run); };
    // Lives across the rows, since a run may go on past the end of one.
    CrossingRuns runs(size, kLongestRun);
    while (out.RowsLeft() > 0) {
        // The last row is asked for without its final padding, so a file that ends right after its
        // last pixel still loads.
        const ByteView planes = stored ? in.Take(size) : runs.Next(out.RowsLeft() > 1 ? size : unpadded, decode);
        if (header.planeBits == header.Bits()) {
            out.Deliver(planes);
        } else {
            merge(planes, header, out.Row());
            out.Deliver();
        }
    }
    // A file that claims to be stored but was too short for it has been decoded as runs. That
    // guess holds only if the runs used up the data, apart from the last padding, where each byte
    // may take two coded ones. Otherwise it counts as a stored file cut short.
    const bool onlyPaddingLeft = in.Remaining() <= 2 * (size - unpadded);
    Require(header.encoding != kStored || stored || onlyPaddingLeft, ErrRead);
}

void Read(ByteReader& in, Loader& out) {
    Header header = ReadHeader(in);
    Require(header.width > 0 && header.height > 0, ErrBadImageSize);  // a window whose corners are the wrong way round
    Require(IsReadable(header), ErrBadFormat);
    out.Begin({.format = FmtPcx,
               .width = header.width,
               .height = header.height,
               .bits = header.Bits(),
               .palette = header.Bits() == 8 ? TakeTrailingPalette(in, header.page) : HeaderPalette(header),
               .resolution = header.resolution});
    // Worked out after Begin, whose palette argument may have moved the end of the page.
    const int64_t start = header.page.start + kHeaderSize;
    in.Select(start, header.page.end - start);
    ReadRows(in, out, header);
}

// ---- Writing ----

int PlaneCount(const SaveJob& job) {
    return job.Bits() == 24 ? 3 : 1;
}

// Of one plane, and even: at 8 bits a width of 101 gives 102.
int Stride(const SaveJob& job) {
    return RoundUp(RowBytes(job.Width(), job.Bits() / PlaneCount(job)), 2);
}

void WriteHeader(ByteWriter& out, const SaveJob& job, PaletteView colors) {
    constexpr int kColorPicture = 1;
    // Relative to where the page begins, which need not be the start of the file.
    const int64_t end = out.Position() + kHeaderSize;
    out.U8(kManufacturer);
    out.U8(kLatestVersion);
    out.U8(kRunLength);
    out.U8(job.Bits() / PlaneCount(job));
    out.Zeros(4);  // the first column and row
    out.U16(job.Width() - 1);
    out.U16(job.Height() - 1);
    out.U16(std::clamp<int>(job.Bitmap().XResolution, 0, UINT16_MAX));
    out.U16(std::clamp<int>(job.Bitmap().YResolution, 0, UINT16_MAX));
    // At 8 bits the colours follow the rows instead, and these 16 entries stay zero.
    const Palette palette = job.Bits() < 8 ? ToPalette(colors) : Palette{};
    WriteColorTable(out, PaletteView(palette).first(kHeaderColors), EntryLayout::Rgb);
    out.U8(0);
    out.U8(PlaneCount(job));
    out.U16(Stride(job));
    out.U16(kColorPicture);
    out.Zeros(end - out.Position());
}

void EncodeLine(ByteWriter& out, ByteView line) {
    const auto run = [&](uint8_t value, size_t count) {
        // A single byte of C0 or more needs a run of one, or DecodeRun would take it for a marker:
        // C8 is written as C1 C8.
        if (count > 1 || value >= kRunMarker) out.U8(kRunMarker | count);
        out.U8(value);
    };
    SplitIntoRuns(line, {.run = kLongestRun, .literals = 1}, [&](ByteView single) { run(single[0], 1); }, run);
}

void WritePage(ByteWriter& out, const SaveJob& job, SaveRows& rows, ByteSpan line) {
    // Many readers take no notice of the palette at 1 bit.
    const bool invert = job.Bits() == 1 && ToRgb(rows.Colors()[0]) == kWhite && ToRgb(rows.Colors()[1]) == kBlack;
    const int planes = PlaneCount(job);
    WriteHeader(out, job, invert ? kBlackWhite : rows.Colors());
    rows.ForEach(ViewTopDown, [&](ByteView row) {
        for (int k = 0; k < planes; ++k) {
            // The last byte may be padding, with something left in it from the plane before. It is
            // cleared ahead of GatherPlane because in a row of even length it holds pixels.
            line.back() = 0;
            GatherPlane(line, row, k, planes);
            if (invert) InvertBytes(line);
            EncodeLine(out, line);
        }
    });
    // Has to be the last thing on the page, since TakeTrailingPalette counts back from its end.
    if (job.Bits() != 8) return;
    out.U8(kPaletteMarker);
    WriteColorTable(out, rows.Colors(), EntryLayout::Rgb);
}

// A failure to read is thrown, lest the file be taken for something else and overwritten.
bool IsPcx(ByteReader& in) {
    in.Rewind();
    // A cheap look at the first two bytes turns most other files away; ReadFileInfo then has the
    // final say.
    const ByteView head = in.Peek(kHeaderSize);
    if (head.size() < kHeaderSize || head[0] != kManufacturer || head[1] > kLatestVersion) return false;
    FileInfoRecord info;
    ReadFileInfo(in, info);
    return info.Format == FmtPcx;
}

void Write(SaveJob& job) {
    job.RequireDepth({1, 4, 8, 24});
    // The header holds the last column and row, not the size, so 65536 still fits.
    job.RequireSizeUpTo(UINT16_MAX + 1, UINT16_MAX + 1);
    // Stricter than the limit on the width at 8 and 24 bits: 65535 rounds up to 65536, which
    // leaves 65534 as the widest.
    Require(Stride(job) <= UINT16_MAX, ErrBadImageSize);
    SaveRows rows(job);
    Bytes line(Stride(job));
    const auto writePage = [&](ByteWriter& out) { WritePage(out, job, rows, line); };
    if (job.WantsAppend()) return AppendDcxPage(job, IsPcx, writePage);
    writePage(job.Create());
}

}  // namespace

const Format kPcx = {.probe = Probe, .reads = {FmtPcx}, .read = Read, .writes = {FmtPcx}, .write = Write};

}  // namespace mivo

using namespace mivo;

int MV_API MV_LoadPCXFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData) {
    return LoadFormatRows(kPcx, fileName, bitmap, callback, bits, userData);
}

int MV_API MV_LoadPCXBitmap(const char* fileName, BitmapRecord* bitmap) {
    const int result = LoadFormatBitmap(kPcx, fileName, bitmap);
    // A bitmap flagged as a temporary file is not passed on: it is freed, and the caller gets
    // ErrNoMemory.
    if (result != StatusOk || !(bitmap->Flags & BmpFlagTempFile)) return result;
    FreeBitmap(*bitmap);
    return ErrNoMemory;
}

int MV_API MV_SavePCXBitmap(const char* fileName, BitmapRecord* bitmap, int bits) {
    return SaveFormatBitmap(fileName, bitmap, {.format = FmtPcx, .bits = bits, .flags = FlagsForDepth(bits)});
}
