// Macintosh PICT files: a list of QuickDraw opcodes, of which only the pixel maps are read. A picture may be made of
// several, one below the other.
#include "core/planes.h"
#include "fileio/color_table.h"
#include "fileio/load.h"
#include "fileio/row_builder.h"
#include "fileio/runs.h"
#include "fileio/save.h"
#include "formats/formats.h"

namespace mivo {
namespace {

constexpr int kPreambleSize = 512;
constexpr std::string_view kVersion1 = "\x11\x01";
constexpr std::string_view kVersion2("\x00\x11\x02\xFF\x0C\x00", 6);  // with the opcode of the header
constexpr int kHeaderDataSize = 24;

enum Opcode {
    OpClip = 0x01,
    OpDefaultHighlight = 0x1E,
    OpBitsRect = 0x90,
    OpBitsRegion = 0x91,
    OpPackBitsRect = 0x98,
    OpPackBitsRegion = 0x99,
    OpDirectBitsRect = 0x9A,
    OpEnd = 0xFF,
    OpCompressedQuickTime = 0x8200,
    OpQuickTime = 0x8201,
};

constexpr int kPixelMapFlag = 0x8000;  // in the row bytes; without it they begin a plain 1-bit map
constexpr int kShortestPackedRow = 8;
constexpr int kLongestRowWithByteCount = 250;
constexpr int kPackDefault = 0;
constexpr int kPackPlanes = 4;

// What stands before each row to tell its packed size. Rows without are not packed.
enum class Counts { None, Bytes, Words };

Counts CountsFor(int rowBytes) {
    return rowBytes > kLongestRowWithByteCount ? Counts::Words : Counts::Bytes;
}

// ---- Opcodes that are passed over ----

// What follows an opcode's fixed data: nothing, or a length of some size and as many bytes.
enum class Tail : uint8_t { None, Byte, Word, WordThatCountsItself, Long };

struct Skipped {
    uint16_t first;
    uint16_t last;
    uint8_t size;
    Tail tail = Tail::None;
};

// clang-format off
constexpr Skipped kSkipped[] = {
    {0x00, 0x00, 0}, {0x1C, 0x1C, 0}, {0x1E, 0x1E, 0}, {0x38, 0x3F, 0}, {0x48, 0x4F, 0}, {0x58, 0x5F, 0},
    {0x78, 0x7F, 0}, {0x88, 0x8F, 0}, {0xB0, 0xCF, 0}, {0x8000, 0x80FF, 0},
    {0x04, 0x04, 1}, {0x11, 0x11, 1},
    {0x03, 0x03, 2}, {0x05, 0x05, 2}, {0x08, 0x08, 2}, {0x0D, 0x0D, 2}, {0x15, 0x16, 2}, {0x23, 0x23, 2},
    {0xA0, 0xA0, 2}, {0x100, 0x1FF, 2}, {0x2FF, 0xBFE, 2},
    {0x06, 0x07, 4}, {0x0B, 0x0C, 4}, {0x0E, 0x0F, 4}, {0x21, 0x21, 4}, {0x68, 0x6F, 4}, {0x200, 0x200, 4},
    {0x1A, 0x1B, 6}, {0x1D, 0x1D, 6}, {0x1F, 0x1F, 6}, {0x22, 0x22, 6},
    {0x02, 0x02, 8}, {0x09, 0x0A, 8}, {0x10, 0x10, 8}, {0x20, 0x20, 8}, {0x2E, 0x2E, 8}, {0x30, 0x37, 8},
    {0x40, 0x47, 8}, {0x50, 0x57, 8},
    {0x2D, 0x2D, 10}, {0x60, 0x67, 12}, {0xBFF, 0xBFF, 22}, {0xC00, 0x7EFF, 24}, {0x7F00, 0x7FFF, 254},
    {0x28, 0x28, 4, Tail::Byte}, {0x29, 0x2A, 1, Tail::Byte}, {0x2B, 0x2B, 2, Tail::Byte}, {0x2C, 0x2C, 4, Tail::Byte},
    {0xA1, 0xA1, 2, Tail::Word}, {0xA2, 0xAF, 0, Tail::Word},
    {0x01, 0x01, 0, Tail::WordThatCountsItself}, {0x24, 0x27, 0, Tail::WordThatCountsItself},
    {0x2F, 0x2F, 0, Tail::WordThatCountsItself}, {0x80, 0x87, 0, Tail::WordThatCountsItself},
    {0x92, 0x97, 0, Tail::WordThatCountsItself}, {0x9C, 0x9F, 0, Tail::WordThatCountsItself},
    {0xD0, 0xFE, 0, Tail::Long}, {0x8100, 0x81FF, 0, Tail::Long}, {0xFFFF, 0xFFFF, 0, Tail::Long},
};
// clang-format on

void SkipTail(ByteReader& in, Tail tail) {
    switch (tail) {
        case Tail::None: return;
        case Tail::Byte: return in.Skip(in.U8());
        case Tail::Word: return in.Skip(in.U16());
        case Tail::WordThatCountsItself: return in.Skip(CheckedSize(in.U16() - 2, ErrRead));
        case Tail::Long: return in.Skip(in.U32());
    }
}

void SkipData(ByteReader& in, int opcode) {
    Require(opcode != OpCompressedQuickTime && opcode != OpQuickTime, ErrNotSupported);
    const auto* range =
        std::ranges::find_if(kSkipped, [&](Skipped s) { return opcode >= s.first && opcode <= s.last; });
    Require(range != std::end(kSkipped), ErrRead);  // the end of the picture too, when more pixels are due
    in.Skip(range->size);
    SkipTail(in, range->tail);
}

// ---- Reading ----

struct Box {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

Box ReadBox(ByteReader& in) {
    return {in.I16(), in.I16(), in.I16(), in.I16()};
}

struct PixelMap {
    int opcode = 0;
    int rowBytes = 0;
    Box bounds{};
    bool hasColorTable = false;
    int packType = kPackDefault;
    int bits = 1;

