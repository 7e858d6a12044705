// Microsoft Paint files: a header of 16 words, then plain rows (version 1) or the sizes of coded rows and those rows.
#include "fileio/color_table.h"
#include "fileio/load.h"
#include "fileio/row_builder.h"
#include "fileio/runs.h"
#include "fileio/save.h"
#include "formats/formats.h"

namespace mivo {
namespace {

// Reads both versions of the format and writes the second. The key in the header decides the path:
// plain rows are taken straight from the file, while coded ones go through DecodeRow. Read passes
// over the table of row sizes, but Write has to fill it in last, since a size is known only once
// EncodeRow has coded the row.
constexpr int kHeaderSize = 32;
constexpr int kRowSizeBytes = 2;

// The key is two words, and any pairing is accepted. Only both of version 1 mean plain rows.
constexpr uint16_t kVersion1Key[] = {'D' | 'a' << 8, 'n' | 'M' << 8};
constexpr uint16_t kVersion2Key[] = {'L' | 'i' << 8, 'n' | 'S' << 8};

// Begins a run. Any other byte counts the literals that follow.
constexpr uint8_t kRun = 0;

struct Header {
    uint16_t key[2];
    int width;
    int height;

    bool IsPlain() const { return std::ranges::equal(key, kVersion1Key); }
    bool HasKeyWord(int i) const { return key[i] == kVersion1Key[i] || key[i] == kVersion2Key[i]; }
    bool IsValid() const { return HasKeyWord(0) && HasKeyWord(1); }
};

// ---- Reading ----

Header ReadHeader(ByteReader& in) {
    Require(in.Size() >= kHeaderSize, ErrBadFormat);
    // Items in braces are evaluated from left to right, so the words are read in file order.
    return {{in.U16(), in.U16()}, in.U16(), in.U16()};
}

bool Probe(ByteReader& in, FileInfoRecord& info) {
    const Header header = ReadHeader(in);
    Describe(info, FmtMsp, header.width, header.height, 1, header.IsPlain() ? "None" : "Run Length");
    return header.IsValid();
}

// Goes on until the row is full, whatever size the table gives for it. 00 05 FF 02 12 34 yields
// five bytes of FF, then 12 and 34.
ByteView DecodeRow(ByteReader& in, ByteSpan bytes) {
    for (RowBuilder row(bytes, StatusFailed); !row.Full();) {
        if (const uint8_t literals = in.U8(); literals != kRun) {
            row.Copy(in, literals);
        } else {
            // Read in a statement of its own: the count precedes the value in the file, and the
            // order in which arguments are evaluated is unspecified.
            const uint8_t count = in.U8();
            row.Repeat(in.U8(), count);
        }
    }
    return bytes;
}

void Read(ByteReader& in, Loader& out) {
    const Header header = ReadHeader(in);
    Require(header.IsValid(), ErrBadFormat);
    out.Begin({.format = FmtMsp,
               .width = header.width,
               .height = header.height,
               .bits = 1,
               .order = OrderBgr,
               .palette = kBlackWhite});
    // With 100 coded rows, the first is at 32 + 2 * 100 = 232.
    in.Seek(kHeaderSize + (header.IsPlain() ? 0 : kRowSizeBytes * header.height));
    while (out.RowsLeft() > 0) out.Deliver(header.IsPlain() ? in.Take(out.RowSize()) : DecodeRow(in, out.Row()));
}

// ---- Writing ----

// The size stands in also for the aspect of the picture and of the printer, and for the printer's size.
void WriteHeader(ByteWriter& out, int width, int height) {
    const int words[] = {kVersion2Key[0], kVersion2Key[1], width, height, width, height,
                         width,           height,          width, height, 0,     0};
    // Width and height occur four times each and cancel out, so the checksum is the same for any
    // size: 0x694C ^ 0x536E = 0x3A22.
    int checksum = 0;
    for (const int word : words) {
        out.U16(word);
        checksum ^= word;
    }
    out.U16(checksum);
    out.Zeros(kHeaderSize - out.Position());
}

// A literal count of 0 would read as the start of a run, so no piece may be empty. Both limits
// keep the count within its byte.
void EncodeRow(ByteWriter& out, ByteView row) {
    const auto literals = [&](ByteView bytes) {
        out.U8(bytes.size());
        out.Write(bytes);
    };
    const auto run = [&](uint8_t value, size_t count) {
        out.U8(kRun);
        out.U8(count);
        out.U8(value);
    };
    SplitIntoRuns(row, {.run = 127, .literals = 126}, literals, run);
}

void Write(SaveJob& job) {
    job.RequireDepth({1});
    job.RequireSizeUpTo(UINT16_MAX, UINT16_MAX);
    SaveRows rows(job);
    Vector<uint16_t> sizes(job.Height());
    ByteWriter& out = job.Create();
    WriteHeader(out, job.Width(), job.Height());
    // Holds the place of the sizes, so that the rows land where Read looks for them.
    out.Zeros(int64_t{kRowSizeBytes} * job.Height());
    for (int y = 0; y < job.Height(); ++y) {
        const int64_t start = out.Position();
        EncodeRow(out, rows.BilevelLine(y, SetBit::White));
        // Fits in 16 bits: the widest row has 8192 bytes of pixels, and even at three coded bytes
        // for each that is 24576.
        sizes[y] = static_cast<uint16_t>(out.Position() - start);
    }
    out.Patch(kHeaderSize, [&] {
        for (const uint16_t size : sizes) out.U16(size);
    });
}

}  // namespace

const Format kMsp = {.probe = Probe, .reads = {FmtMsp}, .read = Read, .writes = {FmtMsp}, .write = Write};

}  // namespace mivo

using namespace mivo;

int MV_API MV_LoadMSPFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData) {
    return LoadFormatRows(kMsp, fileName, bitmap, callback, bits, userData);
}

int MV_API MV_LoadMSPBitmap(const char* fileName, BitmapRecord* bitmap) {
    return LoadFormatBitmap(kMsp, fileName, bitmap);
}

int MV_API MV_SaveMSPBitmap(const char* fileName, BitmapRecord* bitmap) {
    return SaveFormatBitmap(fileName, bitmap, {.format = FmtMsp, .bits = 1, .flags = SaveFlagFixedPalette});
}
