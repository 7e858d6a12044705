// The other tests check whichever build of the filters the machine picks. This one holds the SSE2 build to that.
#include <climits>

#include "core/cpu.h"
#include "core/scope.h"
#include "reference.h"

namespace mivo::test {
namespace {

int Convolve(BitmapRecord* bitmap, std::vector<int> record) {
    return MV_SpatialFilterBitmap(bitmap, reinterpret_cast<const SpatialFilterRecord*>(record.data()));
}

TEST(Vectors, Sse2AndAvx2GiveTheSameBytes) {
    if (!HasAvx2()) std::puts("This machine has no AVX2: only the SSE2 build runs.");
    const std::pair<const char*, int (*)(BitmapRecord*)> filters[] = {
        {"16-bit sums", [](BitmapRecord* b) { return MV_SharpenBitmap(b, 700); }},
        {"32-bit sums", [](BitmapRecord* b) { return Convolve(b, {-300, 250, 2, 900, -700, 50, 30}); }},
        {"64-bit sums", [](BitmapRecord* b) { return Convolve(b, {INT_MAX, 0, 2, INT_MAX, INT_MAX, INT_MIN, 5}); }},
        {"small mean", [](BitmapRecord* b) { return MV_AverageFilterBitmap(b, 3); }},
        {"largest 16-bit mean", [](BitmapRecord* b) { return MV_AverageFilterBitmap(b, 16); }},
        {"median", [](BitmapRecord* b) { return MV_MedianFilterBitmap(b, 3); }},
        {"halving", [](BitmapRecord* b) { return MV_ResampleBitmap(b, std::max(b->Width / 2, 1), 2); }},
        {"fifths", [](BitmapRecord* b) { return MV_ResampleBitmap(b, std::max(b->Width / 5, 1), 1); }},
    };
    // Lines that end before, at and after a whole number of vectors of either width.
    for (const int width : {1, 5, 15, 16, 17, 31, 32, 33, 63, 64, 211}) {
        for (const int bits : {int{BitsGrey}, 24}) {
            for (const auto& [name, filter] : filters) {
                Bitmap wide = MakePicture(width, 5, {bits});
                Bitmap narrow = CopyOf(wide);
                EXPECT_EQ(filter(&wide), StatusOk);
                const ScopedValue sse2Only(avx2Allowed, false);
                EXPECT_EQ(filter(&narrow), StatusOk);
                EXPECT_EQ(RawOf(narrow), RawOf(wide)) << name << ", " << width << " pixels of " << bits << " bits";
            }
        }
    }
}

}  // namespace
}  // namespace mivo::test
