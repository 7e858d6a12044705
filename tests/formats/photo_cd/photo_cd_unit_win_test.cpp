#include "formats/photo_cd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "support/format_cases.h"
#include "support/resources.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

std::string FolderOf(const std::string& kind) {
    char path[MAX_PATH];
    // The path is made absolute because relative entries of PATH do not count in the search for
    // the library, as a test below shows.
    GetFullPathNameA(BuildPath("pcdlib/" + kind).c_str(), MAX_PATH, path, nullptr);
    return path;
}

void WriteImage(const std::string& description) {
    // The text is the format, the rotation and the number of resolutions, as in \"12 0 4\",
    // optionally followed by the library function that is to fail.
    WriteFileBytes("picture", FileBuilder().Text("PCD " + description));
}

// What the stand-in draws.
Image Drawn(int width, int height, int format) {
    Image image = {width, height, std::vector<COLORREF>(width * height)};
    for (int i = 0; i < width * height; ++i) {
        // Values grow by 7 a row and by 1 a column, or by 3 in format 12 with its three bytes a
        // pixel. RGB keeps the low 8 bits, so column 100 of the first row gives 300, which is
        // stored as 44.
        const int first = i % width * (format == 12 ? 3 : 1) + i / width * 7;
        // Format 10 is grey and 13 a palette from blue to red. In format 12 the value is the blue,
        // with green and red one and two above it.
        image.pixels[i] = format == 10   ? RGB(first, first, first)
                          : format == 13 ? RGB(first, 0, 255 - first)
                                         : RGB(first + 2, first + 1, first);
    }
    return image;
}

class PhotoCd : public testing::Test {
protected:
    PhotoCd() { GetEnvironmentVariableA("PATH", path_, sizeof path_); }
    ~PhotoCd() override {
        // The module is absent when a test never got the library loaded; there is nothing to count
        // then.
        if (const HMODULE module = GetModuleHandleA("pcdlib32.dll")) {
            // The count must be asked for before PcdFreeLibrary, which may unload the module. The
            // cast keeps the low 16 bits of what GetProcAddress's generic function type returns.
            EXPECT_EQ(static_cast<int16_t>(GetProcAddress(module, "StandInHeld")()), 0);
        }
        PcdFreeLibrary();
        SetEnvironmentVariableA("PATH", path_);
    }

    // The first entry is a folder without the library, so the search has to go on to the second
    // one.
    static void Start(const std::string& path = "C:\\none;" + FolderOf("complete")) {
        SetEnvironmentVariableA("PATH", path.c_str());
        PcdLoadLibrary();
    }

    Bitmap bitmap_;
    FileInfoRecord info_{};
    std::array<int, 6> levels_{};

private:
    char path_[4096] = "";
};

TEST_F(PhotoCd, LoadsBandsAndWholeImagesUpright) {
    Start();
    ASSERT_EQ(MV_SetPCDResolution(2), StatusOk);
    for (const int format : {10, 12, 13}) {
        for (const int rotation : {0, 4, 5, 7}) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", rotation " << rotation);
            WriteImage(std::to_string(format) + " " + std::to_string(rotation) + " 5");
            // Rotations 4 and 7 swap width and height, while 0 and 5 keep them. The expected
            // pattern is the upright one in each case.
            const Image expected = rotation == 4 || rotation == 7 ? Drawn(256, 384, format) : Drawn(384, 256, format);
            // One load keeps the image's own depth and the other asks for 24 bits; both must show
            // the same pixels.
            Bitmap own, any;
            ASSERT_EQ(MV_LoadPCDBitmap("picture", &own), StatusOk);
            ASSERT_EQ(MV_LoadBitmap("picture", &any, 24, OrderRgb), StatusOk);
            EXPECT_EQ(ImageOf(own), expected);
            EXPECT_EQ(ImageOf(any), expected);
            EXPECT_EQ(std::pair(own.BitsPerPixel, int(own.SourceFormat)),
                      std::pair(format == 12 ? 24 : 8, +FmtPhotoCd));
        }
    }
}

TEST_F(PhotoCd, ListsAndChoosesLevels) {
    Start();
    WriteImage("12 0 4");
    ASSERT_EQ(MV_GetPCDResolution("picture", levels_.data()), StatusOk);
    EXPECT_EQ(levels_, (std::array{1, 1, 1, 1, 0, 0}));
    // Levels outside 0 to 5 are refused and leave the earlier choice, 768 pixels wide, in force.
    // Level 5 is accepted although this image holds just the first four, and the size reported is
    // then 192.
    for (const auto [level, result, width] : {std::array<int, 3>{3, StatusOk, 768},
                                              {6, ErrBadParameter, 768},
                                              {-1, ErrBadParameter, 768},
                                              {5, StatusOk, 192}}) {
        EXPECT_EQ(MV_SetPCDResolution(level), result);
        ASSERT_EQ(MV_FileInfo("picture", &info_), StatusOk);
        EXPECT_EQ(info_.Width, width);
    }
    const File file = ReadFileBytes("picture");
    EXPECT_EQ(Load(file, bitmap_), ErrBadFormat);
    EXPECT_EQ(MV_GetPCDResolution("picture", nullptr), ErrBadParameter);
    EXPECT_EQ(MV_GetPCDResolution("missing", levels_.data()), ErrRead);
    WriteImage("12 0 0");
    EXPECT_EQ(MV_GetPCDResolution("picture", levels_.data()), ErrRead);
}

