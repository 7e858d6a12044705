// Sun raster files: eight big-endian numbers, a colour map in three planes, and rows of an even length.
#include "fileio/color_table.h"
#include "fileio/load.h"
#include "fileio/runs.h"
#include "fileio/save.h"
#include "formats/formats.h"

namespace mivo {
namespace {

constexpr uint32_t kMagic = 0x59A66A95;
constexpr int kProbedSize = 30;

// The values are those stored in the file. Read relies on their order when it refuses everything
// above TypeRgb.
enum Type { TypeOld, TypeStandard, TypeRunLength, TypeRgb, TypeTiff, TypeIff };
enum MapType { MapNone, MapEqualRgb };

struct Header {
    int width;
    int height;
    int bits;
    int type;
};

// ---- Reading ----

// Of the fields whose values are small, only the low half counts.
int ReadSmallField(ByteReader& in) {
    // A stored 0x00010008 is thus read as 8.
    return static_cast<uint16_t>(in.U32());
}

// Leaves the reader at the type of the colour map.
Header ReadHeader(ByteReader& in) {
    in.SetByteOrder(std::endian::big);
    // The size is tested first, so that a file too short for a header counts as a wrong format.
    Require(in.Size() >= kProbedSize && in.U32() == kMagic, ErrBadFormat);
    Header header = {.width = in.I32(), .height = in.I32(), .bits = ReadSmallField(in)};
    in.Skip(4);  // the length of the rows, which old files leave 0
    header.type = ReadSmallField(in);
    return header;
}

// Names the embedded kinds too, although Read refuses them.
std::string_view CompressionName(int type) {
    switch (type) {
        case TypeRunLength: return "Run Length";
        case TypeTiff: return "Embedded TIFF";
        case TypeIff: return "Embedded IFF";
        default: return "None";
    }
}

bool Probe(ByteReader& in, FileInfoRecord& info) {
    if (in.Peek(1)[0] != kMagic >> 24) return false;
    const Header header = ReadHeader(in);
    Describe(info, FmtSunRaster, header.width, header.height, header.bits, CompressionName(header.type));
    info.ColourOrder = header.bits > 8 ? OrderBgr : OrderRgb;
    return true;
}

// Has to follow ReadHeader directly, and leaves the reader at the first pixel.
void ReadColorMap(ByteReader& in, Picture& picture) {
    const int type = ReadSmallField(in);
    // Taken whatever its type, since the pixels begin after it even when its colours are not used.
    const ByteView map = in.Take(ReadSmallField(in));
    if (type == MapEqualRgb && !map.empty()) {
        picture.palette = FromColorPlanes(map);
        // One plane each for red, green and blue: 768 bytes make 256 colours.
        picture.colors = map.size() / 3;
    } else if (IsPaletteDepth(picture.bits)) {
        picture.palette = EvenGreys(picture.bits);
    }
}

// A byte other than 0x80 stands for itself. 80 04 07 gives five bytes of 07, and 80 00 is a single
// 80 with no value after it. `run` needs room for 256 bytes, the longest run.
size_t DecodeRun(ByteReader& in, ByteSpan run) {
    constexpr uint8_t kEscape = 0x80;
    run[0] = in.U8();
    const size_t count = run[0] == kEscape ? in.U8() + 1 : 1;
    if (count > 1) std::ranges::fill(run.first(count), in.U8());
    return count;
}

// The coding knows nothing of rows: a run may go on into the filler byte and the next row, but not past the last.
void ReadCodedRows(ByteReader& in, Loader& out) {
    constexpr size_t kLongestRun = 256;
    // The filler byte is part of the coded data, so it has to be decoded along with the row.
    const size_t stride = RoundUp(out.RowSize(), 2);
    CrossingRuns runs(stride, kLongestRun);
    while (out.RowsLeft() > 0) {
        const bool last = out.RowsLeft() == 1;
        // The last row is asked for without its filler, which the file then need not contain.
        const ByteView row = runs.Next(last ? out.RowSize() : stride, [&](ByteSpan run) { return DecodeRun(in, run); });
        // A run may still cover that filler. With rows of 5 bytes and a stride of 6, one surplus
        // byte passes and two fail.
        Require(!last || row.size() + runs.Surplus() <= stride, StatusFailed);
        out.Deliver(row);
    }
}

void Read(ByteReader& in, Loader& out) {
    const Header header = ReadHeader(in);
    Picture picture = {.format = FmtSunRaster,
                       .width = header.width,
                       .height = header.height,
                       .bits = header.bits,
                       .order = header.bits > 8 && header.type != TypeRgb ? OrderBgr : OrderRgb,
                       .offers = Offers::TrueColorAlso};
    // Comes before Begin, which takes the finished palette, and moves the reader on to the pixels.
    ReadColorMap(in, picture);
    Require(header.bits != 16 && header.type <= TypeRgb, ErrBadFormat);
    out.Begin(picture);
    if (header.type == TypeRunLength) return ReadCodedRows(in, out);
    // The types that remain (old, standard and RGB) all hold plain rows; they differ only in the
    // colour order set above.
    ReadPaddedRows(in, out, 2);
}

// ---- Writing ----

void Write(SaveJob& job) {
    job.RequireDepth({1, 4, 8, 24, 32});
    // Counts the filler: 4 rows of 3 pixels at 24 bits take 4 * 10 = 40 bytes. It is worked out in
    // 64 bits and checked before the output is created.
    const int length = CheckedSize(RoundUp<int64_t>(RowBytes(job.Width(), job.Bits()), 2) * job.Height());
    const int colors = ColorsAtDepth(job.Bits());
    // Blue comes first because the file is marked TypeStandard, which Read takes as BGR above 8
    // bits.
    SaveRows rows(job, OrderBgr);
    ByteWriter& out = job.Create();
    out.SetByteOrder(std::endian::big);
    out.U32(kMagic);
    for (const int field : {job.Width(), job.Height(), job.Bits(), length}) out.U32(field);
    out.U32(TypeStandard);
    // Depths without a palette get no map and a map length of 0.
    out.U32(colors > 0 ? MapEqualRgb : MapNone);
    out.U32(3 * colors);
    WriteColorPlanes(out, rows.Colors());
    // The filler written here must agree with the length stated in the header.
    rows.ForEach(ViewTopDown, [&](ByteView row) { out.WritePadded(row, 2); });
}

}  // namespace

const Format kSunRaster = {
    .probe = Probe, .reads = {FmtSunRaster}, .read = Read, .writes = {FmtSunRaster}, .write = Write};

}  // namespace mivo

using namespace mivo;

int MV_API MV_LoadRASFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData) {
    return LoadFormatRows(kSunRaster, fileName, bitmap, callback, bits, userData);
}

int MV_API MV_LoadRASBitmap(const char* fileName, BitmapRecord* bitmap) {
    return LoadFormatBitmap(kSunRaster, fileName, bitmap);
}

int MV_API MV_SaveRASBitmap(const char* fileName, BitmapRecord* bitmap, int bits) {
    return SaveFormatBitmap(fileName, bitmap, {.format = FmtSunRaster, .bits = bits, .flags = FlagsForDepth(bits)});
}
