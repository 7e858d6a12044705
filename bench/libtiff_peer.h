// libtiff's side of the races that go through TIFF files.
#pragma once

#include <tiffio.h>

#include <memory>

#include "bench.h"

namespace mivo::bench {

using Tiff = std::unique_ptr<TIFF, decltype(&TIFFClose)>;

struct TiffCoding {
    int bitsPerSample;
    int samples;
    int photometric;
    int compression;
};

inline constexpr TiffCoding kGroup4 = {1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4};

// As we write it: one strip, without a predictor.
inline void PeerSave(const char* name, const Raster& image, const TiffCoding& coding) {
    const Tiff file(TIFFOpen(name, "w"), TIFFClose);
    const std::pair<uint32_t, int> fields[] = {
        {TIFFTAG_IMAGEWIDTH, image.width},         {TIFFTAG_IMAGELENGTH, image.height},
        {TIFFTAG_ROWSPERSTRIP, image.height},      {TIFFTAG_BITSPERSAMPLE, coding.bitsPerSample},
        {TIFFTAG_SAMPLESPERPIXEL, coding.samples}, {TIFFTAG_PHOTOMETRIC, coding.photometric},
        {TIFFTAG_COMPRESSION, coding.compression}, {TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG}};
    for (const auto& [tag, value] : fields) TIFFSetField(file.get(), tag, value);
    Require(TIFFWriteEncodedStrip(file.get(), 0, const_cast<uint8_t*>(image.bytes.data()), image.bytes.size()) > 0);
}

inline std::vector<uint8_t> PeerLoad(const char* name) {
    TIFFSetWarningHandler(nullptr);  // our LZW strip has no byte count, and our T.6 page has T.4's options
    const Tiff file(TIFFOpen(name, "r"), TIFFClose);
    std::vector<uint8_t> pixels(TIFFStripSize(file.get()));
    Require(TIFFReadEncodedStrip(file.get(), 0, pixels.data(), std::ssize(pixels)) == std::ssize(pixels));
    return pixels;
}

}  // namespace mivo::bench
