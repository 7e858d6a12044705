// Windows and OS/2 bitmap files: a file header, one of three information headers, a palette and padded rows.
#include "core/units.h"
#include "fileio/color_table.h"
#include "fileio/load.h"
#include "fileio/save.h"
#include "formats/formats.h"
#include "formats/headers.h"

namespace mivo {
namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kArrayHeaderSize = 14;

// The sizes of the information headers. Any other of 16 or more is an OS/2 2.x header, cut short or carried on.
constexpr uint32_t kOs2Size = 12;
// Sixteen bytes reach just past the bit count: size, width and height of 4 bytes each, then planes
// and bits of 2 bytes each.
constexpr uint32_t kShortestOs2v2Size = 16;
constexpr uint32_t kWindowsSize = 40;
constexpr uint32_t kOs2v2Size = 64;

// What the three kinds of header are reduced to. The defaults stand for what a 12-byte header
// cannot say: rows from the bottom up, no compression, no resolution, and 0 colours used, which
// Read takes as a full palette.
struct Header {
    uint32_t dataOffset = 0;
    uint32_t size = 0;
    int width = 0;
    int height = 0;
    int view = ViewBottomUp;
    int bits = 0;
    uint32_t compression = BI_RGB;
    std::optional<Resolution> resolution;
    uint32_t colorsUsed = 0;

    int Order() const { return bits == 24 ? OrderBgr : OrderRgb; }
};

EntryLayout EntriesOf(uint32_t headerSize) {
    return headerSize == kOs2Size ? EntryLayout::Bgr : EntryLayout::Bgr0;
}

// ---- Reading ----

void ReadLongHeader(ByteReader& in, Header& header) {
    Require(header.size >= kShortestOs2v2Size, ErrBadFormat);
    BITMAPINFOHEADER info = {};
    // The size counts its own 4 bytes, which are already read, and is cut down to a multiple of 4:
    // 18 gives 16 - 4 = 12 bytes, and 64 gives 40 - 4 = 36. Fields that a short header lacks stay
    // 0. Without the lower bound above, a size under 4 would wrap round to a huge count.
    const ByteView fields = in.Take(std::min(header.size, kWindowsSize) / 4 * 4 - sizeof info.biSize);
    std::memcpy(reinterpret_cast<uint8_t*>(&info) + sizeof info.biSize, fields.data(), fields.size());

    // The absolute value of INT_MIN does not fit an int.
    Require(info.biHeight != INT_MIN, ErrBadFormat);
    header.width = info.biWidth;
    header.height = std::abs(info.biHeight);
    header.view = info.biHeight < 0 ? ViewTopDown : ViewBottomUp;
    header.bits = info.biBitCount;
    header.compression = info.biCompression;
    header.colorsUsed = info.biClrUsed;
    // A 40-byte header has a resolution if the horizontal one is not 0. For the others it matters
    // whether both fields are there: they end at byte 32, so a header of 36 bytes has them and one
    // of 28 does not.
    if (header.size == kWindowsSize ? info.biXPelsPerMeter != 0
                                    : header.size >= offsetof(BITMAPINFOHEADER, biClrUsed)) {
        header.resolution = {ToDotsPerInch(info.biXPelsPerMeter), ToDotsPerInch(info.biYPelsPerMeter)};
    }
}

// Leaves the reader at the palette.
Header ReadHeader(ByteReader& in) {
    const auto shortIsBad = in.EndGives(ErrBadFormat);
    if (in.Match("BA")) in.Seek(kArrayHeaderSize);  // an OS/2 array, of which the first picture is read
    Require(in.Match("BM"), ErrBadFormat);
    in.Skip(8);

    Header header = {.dataOffset = in.U32()};
    const int64_t start = in.Position();
    header.size = in.U32();
    if (header.size == kOs2Size) {
        header.width = in.U16();
        header.height = in.U16();
        in.Skip(2);
        header.bits = in.U16();
    } else {
        ReadLongHeader(in, header);
    }
    Require(IsPaletteDepth(header.bits) || header.bits == 24, ErrBadFormat);
    // The size is counted from its own field, so in a plain file a 40-byte header puts the palette
    // at 14 + 40 = 54. Seeking also passes the part of a longer header that was not read. The sum
    // has 64 bits and cannot wrap.
    in.Seek(start + header.size);
    return header;
}

bool Probe(ByteReader& in, FileInfoRecord& info) {
    if (in.Peek(1)[0] != 'B') return false;
    const Header header = ReadHeader(in);
    const int format = header.size == kWindowsSize ? FmtBmp : header.size == kOs2Size ? FmtBmpOs2 : FmtBmpOs2v2;
    Describe(info, format, header.width, header.height, header.bits, header.compression ? "Run Length" : "None");
    info.ViewPerspective = header.view;
    info.ColourOrder = header.Order();
    info.XResolution = header.resolution.value_or(Resolution{}).x;
    info.YResolution = header.resolution.value_or(Resolution{}).y;
    // The file header is not counted: 8 bits give 40 + 4 * 256 = 1064.
    if (format == FmtBmp) info.HeaderSize = kWindowsSize + sizeof(RGBQUAD) * ColorsAtDepth(header.bits);
    return true;
}

// RLE8 and RLE4. Pixels that the data skip are index 0, and those beyond the row are dropped.
template <int Bits>
class RunDecoder {
public:
    RunDecoder(ByteReader& in, Loader& out, int width) : in_(in), out_(out), row_(out.Row()), width_(width) {}

