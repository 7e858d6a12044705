#include <tiffio.h>

#include <memory>

#include "bench.h"

namespace mivo::bench {
namespace {

using Tiff = std::unique_ptr<TIFF, decltype(&TIFFClose)>;

// As we write it: one strip, without a predictor.
void PeerSaveLzw(const char* name, const Raster& photo) {
    const Tiff file(TIFFOpen(name, "w"), TIFFClose);
    const std::pair<uint32_t, int> fields[] = {
        {TIFFTAG_IMAGEWIDTH, photo.width},      {TIFFTAG_IMAGELENGTH, photo.height},
        {TIFFTAG_ROWSPERSTRIP, photo.height},   {TIFFTAG_BITSPERSAMPLE, 8},
        {TIFFTAG_SAMPLESPERPIXEL, 3},           {TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB},
        {TIFFTAG_COMPRESSION, COMPRESSION_LZW}, {TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG}};
    for (const auto& [tag, value] : fields) TIFFSetField(file.get(), tag, value);
    Require(TIFFWriteEncodedStrip(file.get(), 0, const_cast<uint8_t*>(photo.bytes.data()), photo.bytes.size()) > 0);
}

std::vector<uint8_t> PeerLoad(const char* name) {
    TIFFSetWarningHandler(nullptr);  // our strip has no byte count
    const Tiff file(TIFFOpen(name, "r"), TIFFClose);
    std::vector<uint8_t> pixels(TIFFStripSize(file.get()));
    Require(TIFFReadEncodedStrip(file.get(), 0, pixels.data(), std::ssize(pixels)) == std::ssize(pixels));
    return pixels;
}

const Workload kLzwLoad("TIFF LZW load", "libtiff", 1.0, [](Race& race) {
    PeerSaveLzw("theirs.tif", Photo());
    test::Bitmap bitmap;
    std::vector<uint8_t> pixels;
    race.Run({
        .prepare =
            [&] {
                bitmap = {};
                pixels = std::vector<uint8_t>();
            },
        .ours = [&] { Require(MV_LoadTIFBitmap("theirs.tif", &bitmap) == StatusOk); },
        .peer = [&] { pixels = PeerLoad("theirs.tif"); },
    });
    Require(test::StorageOf(bitmap) == Photo().bytes && pixels == Photo().bytes);
});

const Workload kLzwSave("TIFF LZW save", "libtiff", 1.0, [](Race& race) {
    test::Bitmap bitmap = PhotoBitmap();
    race.Run({
        .ours = [&] { Require(MV_SaveTIFBitmap("ours.tif", &bitmap, 24, TiffKindLzw) == StatusOk); },
        .peer = [&] { PeerSaveLzw("theirs.tif", Photo()); },
    });
    Require(PeerLoad("ours.tif") == Photo().bytes);
});

}  // namespace
}  // namespace mivo::bench
