// The JPEG codec against libjpeg-turbo: the same tables and sampling, and plain replication of chroma.
#include <cstdio>
#include <cstdlib>
#include <memory>

// jpeglib.h needs <cstdio> before it.
#include <jpeglib.h>

#include "bench.h"
#include "support/format_cases.h"

namespace mivo::bench {
namespace {

constexpr int kQuality = 25;  // half the example tables, which libjpeg calls 75

enum class Scans { Baseline, Progressive };

test::File PeerSave(const Raster& photo, Scans scans) {
    jpeg_compress_struct codec;
    jpeg_error_mgr errors;
    codec.err = jpeg_std_error(&errors);
    jpeg_create_compress(&codec);
    // Given a null buffer, libjpeg allocates one with malloc and enlarges it as needed. The
    // pointer and size are final only after jpeg_finish_compress, and the caller frees the buffer.
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&codec, &bytes, &size);
    codec.image_width = photo.width;
    codec.image_height = photo.height;
    codec.input_components = 3;
    codec.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first. They also reset the tables and
    // scans, so quality and progression are chosen afterwards. They include the 2 x 2 chroma
    // sampling that our side is asked for.
    jpeg_set_defaults(&codec);
    // The scale is a percentage of the example tables: 2 * 25 = 50 halves them.
    jpeg_set_linear_quality(&codec, 2 * kQuality, TRUE);
    if (scans == Scans::Progressive) jpeg_simple_progression(&codec);
    jpeg_start_compress(&codec, TRUE);
    std::vector<JSAMPROW> rows;
    for (int y = 0; y < photo.height; ++y) rows.push_back(const_cast<JSAMPROW>(photo.Row(y).data()));
    // The memory destination never makes libjpeg pause, so one call takes all the rows.
    jpeg_write_scanlines(&codec, rows.data(), photo.height);
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    test::File file(bytes, bytes + size);
    std::free(bytes);
    return file;
}

// Into a bitmap like ours, so that both sides pay the same for fresh memory.
test::Bitmap PeerLoad(const test::File& file) {
    jpeg_decompress_struct codec;
    jpeg_error_mgr errors;
    // The standard handler ends the program on a fatal error, so the calls below are not checked
    // one by one.
    codec.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&codec);
    jpeg_mem_src(&codec, file.data(), file.size());
    jpeg_read_header(&codec, TRUE);
    // Reading the header fills in default settings, so these have to come after it and before
    // decompression starts.
    codec.do_fancy_upsampling = FALSE;
    codec.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&codec);
    test::Bitmap bitmap;
    MV_InitBitmap(&bitmap, static_cast<int>(codec.output_width), static_cast<int>(codec.output_height), 24);
    bitmap.ViewPerspective = ViewTopDown;
    bitmap.ColourOrder = OrderBgr;
    Require(MV_AllocateBitmap(&bitmap, AllocTypeDefault) == StatusOk);
    // The bitmap is held accessed while libjpeg writes, since the row pointers point straight into
    // Data.
    MV_AccessBitmap(&bitmap);
    std::vector<JSAMPROW> rows;
    for (int y = 0; y < bitmap.Height; ++y) rows.push_back(bitmap.Data + static_cast<size_t>(y) * bitmap.BytesPerLine);
    while (codec.output_scanline < codec.output_height) {
        // A call may return fewer rows than asked for. libjpeg moves output_scanline on by the
        // number it wrote, so the loop resumes at the next row.
        jpeg_read_scanlines(&codec, &rows[codec.output_scanline], codec.output_height - codec.output_scanline);
    }
    jpeg_destroy_decompress(&codec);
    MV_ReleaseBitmap(&bitmap);
    return bitmap;
}

void RaceToLoad(Race& race, const Raster& photo, Scans scans) {
    // Both sides load the same file, written by libjpeg-turbo before the race.
    const test::File file = PeerSave(photo, scans);
    test::Bitmap ours, theirs;
    race.Run({
        .prepare = [&] { ours = {}, theirs = {}; },
        .ours = [&] { Require(test::Load(file, ours) == StatusOk); },
        .peer = [&] { theirs = PeerLoad(file); },
    });
    // Decoders may round differently, so a small difference is accepted instead of asking for
    // equal pixels.
    Require(test::MaxDifference(test::ImageOf(ours), test::ImageOf(theirs)) <= 4);
}

void RaceToSave(Race& race, const Raster& photo) {
    test::Bitmap bitmap = PhotoBitmap(photo);
    test::File ours, theirs;
    race.Run({
        .ours = [&] { ours = test::Saved(bitmap, FmtJfif2x2, 24, kQuality); },
        .peer = [&] { theirs = PeerSave(photo, Scans::Baseline); },
    });
    race.Wrote(ours.size(), theirs.size());
    const test::Image original = test::ImageOf(bitmap);
    // One decoder reads both files, so a difference in quality comes from the encoders alone.
    test::Bitmap fromOurs = PeerLoad(ours), fromTheirs = PeerLoad(theirs);
    // If the peer's file reaches 38.0 dB, ours must be above 37.7 dB.
    Require(test::Psnr(test::ImageOf(fromOurs), original) > test::Psnr(test::ImageOf(fromTheirs), original) - 0.3);
}

const Workload kLoad("jpeg baseline 4:2:0 load", "libjpeg-turbo", 1.5,
                     [](Race& race) { RaceToLoad(race, Photo(), Scans::Baseline); });
const Workload kLoadBusy("jpeg baseline 4:2:0 load, busy", "libjpeg-turbo", 1.5,
                         [](Race& race) { RaceToLoad(race, BusyPhoto(), Scans::Baseline); });

const Workload kProgressive("jpeg progressive load", "libjpeg-turbo", 1.25,
                            [](Race& race) { RaceToLoad(race, Photo(), Scans::Progressive); });
const Workload kProgressiveBusy("jpeg progressive load, busy", "libjpeg-turbo", 1.25,
                                [](Race& race) { RaceToLoad(race, BusyPhoto(), Scans::Progressive); });

// The limit of 2 lets us take 20 ms where libjpeg-turbo takes 10.
const Workload kSave("jpeg baseline 4:2:0 save", "libjpeg-turbo", 2.0, [](Race& race) { RaceToSave(race, Photo()); });
const Workload kSaveBusy("jpeg baseline 4:2:0 save, busy", "libjpeg-turbo", 2.0,
                         [](Race& race) { RaceToSave(race, BusyPhoto()); });

}  // namespace
}  // namespace mivo::bench
