// GEM bit images: a header of big-endian words, and rows made of solid runs, patterns and literals.
#include "fileio/color_table.h"
#include "fileio/load.h"
#include "fileio/row_builder.h"
#include "fileio/runs.h"
#include "fileio/save.h"
#include "formats/formats.h"

namespace mivo {
namespace {

constexpr int kVersion = 1;
constexpr int kHeaderWords = 8;  // or one more
constexpr int kMicronsPerPixel = 85;

// The first byte of a record. Any other is a solid run: of ones if it has the top bit, and as long as the rest says.
constexpr uint8_t kPattern = 0x00;
// This equals kSolidOnes. A solid run of length zero would be useless, so its two forms, 0x00 and
// 0x80, are free to introduce patterns and literals.
constexpr uint8_t kLiterals = 0x80;
constexpr uint8_t kSolidOnes = 0x80;
constexpr uint8_t kLongestRun = 0x7F;

constexpr Rgb kColors[] = {{85, 170, 0},  {255, 0, 0},     {0, 255, 0},   {255, 255, 0}, {0, 0, 255}, {255, 0, 255},
                           {0, 255, 255}, {170, 170, 170}, {85, 85, 85},  {170, 0, 0},   {0, 170, 0}, {170, 170, 0},
                           {0, 0, 170},   {170, 0, 170},   {0, 170, 170}, {0, 0, 0}};

struct Header {
    int version;
    int words;
    int planes;
    size_t patternSize;
    uint32_t pixelSize;
    int width;
    int height;

