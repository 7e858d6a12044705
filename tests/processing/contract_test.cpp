// What all the operations promise alike: progress, stops, failures, storage and memory.
#include <climits>
#include <cstring>

#include "reference.h"
#include "support/resources.h"

namespace mivo::test {
namespace {

// Not a multiple of 100 either way, and the height odd.
constexpr int kWidth = 6;
constexpr int kHeight = 7;

using Percents = std::vector<int>;

// `units` steps that end at `to`; or, with kReport, the start of a stage.
struct Stage {
    int units;
    int to;
};
constexpr int kReport = 0;

// Each stage starts from the last percent reported, so a list has to open with a kReport. Percents
// round down and repeats are dropped: 7 units from 0 to 100 give 14, 28, 42, 57, 71, 85, 100. A
// kReport is added even if it repeats the last value.
Percents Reports(const std::vector<Stage>& stages) {
    Percents calls;
    for (const auto [units, to] : stages) {
        if (units == kReport) calls.push_back(to);
        for (int n = 1, from = calls.back(); n <= units; ++n) {
            const int percent = from + n * (to - from) / units;
            if (percent != calls.back()) calls.push_back(percent);
        }
    }
    return calls;
}

Percents Over(int units) {
    return Reports({{kReport, 0}, {units, 100}});
}

// Replaces marks the operations that put a new picture in place of the old one: a stop at any call
// leaves the old one whole, and the memory test allows them the size of the result.
enum Effect { InPlace, Replaces };

struct Operation {
    const char* name;
    int (*call)(BitmapRecord* bitmap, BitmapRecord* other);
    // The percents hold for the picture of 6 by 7 that Subject makes.
    Percents progress;
    Effect effect = InPlace;
};

int SeparateAndMerge(BitmapRecord* bitmap, BitmapRecord*) {
    Bitmap planes[3];
    BitmapRecord* const pointers[] = {&planes[0], &planes[1], &planes[2]};
    int status = MV_ColorSeparateBitmap(bitmap, pointers, SeparateHls);
    Bitmap merged;
    // The merge needs the planes, so a stop or failure of the separation is returned at once. The
    // planes and the merged picture live only in this function.
    if (status == StatusOk) status = MV_ColorMergeBitmap(&merged, pointers, SeparateHls);
    return status;
}

// Gives two initialisers, the text of the call and a function for it, to open a braced entry. Some
// tests search that text for names, so rewording a call can change what they expect.
#define CALL(expression) \
    #expression, []([[maybe_unused]] BitmapRecord* b, [[maybe_unused]] BitmapRecord* other) { return expression; }

std::vector<Operation> Operations() {
    const Percents rows = Over(kHeight);
    // Two passes over the lines: 0, 7, 14 and on to 50, then 51, 58, 65 and on to 100.
    const Percents counted = Reports({{kReport, 0}, {kHeight, 50}, {kReport, 51}, {kHeight, 100}});
    return {
        {CALL(MV_ResizeBitmap(other, b)), rows},
        {CALL(MV_SizeBitmap(b, 3, 150)), Over(150), Replaces},
        {CALL(MV_ResampleBitmap(b, 3, 11)), Over(11), Replaces},
        {CALL(MV_ResampleBitmap(b, 11, 3)), Over(3), Replaces},
        {CALL(MV_RotateBitmap(b, 0, 1)), {0, 100}},
        {CALL(MV_RotateBitmap(b, 90, 1)), rows, Replaces},
        {CALL(MV_RotateBitmap(b, 180, 1)), Over(4)},
        {CALL(MV_RotateBitmapFine(b, INT_MIN, 0, 0)), rows, Replaces},
        {CALL(MV_ShearBitmap(b, 2000, 1, 0)), rows, Replaces},
        {CALL(MV_ShearBitmap(b, -2000, 1, 0)), Reports({{kReport, 0}, {1, 5}, {kHeight, 95}, {1, 100}}), Replaces},
        {CALL(MV_ShearBitmap(b, 2000, 0, 0)),
         Reports({{kReport, 0}, {kHeight, 20}, {kWidth, 80}, {kReport, 80}, {kWidth, 100}}), Replaces},
        {CALL(MV_ShearBitmap(b, -2000, 0, 0)),
         Reports({{kReport, 0}, {kHeight, 20}, {1, 25}, {kWidth, 75}, {1, 80}, {kReport, 80}, {kWidth, 100}}),
         Replaces},
        {CALL(MV_FlipBitmap(b)), Over(3)},
        {CALL(MV_ReverseBitmap(b)), rows},
        {CALL(MV_SharpenBitmap(b, 0)), {}},
        {CALL(MV_SharpenBitmap(b, 900)), rows},
        {CALL(MV_MosaicBitmap(b, 3)), rows},
        {CALL(MV_AverageFilterBitmap(b, 4)), rows},
        {CALL(MV_AverageFilterBitmap(b, 40)), rows},
        {CALL(MV_MedianFilterBitmap(b, 3)), rows},
        {CALL(MV_MedianFilterBitmap(b, 4)), rows},
        {CALL(MV_AddBitmapNoise(b, 0, ChannelAll)), rows},
        {CALL(MV_InvertBitmap(b)), rows},
        {CALL(MV_HistoEqualizeBitmap(b)), counted},
        {CALL(MV_StretchBitmapIntensity(b)), counted},
        {CALL(MV_HistoContrastBitmap(b, 300)), counted},
        {CALL(MV_ChangeBitmapHue(b, 100)), rows},
        {CALL(MV_CombineBitmap(b, 1, 2, 9, 9, b, 0, 0, CombineAdd)), Over(5)},
        {CALL(MV_CombineBitmap(b, 1, 2, 9, 0, other, 0, 0, CombineAdd)), {0, 100}},
        {CALL(MV_CombineBitmap(b, 1, 2, 9, 9, nullptr, 0, 0, CombineOr | CombineSourceBlack)), {0, 100}},
        {CALL(MV_UnderlayBitmap(b, other, UnderlayStretch)), {}},
        {CALL(MV_UnderlayBitmap(b, b, UnderlayTile)), {}},
        {CALL(SeparateAndMerge(b, other)), Reports({{kReport, 0}, {kHeight, 100}, {kReport, 0}, {kHeight, 100}})},
    };
}

struct Subject {
    explicit Subject(Layout layout)
        : bitmap(MakePicture(kWidth, kHeight, layout)), other(MakePicture(4, 9, layout, 2)), before(ImageOf(bitmap)) {}

