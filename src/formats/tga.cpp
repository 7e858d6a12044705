// Truevision Targa files: a header without a signature, an identifier, a colour map, and pixels, plain or in packets.
#include "core/lines.h"
#include "fileio/color_table.h"
#include "fileio/load.h"
#include "fileio/runs.h"
#include "fileio/save.h"
#include "formats/formats.h"
#include "formats/headers.h"

namespace mivo {
namespace {

constexpr int kHeaderSize = 18;
constexpr int kWrittenEntryBits = 24;

// Image types. kPackets is added to any of the three.
enum : uint8_t { kMapped = 1, kTrueColor = 2, kGrey = 3, kPackets = 8 };

// Bits of the descriptor.
enum : uint8_t { kRightToLeft = 0x10, kTopDown = 0x20, kInterleaved = 0xC0 };

// The high bit marks a run; the other seven bits hold the number of pixels less one, hence at most
// 128.
constexpr uint8_t kRunPacket = 0x80;
constexpr int kLongestPacket = 128;

struct Header {
    uint8_t identifierSize;
    // 0 or 1 once IsValid has passed, which lets DataOffset multiply by it.
    uint8_t mapType;
    uint8_t type;
    uint16_t firstEntry;
    uint16_t entries;
    uint8_t entryBits;
    POINT origin;
    uint16_t width;
    uint16_t height;
    uint8_t bits;
    uint8_t descriptor;

    // Type 10 is thus kTrueColor in packets.
    int Kind() const { return type & ~kPackets; }
    int View() const { return descriptor & kTopDown ? ViewTopDown : ViewBottomUp; }
    int Order() const { return Kind() == kMapped ? OrderRgb : OrderBgr; }
    int MapOffset() const { return kHeaderSize + identifierSize; }
    // A true-colour file may carry a map as well, and it is stepped over here. With no identifier
    // and 256 entries of 24 bits, the pixels start at 18 + 768 = 786.
    int DataOffset() const { return MapOffset() + mapType * entries * RowBytes(1, entryBits); }

