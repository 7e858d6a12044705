// PNG files, through libpng. Its errors leave it as exceptions, so nothing here needs setjmp.
#include <png.h>

#include <ctime>

#include "fileio/color_table.h"
#include "fileio/load.h"
#include "fileio/save.h"
#include "formats/formats.h"

namespace mivo {
namespace {

constexpr std::string_view kSignature = "\x89PNG\r\n\x1A\n";

enum class Direction { Read, Write };

// libpng's two records, on the library's memory.
template <Direction Way>
class Png : Pinned {
public:
    Png()
        : png((kReads ? png_create_read_struct_2 : png_create_write_struct_2)(
              PNG_LIBPNG_VER_STRING, nullptr, [](png_structp, const char*) { Fail(kReads ? ErrBadFormat : ErrWrite); },
              [](png_structp, const char*) {}, nullptr, [](png_structp, size_t size) { return MemAlloc(size); },
              [](png_structp, void* block) { MemFree(block); })),
          info(png_create_info_struct(png)) {
        // The destructor does not run when a constructor throws, so the records are destroyed by
        // hand. One test covers both, because png_create_info_struct returns null for a null png.
        if (!info) Destroy();
        Require(info != nullptr, ErrPngAlloc);
        // Raises libpng's default limit of a million pixels a side to the largest size the format
        // allows.
        png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    }
    ~Png() { Destroy(); }

    // The order of these two matters: info is created from png, and members are initialised as
    // they are declared.
    png_structp png;
    png_infop info;

private:
    static constexpr bool kReads = Way == Direction::Read;

    void Destroy() { kReads ? png_destroy_read_struct(&png, &info, nullptr) : png_destroy_write_struct(&png, &info); }
};

// The depth at which the rows are delivered; 0 for a colour type that does not exist.
int DeliveredBits(int colorType, int sampleBits) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY:
        // Depths of 1, 4 and 8 stay, while 2 is widened and 16 narrowed to 8.
        // ChooseTransformations has to ask libpng for the same result.
        case PNG_COLOR_TYPE_PALETTE: return sampleBits == 2 || sampleBits == 16 ? 8 : sampleBits;
        case PNG_COLOR_TYPE_RGB: return 24;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
        case PNG_COLOR_TYPE_RGB_ALPHA: return 32;
        default: return 0;
    }
}

// ---- Reading ----

bool Probe(ByteReader& in, FileInfoRecord& info) {
    if (!in.Match(kSignature)) return false;
    in.SetByteOrder(std::endian::big);
    in.Skip(8);  // the length and the name of IHDR
    const int width = in.I32();
    const int height = in.I32();
    const ByteView fields = in.Take(9);  // depth, colour type, compression, filter, interlace and CRC
    Describe(info, FmtPng, width, height, DeliveredBits(fields[1], fields[0]), "ZIPLIB");
    info.ColourOrder = OrderRgb;
    // A colour type that does not exist has given 0 bits and is turned down here, as is an unknown
    // compression.
    return info.BitsPerPixel != 0 && fields[2] == PNG_COMPRESSION_TYPE_BASE;
}

void ReadBytes(png_structp png, uint8_t* bytes, size_t count) {
    auto& in = *static_cast<ByteReader*>(png_get_io_ptr(png));
    // Any failure to read, the end of the file included, counts as a damaged picture.
    Require(Guard([&] { in.Read({bytes, count}); }) == StatusOk, ErrBadFormat);
}

Palette ReadPalette(png_structp png, png_infop info, int bits) {
    // This is the delivered depth, so grey of 2 bits gets the ramp for 8 bits that its widened
    // samples need.
    const int colors = ColorsAtDepth(bits);
    if (colors == 0) return {};
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_GRAY) return EvenGreys(bits);
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &entries, &count);
    Palette palette{};
    // Entries beyond the depth are dropped, and colours the file does not define stay zero.
    for (int i = 0; i < std::min(count, colors); ++i) {
        palette[i] = ToQuad({entries[i].red, entries[i].green, entries[i].blue});
    }
    return palette;
}

void ChooseTransformations(png_structp png, int colorType, int sampleBits) {
    if (sampleBits == 16) png_set_strip_16(png);
    // Grey samples are scaled, so 0 to 3 become 0, 85, 170 and 255. Palette indices must keep
    // their values and are only spread to one a byte.
    if (sampleBits == 2) (colorType == PNG_COLOR_TYPE_GRAY ? png_set_expand_gray_1_2_4_to_8 : png_set_packing)(png);
    if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
}