    // A pair is a count and a value, or 0 and an escape code. In RLE8 the bytes 3, 5 are three
    // pixels of index 5. In RLE4 the bytes 5, 0x12 are the pixels 1, 2, 1, 2, 1, since the two
    // halves of the value take turns.
    void Decode() {
        while (out_.RowsLeft() > 0) {
            if (x_ == width_ && out_.RowsLeft() == 1) return EndRows(1);  // whatever follows is only a trailer
            const ByteView pair = in_.Take(2);
            if (pair[0] > 0) {
                Put(pair[0], [&](int i) { return Pixel::Get(&pair[1], i % (8 / Bits)); });
            } else {
                Escape(pair[1]);
            }
        }
    }

private:
    using Pixel = RawPixel<Bits>;
    enum { kEndOfLine, kEndOfBitmap, kDelta };

    void Escape(int code) {
        if (code == kEndOfLine || code == kEndOfBitmap) {
            EndRows(code == kEndOfLine ? 1 : out_.RowsLeft());
            x_ = 0;
        } else if (code == kDelta) {
            // The step to the right stops at the edge: with a width of 10 and x_ at 7, a step of 5
            // leaves x_ at 10. The step down keeps x_, unlike the end of a line.
            x_ += std::min<int>(in_.U8(), width_ - x_);
            EndRows(in_.U8());
        } else {
            const ByteView pixels = in_.Take(RowBytes(code, Bits));
            Put(code, [&](int i) { return Pixel::Get(pixels.data(), i); });
            // Literal pixels fill an even number of bytes: five in RLE4 take 3 bytes and one of
            // padding. They are taken whole even where Put drops some, so the next pair is read
            // from the right place.
            in_.Skip(pixels.size() & 1);
        }
    }

    template <class PixelAt>
    void Put(int count, PixelAt pixelAt) {
        count = std::min(count, width_ - x_);
        for (int i = 0; i < count; ++i) Pixel::Put(row_.data(), x_++, pixelAt(i));
    }

    // Delivers the current row and then blank ones, as the buffer is cleared after each. A count
    // that goes beyond the last row is cut off there.
    void EndRows(int count) {
        for (int i = 0; i < count && out_.RowsLeft() > 0; ++i) {
            out_.Deliver();
            std::ranges::fill(row_, 0);
        }
    }