    // IsPlausible and ReadRows divide the depth by 8 and count on the result being at least 1, so
    // this check has to come first.
    bool IsValid() const {
        if (mapType > 1 || (bits != 8 && !IsDirectDepth(bits))) return false;
        return Kind() == kMapped ? mapType == 1 && bits == 8 : Kind() == kTrueColor || Kind() == kGrey;
    }
};

// ---- Reading ----

Header ReadHeader(ByteReader& in) {
    // Braces fix the order of these calls from left to right, so the members of Header must stay
    // in file order. Together they take the 18 bytes of kHeaderSize.
    return {in.U8(),  in.U8(),  in.U8(), in.U16(), in.U16(), in.U8(), {in.U16(), in.U16()},
            in.U16(), in.U16(), in.U8(), in.U8()};
}

// With no signature to go by, an unusually wide picture is believed only if the file is long enough to hold it.
bool IsPlausible(const Header& header, int64_t fileSize) {
    // Indexed by bytes per pixel less one, so 24-bit pictures may be up to 20000 wide without
    // further proof.
    constexpr int kUsualWidth[] = {64000, 32000, 20000, 16000};
    const int pixelSize = header.bits / 8;
    const int64_t pixels = int64_t{header.width} * header.height;
    const int64_t least =
        header.type & kPackets ? CeilDiv(pixels, kLongestPacket) * (1 + pixelSize) : pixels * pixelSize;
    return header.width <= kUsualWidth[pixelSize - 1] || (pixels > 0 && header.DataOffset() + least <= fileSize);
}

bool Probe(ByteReader& in, FileInfoRecord& info) {
    const Header header = ReadHeader(in);
    if (!header.IsValid() || !IsPlausible(header, in.Size())) return false;
    Describe(info, FmtTga, header.width, header.height, header.bits, header.type & kPackets ? "Run Length" : "None");
    info.ViewPerspective = header.View();
    info.ColourOrder = header.Order();
    info.HeaderSize = kHeaderSize + (header.bits == 8 && header.mapType ? kMaxColors * kWrittenEntryBits / 8 : 0);
    return true;
}

Palette ReadColorMap(ByteReader& in, const Header& header) {
    // Entries of 15 bits take two bytes, like those of 16.
    const int entryBits = header.entryBits == 15 ? 16 : header.entryBits;
    Require(header.entries > 0 && IsDirectDepth(entryBits), ErrTgaType);
    in.Seek(header.MapOffset());
    const ByteView map = in.Take(RowBytes(header.entries, entryBits));
    Palette palette{};
    WithDirectFormat(entryBits, OrderBgr, [&](auto entry) {
        // Entries that would land beyond the palette are ignored, and places the map does not
        // cover keep their zeros.
        for (int i = 0; i < header.entries && header.firstEntry + i < kMaxColors; ++i) {
            palette[header.firstEntry + i] = ToQuad(entry.Get(map.data(), i));
        }
    });
    return palette;
}

// 0x83 is followed by one pixel to be repeated four times, 0x03 by four pixels of their own.
// `pixels` must have room for the longest packet; the result is the number of bytes filled.
size_t DecodePacket(ByteReader& in, ByteSpan pixels, size_t pixelSize) {
    const uint8_t packet = in.U8();
    size_t size = (packet % kLongestPacket + 1) * pixelSize;
    if (packet & kRunPacket) {
        in.Read(pixels.first(pixelSize));
        // Each byte is copied from one pixel back, so the first pixel spreads along the run. This
        // works only in a forward direction.
        for (size_t i = pixelSize; i < size; ++i) pixels[i] = pixels[i - pixelSize];
    } else {
        size = in.Peek(size).size();  // the last packet may promise more than the picture needs
        in.Read(pixels.first(size));
    }
    return size;
}

void ReadRows(ByteReader& in, Loader& out, const Header& header) {
    const size_t pixelSize = header.bits / 8;
    const auto decode = [&](ByteSpan pixels) { return DecodePacket(in, pixels, pixelSize); };
    const BitmapRecord shape = {.Width = header.width, .BitsPerPixel = header.bits};
    // A packet may run on into the next row; what is left of it is kept here for the next call.
    CrossingRuns packets(out.RowSize(), kLongestPacket * pixelSize);
    while (out.RowsLeft() > 0) {
        ByteView row = header.type & kPackets ? packets.Next(out.RowSize(), decode) : in.Take(out.RowSize());
        if (header.descriptor & kRightToLeft) {
            // The view may lie in a buffer that is not ours to change, so the row is mirrored in
            // the loader's own.
            CopyBytes(out.Row(), row);
            MirrorLine(shape, out.Row());
            row = out.Row();
        }
        out.Deliver(row);
    }
}

void Read(ByteReader& in, Loader& out) {
    const Header header = ReadHeader(in);
    const bool mapped = header.Kind() == kMapped;
    Require(header.IsValid(), ErrBadFormat);
    // Kinds that are well formed but not handled: grey at other depths than 8, and interleaved
    // rows.
    Require((header.Kind() != kGrey || header.bits == 8) && !(header.descriptor & kInterleaved), ErrTgaType);
    out.Begin({.format = FmtTga,
               .width = header.width,
               .height = header.height,
               .bits = header.bits,
               .view = header.View(),
               .order = header.Order(),
               .palette = mapped ? ReadColorMap(in, header) : ToPalette(header.bits == 8 ? GreyRamp() : PaletteView()),
               .colors = mapped ? header.firstEntry + header.entries : kMaxColors,
               .origin = header.origin,
               .offers = Offers::TrueColorAlso});
    // Needed in every case: the reader stands after the header or after the map, and an identifier
    // or an unused map may lie before the pixels.
    in.Seek(header.DataOffset());
    ReadRows(in, out, header);
}

// ---- Writing ----

void Write(SaveJob& job) {
    job.RequireDepth({8, 16, 24, 32});
    // The header stores both sizes in 16 bits.
    job.RequireSizeUpTo(UINT16_MAX, UINT16_MAX);
    SaveRows rows(job, OrderBgr);
    ByteWriter& out = job.Create();
    TgaWriteHeader(out, job.Bitmap(), job.Bits(), rows.Colors());
    // The order has to match the descriptor of 0 that TgaWriteHeader writes.
    rows.ForEach(ViewBottomUp, [&](ByteView row) { out.Write(row); });
}

}  // namespace

// Writes the header and the colour map, so that the pixels can follow at once. The width and
// height must fit 16 bits, which the caller has to see to, as Write does.
void TgaWriteHeader(ByteWriter& out, const BitmapRecord& picture, int bits, PaletteView colors) {
    const bool mapped = bits == 8;
    out.U8(0);  // no identifier
    out.U8(mapped);
    out.U8(mapped ? kMapped : kTrueColor);
    out.U16(0);  // the first entry
    out.U16(ColorsAtDepth(bits));
    out.U8(mapped ? kWrittenEntryBits : 0);
    out.Zeros(4);  // the origin
    out.U16(picture.Width);
    out.U16(picture.Height);
    out.U8(bits);
    out.U8(0);  // from the bottom left
    // Blue first, as ReadColorMap expects, with the entry size stated above.
    WriteColorTable(out, colors, EntryLayout::Bgr);
}

const Format kTga = {.probe = Probe, .reads = {FmtTga}, .read = Read, .writes = {FmtTga}, .write = Write};

}  // namespace mivo

using namespace mivo;

int MV_API MV_LoadTGAFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData) {
    return LoadFormatRows(kTga, fileName, bitmap, callback, bits, userData);
}

int MV_API MV_LoadTGABitmap(const char* fileName, BitmapRecord* bitmap) {
    return LoadFormatBitmap(kTga, fileName, bitmap, OrderBgr);
}

int MV_API MV_SaveTGABitmap(const char* fileName, BitmapRecord* bitmap, int bits) {
    return SaveFormatBitmap(fileName, bitmap, {.format = FmtTga, .bits = bits});
}
