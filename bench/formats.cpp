/*
 * Races loading and saving of GIF and PNG against giflib and libpng, on the smooth and the busy
 * photograph. RaceToLoad and RaceToSave take the format, depth, peer function and photograph as
 * template arguments, so each instance is a plain function that a Workload can point to. The peers
 * work in memory: their callbacks reach Take and Append through an untyped pointer to the span or
 * file. Saving starts from a photograph that has already been through the format, so both files
 * must give back exactly the same pixels.
 */
#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "bench.h"
#include "support/format_cases.h"

namespace mivo::bench {
namespace {

using test::File;
using Unread = std::span<const uint8_t>;
using Pixels = std::unique_ptr<uint8_t[]>;

// Moves the span itself forward, so successive calls read on from one another. With 10 bytes left,
// a read of 8 leaves 2, and another read of 8 ends the benchmark instead of coming up short.
int Take(void* source, uint8_t* bytes, size_t count) {
    Unread& unread = *static_cast<Unread*>(source);
    Require(count <= unread.size());
    std::memcpy(bytes, unread.data(), count);
    unread = unread.subspan(count);
    return static_cast<int>(count);
}

int Append(void* target, const uint8_t* bytes, size_t count) {
    File& file = *static_cast<File*>(target);
    file.insert(file.end(), bytes, bytes + count);
    return static_cast<int>(count);
}

Pixels LoadGif(Unread file) {
    const auto read = [](GifFileType* gif, uint8_t* bytes, int count) { return Take(gif->UserData, bytes, count); };
    // `file` is this function's own copy of the span, so reading moves it on without touching the
    // caller's. It must outlive the decoder, which keeps its address.
    GifFileType* gif = DGifOpen(&file, read, nullptr);
    GifRecordType record{};
    // The image has to be the first record after the header, as no extension is skipped here.
    Require(gif && DGifGetRecordType(gif, &record) && DGifGetImageDesc(gif));
    const int size = gif->Image.Width * gif->Image.Height;
    // The array is left uninitialised, so that the peer does not pay for clearing bytes that are
    // about to be overwritten.
    Pixels pixels = std::make_unique_for_overwrite<uint8_t[]>(size);
    // giflib counts pixels and not rows, so one call can fetch the whole picture as long as it is
    // not interlaced.
    Require(DGifGetLine(gif, pixels.get(), size) && DGifCloseFile(gif, nullptr));
    return pixels;
}

File SaveGif(const Raster& photo, File& pixels) {
    const auto write = [](GifFileType* gif, const uint8_t* bytes, int size) {
        return Append(gif->UserData, bytes, size);
    };
    File file;
    GifFileType* gif = EGifOpen(&file, write, nullptr);
    // The palette stays zeroed, since the check after the race compares stored pixels and not
    // colours.
    GifColorType colors[256] = {};
    const ColorMapObject map = {.ColorCount = 256, .BitsPerPixel = 8, .Colors = colors};
    // Closing writes the end of the file through the callback, so it has to succeed before `file`
    // is returned.
    Require(gif && EGifPutScreenDesc(gif, photo.width, photo.height, 8, 0, &map) &&
            EGifPutImageDesc(gif, 0, 0, photo.width, photo.height, false, nullptr) &&
            EGifPutLine(gif, pixels.data(), photo.width * photo.height) && EGifCloseFile(gif, nullptr));
    return file;
}

Pixels LoadPng(Unread file) {
    // No error handler or setjmp is set, so a libpng error aborts the program; that is why the
    // calls below have no status to check.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &file,
                    [](png_structp p, uint8_t* bytes, size_t count) { Take(png_get_io_ptr(p), bytes, count); });
    png_read_info(png, info);
    const size_t stride = png_get_rowbytes(png, info);
    const size_t height = png_get_image_height(png, info);
    Pixels pixels = std::make_unique_for_overwrite<uint8_t[]>(stride * height);
    // A single pass is enough because the picture is not interlaced; an interlaced one would need
    // several.
    for (size_t y = 0; y < height; ++y) png_read_row(png, &pixels[y * stride], nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels;
}

File SavePng(const Raster& photo, File& pixels) {
    const auto write = [](png_structp p, uint8_t* bytes, size_t count) { Append(png_get_io_ptr(p), bytes, count); };
    File file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The empty flush is needed: given null, libpng may fall back on its own, which takes the
    // pointer to `file` for a C FILE.
    png_set_write_fn(png, &file, write, [](png_structp) {});
    png_set_IHDR(png, info, photo.width, photo.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, 0, 0);
    png_write_info(png, info);
    for (int y = 0; y < photo.height; ++y) png_write_row(png, &pixels[y * photo.stride]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

// The photograph as it comes back from a file. Its rows are from the top down, and need no padding.
test::Bitmap PhotoAs(const Raster& raster, int format, int bits) {
    test::Bitmap photo = PhotoBitmap(raster);
    test::Bitmap loaded;
    Require(test::Load(test::Saved(photo, format, bits), loaded) == StatusOk);
    return loaded;
}

template <int Format, int Bits, Pixels (*PeerLoad)(Unread), const Raster& (*Photograph)()>
void RaceToLoad(Race& race) {
    test::Bitmap photo = PhotoBitmap(Photograph());
    const File file = test::Saved(photo, Format, Bits);
    test::Bitmap ours;
    Pixels theirs;
    race.Run({
        .prepare =
            [&] {
                ours = {};
                theirs.reset();
            },
        .ours = [&] { Require(test::Load(file, ours) == StatusOk); },
        .peer = [&] { theirs = PeerLoad(file); },
    });
    // Pixels carries no length, so the bitmap's ImageSize sets how many bytes are compared.
    Require(std::ranges::equal(test::StorageOf(ours), std::span(theirs.get(), ours.ImageSize)));
}

template <int Format, int Bits, File (*PeerSave)(const Raster&, File&), const Raster& (*Photograph)()>
void RaceToSave(Race& race) {
    // The depth is reduced here, untimed, so for a GIF both sides start from the same 8-bit
    // indices.
    test::Bitmap photo = PhotoAs(Photograph(), Format, Bits);
    File pixels = test::StorageOf(photo);
    File ours;
    File theirs;
    race.Run({
        .ours = [&] { ours = test::Saved(photo, Format); },
        .peer = [&] { theirs = PeerSave(Photograph(), pixels); },
    });
    race.Wrote(ours.size(), theirs.size());
    // Loading overwrites `photo`, which is no longer needed; `pixels` is a separate copy and stays
    // the reference.
    for (const File& file : {ours, theirs}) {
        Require(test::Load(file, photo) == StatusOk && test::StorageOf(photo) == pixels);
    }
}

// A limit below 1 asks us to be faster: if giflib takes 10 ms, we may take 7.
const Workload kGifLoad("load a GIF", "giflib", 0.7, RaceToLoad<FmtGif, 8, LoadGif, Photo>);
const Workload kGifLoadBusy("load a GIF, busy", "giflib", 0.7, RaceToLoad<FmtGif, 8, LoadGif, BusyPhoto>);
const Workload kGifSave("save a GIF", "giflib", 1.0, RaceToSave<FmtGif, 8, SaveGif, Photo>);
const Workload kGifSaveBusy("save a GIF, busy", "giflib", 1.0, RaceToSave<FmtGif, 8, SaveGif, BusyPhoto>);
const Workload kPngLoad("load a PNG", "libpng", 1.1, RaceToLoad<FmtPng, 24, LoadPng, Photo>);
const Workload kPngLoadBusy("load a PNG, busy", "libpng", 1.1, RaceToLoad<FmtPng, 24, LoadPng, BusyPhoto>);
const Workload kPngSave("save a PNG", "libpng", 1.1, RaceToSave<FmtPng, 24, SavePng, Photo>);
const Workload kPngSaveBusy("save a PNG, busy", "libpng", 1.1, RaceToSave<FmtPng, 24, SavePng, BusyPhoto>);

}  // namespace
}  // namespace mivo::bench