    bool IsDirect() const { return opcode == OpDirectBitsRect; }
    int Order() const { return bits > 8 ? OrderBgr : OrderRgb; }
};

// Reads as far as the size of a component.
PixelMap ReadPixelMap(ByteReader& in, int opcode) {
    PixelMap map = {opcode};
    if (map.IsDirect()) in.Skip(4);  // base address
    const int rowBytes = in.U16();
    map.rowBytes = rowBytes & ~kPixelMapFlag;
    map.bounds = ReadBox(in);
    if (!map.IsDirect() && !(rowBytes & kPixelMapFlag)) return map;

    map.hasColorTable = !map.IsDirect();
    in.Skip(2);  // version
    map.packType = in.U16();
    in.Skip(14);  // packed size, resolution, pixel type
    const int64_t pixelSize = in.U16();
    const int64_t components = in.U16();
    const int64_t componentSize = in.U16();
    map.bits = CheckedSize(components * (map.IsDirect() ? componentSize : pixelSize), ErrRead);
    in.Skip(12);  // plane bytes, table handle, reserved
    return map;
}

Palette ReadColors(ByteReader& in, int& count) {
    in.Skip(6);  // seed, flags
    count = in.U16() + 1;
    Palette palette{};
    for (int i = 0; i < count; ++i) {
        const ByteView entry = in.Take(8);  // a value, then red, green and blue of 16 bits
        if (i < kMaxColors) palette[i] = ToQuad({entry[2], entry[4], entry[6]});
    }
    return palette;
}

class Reader {
public:
    explicit Reader(ByteReader& in) : in_(in) {}

    // Goes as far as the first pixel map.
    bool Recognise(FileInfoRecord& info) {
        in_.SetByteOrder(std::endian::big);
        in_.Seek(kPreambleSize + 2);
        if (in_.Remaining() < 8) return false;
        frame_ = ReadBox(in_);
        version1_ = in_.Match(kVersion1);
        if (!version1_ && !in_.Match(kVersion2)) return false;
        if (!version1_) in_.Skip(kHeaderDataSize);
        if (Guard([&] { FindPixelMap(); }) != StatusOk) return false;
        Describe(info, FmtPict, frame_.Width(), frame_.Height(), map_.bits, "Run Length");
        info.ColourOrder = map_.Order();
        return true;
    }

    void Read(Loader& out) {
        int colors = 2;
        const Palette palette = map_.hasColorTable ? ReadColors(in_, colors) : kWhiteBlack;
        const int bits = map_.bits;
        Require(map_.IsDirect() ? bits == 24 || bits == 32 : IsPaletteDepth(bits), ErrBadFormat);
        out.Begin({.format = FmtPict,
                   .width = frame_.Width(),
                   .height = frame_.Height(),
                   .bits = bits,
                   .order = map_.Order(),
                   .palette = palette,
                   .colors = colors,
                   .offers = Offers::OnlyWhatMustFit});
        for (ReadBand(out); out.RowsLeft() > 0; ReadBand(out)) {
            FindPixelMap();
            Require(map_.bits == bits && map_.IsDirect() == (bits > 8), ErrBadFormat);
            if (map_.hasColorTable) ReadColors(in_, colors);
        }
    }

private:
    // Version 2 has opcodes of 16 bits, at even offsets.
    void FindPixelMap() {
        for (;;) {
            if (!version1_) in_.Skip(in_.Position() & 1);
            const int opcode = version1_ ? in_.U8() : in_.U16();
            if (opcode == OpBitsRect || opcode == OpBitsRegion ||
                (opcode >= OpPackBitsRect && opcode <= OpDirectBitsRect)) {
                map_ = ReadPixelMap(in_, opcode);
                return;
            }
            SkipData(in_, opcode);
        }
    }

