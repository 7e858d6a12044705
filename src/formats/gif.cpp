// GIF files: a screen with its colour table, extensions, and LZW-coded images, of which the first is read.
#include <algorithm>
#include <optional>

#include "fileio/color_table.h"
#include "fileio/load.h"
#include "fileio/save.h"
#include "formats/formats.h"
#include "formats/lzw.h"

namespace mivo {
namespace {

constexpr int kHeaderSize = 13;
constexpr int kScreenFieldsOffset = 10;

// What introduces a block.
enum : uint8_t { kExtension = '!', kImage = ',', kTrailer = ';' };

// The labels of the extensions that are read. Both a plain text extension and an image are graphics, which a graphic
// control extension before them governs.
enum : uint8_t { kPlainText = 0x01, kGraphicControl = 0xF9 };

// The packed fields of the screen and of an image.
struct Fields {
    static constexpr uint8_t kHasTable = 0x80;
    static constexpr uint8_t kInterlaced = 0x40;         // of an image
    static constexpr uint8_t kSevenBitPrimaries = 0x60;  // of the screen
    static constexpr uint8_t kTableSize = 0x07;

    uint8_t bits = 0;

    int Colors() const { return 2 << (bits & kTableSize); }
    int TableEntries() const { return bits & kHasTable ? Colors() : 0; }
};

struct Header {
    Fields screen;
    Fields image;
    int width = 0;
    int height = 0;
    int bits = 0;
    Palette palette{};  // the screen's
    std::optional<uint8_t> transparent{};
};

// ---- Reading ----

// The contents of sub-blocks, up to the empty one or the end of the file.
class SubBlockReader final : public ChunkSource {
public:
    explicit SubBlockReader(ByteReader& in) : in_(in) {}

    ByteView NextChunk() override {
        const size_t size = ended_ || in_.AtEnd() ? 0 : in_.U8();
        ended_ = size == 0;
        return in_.Take(in_.Peek(size).size());
    }

private:
    ByteReader& in_;
    bool ended_ = false;
};

void SkipSubBlocks(ByteReader& in) {
    while (const uint8_t size = in.U8()) in.Skip(size);
}

// The transparent index of a graphic control extension, from its first sub-block: packed fields, of which bit 0 says
// that there is one, a delay of two bytes, and the index (GIF89a, section 23). A block shorter than that names none;
// the bytes of a longer one after these, and any further blocks, are skipped.
std::optional<uint8_t> ReadGraphicControl(ByteReader& in) {
    constexpr uint8_t kHasTransparent = 0x01;
    constexpr uint8_t kFieldsSize = 4;
    std::optional<uint8_t> transparent;
    if (const uint8_t size = in.U8(); size != 0) {
        const ByteView fields = in.Take(size);
        if (size >= kFieldsSize && (fields[0] & kHasTransparent)) transparent = fields[3];
        SkipSubBlocks(in);
    }
    return transparent;
}

// Walks the extensions up to the image, and returns the transparent index of the graphic control extension that
// governs it: the last one before it, unless a plain text extension came between and took it.
std::optional<uint8_t> ReadToImage(ByteReader& in) {
    std::optional<uint8_t> transparent;
    for (uint8_t block = in.U8(); block != kImage; block = in.U8()) {
        Require(block == kExtension, ErrRead);
        const uint8_t label = in.U8();
        if (label == kGraphicControl) {
            transparent = ReadGraphicControl(in);
            continue;
        }
        if (label == kPlainText) transparent.reset();
        SkipSubBlocks(in);
    }
    return transparent;
}

// How many values the pixels can have. Without any table, the size of the LZW roots, which comes next, tells too.
int PixelValues(ByteReader& in, const Header& header) {
    const int values = std::max(header.screen.Colors(), header.image.TableEntries());
    const ByteView rootBits = in.Peek(1);
    const bool tableless = header.screen.TableEntries() + header.image.TableEntries() == 0;
    return tableless && !rootBits.empty() && rootBits[0] > 2 ? std::max(values, 1 << std::min<int>(rootBits[0], 8))
                                                             : values;
}

// Leaves the reader after the first image descriptor.
Header ReadHeader(ByteReader& in) {
    Require(in.Size() >= kHeaderSize && in.Match("GIF"), ErrBadFormat);
    in.Seek(kScreenFieldsOffset);
    Header header = {.screen = {in.U8()}};
    in.Seek(kHeaderSize);
    header.palette = ReadColorTable(in, header.screen.TableEntries(), EntryLayout::Rgb);
    header.transparent = ReadToImage(in);
    in.Skip(4);  // its place on the screen
    header.width = in.U16();
    header.height = in.U16();
    header.image = {in.U8()};
    header.bits = DepthForColors(PixelValues(in, header));
    return header;
}

bool Probe(ByteReader& in, FileInfoRecord& info) {
    const Header header = ReadHeader(in);
    Describe(info, FmtGif, header.width, header.height, header.bits, "LZW");
    info.ColourOrder = OrderRgb;
    return true;
}

Picture ReadPicture(ByteReader& in, const Header& header) {
    Picture picture = {.format = FmtGif,
                       .width = header.width,
                       .height = header.height,
                       .bits = header.bits,
                       .palette = header.palette,
                       .colors = header.screen.TableEntries(),
                       .interlaced = (header.image.bits & Fields::kInterlaced) != 0};
    if (const int entries = header.image.TableEntries()) {
        picture.palette = ReadColorTable(in, entries, EntryLayout::Rgb);
        picture.colors = entries;
    } else if (picture.colors == 0) {
        picture.palette = EvenGreys(header.bits);
    }
    return picture;
}

ByteView Packed(ByteView pixels, int bits, ByteSpan row) {
    WithPaletteDepth(bits, [&](auto pixel) {
        for (size_t x = 0; x < pixels.size(); ++x) pixel.Put(row.data(), x, pixels[x]);
    });
    return row;
}

// The values that have a colour: the entries of the table in use, or without a table every value of the depth.
int ValuesShown(const Picture& picture) {
    const int entries = picture.colors.value_or(0);
    return entries > 0 ? entries : 1 << picture.bits;
}

// The LZW roots may name more values than the table has colours for. Such a pixel is damage, not a colour to guess,
// unless it is the transparent one: encoders put that index past a short table, where it has no colour of its own.
// Transparency is ignored, so it shows as entry 0.
void RequireShown(ByteSpan pixels, int values, std::optional<uint8_t> transparent) {
    if (values > UINT8_MAX) return;
    if (transparent && *transparent >= values) std::ranges::replace(pixels, *transparent, uint8_t{0});
    uint8_t highest = 0;
    for (const uint8_t pixel : pixels) highest = std::max(highest, pixel);
    Require(highest < values, ErrBadCodeData);
}

void Read(ByteReader& in, Loader& out) {
    const Header header = ReadHeader(in);
    const Picture picture = ReadPicture(in, header);
    const int values = ValuesShown(picture);
    SubBlockReader blocks(in);
    LzwDecoder<kGifLzw> decoder(blocks, in.U8());
    out.Begin(picture);
    Bytes pixels(picture.width);
    while (out.RowsLeft() > 0) {
        Require(decoder.Read(pixels), ErrRead);
        RequireShown(pixels, values, header.transparent);
        out.Deliver(picture.bits == 8 ? pixels : Packed(pixels, picture.bits, out.Row()));
    }
}

// ---- Writing ----

class SubBlockWriter {
public:
    explicit SubBlockWriter(ByteWriter& out) : out_(out) {}