    // The header may have 8 or 9 words, and the picture one plane or four.
    bool IsValid() const {
        return version == kVersion && (words == kHeaderWords || words == kHeaderWords + 1) &&
               (planes == 1 || planes == 4);
    }
};

// ---- Reading ----

Header ReadHeader(ByteReader& in) {
    const auto shortIsBad = in.EndGives(ErrBadFormat);
    in.SetByteOrder(std::endian::big);
    // Braces evaluate from left to right, so these reads must stay in the order of the fields.
    // They take 16 bytes, as pixelSize covers two words.
    return {in.U16(), in.U16(), in.U16(), in.U16(), in.U32(), in.U16(), in.U16()};
}

bool Probe(ByteReader& in, FileInfoRecord& info) {
    const Header header = ReadHeader(in);
    Describe(info, FmtGemImg, header.width, header.height, header.planes, "Run Length");
    return header.IsValid();
}

// Returns how many times the row is to be delivered.
int DecodeRow(ByteReader& in, RowBuilder row, size_t patternSize) {
    // Stays 1 unless a repeat record comes within the row. The loop stops as soon as the row is
    // full, so a record after that belongs to the next row.
    int copies = 1;
    while (!row.Full()) {
        const uint8_t record = in.U8();
        if (record == kLiterals) {
            row.Copy(in, in.U8());
        } else if (record != kPattern) {
            // The count is in bytes, not pixels: 0x85 gives five bytes of 0xFF, and 0x05 five of
            // 0x00.
            row.Repeat(record & kSolidOnes ? 0xFF : 0x00, record & kLongestRun);
        } else if (const int count = in.U8(); count > 0) {
            // With a pattern size of 1, the bytes 00 03 AA give AA AA AA.
            const ByteView pattern = in.Take(patternSize);
            for (int i = 0; i < count; ++i) CopyBytes(row.Claim(patternSize), pattern);
        } else {
            // A pattern count of zero marks a repeat: 00 00 FF 05 has the row delivered five times
            // in all. A count of 0 is taken as 1, so that the row is not lost.
            Require(in.U8() == 0xFF, ErrRead);
            copies = std::max<int>(in.U8(), 1);
        }
    }
    return copies;
}

// The planes follow each other without padding, and the first has the top bit.
void MergePlanes(ByteView planes, int width, ByteSpan row) {
    // With a width of 10, pixel 3 has its bits at 3, 13, 23 and 33. If they are 1, 0, 1 and 1, its
    // index is 11.
    for (int x = 0; x < width; ++x) {
        uint32_t index = 0;
        for (int k = 0; k < 4; ++k) index = index << 1 | RawPixel<1>::Get(planes.data(), k * width + x);
        RawPixel<4>::Put(row.data(), x, index);
    }
}

void Read(ByteReader& in, Loader& out) {
    const Header header = ReadHeader(in);
    Require(header.IsValid(), ErrBadFormat);
    Palette palette = kBlackWhite;
    if (header.planes == 4) std::ranges::transform(kColors, palette.begin(), ToQuad);
    out.Begin({.format = FmtGemImg,
               .width = header.width,
               .height = header.height,
               .bits = header.planes,
               .order = OrderBgr,
               .palette = palette});

    // Passes over the ninth word if there is one: the rows start at byte 16 or 18.
    in.Seek(header.words * sizeof(uint16_t));
    // At four bits per pixel, a row's size is also the room for its four planes, so one DecodeRow
    // call fills them all.
    Bytes planes(out.RowSize());
    while (out.RowsLeft() > 0) {
        const int copies = DecodeRow(in, RowBuilder(planes, StatusFailed), header.patternSize);
        if (header.planes == 4) MergePlanes(planes, header.width, out.Row());
        for (int i = 0; i < copies; ++i) out.Deliver(header.planes == 4 ? out.Row() : planes);
    }
}

// ---- Writing ----

void EncodeRow(ByteWriter& out, ByteView row) {
    const auto literals = [&](ByteView bytes) {
        out.U8(kLiterals);
        out.U8(bytes.size());
        out.Write(bytes);
    };
    const auto run = [&](uint8_t value, size_t count) {
        // Five bytes of 0xFF become 0x85. The count must be 1 to 127: zero would give the byte of
        // a pattern or literal record, and more would spill into the top bit.
        if (value == 0x00 || value == 0xFF) return out.U8((value & kSolidOnes) | count);
        out.U8(kPattern);
        out.U8(count);
        // One byte is a whole pattern here because Write puts a pattern size of 1 in the header.
        out.U8(value);
    };
    SplitIntoRuns(row, {.run = kLongestRun, .literals = kLongestRun - 1}, literals, run);
}

void Write(SaveJob& job) {
    constexpr int kPlanes = 1;
    constexpr int kPatternSize = 1;
    job.RequireDepth({1});
    job.RequireSizeUpTo(UINT16_MAX, UINT16_MAX);
    SaveRows rows(job);
    ByteWriter& out = job.Create();
    // Create comes after the checks, so a picture that fails them never gets as far as the output.
    out.SetByteOrder(std::endian::big);
    // Eight words, as kHeaderWords says. The two pixel sizes are what ReadHeader takes as one
    // 32-bit number.
    for (const int word : {kVersion, kHeaderWords, kPlanes, kPatternSize, kMicronsPerPixel, kMicronsPerPixel,
                           job.Width(), job.Height()}) {
        out.U16(word);
    }
    for (int y = 0; y < job.Height(); ++y) EncodeRow(out, rows.BilevelLine(y, SetBit::White));
}

}  // namespace

const Format kGem = {.probe = Probe, .reads = {FmtGemImg}, .read = Read, .writes = {FmtGemImg}, .write = Write};

}  // namespace mivo

using namespace mivo;

int MV_API MV_LoadIMGFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData) {
    return LoadFormatRows(kGem, fileName, bitmap, callback, bits, userData);
}

int MV_API MV_LoadIMGBitmap(const char* fileName, BitmapRecord* bitmap) {
    return LoadFormatBitmap(kGem, fileName, bitmap);
}

int MV_API MV_SaveIMGBitmap(const char* fileName, BitmapRecord* bitmap) {
    return SaveFormatBitmap(fileName, bitmap, {.format = FmtGemImg, .bits = 1, .flags = SaveFlagFixedPalette});
}