// Every pass of an interlaced picture but the last has to be held.
void ReadRows(png_structp png, Loader& out, int passes) {
    const int height = out.RowsLeft();
    // Without interlacing the step is 0, and every row is read into the same single buffer. For
    // 100 rows of 300 bytes that takes 99 * 0 + 300 = 300 bytes, against 99 * 300 + 300 = 30000
    // with interlacing.
    const size_t step = passes > 1 ? out.RowSize() : 0;
    Bytes rows(CheckedSize(int64_t{height - 1} * step + out.RowSize(), ErrNoMemory));
    for (int pass = 1; pass <= passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            // A pass fills in only its own pixels and leaves the others, so each row must be given
            // the same memory in every pass.
            png_read_row(png, &rows[y * step], nullptr);
            if (pass == passes) out.Deliver(ByteView(rows).subspan(y * step));
        }
    }
}

void Read(ByteReader& in, Loader& out) {
    const Png<Direction::Read> records;
    const auto [png, info] = std::pair(records.png, records.info);
    // Has to come before png_read_info, which reads through it. The signature is read again by
    // libpng, so the input must stand at the start of the file.
    png_set_read_fn(png, &in, ReadBytes);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);  // no text or profile is ever unpacked
    png_read_info(png, info);

    const int colorType = png_get_color_type(png, info);
    const int sampleBits = png_get_bit_depth(png, info);
    const int bits = DeliveredBits(colorType, sampleBits);
    out.Begin({.format = FmtPng,
               .width = static_cast<int>(png_get_image_width(png, info)),
               .height = static_cast<int>(png_get_image_height(png, info)),
               .bits = bits,
               .palette = ReadPalette(png, info, bits),
               .resolution = Resolution{}});

    ChooseTransformations(png, colorType, sampleBits);
    const int passes = png_set_interlace_handling(png);
    // Brings the row size in info up to date with the transformations and the interlacing, which
    // must therefore be set before it.
    png_read_update_info(png, info);
    // Catches any disagreement between DeliveredBits and the transformations before libpng writes
    // into rows of the wrong size.
    Require(png_get_rowbytes(png, info) == out.RowSize(), ErrBadFormat);
    ReadRows(png, out, passes);
}

// ---- Writing ----

void WriteBytes(png_structp png, uint8_t* bytes, size_t count) {
    static_cast<ByteWriter*>(png_get_io_ptr(png))->Write({bytes, count});
}

void SetPalette(png_structp png, png_infop info, PaletteView colors) {
    // Holds kMaxColors entries, so colors must not have more. Only as many as it has are passed
    // on.
    std::array<png_color, kMaxColors> entries{};
    std::ranges::transform(colors, entries.begin(),
                           [](RGBQUAD c) { return png_color{c.rgbRed, c.rgbGreen, c.rgbBlue}; });
    png_set_PLTE(png, info, entries.data(), static_cast<int>(colors.size()));
}

void Write(SaveJob& job) {
    job.RequireDepth({1, 4, 8, 24});
    SaveRows rows(job);
    const Png<Direction::Write> records;
    png_structp png = records.png;
    const bool indexed = !rows.Colors().empty();
    // PNG counts bits per sample: 24-bit pixels have samples of 8, while 1, 4 and 8 stay as they
    // are.
    png_set_IHDR(png, records.info, job.Width(), job.Height(), std::min(job.Bits(), 8),
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    if (indexed) SetPalette(png, records.info, rows.Colors());

    // The file is created only now, after libpng has accepted the header and palette. The empty
    // flush function is needed because libpng would otherwise use its default, which takes the
    // pointer for a FILE.
    png_set_write_fn(png, &job.Create(), WriteBytes, [](png_structp) {});
    png_write_info(png, records.info);
    rows.ForEach(ViewTopDown, [&](ByteView row) { png_write_row(png, row.data()); });

    png_time now{};
    png_convert_from_time_t(&now, std::time(nullptr));
    // Set after png_write_info, so the time is written by png_write_end and follows the pixels.
    png_set_tIME(png, records.info, &now);
    png_write_end(png, records.info);
}

}  // namespace

const Format kPng = {.probe = Probe, .reads = {FmtPng}, .read = Read, .writes = {FmtPng}, .write = Write};

}  // namespace mivo