    Bitmap bitmap;
    Bitmap other;
    // Declared after the bitmap because it is read from it, and members are set up in the order of
    // their declaration.
    Image before;
};

void ForEachOperation(const std::function<void(const Operation&)>& check) {
    for (const Operation& operation : Operations()) {
        SCOPED_TRACE(operation.name);
        // Made anew for each operation, so that a leak is put down to the right one. An ASSERT in
        // the check leaves only that check, and the next operation still runs.
        const LeakCheck leaks;
        check(operation);
    }
}

TEST(Contract, ProgressIsReportedAndMayStopAnywhere) {
    ForEachOperation([](const Operation& operation) {
        const int calls = static_cast<int>(operation.progress.size());
        // The last round, with stopAt equal to the number of calls, lets the operation run to its
        // end.
        for (int stopAt = 0; stopAt <= calls; ++stopAt) {
            Subject subject({24});
            const ProgressLog log(stopAt);
            EXPECT_EQ(operation.call(&subject.bitmap, &subject.other), stopAt < calls ? ProgressLog::kStop : StatusOk);
            // The call that asks for the stop is logged too, hence the one more, and none may
            // follow it.
            EXPECT_EQ(log.Calls(),
                      Percents(operation.progress.begin(), operation.progress.begin() + std::min(stopAt + 1, calls)));
            EXPECT_FALSE(subject.bitmap.Flags & BmpFlagAccessed);
            // A stop at the first report comes before any change. Later stops may leave an
            // operation that works in place half done, so its picture is not compared.
            if (stopAt < calls && (stopAt == 0 || operation.effect == Replaces)) {
                EXPECT_EQ(ImageOf(subject.bitmap), subject.before) << "stopped at call " << stopAt;
            }
        }
    });
}

TEST(Contract, AStopLeavesTheRowsThatWereDone) {
    // The plus signs turn the lambdas into function pointers of one type, which the list needs.
    for (const auto call : {+[](BitmapRecord* b) { return MV_MedianFilterBitmap(b, 5); },
                            +[](BitmapRecord* b) { return MV_InvertBitmap(b); }}) {
        Subject whole({24, OrderBgr, ViewTopDown});
        Subject stopped({24, OrderBgr, ViewTopDown});
        call(&whole.bitmap);
        // Calls are counted from 0, so the stop comes at the fourth, 42 percent, when 3 of the 7
        // lines are done. Stored top down, these are the upper ones.
        const ProgressLog log(3);
        call(&stopped.bitmap);
        const Image done = ImageOf(whole.bitmap);
        const auto expected = [&](int x, int y) { return (y < 3 ? done : whole.before).At(x, y); };
        EXPECT_EQ(ImageOf(stopped.bitmap), MakeImage(kWidth, kHeight, expected));
    }
}

TEST(Contract, SingleStepsOfProgress) {
    Bitmap bitmap = MakePicture(5, 1, {8});
    const ProgressLog log;
    MV_FlipBitmap(&bitmap);
    MV_SizeBitmap(&bitmap, 5, 1);
    MV_HistoEqualizeBitmap(&bitmap);
    // Equalizing one line gives the last four, so the flip and the sizing have a single 0 and 100
    // between them.
    EXPECT_EQ(log.Calls(), (Percents{0, 100, 0, 50, 51, 100}));
}

TEST(Contract, AnyAllocationMayFail) {
    ForEachOperation([](const Operation& operation) {
        Subject reference({4});
        ASSERT_EQ(operation.call(&reference.bitmap, &reference.other), StatusOk);
        // Fails the first allocation, then the second and so on, until n is past the last and the
        // operation succeeds.
        for (int n = 1, status = 0; status != StatusOk; ++n) {
            Subject subject({4});
            {
                // The inner block ends the failures before the pictures are compared, as that may
                // allocate too.
                const FailingAllocation failing(n);
                status = operation.call(&subject.bitmap, &subject.other);
                ASSERT_EQ(status, failing.Fired() ? ErrNoMemory : StatusOk) << n;
            }
            // Even operations that work in place must have all their memory before they change a
            // pixel.
            EXPECT_EQ(ImageOf(subject.bitmap), status == StatusOk ? ImageOf(reference.bitmap) : subject.before) << n;
        }
    });
}

TEST(Contract, EveryKindOfStorageGivesTheSameAndKeepsAnAccess) {
    ForEachOperation([](const Operation& operation) {
        for (const int bits : {int{BitsGrey}, 1, 24}) {
            Subject inMemory({bits});
            Subject onDisk({bits, OrderBgr, ViewBottomUp, AllocTypeDisk});
            ASSERT_EQ((onDisk.bitmap.Flags & BmpFlagTempFile) != 0, OnWin32s());
            // Only this bitmap is accessed beforehand. The operation must not end an access that
            // it did not begin, which is checked below.
            MV_AccessBitmap(&inMemory.bitmap);
            EXPECT_EQ(operation.call(&inMemory.bitmap, &inMemory.other), StatusOk);
            EXPECT_EQ(operation.call(&onDisk.bitmap, &onDisk.other), StatusOk);
            EXPECT_TRUE(inMemory.bitmap.Flags & BmpFlagAccessed);
            EXPECT_EQ(ImageOf(onDisk.bitmap), ImageOf(inMemory.bitmap)) << bits;
        }
    });
}

TEST(Contract, AnOperationHoldsOnlyAFewRows) {
    ForEachOperation([](const Operation& operation) {
        if (std::strstr(operation.name, "SeparateAndMerge")) return;  // its results are not in the bitmap
        Bitmap bitmap;
        MV_CreateBitmap(&bitmap, AllocTypeDefault, 20, 1500, 24, OrderBgr, nullptr, ViewBottomUp);
        Bitmap other = CopyOf(bitmap);
        // Begun after both pictures exist, so that they do not count.
        const PeakMemory peak;
        EXPECT_EQ(operation.call(&bitmap, &other), StatusOk);
        const size_t result = operation.effect == Replaces ? bitmap.ImageSize : 0;
        // A line is 60 bytes at first, so an operation in place may take 64 * 60 + 1024 = 4864
        // bytes, against 90000 for a whole copy.
        EXPECT_LE(peak.Bytes(), result + 64 * std::max(bitmap.BytesPerLine, other.BytesPerLine) + 1024);
    });
}

// Each mean is of more than 2^32 / 255 white pixels.
TEST(Contract, LargeSumsDoNotOverflow) {
    // The sums are 4200 * 4200 * 255 = 4,498,200,000 and 17,000,000 * 255 = 4,335,000,000, both
    // past 32 bits. The first, wrapped round, would give a mean of 11 instead of 255.
    const std::pair<Size, int (*)(BitmapRecord*)> cases[] = {
        {{4200, 4200}, [](BitmapRecord* bitmap) { return MV_MosaicBitmap(bitmap, 5000); }},
        {{17'000'000, 1}, [](BitmapRecord* bitmap) { return MV_ResampleBitmap(bitmap, 1, 1); }},
    };
    for (const auto& [size, call] : cases) {
        Bitmap bitmap;
        MV_CreateBitmap(&bitmap, AllocTypeDefault, size.width, size.height, BitsGrey, 0, nullptr, ViewBottomUp);
        MV_FillBitmap(&bitmap, RGB(255, 255, 255));
        EXPECT_EQ(call(&bitmap), StatusOk);
        EXPECT_EQ(MV_GetPixelColor(&bitmap, 0, 0), RGB(255, 255, 255));
    }
}

TEST(Contract, AMissingBitmapIsRefused) {
    ForEachOperation([](const Operation& operation) {
        // These two families answer with a different error and are known by the text of the call;
        // MV_ResizeBitmap does not match.
        const bool asParameter = std::strstr(operation.name, "MV_Size") || std::strstr(operation.name, "MV_Combine");
        Subject subject({8});
        Bitmap bare;
        // A record that is filled in but has no storage must be refused just as a null pointer is.
        MV_InitBitmap(&bare, 4, 4, 8);
        for (BitmapRecord* bitmap : std::initializer_list<BitmapRecord*>{nullptr, &bare}) {
            EXPECT_EQ(operation.call(bitmap, &subject.other), asParameter ? ErrBadParameter : ErrNoBitmap);
        }
    });
}

TEST(Contract, BadArgumentsChangeNothing) {
    // In turn a divisor of 0, and sizes of 0, below 0 and too large to be squared in an int.
    // Static, so that the calls can use them without a capture.
    static const SpatialFilterRecord kFilters[] = {{0, 0, 3}, {1, 0, 0}, {1, 0, -3}, {1, 0, INT_MAX}};
    static unsigned counters[256];
    const struct {
        const char* name;
        int (*call)(BitmapRecord*, BitmapRecord*);
        int status = ErrBadParameter;
    } cases[] = {
        {CALL(MV_ResizeBitmap(other, b))},
        {CALL(MV_ResizeBitmap(nullptr, b)), ErrNoBitmap},
        {CALL(MV_SizeBitmap(b, -2, -2))},
        {CALL(MV_SizeBitmap(b, 0, 2)), ErrBadImageSize},
        {CALL(MV_SizeBitmap(b, INT_MAX, INT_MAX)), ErrBadImageSize},
        {CALL(MV_ResampleBitmap(b, 2, INT_MIN))},
        {CALL(MV_ResampleBitmap(b, 2, 0)), ErrBadImageSize},
        {CALL(MV_ShearBitmap(b, 4501, 1, 0))},
        {CALL(MV_ShearBitmap(b, INT_MIN, 0, 0))},
        {CALL(MV_SpatialFilterBitmap(b, MV_PREDEFINED_FILTER(33)))},
        {CALL(MV_SpatialFilterBitmap(b, MV_PREDEFINED_FILTER(65535)))},
        {CALL(MV_SpatialFilterBitmap(b, &kFilters[0]))},
        {CALL(MV_SpatialFilterBitmap(b, &kFilters[1]))},
        {CALL(MV_SpatialFilterBitmap(b, &kFilters[2]))},
        {CALL(MV_SpatialFilterBitmap(b, &kFilters[3]))},
        {CALL(MV_SharpenBitmap(b, -1001))},
        {CALL(MV_EmbossBitmap(b, 8, 0))},
        {CALL(MV_EmbossBitmap(b, 0, 1001))},
        {CALL(MV_MosaicBitmap(b, 0))},
        {CALL(MV_AverageFilterBitmap(b, -1))},
        {CALL(MV_MedianFilterBitmap(b, 0))},
        {CALL(MV_AddBitmapNoise(b, UINT_MAX, 0))},
        {CALL(MV_AddBitmapNoise(b, 0, 4))},
        {CALL(MV_RemapBitmapIntensity(b, nullptr, 0))},
        {CALL(MV_RemapBitmapIntensity(b, reinterpret_cast<uint8_t*>(counters), 4))},
        {CALL(MV_ChangeBitmapIntensity(b, 1001))},
        {CALL(MV_ChangeBitmapContrast(b, INT_MIN))},
        {CALL(MV_PosterizeBitmap(b, 1))},
        {CALL(MV_IntensityDetectBitmap(b, 0, 256))},
        {CALL(MV_GammaCorrectBitmap(b, 0))},
        {CALL(MV_GetBitmapHistogram(b, nullptr, 0))},
        {CALL(MV_GetBitmapHistogram(b, counters, 4))},
        {CALL(MV_HistoContrastBitmap(b, 1001))},
        {CALL(MV_ChangeBitmapSaturation(b, -1001))},
        {CALL(MV_ColorSeparateBitmap(b, nullptr, 0))},
        {CALL(MV_ColorSeparateBitmap(b, &other, 5))},
        {CALL(MV_ColorMergeBitmap(nullptr, &other, 0))},
        {CALL(MV_ColorMergeBitmap(b, &other, 5))},
        {CALL(MV_CombineBitmap(b, 0, 0, 2, 2, other, 0, 0, CombineCopy))},
        {CALL(MV_CombineBitmap(b, 0, 0, 2, 2, b, 0, 0, 0x4))},
        {CALL(MV_CombineBitmap(b, 0, 0, 2, 2, b, 0, 0, 0x40))},
        {CALL(MV_CombineBitmap(b, 0, 0, 2, 2, b, 0, 0, 0xC00))},
        {CALL(MV_CombineBitmap(b, 0, 0, 2, 2, b, 0, 0, 0x4000))},
        {CALL(MV_CombineBitmap(b, 0, 0, 2, 2, b, 0, 0, 0x10000))},
        {CALL(MV_UnderlayBitmap(b, b, 2))},
        {CALL(MV_UnderlayBitmap(b, nullptr, 0)), ErrNoBitmap},
        {CALL(MV_UnderlayBitmap(b, other, 0)), ErrNoBitmap},
        {CALL(MV_InvertBitmap(other)), ErrNoBitmap},
        {CALL(MV_GetBitmapHistogram(other, counters, 0)), ErrNoBitmap},
    };
    Subject subject({24});
    // Has storage but was given no palette, and serves the cases as their other bitmap.
    Bitmap withoutPalette;
    MV_InitBitmap(&withoutPalette, 4, 4, 8);
    MV_AllocateBitmap(&withoutPalette, AllocTypeDefault);
    const ProgressLog log;
    for (const auto& [name, call, status] : cases) EXPECT_EQ(call(&subject.bitmap, &withoutPalette), status) << name;
    // A palette without colours has no grey to lay under, as for MV_GrayScaleBitmap.
    Bitmap colourless = MakePicture(4, 4, {.bits = 8});
    colourless.ColourCount = 0;
    EXPECT_EQ(MV_UnderlayBitmap(&subject.bitmap, &colourless, UnderlayTile), ErrNoBitmap);
    EXPECT_EQ(ImageOf(subject.bitmap), subject.before);
    // A refusal must come before the first report of progress.
    EXPECT_EQ(log.Calls(), Percents{});
}

}  // namespace
}  // namespace mivo::test