    void Write(ByteView bytes) {
        for (const uint8_t byte : bytes) {
            block_[used_++] = byte;
            if (used_ == block_.size()) Flush();
        }
    }

    void Finish() {
        if (used_ > 0) Flush();
        Flush();  // an empty one ends them
    }

private:
    void Flush() {
        const size_t size = std::exchange(used_, 0);
        out_.U8(size);
        out_.Write(ByteView(block_).first(size));
    }

    ByteWriter& out_;
    std::array<uint8_t, 254> block_{};
    size_t used_ = 0;
};

void WriteHeader(ByteWriter& out, const SaveJob& job, PaletteView colors) {
    out.Text("GIF89a");
    out.U16(job.Width());
    out.U16(job.Height());
    out.U8(Fields::kHasTable | Fields::kSevenBitPrimaries | Fields::kTableSize);
    out.Zeros(2);  // the background and the aspect ratio
    WriteColorTable(out, colors, EntryLayout::Rgb);

    out.U8(kImage);
    out.Zeros(4);  // its place on the screen
    out.U16(job.Width());
    out.U16(job.Height());
    out.U8(Fields::kTableSize);
    out.U8(job.Bits());  // of the LZW roots
}

void Write(SaveJob& job) {
    job.RequireDepth({8});
    job.RequireSizeUpTo(UINT16_MAX, UINT16_MAX);
    SaveRows rows(job);
    ByteWriter& out = job.Create();
    WriteHeader(out, job, rows.Colors());

    SubBlockWriter blocks(out);
    LzwEncoder<kGifLzw, SubBlockWriter> encoder(blocks);
    // The file is ended properly also when the rows stop coming.
    const int result = Guard([&] { rows.ForEach(ViewTopDown, [&](ByteView row) { encoder.Write(row); }); });
    encoder.Finish();
    blocks.Finish();
    out.U8(kTrailer);
    Check(result);
}

}  // namespace

const Format kGif = {.probe = Probe, .reads = {FmtGif}, .read = Read, .writes = {FmtGif}, .write = Write};

}  // namespace mivo

using namespace mivo;

int MV_API MV_LoadGIFFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData) {
    return LoadFormatRows(kGif, fileName, bitmap, callback, bits, userData);
}

int MV_API MV_LoadGIFBitmap(const char* fileName, BitmapRecord* bitmap) {
    return LoadFormatBitmap(kGif, fileName, bitmap);
}

int MV_API MV_SaveGIFBitmap(const char* fileName, BitmapRecord* bitmap, int bits) {
    return SaveFormatBitmap(fileName, bitmap, {.format = FmtGif, .bits = bits});
}
