/*
 * Loads saved or hand-built picture files and checks what comes back: the file's description, the
 * stored bitmap, the rows given to a callback, or the error. Typically a test saves a generated
 * picture as a BMP, loads it by the call in question and compares colours, so that depth and
 * channel order matter only where a test looks at them. The functions set by MV_RedirectIO outlast
 * the call that sets them. The tests that set them directly put the defaults back, with no ASSERT
 * in between that could return early.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/faulty_disk.h"
#include "support/format_cases.h"
#include "support/resources.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

constexpr unsigned kWhole = LoadFlagAllocate | LoadFlagStore;

bool IsOrder(int order) {
    return order == OrderRgb || order == OrderBgr;
}

Bitmap SaveAsBmp(const char* name, int width, int height, Layout layout) {
    Bitmap picture = MakePicture(width, height, layout);
    EXPECT_EQ(MV_SaveBitmap(name, &picture, FmtBmp, 0, 0), StatusOk);
    return picture;
}

TEST(FileInfo, TellsMissingFromEmptyFromUnknown) {
    FileInfoRecord info;
    EXPECT_EQ(MV_FileInfo("missing", &info), ErrOpen);
    WriteFileBytes("empty", {});
    EXPECT_EQ(MV_FileInfo("empty", &info), ErrRead);

    // The short name takes up to 8 characters before the first dot and up to 3 after it, so
    // photo.final.jpeg gives photo.fin. With nothing between two dots, the dot goes too. Four
    // bytes of 9 match no format, yet the name must be filled in.
    const std::pair<const char*, const char*> names[] = {
        {"photo.final.jpeg", "photo.fin"}, {"averylongname.tiff", "averylon.tif"}, {"bare", "bare"}, {"a..b", "a"}};
    for (const auto& [name, shortName] : names) {
        WriteFileBytes(name, File{9, 9, 9, 9});
        EXPECT_EQ(MV_FileInfo(name, &info), ErrBadFormat);
        EXPECT_STREQ(info.Name, shortName);
    }
    EXPECT_EQ(std::tuple(info.FileSize, info.ColourOrder, info.Pages), std::tuple(4u, -1, 1));
    EXPECT_STREQ(info.Compression, "None");
}

TEST(LoadFile, GivesEveryDepthAndOrder) {
    for (const int fileBits : {1, 4, 8, 24}) {
        Bitmap picture = SaveAsBmp("in", 13, 9, {fileBits});
        for (const Layout want : AllLayouts()) {
            SCOPED_TRACE(testing::Message() << fileBits << " bits as " << want);
            Bitmap loaded, expected;
            RowCollector rows;
            ASSERT_EQ(MV_LoadFile("in", &loaded, want.bits, want.order, kWhole, RowCollector::Collect, &rows),
                      StatusOk);
            EXPECT_EQ(loaded.BitsPerPixel, want.bits ? want.bits : fileBits);
            EXPECT_EQ(rows.bytes, StorageOf(loaded));

            // Only a loss of depth down to a palette is dithered: 24 bits to 4 is, 4 bits to 8 is
            // not. Depth 0 keeps the file's depth, so want.bits is not 0 when it reaches
            // MV_DitherBitmap.
            const bool dithered = loaded.BitsPerPixel <= 8 && loaded.BitsPerPixel < fileBits;
            MV_CopyBitmap(&expected, &picture);
            if (dithered) MV_DitherBitmap(&expected, DitherOrdered, want.bits);
            EXPECT_EQ((loaded.Flags & BmpFlagFixedPalette) != 0, dithered);
            // A 16-bit pixel has no room for 8 bits of each colour, so a channel may be off by up
            // to 7, the value of three low bits.
            EXPECT_LE(MaxDifference(ImageOf(loaded), ImageOf(expected)), want.bits == 16 ? 7 : 0);
            EXPECT_TRUE(want.bits <= 8 || loaded.ColourOrder == want.order);
        }
    }
}

// A text picture in colour reports no colour order. Its rows must still come out as those of a file that does. One row,
// for dithering to see the same row numbers in both.
TEST(LoadFile, AFileOfNoReportedOrderGivesEveryDepthAndOrder) {
    const Image image = {6, 1, {RGB(255, 0, 0), RGB(0, 128, 0), RGB(1, 2, 250), RGB(9, 8, 7), RGB(0, 0, 0), ~0u >> 8}};
    FileBuilder file;
    file.Text("%!PS\n6 1 8 [] {next} false 3 colorimage\nFF0000 008000 0102FA\n090807 000000 FFFFFF\n");
    WriteFileBytes("in", file);
    FileInfoRecord info;
    ASSERT_EQ(MV_FileInfo("in", &info), StatusOk);
    ASSERT_EQ(std::pair(info.BitsPerPixel, info.ColourOrder), std::pair(24, int{OrderUnspecified}));

    Bitmap truth = FromImage(image);
    const File ordered = Saved(truth, FmtBmp);
    // Depth 2 and order 5 are values that the loader does not offer. Depth 2 loads like depth 0,
    // at the file's 24 bits, and for order 5 only the colours are checked.
    for (const int bits : {0, 1, 2, 4, 8, 16, 24, 32}) {
        for (const int order : {int{OrderUnspecified}, int{OrderRgb}, int{OrderBgr}, 5}) {
            SCOPED_TRACE(testing::Message() << bits << " bits in order " << order);
            Bitmap loaded, expected;
            ASSERT_EQ(MV_LoadBitmap("in", &loaded, bits, order), StatusOk);
            ASSERT_EQ(Load(ordered, expected, bits, order), StatusOk);
            EXPECT_EQ(ImageOf(loaded), ImageOf(expected));
            EXPECT_EQ(loaded.BitsPerPixel, bits == 0 || bits == 2 ? 24 : bits);
            EXPECT_TRUE(!IsOrder(order) || loaded.BitsPerPixel <= 8 || loaded.ColourOrder == order);
        }
    }
    // The loop compares two loads, which could be wrong in the same way. This one is held against
    // the colours written in the file.
    Bitmap exact;
    ASSERT_EQ(MV_LoadBitmap("in", &exact, 24, OrderRgb), StatusOk);
    EXPECT_EQ(ImageOf(exact), image);
}

// MV_LoadFile reports 0 for a resolution that the file does not give, not the default of a new bitmap.
TEST(LoadFile, AnUnknownResolutionIsZero) {
    // Pixels per metre times 0.0254 give dots per inch: 11811 is 300 and 5906 is 150, rounded. A
    // horizontal 0 makes both results 0, whatever the vertical field says.
    const struct {
        int xPerMetre, yPerMetre, x, y;
    } cases[] = {{11811, 5906, 300, 150}, {0, 5906, 0, 0}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        FileBuilder file;
        file.Text("BM").U32({0, 0, 54, 40, 1, 1}).U16({1, 24}).U32({0, 0, c.xPerMetre, c.yPerMetre, 0, 0, 0x010203});
        Bitmap loaded;
        ASSERT_EQ(Load(file, loaded), StatusOk);
        EXPECT_EQ(std::pair(loaded.XResolution, loaded.YResolution), std::pair(c.x, c.y)) << c.xPerMetre;
    }
}

TEST(LoadFile, TheFixedPaletteCanBeForced) {
    Bitmap picture = SaveAsBmp("in", 13, 9, {1});
    Bitmap loaded;
    ASSERT_EQ(MV_LoadFile("in", &loaded, 8, 0, kWhole | LoadFlagFixedPalette, nullptr, nullptr), StatusOk);
    EXPECT_TRUE(loaded.Flags & BmpFlagFixedPalette);
    EXPECT_EQ(ImageOf(loaded), ImageOf(picture));
}

TEST(LoadFile, StoringWithoutStorageIsRefusedBeforeTheRecordIsTouched) {
    Bitmap picture = SaveAsBmp("in", 3, 3, {24});
    // LoadFlagStore needs LoadFlagAllocate beside it, even when the record already has a bitmap. A
    // record cleared before the refusal would have lost track of its memory.
    EXPECT_EQ(MV_LoadFile("in", &picture, 0, 0, LoadFlagStore, nullptr, nullptr), ErrNoBitmap);
    EXPECT_TRUE(picture.Flags & BmpFlagAllocated);
}

TEST(LoadFile, MemoryLoadsNest) {
    Bitmap picture = MakePicture(5, 4);
    static File file;
    file = Saved(picture, FmtBmp);
    // Each row of the outer load runs a whole load of the same memory, so state shared between the
    // two would spoil the outer picture.
    const RowCallback loadAgain = [](BitmapRecord*, unsigned char*, int, void*) { return int(Shown(file).width == 5); };
    Bitmap outer;
    EXPECT_EQ(MV_LoadMemory(file.data(), &outer, 0, 1, kWhole, loadAgain, nullptr, unsigned(file.size())), StatusOk);
    EXPECT_EQ(ImageOf(outer), ImageOf(picture));
}

TEST(OneFormat, TheRecordTellsWhatIsWanted) {
    Bitmap picture = SaveAsBmp("in", 12, 6, {24});
    // The record's ColourOrder is an input here. Without one, 24-bit rows come as BGR. A request
    // for 32 bits gives 24 in the order asked for, and the 4-bit result reports RGB although BGR
    // was asked for.
    const struct {
        int order, bits, resultBits, resultOrder;
    } cases[] = {{OrderUnspecified, 24, 24, OrderBgr}, {OrderRgb, 32, 24, OrderRgb}, {OrderBgr, 4, 4, OrderRgb}};
    for (const auto& c : cases) {
        Bitmap record, expected;
        record.ColourOrder = c.order;
        RowCollector rows;
        ASSERT_EQ(MV_LoadBMPFile("in", &record, RowCollector::Collect, c.bits, &rows), StatusOk);
        EXPECT_EQ(std::pair(record.BitsPerPixel, record.ColourOrder), std::pair(c.resultBits, c.resultOrder));
        MV_LoadBitmap("in", &expected, c.resultBits, OrderBgr);
        EXPECT_EQ(rows.Shown(record), ImageOf(expected));
    }
}

TEST(OneFormat, ARecordOfJunkIsSafeAndArgumentsAreChecked) {
    Bitmap picture = SaveAsBmp("in", 12, 6, {8});
    Bitmap record;
    std::memset(static_cast<BitmapRecord*>(&record), 0x17, sizeof(BitmapRecord));
    RowCollector rows;
    ASSERT_EQ(MV_LoadBMPFile("in", &record, RowCollector::Collect, 8, &rows), StatusOk);
    EXPECT_EQ(rows.Shown(record), ImageOf(picture));

    // Each call has one fault fewer than the one before, which pins the order of the checks:
    // depth, then name, then the file.
    EXPECT_EQ(MV_LoadBMPFile(nullptr, &record, RowCollector::Collect, 2, &rows), ErrBitsPerPixel);
    EXPECT_EQ(MV_LoadBMPFile(nullptr, &record, RowCollector::Collect, 8, &rows), ErrNoFileName);
    EXPECT_EQ(MV_LoadBMPFile("missing", &record, RowCollector::Collect, 8, &rows), ErrOpen);
}

TEST(OneFormat, ScalingFillsEveryRowOfAnAllocatedBitmap) {
    SaveAsBmp("in", 30, 700, {8});
    for (const int height : {1, 2, 233, 699, 701, 1501}) {
        Bitmap target = MakePicture(17, height, {8});
        RowCollector rows;
        ASSERT_EQ(MV_LoadBMPFile("in", &target, RowCollector::Collect, 4, &rows), StatusOk);
        // The target's width and height win over the file's, but the depth asked for wins over the
        // target's. 17 pixels of 4 bits need 9 bytes, rounded up to 12.
        EXPECT_EQ(std::tuple(rows.rows, target.Width, target.BytesPerLine), std::tuple(height, 17, 12));
    }
}

// Scaling and dithering a format's rows into a bitmap of its own take memory of their own. Failing any of it gives an
// error or the same rows, and leaves nothing behind; so does a callback that stops at any row.
TEST(OneFormat, ScalingSurvivesEveryFailedAllocationAndStop) {
    SaveAsBmp("in", 13, 9, {24});
    RowCollector expected;
    Bitmap target = MakePicture(17, 5, {8});
    ASSERT_EQ(MV_LoadBMPFile("in", &target, RowCollector::Collect, 4, &expected), StatusOk);
    // Fails the first allocation, then the second and so on, until a run ends without reaching the
    // n-th. The inner lambda ends the failing stretch, so that the comparison after it can
    // allocate again.
    for (int n = 1, fired = true; fired; ++n) {
        const LeakCheck leaks;
        Bitmap again = MakePicture(17, 5, {8});
        RowCollector rows;
        const int status = [&] {
            const FailingAllocation failing(n);
            const int result = MV_LoadBMPFile("in", &again, RowCollector::Collect, 4, &rows);
            fired = failing.Fired();
            return result;
        }();
        ASSERT_TRUE(status == StatusOk ? rows.bytes == expected.bytes : fired) << "allocation " << n;
    }
    for (int stopAt = 0; stopAt < expected.calls; ++stopAt) {
        Bitmap again = MakePicture(17, 5, {8});
        RowCollector rows{stopAt};
        EXPECT_EQ(MV_LoadBMPFile("in", &again, RowCollector::Collect, 4, &rows), RowCollector::kStop);
        EXPECT_EQ(rows.calls, stopAt + 1);
    }
}

// A bitmap that shows the fixed palette keeps showing it: a file's own palette is dithered to it.
TEST(OneFormat, ATargetOnTheFixedPaletteStaysOnIt) {
    SaveAsBmp("in", 12, 6, {8});
    Bitmap expected;
    ASSERT_EQ(MV_LoadBitmap("in", &expected, 8, OrderBgr), StatusOk);
    ASSERT_EQ(MV_DitherBitmap(&expected, DitherOrdered, 8), StatusOk);
    for (const bool allocated : {true, false}) {
        Bitmap target;
        ASSERT_EQ(MV_CreateBitmap(&target, AllocTypeDefault, 12, 6, 8, OrderRgb, nullptr, ViewBottomUp), StatusOk);
        ASSERT_TRUE(target.Flags & BmpFlagFixedPalette);
        if (!allocated) MV_FreeBitmap(&target);
        // A freed record owns no bitmap but can still ask for the fixed palette. Setting the flag
        // by hand makes that independent of what MV_FreeBitmap leaves in Flags.
        target.Flags |= BmpFlagFixedPalette;
        RowCollector rows;
        ASSERT_EQ(MV_LoadBMPFile("in", &target, RowCollector::Collect, 8, &rows), StatusOk);
        EXPECT_EQ(rows.Shown(target), ImageOf(expected)) << allocated;
        EXPECT_TRUE(target.Flags & BmpFlagFixedPalette);
        EXPECT_EQ(target.ColourOrder, OrderRgb);
    }
}

// Three pixels of 8 bits, with a palette of just their colours.
Bitmap WithShortPalette() {
    FileBuilder file;
    // The pixels start at 66: 14 and 40 bytes of headers, then three palette entries of 4 bytes.
    // The last 3 is the count of entries.
    file.Text("BM").U32({0, 0, 66, 40, 3, 1}).U16({1, 8}).U32({0, 0, 0, 0, 3, 0});
    WriteFileBytes("in", file.U32({0xC9C9C9, 0x0B0B0B, 0x656565}).U8({0, 1, 2, 0}));
    Bitmap bitmap;
    EXPECT_EQ(MV_LoadBMPBitmap("in", &bitmap), StatusOk);
    EXPECT_EQ(bitmap.ColourCount, 3);
    return bitmap;
}

TEST(OneFormat, AShortPaletteServesLaterCallsAndCopies) {
    Bitmap bitmap = WithShortPalette(), copy;
    ASSERT_EQ(MV_CopyBitmap(&copy, &bitmap), StatusOk);
    ASSERT_EQ(MV_GrayScaleBitmap(&copy), StatusOk);
    EXPECT_EQ(StorageOf(copy), (File{0xC9, 0x0B, 0x65, 0}));
    ASSERT_EQ(MV_InvertBitmap(&bitmap), StatusOk);
    EXPECT_EQ(MV_GetPixelColor(&bitmap, 0, 0), 0x363636u);
}

TEST(OneFormat, AShortPaletteIsOptimisedByItsOwnEntries) {
    // The new palette runs from dark to light: 0B, 65, C9. The pixels C9, 0B and 65 therefore
    // become 2, 0 and 1, one to a byte at 8 bits and two to a byte at 4.
    for (const auto& [bits, pixels] : {std::pair{8, File{2, 0, 1, 0}}, {4, File{0x20, 0x10, 0, 0}}}) {
        Bitmap bitmap = WithShortPalette(), result;
        ASSERT_EQ(MV_ColorResBitmap(&bitmap, &result, bits, ColorResOptimisedPalette, nullptr, 0, nullptr, nullptr),
                  StatusOk);
        EXPECT_EQ(StorageOf(result), pixels);
        EXPECT_EQ(MV_GetPixelColor(&result, 0, 0), 0xC9C9C9u);
    }
}

TEST(Resize, CopiesPixelsByThePattern) {
    // Output pixel i is source pixel i * from / to, rounded down: 4 to 6 picks 0, 0, 1, 2, 2, 3.
    // The line is changed in place, so it needs room for the wider width, and whatever lies past
    // the new width stays.
    const struct {
        int bits, from, to;
        File line, expected;
    } cases[] = {{8, 4, 6, {1, 2, 3, 4, 0, 0}, {1, 1, 2, 3, 3, 4}},
                 {8, 6, 3, {1, 2, 3, 4, 5, 6}, {1, 3, 5, 4, 5, 6}},
                 {8, 3, 7, {1, 2, 3, 0, 0, 0, 0}, {1, 1, 1, 2, 2, 3, 3}},
                 {1, 8, 16, {0xB1, 0}, {0xCF, 0x03}},
                 {4, 1, 3, {0x70, 0x09}, {0x77, 0x79}},
                 {24, 1, 2, {1, 2, 3, 0, 0, 0}, {1, 2, 3, 1, 2, 3}}};
    for (auto c : cases) {
        ResizeState* state = nullptr;
        ASSERT_EQ(MV_StartResize(c.from, 200, c.to, 100, &state), StatusOk);
        int width = 0, repeat = 0;
        // Halving 200 rows to 100 drops row 1 and shows row 2 once. A dropped row reports the new
        // width but must leave the line as it was, or row 2 would resize it a second time.
        for (const int row : {1, 2}) {
            EXPECT_EQ(MV_Resize(c.line.data(), row, c.bits, &width, &repeat, state), StatusOk);
            EXPECT_EQ(std::pair(width, repeat), std::pair(c.to, row - 1));
        }
        EXPECT_EQ(c.line, c.expected);
        MV_StopResize(state);
    }
    ResizeState* state = nullptr;
    EXPECT_EQ(MV_StartResize(0, 1, 1, 1, &state), ErrBadParameter);
    EXPECT_EQ(MV_StartResize(1, 1, 1, 0, &state), ErrBadParameter);

    // Rows of one height pass one for one and untouched, however many come.
    ASSERT_EQ(MV_StartResize(3, 2, 3, 2, &state), StatusOk);
    File line = {1, 2, 3, 4};
    for (const int row : {0, 1, 2, 300}) {
        int width = 0, repeat = 0;
        EXPECT_EQ(MV_Resize(line.data(), row, 8, &width, &repeat, state), StatusOk);
        EXPECT_EQ(std::tuple(width, repeat, line), std::tuple(3, 1, File{1, 2, 3, 4})) << row;
    }
    MV_StopResize(state);
}

TEST(Offset, APictureLivesInsideAnotherFile) {
    WriteFileBytes("archive", File(500, 0xEE));
    // Share mode 0 shuts out other opens, so the handle must be closed before ReadFileBytes looks
    // at the archive.
    HANDLE file = CreateFileA("archive", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    Bitmap picture = MakePicture(8, 5);
    unsigned written = 0;
    EXPECT_EQ(MV_SaveFileOffset(file, 100, &written, &picture, FmtBmp, 0, 0, 0, nullptr, nullptr), StatusOk);
    Bitmap loaded, cut;
    EXPECT_EQ(MV_LoadFileOffset(file, 100, int(written), &loaded, 0, 1, kWhole, nullptr, nullptr), StatusOk);
    // Rows of 8 pixels take 24 bytes without padding, so the byte cut off belongs to a pixel. The
    // archive goes on after it, but the given length is the limit.
    EXPECT_EQ(MV_LoadFileOffset(file, 100, int(written) - 1, &cut, 0, 1, kWhole, nullptr, nullptr), ErrRead);
    EXPECT_TRUE(CloseHandle(file));

    EXPECT_EQ(ImageOf(loaded), ImageOf(picture));
    EXPECT_EQ(written, 54u + 24 * 5);
    EXPECT_EQ(ReadFileBytes("archive"), FileBuilder().PadTo(100, 0xEE).Append(Saved(picture, FmtBmp)).PadTo(500, 0xEE));
}

TEST(Redirect, OneFunctionCanBeReplacedAlone) {
    Bitmap picture = SaveAsBmp("in", 8, 5, {24});
    static int reads;
    reads = 0;
    // Hands over one byte however many are asked for. The loader must take a short count as a
    // reason to ask again, not as the end of the file.
    const FileIoRead trickle = [](int handle, void* buffer, int /*count*/) {
        DWORD done = 0;
        ++reads;
        return ReadFile(reinterpret_cast<HANDLE>(intptr_t{handle}), buffer, 1, &done, nullptr) ? int(done) : -1;
    };
    // A null leaves the default function in place, so the default open supplies the handle that
    // the lambda casts back. Five nulls restore all of them.
    MV_RedirectIO(nullptr, trickle, nullptr, nullptr, nullptr);
    Bitmap loaded;
    EXPECT_EQ(MV_LoadBitmap("in", &loaded, 0, OrderBgr), StatusOk);
    MV_RedirectIO(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(ImageOf(loaded), ImageOf(picture));
    EXPECT_GE(reads, 174);
}