    // Returns the number of rows. A map that is not a strip right across the picture would have to be drawn.
    int ReadPlacement() {
        const Box source = ReadBox(in_);
        in_.Skip(10);  // destination, transfer mode
        if (map_.opcode == OpBitsRegion || map_.opcode == OpPackBitsRegion) SkipTail(in_, Tail::WordThatCountsItself);
        Require(source.Width() == frame_.Width() && source.Width() <= map_.bounds.Width(), ErrBadFormat);
        Require(source.left == map_.bounds.left, ErrBadFormat);
        return source.Height();
    }

    void ReadBand(Loader& out) {
        const int rows = std::min(ReadPlacement(), out.RowsLeft());
        row_.resize(map_.IsDirect() ? RowBytes(map_.bounds.Width(), map_.bits) : out.RowSize());
        const Counts counts = FindCounts(rows);
        const bool planar = counts != Counts::None && (map_.packType == kPackDefault || map_.packType == kPackPlanes);
        Require(!map_.IsDirect() || planar || map_.bounds.Width() == 1, ErrBadFormat);
        for (int y = 0; y < rows; ++y) {
            const ByteView row = counts == Counts::None ? in_.Take(map_.rowBytes) : Unpack(ReadCount(counts));
            out.Deliver(map_.IsDirect() ? Interleave(row, out.Row()) : row);
        }
    }

    // QuickDraw packs neither very short rows nor those of two of the opcodes, but some writers do. Others change to
    // counts of two bytes after 200 bytes, or go by three of a direct pixel's four. Only trying tells.
    Counts FindCounts(int rows) {
        constexpr int kFirstInDoubt = 201, kLastInDoubt = kLongestRowWithByteCount * 4 / 3;
        const Counts usual = CountsFor(map_.rowBytes);
        const Counts other = usual == Counts::Bytes ? Counts::Words : Counts::Bytes;
        if (map_.rowBytes < kShortestPackedRow || map_.opcode < OpPackBitsRect) {
            return UnpacksExactly(rows, usual) ? usual : Counts::None;
        }
        if (map_.rowBytes < kFirstInDoubt || map_.rowBytes > kLastInDoubt) return usual;
        return !UnpacksExactly(rows, usual) && UnpacksExactly(rows, other) ? other : usual;
    }

    bool UnpacksExactly(int rows, Counts counts) {
        const int64_t start = in_.Position();
        const auto endIsNoFit = in_.EndGives(StatusFailed);
        const int result = Guard([&] {
            for (int y = 0; y < rows; ++y) {
                const int count = counts == Counts::Bytes ? in_.U8() : in_.U16();
                const int64_t end = in_.Position() + count;
                UnpackBits(in_, RowBuilder(row_, StatusFailed), Count128::Run);
                Require(in_.Position() == end, StatusFailed);
            }
        });
        Require(result == StatusOk || result == StatusFailed, result);
        in_.Seek(start);
        return result == StatusOk;
    }

    // A count of two bytes that cannot be right is taken for stray data before the real one.
    int ReadCount(Counts counts) {
        if (counts == Counts::Bytes) return in_.U8();
        uint16_t count = in_.U16();
        while (count < 2 || count > 2 * map_.rowBytes) count = static_cast<uint16_t>(count << 8 | in_.U8());
        return count;
    }

    ByteView Unpack(int count) {
        MemoryStream bytes(in_.Take(count));
        ByteReader packed(bytes);
        UnpackBits(packed, RowBuilder(row_, RowBuilder::kDropOverrun), Count128::Run);
        return row_;
    }

    // The planes are red, green and blue, after one of alpha if there are four.
    ByteView Interleave(ByteView planes, ByteSpan pixels) const {
        const size_t count = map_.bits / 8;
        const size_t width = map_.bounds.Width();
        Require(planes.size() >= count * width, ErrRead);
        for (size_t channel = 0; channel < count; ++channel) {
            SpreadPlane(planes.last((channel + 1) * width), pixels, channel, count);
        }
        return pixels;
    }

