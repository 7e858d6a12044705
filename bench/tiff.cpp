/*
 * Races our LZW TIFF reader and writer against libtiff on 24-bit photographs. For loading, both
 * sides read one file that libtiff wrote beforehand; for saving, each writes its own file, and the
 * sizes go into the table. The pixels are compared after the race, so the checks cost neither side
 * any time.
 */
#include <filesystem>

#include "libtiff_peer.h"

namespace mivo::bench {
namespace {

constexpr TiffCoding kLzw = {8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW};

void RaceToLoad(Race& race, const Raster& photo) {
    PeerSave("theirs.tif", photo, kLzw);
    test::Bitmap bitmap;
    std::vector<uint8_t> pixels;
    race.Run({
        .prepare =
            [&] {
                bitmap = {};
                // A new vector gives up the old storage, which clear() would keep, so the peer has
                // to allocate again in every round.
                pixels = std::vector<uint8_t>();
            },
        .ours = [&] { Require(MV_LoadTIFBitmap("theirs.tif", &bitmap) == StatusOk); },
        .peer = [&] { pixels = PeerLoad("theirs.tif"); },
    });
    Require(test::StorageOf(bitmap) == photo.bytes && pixels == photo.bytes);
}

void RaceToSave(Race& race, const Raster& photo) {
    test::Bitmap bitmap = PhotoBitmap(photo);
    race.Run({
        .ours = [&] { Require(MV_SaveTIFBitmap("ours.tif", &bitmap, 24, TiffKindLzw) == StatusOk); },
        .peer = [&] { PeerSave("theirs.tif", photo, kLzw); },
    });
    race.Wrote(std::filesystem::file_size("ours.tif"), std::filesystem::file_size("theirs.tif"));
    test::Bitmap theirs;
    Require(MV_LoadTIFBitmap("theirs.tif", &theirs) == StatusOk);
    // Each file is read by the other side, so a mistake that our writer and reader share cannot
    // cancel itself out.
    Require(PeerLoad("ours.tif") == photo.bytes && test::StorageOf(theirs) == photo.bytes);
}

const Workload kLzwLoad("TIFF LZW load", "libtiff", 1.0, [](Race& race) { RaceToLoad(race, Photo()); });
const Workload kLzwLoadBusy("TIFF LZW load, busy", "libtiff", 1.0, [](Race& race) { RaceToLoad(race, BusyPhoto()); });
const Workload kLzwSave("TIFF LZW save", "libtiff", 1.0, [](Race& race) { RaceToSave(race, Photo()); });
const Workload kLzwSaveBusy("TIFF LZW save, busy", "libtiff", 1.0, [](Race& race) { RaceToSave(race, BusyPhoto()); });

}  // namespace
}  // namespace mivo::bench