// A read function that claims more than it was asked for, or a failure of its own, is a failed read.
TEST(Redirect, AReadThatLiesIsAFailedRead) {
    SaveAsBmp("in", 8, 5, {24});
    // The first reads but reports one byte too many, so a full read exceeds the count asked for.
    // The second is negative but not -1, which a test for -1 alone would miss.
    const FileIoRead lies[] = {
        [](int handle, void* buffer, int count) {
            DWORD done = 0;
            ReadFile(reinterpret_cast<HANDLE>(intptr_t{handle}), buffer, count, &done, nullptr);
            return int(done) + 1;
        },
        [](int, void*, int) { return -5; },
    };
    for (const FileIoRead read : lies) {
        MV_RedirectIO(nullptr, read, nullptr, nullptr, nullptr);
        Bitmap loaded;
        FileInfoRecord info;
        const int infoStatus = MV_FileInfo("in", &info);
        const int loadStatus = MV_LoadBitmap("in", &loaded, 0, OrderBgr);
        MV_RedirectIO(nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(std::pair(infoStatus, loadStatus), std::pair(int{ErrRead}, int{ErrRead}));
        EXPECT_FALSE(loaded.Flags & BmpFlagAllocated);
    }
}

// Sizes that a 32-bit caller cannot have meant, before anything is read.
TEST(LoadMemory, RefusesASizePast31Bits) {
    Bitmap picture = MakePicture(3, 2);
    const File file = Saved(picture, FmtBmp);
    for (const unsigned size : {0x80000000u, ~0u}) {
        FileInfoRecord info;
        Bitmap loaded;
        EXPECT_EQ(MV_FileInfoMemory(file.data(), &info, size), ErrBadParameter);
        EXPECT_EQ(MV_LoadMemory(file.data(), &loaded, 0, OrderBgr, kWhole, nullptr, nullptr, size), ErrBadParameter);
        EXPECT_EQ(MV_LoadBitmapMemory(file.data(), &loaded, 0, OrderBgr, size), ErrBadParameter);
        EXPECT_FALSE(loaded.Flags & BmpFlagAllocated);
    }
}

// The picture inside an EPS file is reached through the caller's functions, which stay in force after the load. The
// file lies only behind them.
TEST(Redirect, AnEmbeddedFileIsReadThroughTheCallersFunctions) {
    Bitmap picture = MakePicture(19, 11);
    const File tiff = Saved(picture, FmtTiff);
    FileBuilder eps;
    // The binary EPS header holds a signature, then offset and length of the PostScript, a
    // metafile and the TIFF. Only the TIFF is present, at 40, past the header's 28 bytes.
    eps.Text("\xC5\xD0\xD3\xC6").U32({0, 0, 0, 0, 40, static_cast<int>(tiff.size())}).PadTo(40).Append(tiff);
    const FaultyDisk disk(eps, INT_MAX);
    Bitmap loaded;
    ASSERT_EQ(MV_LoadBitmap("picture", &loaded, 0, OrderBgr), StatusOk);
    EXPECT_EQ(ImageOf(loaded), ImageOf(picture));
    FileInfoRecord info;
    ASSERT_EQ(MV_FileInfo("picture", &info), StatusOk);
    // The size is that of the whole EPS file, not of the TIFF inside.
    EXPECT_EQ(std::pair(+info.Format, info.FileSize), std::pair(+FmtEpsTiffPreview, unsigned(eps.size())));
}

}  // namespace
}  // namespace mivo::test
