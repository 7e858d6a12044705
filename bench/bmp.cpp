#include "bench.h"
#include "freeimage_peer.h"
#include "support/format_cases.h"

namespace mivo::bench {
namespace {

// Both sides spend nearly all of it clearing and copying 12 MB in the C library, so the limit leaves room for the
// difference that the same work shows from run to run.
const Workload kLoad("load a 24-bit BMP", "FreeImage", 1.1, [](Race& race) {
    test::Bitmap photo = PhotoBitmap(Photo());
    const test::File file = test::Saved(photo, FmtBmp);
    test::Bitmap ours;
    OwnedDib theirs;
    race.Run({
        .prepare =
            [&] {
                ours = {};
                theirs.reset();
            },
        .ours = [&] { Require(test::Load(file, ours) == StatusOk); },
        .peer = [&] { theirs = LoadPeerBmp(file); },
    });
    const test::File rows = test::StorageOf(photo);
    Require(test::StorageOf(ours) == rows && theirs && std::ranges::equal(PeerRows(*theirs), rows));
});

const Workload kSave("save a 24-bit BMP", "FreeImage", 1.0, [](Race& race) {
    test::Bitmap photo = PhotoBitmap(Photo());
    const OwnedDib dib = LoadPeerBmp(test::Saved(photo, FmtBmp));
    Require(dib != nullptr);
    unsigned size = 0;
    race.Run({
        .ours =
            [&] {
                HGLOBAL block = nullptr;
                Require(MV_SaveBitmapMemory(&block, &photo, FmtBmp, 24, 0, &size) == StatusOk);
                GlobalFree(block);
            },
        .peer = [&] { Require(SavePeerBmp(*dib) > 0); },
    });
    const test::File ours = test::Saved(photo, FmtBmp, 24);
    test::File theirs;
    SavePeerBmp(*dib, &theirs);
    race.Wrote(size, theirs.size());
    Require(ours.size() == size && test::Shown(ours) == test::ImageOf(photo) &&
            test::Shown(theirs) == test::ImageOf(photo));
});

}  // namespace
}  // namespace mivo::bench
