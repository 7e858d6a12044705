#include "libtiff_peer.h"

namespace mivo::bench {
namespace {

constexpr TiffCoding kLzw = {8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW};

const Workload kLzwLoad("TIFF LZW load", "libtiff", 1.0, [](Race& race) {
    PeerSave("theirs.tif", Photo(), kLzw);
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
        .peer = [&] { PeerSave("theirs.tif", Photo(), kLzw); },
    });
    Require(PeerLoad("ours.tif") == Photo().bytes);
});

}  // namespace
}  // namespace mivo::bench
