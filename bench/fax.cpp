/*
 * Races the library's T.6 TIFF load and save against libtiff on the page of text. In the load race
 * both sides read one file that libtiff wrote; in the save race each writes its own, and libtiff
 * then reads both, so our file is judged by another decoder.
 */
#include <filesystem>

#include "libtiff_peer.h"

namespace mivo::bench {
namespace {

const Workload kLoad("TIFF T.6 load", "libtiff", 1.25, [](Race& race) {
    PeerSave("theirs.tif", Page(), kGroup4);
    test::Bitmap bitmap;
    std::vector<uint8_t> pixels;
    race.Run({
        .prepare =
            [&] {
                bitmap = {};
                // Assigning an empty vector gives the memory back, where clear() would keep it
                // held into the round.
                pixels = std::vector<uint8_t>();
            },
        .ours = [&] { Require(MV_LoadBitmap("theirs.tif", &bitmap, 0, OrderBgr) == StatusOk); },
        .peer = [&] { pixels = PeerLoad("theirs.tif"); },
    });
    test::Bitmap page = PageBitmap();
    Require(test::ImageOf(bitmap) == test::ImageOf(page) && pixels == Page().bytes);
});

const Workload kSave("TIFF T.6 save", "libtiff", 1.0, [](Race& race) {
    test::Bitmap page = PageBitmap();
    race.Run({
        .ours = [&] { Require(MV_SaveBitmap("ours.tif", &page, FmtTiffFaxG4, 1, 0) == StatusOk); },
        .peer = [&] { PeerSave("theirs.tif", Page(), kGroup4); },
    });
    race.Wrote(std::filesystem::file_size("ours.tif"), std::filesystem::file_size("theirs.tif"));
    Require(PeerLoad("ours.tif") == Page().bytes && PeerLoad("theirs.tif") == Page().bytes);
});

}  // namespace
}  // namespace mivo::bench
