// What all the calls that replace a bitmap have in common.
#include <gtest/gtest.h>

#include <cstring>

#include "reference.h"
#include "support/resources.h"

namespace mivo::test {
namespace {

// One call under test with what it should leave behind: the palette flag and colour order of the
// result, the progress values it reports, and its statuses for a null and for a freed record.
struct Operation {
    const char* name;
    int (*run)(BitmapRecord*);
    unsigned paletteFlags;
    int order;
    // The test bitmap has four rows, so progress moves by 25 a row.
    std::vector<int> progress = {0, 25, 50, 75, 100};
    int ifNull = ErrNoBitmap;
    int ifUnallocated = ErrNoBitmap;
};

// Found by GoogleTest through the parameter's namespace. It also supplies the test names, so each
// name must be unique and made of letters, digits or underscores.
void PrintTo(const Operation& operation, std::ostream* out) {
    *out << operation.name;
}

// Depth and flags are template arguments because the run member is a plain function pointer and
// can carry no captured values.
template <int Bits, unsigned Flags>
int Resolution(BitmapRecord* bitmap) {
    return MV_ColorResolution(bitmap, Bits, Flags, nullptr, nullptr);
}

// Optimize reports 30 twice, then goes from 30 to 100 over the four rows in steps of 17.5 cut to
// whole numbers: 47, 65, 82, 100.
const Operation kOperations[] = {
    {"GrayScale", [](BitmapRecord* b) { return MV_GrayScaleBitmap(b); }, BmpFlagGreyPalette, OrderRgb},
    {"HalfTone", [](BitmapRecord* b) { return MV_HalfToneBitmapExt(b, 0, 4500); }, 0, OrderRgb},
    {"Dither", [](BitmapRecord* b) { return MV_DitherBitmap(b, DitherSierra, 4); }, BmpFlagFixedPalette, OrderBgr},
    {"Optimize",
     [](BitmapRecord* b) { return MV_OptimizeBitmap(b, b, DitherBurkes, 9); },
     BmpFlagOptimisedPalette,
     OrderBgr,
     {0, 30, 30, 47, 65, 82, 100},
     ErrNoBitmap,
     ErrBadParameter},
    {"ToFixed",
     [](BitmapRecord* b) { return MV_ColorResBitmap(b, b, 1, ColorResFixedPalette, nullptr, 0, nullptr, nullptr); },
     BmpFlagFixedPalette,
     OrderRgb,
     {0, 25, 50, 75, 100},
     ErrBadParameter,
     ErrBadParameter},
    {"ToOptimised", Resolution<4, ColorResStaticColors>, BmpFlagOptimisedPalette, OrderRgb},
    {"ToOwn", Resolution<4, ColorResUserPalette>, 0, OrderRgb},
    {"ToDirect", Resolution<24, ColorResOrderBgr>, 0, OrderBgr},
};

// Everything that a caller can see of a bitmap.
Line Snapshot(BitmapRecord& bitmap) {
    // The raw record is compared along with the picture, so a changed pointer, flag or count shows
    // even when the pixels look the same.
    Line bytes(sizeof(BitmapRecord));
    std::memcpy(bytes.data(), &bitmap, bytes.size());
    BitmapRecord alias = bitmap;  // reading moves the row cache
    const std::vector<uint8_t> picture = ToPpm(ImageOf(alias));
    bytes.insert(bytes.end(), picture.begin(), picture.end());
    return bytes;
}

class Replacing : public testing::TestWithParam<Operation> {
protected:
    // Top-down and in BGR order, so that the tests can tell a kept view from a reset one, and a
    // kept colour order from the one each operation sets.
    Bitmap bitmap_ = MakePicture(9, 4, {8, OrderBgr, ViewTopDown});
};

TEST_P(Replacing, KeepsThePlacementAndReportsProgress) {
    bitmap_.SourceFormat = 6;
    bitmap_.DisplayX = 3;
    bitmap_.DisplayRect.right = 40;
    bitmap_.YResolution = 600;
    // The first flag has to survive, while the second describes the old palette and has to go: it
    // is absent from the set expected below.
    bitmap_.Flags |= BmpFlagSizedDisplayRect | BmpFlagFilePalette;
    // Must live through the call in order to record its progress.
    const ProgressLog log;
    ASSERT_EQ(GetParam().run(&bitmap_), StatusOk);
    EXPECT_EQ(log.Calls(), GetParam().progress);
    EXPECT_EQ((std::array<int, 6>{int(bitmap_.SourceFormat), bitmap_.DisplayX, int(bitmap_.DisplayRect.right),
                                  bitmap_.YResolution, bitmap_.ViewPerspective, bitmap_.ColourOrder}),
              (std::array<int, 6>{6, 3, 40, 600, ViewTopDown, GetParam().order}));
    EXPECT_EQ(bitmap_.Flags, BmpFlagAllocated | BmpFlagMemory | BmpFlagSizedDisplayRect | BmpFlagIdentityIndices |
                                 GetParam().paletteFlags);
}

TEST_P(Replacing, LeavesNoTraceWhenStopped) {
    const Line before = Snapshot(bitmap_);
    // Stops at each progress report in turn, including the first and the last. The same bitmap
    // serves each round, because every stop has to leave it as it was.
    for (size_t call = 0; call < GetParam().progress.size(); ++call) {
        const ProgressLog log(call);
        ASSERT_EQ(GetParam().run(&bitmap_), ProgressLog::kStop);
        ASSERT_EQ(Snapshot(bitmap_), before) << call;
    }
}

TEST_P(Replacing, LeavesNoTraceWhenAnAllocationFails) {
    const Line before = Snapshot(bitmap_);
    // Fails the first allocation, then the second, and so on. Once n exceeds the number that the
    // operation makes, nothing fires, the run must succeed and the loop ends, so no count needs to
    // be kept up to date here.
    for (int n = 1;; ++n) {
        const FailingAllocation failing(n);
        const int status = GetParam().run(&bitmap_);
        ASSERT_EQ(status, failing.Fired() ? ErrNoMemory : StatusOk) << n;
        if (!failing.Fired()) return;
        ASSERT_EQ(Snapshot(bitmap_), before) << n;
    }
}

TEST_P(Replacing, GivesTheSameFromAnyStorageAndKeepsAnAccess) {
    Bitmap onDisk = MakePicture(9, 4, {8, OrderBgr, ViewTopDown, AllocTypeDisk});
    // The access taken here must still be in force after the storage has been replaced. The bitmap
    // on disk gets none, and both must show the same picture.
    MV_AccessBitmap(&bitmap_);
    ASSERT_EQ(GetParam().run(&bitmap_), StatusOk);
    ASSERT_EQ(GetParam().run(&onDisk), StatusOk);
    EXPECT_TRUE(bitmap_.Flags & BmpFlagAccessed);
    EXPECT_EQ(ImageOf(onDisk), ImageOf(bitmap_));
}

TEST_P(Replacing, NeedsABitmap) {
    // Freeing leaves a record without storage, which some operations report differently from a
    // null pointer.
    MV_FreeBitmap(&bitmap_);
    EXPECT_EQ(GetParam().run(&bitmap_), GetParam().ifUnallocated);
    EXPECT_EQ(GetParam().run(nullptr), GetParam().ifNull);
}

INSTANTIATE_TEST_SUITE_P(Each, Replacing, testing::ValuesIn(kOperations), testing::PrintToStringParamName());

TEST(ColorRes, LeavesNoTraceWhenTheLineCallbackStops) {
    Bitmap bitmap = MakePicture(9, 4, {8});
    const Line before = Snapshot(bitmap);
    struct Stopper {
        static int MV_CDECL AtThirdLine(BitmapRecord*, unsigned char*, int, void* count) {
            // Returns 1 for the first two lines and 0 for the third. That 0 comes back as the
            // result of the conversion, and the count of 3 shows that no further line is offered
            // after it.
            return ++*static_cast<int*>(count) < 3;
        }
    };
    int count = 0;
    EXPECT_EQ(MV_ColorResolution(&bitmap, 4, ColorResOptimisedPalette, Stopper::AtThirdLine, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Snapshot(bitmap), before);
}

}  // namespace
}  // namespace mivo::test
