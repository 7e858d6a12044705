// MacPaint documents: perhaps a MacBinary header, a header of patterns, and one page of PackBits rows.
#include "fileio/color_table.h"
#include "fileio/load.h"
#include "fileio/row_builder.h"
#include "fileio/runs.h"
#include "fileio/save.h"
#include "formats/formats.h"

namespace mivo {
namespace {

// Finds where the rows of a picture begin, then unpacks or packs 720 rows of 72 bytes, one bit to
// a pixel. Probe and Read both ask FindRows, whose answer is the offset of the rows, or 0 for a
// file that is not accepted. Write puts a MacBinary header in front, and FindRows knows the result
// again by the file type in it. Reading and writing agree that a set bit is black.
constexpr int kWidth = 576;
constexpr int kHeight = 720;
constexpr int kHeaderSize = 512;
constexpr uint32_t kVersion = 2;
// Enough for FindRows, whose last read ends at byte 69.
constexpr int kProbedSize = 100;

constexpr int kMacBinarySize = 128;
constexpr int kLongestName = 63;
constexpr int kFileTypeOffset = 65;

// The answer is 640 or 512, or 0 for neither. The file type goes first, since behind a MacBinary
// header the opening bytes are no version.
int FindRows(ByteReader& in) {
    in.SetByteOrder(std::endian::big);
    const uint32_t version = in.U32();
    in.Seek(kFileTypeOffset);
    if (in.Match("PNTG")) return kMacBinarySize + kHeaderSize;
    return version == kVersion ? kHeaderSize : 0;
}

bool Probe(ByteReader& in, FileInfoRecord& info) {
    Describe(info, FmtMacPaint, kWidth, kHeight, 1, "Run Length");
    return in.Size() >= kProbedSize && FindRows(in) != 0;
}

void Read(ByteReader& in, Loader& out) {
    Require(in.Size() >= kMacBinarySize + kHeaderSize, ErrRead);
    const int start = FindRows(in);
    Require(start != 0, ErrBadFormat);
    out.Begin({.format = FmtMacPaint,
               .width = kWidth,
               .height = kHeight,
               .bits = 1,
               .order = OrderBgr,
               .palette = kWhiteBlack});
    in.Seek(start);
    while (out.RowsLeft() > 0) {
        UnpackBits(in, RowBuilder(out.Row(), StatusFailed), Count128::Run);
        out.Deliver();
    }
}

// The name after whichever comes last of a colon and a backslash, so that neither a folder nor a drive is written.
std::string_view MacName(std::string_view path) {
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
    // kept.
    return path.substr(path.find_last_of(":\\") + 1).substr(0, kLongestName);
}

void WriteHeaders(ByteWriter& out, std::string_view name) {
    out.U8(0);
    out.U8(name.size());
    out.Text(name);
    // Not negative: the name starts at byte 2 and MacName cuts it to 63 bytes, so it ends at 65 at
    // the latest.
    out.Zeros(kFileTypeOffset - out.Position());
    out.Text("PNTGMPNT");  // file type and creator
    // The document's own 512 bytes stay zero, version included, so FindRows has only the file type
    // to go by.
    out.Zeros(kMacBinarySize + kHeaderSize - out.Position());
}

void Write(SaveJob& job) {
    job.RequireDepth({1});
    Require(job.Width() == kWidth && job.Height() == kHeight, ErrBadImageSize);
    SaveRows rows(job);
    RowPacker packer(2);
    ByteWriter& out = job.Create();
    WriteHeaders(out, MacName(job.File().Name()));
    for (int y = 0; y < kHeight; ++y) out.Write(packer.Pack(rows.BilevelLine(y, SetBit::Black)));
}

}  // namespace

const Format kMacPaint = {.probe = Probe,
                          .reads = {FmtMacPaint},
                          .read = Read,
                          .writes = {FmtMacPaint},
                          .write = Write,
                          .onlyWidth = kWidth,
                          .onlyHeight = kHeight};

}  // namespace mivo

using namespace mivo;

int MV_API MV_LoadMACFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData) {
    return LoadFormatRows(kMacPaint, fileName, bitmap, callback, bits, userData);
}

int MV_API MV_LoadMACBitmap(const char* fileName, BitmapRecord* bitmap) {
    return LoadFormatBitmap(kMacPaint, fileName, bitmap);
}

// Asks for 1 bit, the one depth that Write accepts.
int MV_API MV_SaveMACBitmap(const char* fileName, BitmapRecord* bitmap) {
    return SaveFormatBitmap(fileName, bitmap,
                            {.format = FmtMacPaint, .bits = 1, .flags = SaveFlagFixedPalette, .sizeFirst = true});
}