    ByteReader& in_;
    bool version1_ = false;
    Box frame_;
    PixelMap map_;
    Bytes row_;
};

bool Probe(ByteReader& in, FileInfoRecord& info) {
    return Reader(in).Recognise(info);
}

void Read(ByteReader& in, Loader& out) {
    Reader reader(in);
    FileInfoRecord info;
    Require(reader.Recognise(info), ErrBadFormat);
    reader.Read(out);
}

// ---- Writing ----

void WriteWords(ByteWriter& out, std::initializer_list<int> words) {
    for (const int word : words) out.U16(word);
}

void WriteBox(ByteWriter& out, const SaveJob& job) {
    WriteWords(out, {0, 0, job.Height(), job.Width()});
}

void WriteHeader(ByteWriter& out, const SaveJob& job) {
    constexpr int kRectangularRegionSize = 10;
    out.SetByteOrder(std::endian::big);
    out.Zeros(kPreambleSize + 2);  // and the size of the picture, which version 2 does without
    WriteBox(out, job);
    out.Text(kVersion2);
    for (const int field : {-1, 0, 0, job.Width() << 16, job.Height() << 16, 0}) out.U32(field);
    WriteWords(out, {OpDefaultHighlight, OpClip, kRectangularRegionSize});
    WriteBox(out, job);
}

void WritePixelMap(ByteWriter& out, const SaveJob& job, int rowBytes) {
    constexpr int kBaseAddress = 255, kDotsPerInch = 72, kRgbDirect = 16;
    const bool direct = job.Bits() == 24;
    direct ? WriteWords(out, {OpDirectBitsRect, 0, kBaseAddress}) : out.U16(OpPackBitsRect);
    out.U16(rowBytes | kPixelMapFlag);
    WriteBox(out, job);
    WriteWords(out, {0, direct ? kPackPlanes : kPackDefault, 0, 0, kDotsPerInch, 0, kDotsPerInch, 0});
    direct ? WriteWords(out, {kRgbDirect, 32, 3, 8}) : WriteWords(out, {0, job.Bits(), 1, 8});
    out.Zeros(12);
}

void WriteColors(ByteWriter& out, PaletteView colors) {
    constexpr int kInTableOrder = 0x8000, kBothBytes = 0x101;
    WriteWords(out, {0, 0, kInTableOrder, static_cast<int>(colors.size()) - 1});
    for (int index = 0; const RGBQUAD color : colors) {
        WriteWords(out, {index++, color.rgbRed * kBothBytes, color.rgbGreen * kBothBytes, color.rgbBlue * kBothBytes});
    }
}

void WriteRows(ByteWriter& out, SaveRows& rows, size_t planes, int rowBytes) {
    const size_t planeSize = rows.RowSize() / planes;
    Bytes stored(planes == 1 ? rowBytes : rows.RowSize());
    RowPacker packer(3);
    rows.ForEach(ViewTopDown, [&](ByteView row) {
        for (size_t i = 0; i < planes; ++i) GatherPlane(ByteSpan(stored).subspan(i * planeSize), row, i, planes);
        const ByteView packed = packer.Pack(stored);
        CountsFor(rowBytes) == Counts::Words ? out.U16(packed.size()) : out.U8(packed.size());
        out.Write(packed);
    });
    out.Zeros(out.Position() & 1);
}

void Write(SaveJob& job) {
    job.RequireDepth({1, 4, 8, 24});
    job.RequireSizeUpTo(INT16_MAX, INT16_MAX);
    const bool direct = job.Bits() == 24;
    // Very short rows are made up to the length from which every reader takes them for packed.
    const int rowBytes = std::max(RowBytes(job.Width(), direct ? 32 : job.Bits()), kShortestPackedRow);
    Require(rowBytes < kPixelMapFlag, ErrBadImageSize);

    SaveRows rows(job);
    ByteWriter& out = job.Create();
    WriteHeader(out, job);
    WritePixelMap(out, job, rowBytes);
    if (!direct) WriteColors(out, rows.Colors());
    WriteBox(out, job);  // source
    WriteBox(out, job);  // destination
    out.U16(0);          // transfer mode: copy
    WriteRows(out, rows, direct ? 3 : 1, rowBytes);
    out.U16(OpEnd);
}

}  // namespace

const Format kPict = {.probe = Probe, .reads = {FmtPict}, .read = Read, .writes = {FmtPict}, .write = Write};

}  // namespace mivo

using namespace mivo;

int MV_API MV_LoadPCTFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData) {
    return LoadFormatRows(kPict, fileName, bitmap, callback, bits, userData);
}

int MV_API MV_LoadPCTBitmap(const char* fileName, BitmapRecord* bitmap) {
    return LoadFormatBitmap(kPict, fileName, bitmap);
}

int MV_API MV_SavePCTBitmap(const char* fileName, BitmapRecord* bitmap, int bits) {
    return SaveFormatBitmap(fileName, bitmap, {.format = FmtPict, .bits = bits, .flags = FlagsForDepth(bits)});
}
