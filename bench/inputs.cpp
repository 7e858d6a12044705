/*
 * Reads the pictures from the working folder and turns them into library bitmaps. A picture is
 * read on the first call for it and then kept for the whole run, so references to it stay valid;
 * bitmaps are built anew on each call.
 */
#include <algorithm>
#include <fstream>
#include <string>

#include "bench.h"

namespace mivo::bench {
namespace {

// A binary PBM (1 bit) or PPM (24 bits) without comments.
Raster ReadRaster(const char* name, int bits) {
    std::ifstream file(name, std::ios::binary);
    Raster raster;
    std::string skipped;
    file >> skipped >> raster.width >> raster.height;
    // A PPM has a highest sample value after its size, which a PBM lacks.
    if (bits > 1) file >> skipped;
    // Rounds up to whole bytes: 10 pixels of 1 bit take 17 / 8 = 2.
    raster.stride = (raster.width * bits + 7) / 8;
    raster.bytes.resize(raster.stride * raster.height);
    // Exactly one byte of white space ends the header. Skipping more could swallow pixels that
    // look like white space.
    file.ignore().read(reinterpret_cast<char*>(raster.bytes.data()), raster.bytes.size());
    Require(file.good());
    return raster;
}

Raster WithRedAndBlueSwapped(Raster raster) {
    // Triples run on across rows because 24-bit rows have no padding here.
    for (size_t i = 0; i < raster.bytes.size(); i += 3) std::swap(raster.bytes[i], raster.bytes[i + 2]);
    return raster;
}

test::Bitmap ToBitmap(const Raster& raster, int bits, int order, const RGBQUAD* palette, int view) {
    test::Bitmap bitmap;
    Require(MV_CreateBitmap(&bitmap, AllocTypeDefault, raster.width, raster.height, bits, order, palette, view) ==
            StatusOk);
    MV_AccessBitmap(&bitmap);
    for (int y = 0; y < raster.height; ++y) {
        // Row 0 of a bottom-up bitmap is the lowest: with 1600 rows, the top one goes to row 1599.
        const int row = view == ViewTopDown ? y : raster.height - 1 - y;
        Require(MV_PutBitmapRow(&bitmap, raster.Row(y).data(), row, raster.stride) == raster.stride);
    }
    MV_ReleaseBitmap(&bitmap);
    return bitmap;
}

}  // namespace

const Raster& Photo() {
    static const Raster photo = ReadRaster("photo.ppm", 24);
    return photo;
}

const Raster& BusyPhoto() {
    static const Raster photo = ReadRaster("busy.ppm", 24);
    return photo;
}

const Raster& Page() {
    static const Raster page = ReadRaster("page.pbm", 1);
    return page;
}

test::Bitmap PhotoBitmap(const Raster& photo, int order, int view) {
    if (order == OrderRgb) return ToBitmap(photo, 24, order, nullptr, view);
    return ToBitmap(WithRedAndBlueSwapped(photo), 24, order, nullptr, view);
}

test::Bitmap PageBitmap(int view) {
    constexpr RGBQUAD kWhiteBlack[] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
    return ToBitmap(Page(), 1, OrderBgr, kWhiteBlack, view);
}

}  // namespace mivo::bench
