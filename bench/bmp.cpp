#include "bench.h"
#include "leptonica_peer.h"
#include "support/format_cases.h"

namespace mivo::bench {
namespace {

const Workload kLoad("load a 24-bit BMP", "Leptonica", 1.0, [](Race& race) {
    test::Bitmap photo = PhotoBitmap();
    const test::File file = test::Saved(photo, FmtBmp);
    test::Bitmap ours;
    OwnedPix theirs;
    race.Run({
        .prepare =
            [&] {
                ours = {};
                theirs.reset();
            },
        .ours = [&] { Require(test::Load(file, ours) == StatusOk); },
        .peer = [&] { theirs.reset(pixReadMemBmp(file.data(), file.size())); },
    });
    Require(theirs && test::StorageOf(ours) == test::StorageOf(photo));
});

const Workload kSave("save a 24-bit BMP", "Leptonica", 1.0, [](Race& race) {
    test::Bitmap photo = PhotoBitmap();
    const test::File file = test::Saved(photo, FmtBmp);
    const OwnedPix pix(pixReadMemBmp(file.data(), file.size()));
    race.Run({
        .ours =
            [&] {
                HGLOBAL block = nullptr;
                unsigned size = 0;
                Require(MV_SaveBitmapMemory(&block, &photo, FmtBmp, 24, 0, &size) == StatusOk);
                GlobalFree(block);
            },
        .peer =
            [&] {
                l_uint8* block = nullptr;
                size_t size = 0;
                Require(pixWriteMemBmp(&block, &size, pix.get()) == 0);
                lept_free(block);
            },
    });
    Require(test::Shown(file) == test::ImageOf(photo));
});

}  // namespace
}  // namespace mivo::bench