TEST_F(PhotoCd, ReportsEveryFailureOfTheLibrary) {
    Start();
    MV_SetPCDResolution(0);
    const std::pair<const char*, int> cases[] = {{"damaged", ErrBadFormat},
                                                 {"12 0 5 PCDgetFormat", ErrBadFormat},
                                                 {"12 0 5 PCDgetResolution", ErrBadFormat},
                                                 {"12 0 5 PCDgetRotation", ErrBadFormat},
                                                 {"12 0 0", ErrRead},
                                                 {"12 0 5 PCDsetTransform", ErrRead},
                                                 {"12 0 5 PCDgetBlock", StatusFailed},
                                                 {"12 4 5 PCDloadImage", ErrNoMemory},
                                                 {"12 4 5 size", ErrRead}};
    for (const auto& [description, status] : cases) {
        WriteImage(description);
        Bitmap record;
        RowCollector rows;
        // An image with rotation 0 is fetched in blocks and one with rotation 4 is loaded whole,
        // so the failures of PCDgetBlock and PCDloadImage need different rotations to show.
        EXPECT_EQ(MV_LoadPCDFile("picture", &record, RowCollector::Collect, 24, &rows), status) << description;
    }
}

TEST_F(PhotoCd, SurvivesEveryFailedAllocationAndAStop) {
    Start();
    MV_SetPCDResolution(0);
    for (const char* description : {"13 0 5", "13 5 5"}) {
        WriteImage(description);
        Bitmap record;
        // The collector stops the load early, and its own status must come back. What the load
        // held by then has to be released, or the count in the fixture's destructor is not 0.
        RowCollector rows{3};
        EXPECT_EQ(MV_LoadPCDFile("picture", &record, RowCollector::Collect, 8, &rows), RowCollector::kStop);
        for (int n = 1, fired = true; fired; ++n) {
            Bitmap bitmap;
            // The lambda ends the failing allocator's life before the bitmap is compared, so the
            // comparison's own allocations cannot fail. The loop goes on until no allocation was
            // left to fail.
            const int status = [&] {
                const FailingAllocation failing(n);
                const int result = MV_LoadPCDBitmap("picture", &bitmap);
                fired = failing.Fired();
                return result;
            }();
            ASSERT_TRUE(status == StatusOk ? ImageOf(bitmap) == Drawn(96, 64, 13) : fired) << n;
        }
    }
}

TEST_F(PhotoCd, APlantedOrIncompleteLibraryCountsAsAbsent) {
    WriteImage("12 0 5");
    // The copy is a complete library, but it lies in the current directory, which the first PATH
    // names through empty and relative entries.
    WriteFileBytes("pcdlib32.dll", ReadFileBytes(BuildPath("pcdlib/complete/pcdlib32.dll")));
    for (const std::string& path : {std::string(";.;.\\"), FolderOf("incomplete")}) {
        Start(path);
        RowCollector rows;
        EXPECT_EQ(GetModuleHandleA("pcdlib32.dll"), nullptr);
        EXPECT_EQ(MV_FileInfo("picture", &info_), ErrBadFormat);
        EXPECT_EQ(MV_GetPCDResolution("picture", levels_.data()), StatusFailed);
        // The file does not exist, yet the status is StatusFailed and not ErrRead: the absent
        // library is noticed first.
        EXPECT_EQ(MV_LoadPCDFile("missing", &bitmap_, RowCollector::Collect, 24, &rows), StatusFailed);
    }
}

TEST_F(PhotoCd, TheDllHoldsTheLibraryFromStartUpToShutDown) {
    // PATH has to be set before LoadLibraryA, because the DLL looks for the library while it is
    // being loaded. Start is not used here, as it would load the library itself and hide that.
    SetEnvironmentVariableA("PATH", FolderOf("complete").c_str());
    const HMODULE dll = LoadLibraryA("MIVO52N.dll");
    ASSERT_NE(dll, nullptr);
    EXPECT_NE(GetModuleHandleA("pcdlib32.dll"), nullptr);
    FreeLibrary(dll);
    EXPECT_EQ(GetModuleHandleA("pcdlib32.dll"), nullptr);
}

}  // namespace
}  // namespace mivo::test
