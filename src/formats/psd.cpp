// Photoshop documents: a header, three sections that state their lengths, and the composite picture, channel after
// channel.
#include "core/planes.h"
#include "fileio/color_table.h"
#include "fileio/load.h"
#include "fileio/row_builder.h"
#include "fileio/runs.h"
#include "fileio/save.h"
#include "formats/formats.h"

namespace mivo {
namespace {

// The length is given because the string contains a zero byte, at which a length taken from a C
// string would stop.
constexpr std::string_view kSignature("8BPS\0\1", 6);  // with the version
constexpr int kReservedSize = 6;
// The fields before it take 6 + 6 + 2 + 4 + 4 + 2 + 2 = 26 bytes, and the length of the colour
// data takes 4 more.
constexpr int kColorDataOffset = 30;
constexpr uint32_t kColorDataSize = 3 * kMaxColors;
constexpr int kCountSize = 2;

// The values are the numbers stored in the file, and ReadHeader compares against the last of them,
// so their order matters.
enum Mode { ModeBitmap, ModeGrey, ModeIndexed, ModeRgb };
enum Compression { Raw, Packed };

struct Header {
    int channels;
    int height;
    int width;
    int depth;
    int mode;
    int compression = Raw;

    // Any others are masks.
    int PictureChannels() const { return mode == ModeRgb ? 3 : 1; }
    int Bits() const { return mode == ModeGrey ? 8 : PictureChannels() * depth; }
    // The bytes in one row of a single channel, not of the whole picture.
    size_t PlaneSize() const { return RowBytes(width, depth); }
};

// ---- Reading ----

// Leaves the reader after the compression word.
Header ReadHeader(ByteReader& in) {
    in.SetByteOrder(std::endian::big);
    Require(in.Match(kSignature), ErrBadFormat);
    in.Skip(kReservedSize);
    // Initialisers in braces run from left to right, so the members have to stand in the order of
    // the fields in the file.
    Header header = {.channels = in.U16(), .height = in.I32(), .width = in.I32(), .depth = in.U16(), .mode = in.U16()};
    // Grey pictures may have further channels, which are passed over; in the other modes more than
    // three are refused.
    Require(header.mode <= ModeRgb && (header.mode == ModeGrey || header.channels <= 3), ErrNotSupported);
    for (int section = 0; section < 3; ++section) in.Skip(in.U32());  // colour data, resources, layers
    header.compression = in.U16();
    return header;
}

bool Probe(ByteReader& in, FileInfoRecord& info) {
    // A first byte that differs gives a quiet no. After that, ReadHeader fails through Require
    // instead of returning false.
    if (in.Peek(1)[0] != kSignature[0]) return false;
    const Header header = ReadHeader(in);
    Describe(info, FmtPsd, header.width, header.height, header.Bits(), header.compression ? "Run Length" : "None");
    info.ColourOrder = OrderRgb;
    return true;
}

// Moves the reader only for indexed pictures, which is why Read notes its position beforehand and
// returns to it.
Palette ReadPalette(ByteReader& in, int mode) {
    if (mode != ModeIndexed) return mode == ModeBitmap ? kWhiteBlack : ToPalette(GreyRamp());
    in.Seek(kColorDataOffset - sizeof kColorDataSize);
    // A longer section is accepted, but only its first three planes are used.
    Require(in.U32() >= kColorDataSize, ErrRead);
    return FromColorPlanes(in.Take(kColorDataSize));
}

// The rows of the channels, each of which goes on from where it stopped.
class Channels {
public:
    // Expects the reader just after the compression word, and works out where each channel of the
    // picture begins.
    Channels(ByteReader& in, const Header& header) : in_(in), header_(header), plane_(header.PlaneSize()) {
        int64_t position = in.Position();
        // The table of row sizes covers all channels in the file, masks too. A grey picture with 2
        // channels and 100 rows has 400 bytes of it, though only the first 200 are read.
        if (header.compression == Packed) position += int64_t{kCountSize} * header.channels * header.height;
        for (int channel = 0; channel < header.PictureChannels(); ++channel) {
            next_[channel] = position;
            // ReadCounts goes on from where the reader stands, so the channels must be visited in
            // order and nothing else may move the reader in this loop.
            position += header.compression == Packed ? ReadCounts() : int64_t{header.height} * std::ssize(plane_);
        }
    }

    // Call it once for each row of a channel, from the top down: the position comes from the
    // previous call, and `row` only looks up the packed size. A packed row is returned in a buffer
    // that the next call overwrites.
    ByteView Next(int channel, int row) {
        const bool packed = header_.compression == Packed;
        const int64_t size = packed ? counts_[static_cast<size_t>(channel) * header_.height + row] : std::ssize(plane_);
        in_.Select(next_[channel], size);
        next_[channel] += size;
        if (!packed) return in_.Take(plane_.size());

        // A row that the end of the file cuts off is a read error, while one whose bytes do not
        // unpack to exactly one plane row gives StatusFailed.
        Require(std::ssize(in_.Peek(size)) == size, ErrRead);
        const auto shortRowFails = in_.EndGives(StatusFailed);
        UnpackBits(in_, RowBuilder(plane_, StatusFailed), Count128::Run);
        // The result is ignored because the byte is optional; anything else left over fails in the
        // next line.
        in_.Match("\x80");  // with which some writers end each row
        Require(in_.AtEnd(), StatusFailed);
        return plane_;
    }

private:
    // Those of one channel; returns their sum.
    int64_t ReadCounts() {
        int64_t sum = 0;
        for (int row = 0; row < header_.height; ++row) sum += counts_.emplace_back(in_.U16());
        return sum;
    }

