// WordPerfect graphics, version 1: a list of records, of which the first bitmap and the colour maps before it count.
#include "fileio/color_table.h"
#include "fileio/load.h"
#include "fileio/row_builder.h"
#include "fileio/runs.h"
#include "fileio/save.h"
#include "formats/formats.h"

namespace mivo {
namespace {

// Reads the first bitmap of a WordPerfect graphics file, and writes files of a start record, a
// colour map, one bitmap and an end record. ReadHeader walks the records, gathers colours on the
// way and leaves the reader at the bitmap's run-length codes, which Read then decodes into the
// loader's row buffer. Writing produces the same record heads and packets, but goes back to fill
// in the bitmap's size, which is known only after coding.
constexpr std::string_view kSignature = "\xFFWPC";
constexpr int kHeaderSize = 16;
constexpr int kVersionOffset = 10;
constexpr uint8_t kVersion = 1;

enum : uint8_t { kBitmap = 0x0B, kColorMap = 0x0E, kStart = 0x0F, kEnd = 0x10, kPlacedBitmap = 0x14 };
constexpr int kPlacementSize = 10;

// A record's size is a byte. After kWordSize it is a word instead, and if that has kLongSize, the upper of two.
constexpr uint8_t kWordSize = 0xFF;
// A size of 70000, or 0x11170, is stored as the byte 0xFF and the words 0x8001 and 0x1170.
constexpr uint16_t kLongSize = 0x8000;

// The first byte of a packet. Below kRun it counts literals, and above it the copies of one byte.
constexpr uint8_t kSameRows = 0x00;
constexpr uint8_t kRun = 0x80;  // alone: a run of 0xFF, whose count follows

// The palette starts as zeros, so entries that no map sets are black. colors is one more than the
// highest index that a map has filled.
struct Header {
    int width = 0;
    int height = 0;
    int bits = 0;
    int colors = 0;
    Palette palette{};
};

// ---- Reading ----

uint32_t ReadRecordSize(ByteReader& in) {
    uint32_t size = in.U8();
    if (size == kWordSize) size = in.U16();
    // A size from a single byte is too small to have the flag. Without the flag the upper word has
    // 15 bits, so the result stays below 2^31.
    return size & kLongSize ? (size - kLongSize) << 16 | in.U16() : size;
}

void ReadColorMap(ByteReader& in, Header& header) {
    const int first = std::min<int>(in.U16(), kMaxColors);
    // Both numbers come from the file and are cut to fit the palette. Entries beyond it are not
    // read here; WalkToBitmap passes over them by the record's size.
    const int count = std::min<int>(in.U16(), kMaxColors - first);
    std::copy_n(ReadColorTable(in, count, EntryLayout::Rgb).begin(), count, header.palette.begin() + first);
    // Several maps may fill the palette in parts, so a later, lower one must not reduce the count.
    header.colors = std::max(header.colors, first + count);
}

// Leaves the reader at the size of the first bitmap.
void WalkToBitmap(ByteReader& in, Header& header) {
    for (in.Seek(kHeaderSize);;) {
        const uint8_t type = in.U8();
        Require(type != kEnd, ErrBadFormat);
        const int64_t size = ReadRecordSize(in);
        // Fixed before the contents are read, so the next record is found however much
        // ReadColorMap consumes.
        const int64_t next = in.Position() + size;
        if (type == kBitmap) return;
        // The placement precedes the fields that a plain bitmap starts with, so ReadHeader can go
        // on alike for both kinds.
        if (type == kPlacedBitmap) return in.Skip(kPlacementSize);
        if (type == kColorMap) ReadColorMap(in, header);
        in.Seek(next);
    }
}

Header ReadHeader(ByteReader& in) {
    const auto shortIsBad = in.EndGives(ErrBadFormat);
    Require(in.Match(kSignature), ErrBadFormat);
    in.Seek(kVersionOffset);
    Require(in.U8() == kVersion, ErrBadFormat);
    Header header;
    WalkToBitmap(in, header);
    header.width = in.U16();
    header.height = in.U16();
    header.bits = in.U16();
    in.Skip(4);  // the resolution
    return header;
}

bool Probe(ByteReader& in, FileInfoRecord& info) {
    // Throws ErrBadFormat for a file of another kind, so there is no case that returns false.
    const Header header = ReadHeader(in);
    Describe(info, FmtWpg, header.width, header.height, header.bits, "Run Length");
    return true;
}

// Decodes over the previous row, and returns how many times the result is to be delivered.
int DecodeRow(ByteReader& in, RowBuilder row) {
    while (!row.Full()) {
        const uint8_t packet = in.U8();
        // Ends the row early; bytes not yet overwritten keep the values of the previous row.
        if (packet == kSameRows) return 1 + in.U8();
        if (packet < kRun) {
            row.Copy(in, packet);
        } else if (packet == kRun) {
            row.Repeat(0xFF, in.U8());
        } else {
            // The packet 0x85 0x00 gives five zeros.
            row.Repeat(in.U8(), packet - kRun);
        }
    }
    return 1;
}

// Of a bilevel picture's colour map, only this counts.
bool StartsWithWhite(PaletteView colors) {
    // Without a map the palette is zeros, so the picture counts as black first.
    return colors[0].rgbRed != 0;
}

void Read(ByteReader& in, Loader& out) {
    const Header header = ReadHeader(in);
    const bool bilevel = header.bits == 1;
    // A bilevel picture needs no map, but the other depths need at least one colour.
    Require(bilevel || (IsPaletteDepth(header.bits) && header.colors > 0), ErrBadFormat);
    const Palette& blackAndWhite = StartsWithWhite(header.palette) ? kWhiteBlack : kBlackWhite;
    out.Begin({.format = FmtWpg,
               .width = header.width,
               .height = header.height,
               .bits = header.bits,
               .order = OrderBgr,
               .palette = bilevel ? blackAndWhite : header.palette,
               .colors = bilevel ? 2 : header.colors});
    while (out.RowsLeft() > 0) {
        // Packets that run past the end of a row are an error, except in the last row, where the
        // surplus is dropped because no further row has to be decoded after it.
        const int overrun = out.RowsLeft() > 1 ? int{StatusFailed} : RowBuilder::kDropOverrun;
        for (int copies = DecodeRow(in, RowBuilder(out.Row(), overrun)); copies > 0; --copies) out.Deliver();
    }
}

// ---- Writing ----

void WriteRecordHead(ByteWriter& out, uint8_t type, size_t size) {
    out.U8(type);
    // A size of 255 already needs the word, since that byte announces it. A map of 256 colours has
    // 4 + 768 = 772 bytes, written as 0xFF and the word 0x0304. The size must stay below 0x8000,
    // which would read as the flag for the long form.
    out.U8(std::min<size_t>(size, kWordSize));
    if (size >= kWordSize) out.U16(size);
}

void WriteStart(ByteWriter& out, const SaveJob& job) {
    constexpr uint8_t kWordPerfect = 1;
    constexpr uint8_t kGraphicsFile = 0x16;
    out.Text(kSignature);
    out.U32(kHeaderSize);
    out.U8(kWordPerfect);
    out.U8(kGraphicsFile);
    out.U8(kVersion);
    // 11 bytes are out by now, so 5 zeros follow. This counts on the file starting at position 0.
    out.Zeros(kHeaderSize - out.Position());

    WriteRecordHead(out, kStart, 6);
    out.U8(kVersion);
    out.U8(0);  // flags
    out.U16(job.Width());
    out.U16(job.Height());
}

void WriteColorMap(ByteWriter& out, const SaveRows& rows) {
    PaletteView colors = rows.Colors();
    // WriteBitmap puts out bilevel rows in which a 1 is white, and the map must agree. Unless
    // black already comes first, plain black and white replace the picture's colours.
    if (colors.size() == 2 && (!rows.ZeroIsBlack() || StartsWithWhite(colors)))
        colors = PaletteView(kBlackWhite).first(2);
    WriteRecordHead(out, kColorMap, 4 + colors.size() * EntrySize(EntryLayout::Rgb));
    out.U16(0);  // the first index
    out.U16(colors.size());
    WriteColorTable(out, colors, EntryLayout::Rgb);
}

void EncodeRow(ByteWriter& out, ByteView row) {
    const auto literals = [&](ByteView bytes) {
        out.U8(bytes.size());
        out.Write(bytes);
    };
    const auto run = [&](uint8_t value, size_t count) {
        out.U8(kRun | count);
        out.U8(value);
    };
    // Counts must stay within 1 to 127: a literal count of 0 would read as kSameRows and 128 as
    // kRun, and a run of 0 would be kRun alone. Rows are split one at a time, because a run across
    // the boundary would overrun the row in DecodeRow.
    SplitIntoRuns(row, {.run = 126, .literals = 125}, literals, run);
}

void WriteBitmap(ByteWriter& out, const SaveJob& job, SaveRows& rows) {
    constexpr int kResolution = 75;
    out.U8(kBitmap);
    out.U8(kWordSize);
    // Reserves the long form whatever the size will be, so nothing has to move once it is known.
    out.U32(0);
    const int64_t start = out.Position();
    for (const int word : {job.Width(), job.Height(), job.Bits(), kResolution, kResolution}) out.U16(word);
    for (int y = 0; y < job.Height(); ++y) {
        EncodeRow(out, job.Bits() == 1 ? rows.BilevelLine(y, SetBit::White) : rows.Line(y));
    }
    const int size = CheckedSize(out.Position() - start);
    out.Patch(start - 4, [&] {
        // Even 1000 bytes are stored as 0x8000 and 0x03E8. CheckedSize keeps the size within an
        // int, so its upper half cannot touch the flag.
        out.U16(kLongSize | size >> 16);
        out.U16(size);
    });
}

void Write(SaveJob& job) {
    job.RequireDepth({1, 4, 8});
    job.RequireSizeUpTo(UINT16_MAX, UINT16_MAX);
    SaveRows rows(job);
    ByteWriter& out = job.Create();
    WriteStart(out, job);
    // Must precede the bitmap, where WalkToBitmap stops looking for maps.
    WriteColorMap(out, rows);
    WriteBitmap(out, job, rows);
    WriteRecordHead(out, kEnd, 0);
}

}  // namespace

const Format kWpg = {.probe = Probe, .reads = {FmtWpg}, .read = Read, .writes = {FmtWpg}, .write = Write};

}  // namespace mivo

using namespace mivo;

int MV_API MV_LoadWPGFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData) {
    return LoadFormatRows(kWpg, fileName, bitmap, callback, bits, userData);
}

int MV_API MV_LoadWPGBitmap(const char* fileName, BitmapRecord* bitmap) {
    return LoadFormatBitmap(kWpg, fileName, bitmap);
}

int MV_API MV_SaveWPGBitmap(const char* fileName, BitmapRecord* bitmap, int bits) {
    return SaveFormatBitmap(fileName, bitmap, {.format = FmtWpg, .bits = bits, .flags = FlagsForDepth(bits)});
}