    ByteReader& in_;
    Loader& out_;
    // Fetched once, in the constructor, and refilled after each Deliver, so it has to stay the
    // same buffer for the whole picture.
    ByteSpan row_;
    int width_;
    int x_ = 0;
};

void Read(ByteReader& in, Loader& out) {
    const Header header = ReadHeader(in);
    const bool rle8 = header.compression == BI_RLE8 && header.bits == 8;
    const bool rle4 = header.compression == BI_RLE4 && header.bits == 4;
    Require(header.compression == BI_RGB || rle8 || rle4, ErrBadFormat);

    const uint32_t all = ColorsAtDepth(header.bits);
    // A count of 0, or one that is too large, means a full palette: at 8 bits, 16 gives 16
    // colours, while 0 and 300 both give 256.
    const int colors = static_cast<int>(header.colorsUsed > 0 && header.colorsUsed < all ? header.colorsUsed : all);
    // The palette is read while this argument is built, from where ReadHeader left the reader, so
    // nothing may move the reader in between.
    out.Begin({.format = FmtBmp,
               .width = header.width,
               .height = header.height,
               .bits = header.bits,
               .view = header.view,
               .order = header.Order(),
               .palette = ReadColorTable(in, colors, EntriesOf(header.size)),
               .colors = colors,
               .resolution = header.resolution});

    in.Seek(header.dataOffset);
    if (rle8) return RunDecoder<8>(in, out, header.width).Decode();
    if (rle4) return RunDecoder<4>(in, out, header.width).Decode();
    ReadPaddedRows(in, out, 4);
}

// ---- Writing ----

uint32_t HeaderSizeOf(int format) {
    return format == FmtBmp ? kWindowsSize : format == FmtBmpOs2 ? kOs2Size : kOs2v2Size;
}

// The palette has its full length here whatever the picture uses: at 8 bits, 14 + 40 + 256 * 4 =
// 1078. The colours given to WriteColorTable must fill that space exactly, or the offset misses
// the rows.
int DataOffset(int bits, uint32_t headerSize) {
    return kFileHeaderSize + headerSize + ColorsAtDepth(bits) * EntrySize(EntriesOf(headerSize));
}

void WriteInfoHeader(ByteWriter& out, const BitmapRecord& picture, int bits, uint32_t size) {
    const auto dimension = size == kOs2Size ? &ByteWriter::U16 : &ByteWriter::U32;
    out.U32(size);
    (out.*dimension)(picture.Width);
    (out.*dimension)(picture.Height);
    out.U16(1);  // planes
    out.U16(bits);
    // The short header is complete: 4 + 4 * 2 = 12 bytes.
    if (size == kOs2Size) return;
    out.U32(BI_RGB);
    out.U32(GetBytesPerLine(picture.Width, bits) * picture.Height);
    out.U32(ToPixelsPerMetre(picture.XResolution));
    out.U32(ToPixelsPerMetre(picture.YResolution));
    // The fields so far take 32 bytes, which leaves 8 for Windows and 32 for OS/2 2.x. The count
    // of colours used is among these zeros and so stands for a full palette.
    out.Zeros(size - offsetof(BITMAPINFOHEADER, biClrUsed));
}

void Write(SaveJob& job) {
    const int format = job.Request().format;
    job.RequireDepth({1, 4, 8, 24});
    if (format == FmtBmpOs2) job.RequireSizeUpTo(UINT16_MAX, UINT16_MAX);
    // Worked out before Create, so that a picture too large for the format is found before there
    // is a new file.
    const int size = BmpFileSize(job.Bitmap(), job.Bits(), format);

    SaveRows rows(job, OrderBgr);
    ByteWriter& out = job.Create();
    job.File().Reserve(size);
    BmpWriteHeader(out, job.Bitmap(), job.Bits(), rows.Colors(), format);
    rows.ForEach(ViewBottomUp, [&](ByteView row) { out.WritePadded(row, 4); });
}

}  // namespace

int BmpFileSize(const BitmapRecord& picture, int bits, int format) {
    const int64_t imageSize = int64_t{GetBytesPerLine(picture.Width, bits)} * picture.Height;
    return CheckedSize(DataOffset(bits, HeaderSizeOf(format)) + imageSize);
}

void BmpWriteHeader(ByteWriter& out, const BitmapRecord& picture, int bits, PaletteView colors, int format) {
    const uint32_t headerSize = HeaderSizeOf(format);
    out.Text("BM");
    out.U32(BmpFileSize(picture, bits, format));
    out.Zeros(4);
    out.U32(DataOffset(bits, headerSize));
    WriteInfoHeader(out, picture, bits, headerSize);
    WriteColorTable(out, colors, EntriesOf(headerSize));
}

const Format kBmp = {.probe = Probe,
                     .reads = {FmtBmp, FmtBmpOs2, FmtBmpOs2v2},
                     .read = Read,
                     .writes = {FmtBmp, FmtBmpOs2, FmtBmpOs2v2},
                     .write = Write};

}  // namespace mivo

using namespace mivo;

int MV_API MV_LoadBMPFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData) {
    return LoadFormatRows(kBmp, fileName, bitmap, callback, bits, userData);
}

int MV_API MV_LoadBMPBitmap(const char* fileName, BitmapRecord* bitmap) {
    return LoadFormatBitmap(kBmp, fileName, bitmap, OrderBgr);
}

int MV_API MV_SaveBMPBitmap(const char* fileName, BitmapRecord* bitmap, int bits, int kind) {
    // A kind within the range is an index into kBmp.writes, whose order must therefore follow that
    // of the BmpKind values. Any other number is passed on as a format.
    const int format = kind >= BmpKindWindows && kind <= BmpKindOs2v2 ? kBmp.writes[kind - BmpKindWindows] : kind;
    return SaveFormatBitmap(fileName, bitmap, {.format = format, .bits = bits, .flags = FlagsForDepth(bits)});
}