    ByteReader& in_;
    Header header_;
    Bytes plane_;
    // Packed sizes, all rows of channel 0 first, then those of channel 1, and so on. Empty for raw
    // pictures.
    Vector<uint16_t> counts_;
    // Where the next unread row of each channel begins.
    std::array<int64_t, 3> next_{};
};

void Read(ByteReader& in, Loader& out) {
    const Header header = ReadHeader(in);
    const int64_t start = in.Position();
    const int count = header.PictureChannels();
    // Together with the limit in ReadHeader this means that an RGB picture has exactly three
    // channels.
    Require(header.channels >= count, ErrBadFormat);
    Require(header.depth == (header.mode == ModeBitmap ? 1 : 8) && header.compression <= Packed, ErrNotSupported);
    out.Begin({.format = FmtPsd,
               .width = header.width,
               .height = header.height,
               .bits = header.Bits(),
               .palette = ReadPalette(in, header.mode)});
    in.Seek(start);
    Channels channels(in, header);
    // The file stores whole channels one after another, but a delivered row needs all of its
    // channels, so Channels jumps between them for every row.
    for (int y = 0; y < header.height; ++y) {
        for (int channel = 0; channel < count; ++channel) {
            SpreadPlane(channels.Next(channel, y), out.Row(), channel, count);
        }
        out.Deliver();
    }
}

// ---- Writing ----

Header HeaderFor(const SaveJob& job, PaletteView colors) {
    const int bits = job.Bits();
    // Of the 8-bit pictures, only those with a grey colour table are written as grey; the rest
    // keep their table as colour data.
    const int mode = bits == 1 ? ModeBitmap : bits == 24 ? ModeRgb : IsGreyColorTable(colors) ? ModeGrey : ModeIndexed;
    // Depths of 1, 8 and 24 bits give 1, 1 and 3 channels of 1, 8 and 8 bits.
    Header header = {CeilDiv(bits, 8), job.Height(), job.Width(), std::min(bits, 8), mode};
    // Row sizes are stored in 16 bits, so packing is chosen only if even the worst row fits.
    header.compression = RowPacker::LargestSize(header.PlaneSize()) <= UINT16_MAX ? Packed : Raw;
    return header;
}

void WriteHeader(ByteWriter& out, const Header& header, PaletteView colors) {
    out.SetByteOrder(std::endian::big);
    out.Text(kSignature);
    out.Zeros(kReservedSize);
    out.U16(header.channels);
    out.U32(header.height);
    out.U32(header.width);
    out.U16(header.depth);
    out.U16(header.mode);
    out.U32(header.mode == ModeIndexed ? kColorDataSize : 0);
    if (header.mode == ModeIndexed) WriteColorPlanes(out, colors);
    // An empty section still has to state its length, or a reader would take the compression word
    // for part of it.
    out.U32(0);  // resources
    out.U32(0);  // layers
    out.U16(header.compression);
}

// Without colour data a set bit is black and a byte is its grey level, whatever the order of the bitmap's palette.
void FetchPlane(SaveRows& rows, const Header& header, int channel, int y, ByteSpan plane) {
    const ByteView line = header.mode == ModeBitmap ? rows.BilevelLine(y, SetBit::Black) : rows.Line(y);
    GatherPlane(plane, line, channel, header.channels);
    if (header.mode != ModeGrey) return;
    const PaletteView greys = rows.Colors();
    // Red alone will do, since HeaderFor picks this mode only for a grey table.
    for (uint8_t& index : plane) index = greys[index].rgbRed;
}

void Write(SaveJob& job) {
    job.RequireDepth({1, 8, 24});
    SaveRows rows(job);
    const Header header = HeaderFor(job, rows.Colors());
    const bool packed = header.compression == Packed;
    Bytes plane(header.PlaneSize());
    Bytes counts(packed ? CheckedSize(int64_t{kCountSize} * header.channels * header.height) : 0);
    RowPacker packer(3);

    ByteWriter& out = job.Create();
    WriteHeader(out, header, rows.Colors());
    // The sizes come before the rows but are known only after packing, so their place is filled
    // now and patched at the end.
    const int64_t countsOffset = out.Position();
    out.Write(counts);
    // One index counts through the planes: with 100 rows, 250 is row 50 of channel 2, and its size
    // goes to byte 500 of the table.
    for (size_t i = 0; i < static_cast<size_t>(header.channels) * header.height; ++i) {
        FetchPlane(rows, header, static_cast<int>(i / header.height), static_cast<int>(i % header.height), plane);
        const ByteView bytes = packed ? packer.Pack(plane) : plane;
        out.Write(bytes);
        // The file is big-endian: a size of 300 is stored as the bytes 01 2C.
        if (packed) StoreUnaligned(&counts[kCountSize * i], __builtin_bswap16(static_cast<uint16_t>(bytes.size())));
    }
    out.Patch(countsOffset, [&] { out.Write(counts); });
}

}  // namespace

const Format kPsd = {.probe = Probe, .reads = {FmtPsd}, .read = Read, .writes = {FmtPsd}, .write = Write};

}  // namespace mivo
