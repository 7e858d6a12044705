#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "support/pictures.h"
#include "support/resources.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(Record, InitDescribesThePicture) {
    const struct {
        int width, bits, bytesPerLine, colors, order;
    } cases[] = {{10, 1, 4, 2, OrderRgb}, {9, 4, 8, 16, OrderRgb},  {5, 8, 8, 256, OrderRgb},
                 {3, 16, 8, 0, OrderBgr}, {5, 24, 16, 0, OrderBgr}, {5, 32, 20, 0, OrderBgr}};
    for (const auto& c : cases) {
        BitmapRecord bitmap;
        ASSERT_EQ(MV_InitBitmap(&bitmap, c.width, 3, c.bits), StatusOk);
        EXPECT_EQ(std::tuple(bitmap.BytesPerLine, bitmap.ImageSize, bitmap.ColourCount, bitmap.ColourOrder),
                  std::tuple(c.bytesPerLine, 3u * c.bytesPerLine, c.colors, c.order));
        const BITMAPINFOHEADER header = {40, c.width, 3, 1, WORD(c.bits), 0, bitmap.ImageSize, 0, 0, DWORD(c.colors)};
        EXPECT_EQ(std::memcmp(&bitmap.InfoHeader, &header, sizeof header), 0);
    }

    BitmapRecord bitmap;
    std::memset(&bitmap, 0xAB, sizeof bitmap);
    EXPECT_EQ(MV_InitBitmap(&bitmap, 1, 1, 2), ErrBitsPerPixel);
    EXPECT_EQ(std::memcmp(&bitmap, Bytes(sizeof bitmap).data(), sizeof bitmap), 0);
}

TEST(Record, NewRecordsTakeTheProcessDefaults) {
    const auto defaults = [] {
        BitmapRecord bitmap;
        MV_InitBitmap(&bitmap, 1, 1, 8);
        return std::tuple(bitmap.DitherMethod, bitmap.XResolution, bitmap.YResolution);
    };
    EXPECT_EQ(MV_DefaultDithering(8), ErrBadParameter);
    EXPECT_EQ(MV_DefaultDithering(-1), ErrBadParameter);
    EXPECT_EQ(defaults(), std::tuple(7, 150, 150));

    // A negative resolution or page leaves the options that were in force.
    const TiffOptionsRecord options = {200, 100, 2, 0, 3};
    ASSERT_EQ(MV_SetTIFFOption(&options), StatusOk);
    const TiffOptionsRecord negative[] = {{-1, 300, 2, 0, 1}, {300, -1, 2, 0, 1}, {300, 300, 2, 0, -1}};
    for (const TiffOptionsRecord& refused : negative) EXPECT_EQ(MV_SetTIFFOption(&refused), ErrBadParameter);
    EXPECT_EQ(MV_SetTIFFOption(nullptr), ErrBadParameter);
    EXPECT_EQ(defaults(), std::tuple(7, 200, 100));
    const TiffOptionsRecord initial = {150, 150, 2};
    ASSERT_EQ(MV_SetTIFFOption(&initial), StatusOk);

    MV_DefaultDithering(DitherBurkes);
    MV_SetTIFFXYResolution(300, 0);
    EXPECT_EQ(defaults(), std::tuple(3, 300, 150));
    MV_DefaultDithering(DitherOrdered);
    MV_SetTIFFXYResolution(150, 150);
}

TEST(Record, SizesNeverWrap) {
    const std::pair<int, int> sizes[] = {{4, 0}, {-4, 4}, {-4, -4}, {INT_MAX, 1}, {32768, 32769}, {1 << 30, 4}};
    for (const auto& [width, height] : sizes) {
        Bitmap bitmap;
        ASSERT_EQ(MV_InitBitmap(&bitmap, width, height, 32), StatusOk);
        EXPECT_EQ(MV_AllocateBitmap(&bitmap, 7), ErrBadImageSize) << width << " x " << height;
    }
    Bitmap bitmap = MakePicture(4, 4);
    EXPECT_EQ(MV_AllocateBitmap(&bitmap, 2), ErrBadParameter);
    for (const int height : {-1, 0, INT_MAX}) EXPECT_EQ(MV_ChangeBitmapHeight(&bitmap, height), ErrBadImageSize);
}

TEST(Record, OneThatClaimsMoreThanItsStorageIsRefused) {
    Bitmap bitmap = MakePicture(4, 4);
    const Bytes before = StorageOf(bitmap);
    bitmap.Width = 400;
    EXPECT_EQ(MV_ClearBitmap(&bitmap), ErrNoBitmap);
    bitmap.Width = 4;

    // A lie that agrees with itself, beyond the pages of the storage, whether or not the caller has accessed it.
    const int height = bitmap.Height;
    const unsigned size = bitmap.ImageSize;
    bitmap.Height = 2000;
    bitmap.ImageSize = bitmap.Height * bitmap.BytesPerLine;
    Bytes row(bitmap.BytesPerLine);
    for (const bool accessed : {false, true}) {
        if (accessed) MV_AccessBitmap(&bitmap);
        EXPECT_EQ(MV_ClearBitmap(&bitmap), ErrNoBitmap);
        EXPECT_LT(MV_GetBitmapRow(&bitmap, row.data(), 1999, bitmap.BytesPerLine), 0);
        EXPECT_LT(MV_PutBitmapRow(&bitmap, row.data(), 1999, bitmap.BytesPerLine), 0);
        EXPECT_EQ(MV_GetPixelColor(&bitmap, 1999, 0), COLORREF{ColorInvalid});
        EXPECT_EQ((bitmap.Flags & BmpFlagAccessed) != 0, accessed);
    }
    MV_ReleaseBitmap(&bitmap);
    bitmap.Height = height;
    bitmap.ImageSize = size;
    EXPECT_EQ(StorageOf(bitmap), before);
}

// A whole-record copy keeps the address of a view that the other copy has since released.
TEST(Record, ACopyWhoseViewWasReleasedIsRefused) {
    Bitmap bitmap = MakePicture(4, 4);
    const Bytes before = StorageOf(bitmap);
    MV_AccessBitmap(&bitmap);
    BitmapRecord copy;
    MV_CopyBitmapHandle(&copy, &bitmap);
    MV_ReleaseBitmap(&bitmap);

    Bytes row(copy.BytesPerLine, 0xAB);
    EXPECT_LT(MV_GetBitmapRow(&copy, row.data(), 0, copy.BytesPerLine), 0);
    EXPECT_LT(MV_PutBitmapRow(&copy, row.data(), 0, copy.BytesPerLine), 0);
    EXPECT_EQ(MV_GetPixelColor(&copy, 0, 0), COLORREF{ColorInvalid});
    EXPECT_EQ(MV_ClearBitmap(&copy), ErrNoBitmap);
    EXPECT_EQ(StorageOf(bitmap), before);
}

// A record that the caller made up or spoiled is refused by every export before its storage is touched.
TEST(Record, OneThatDisagreesWithItselfIsRefused) {
    Bitmap picture = MakePicture(8, 4, {8});
    const Bytes before = StorageOf(picture);
    const std::function<void(BitmapRecord&)> spoilers[] = {
        [](BitmapRecord& r) { r.Flags &= ~BmpFlagMemory; },
        [](BitmapRecord& r) { r.BitsPerPixel = 2; },
        [](BitmapRecord& r) { r.BitsPerPixel = 0; },
        [](BitmapRecord& r) { r.BitsPerPixel = 64; },
        [](BitmapRecord& r) { r.Width = 0; },
        [](BitmapRecord& r) { r.Width = -8; },
        [](BitmapRecord& r) { r.Height = 0; },
        [](BitmapRecord& r) { r.Height = -4; },
        [](BitmapRecord& r) { r.BytesPerLine = 4; },
        [](BitmapRecord& r) { r.ImageSize = 31; },
    };
    Bytes row(64);
    for (size_t i = 0; i < std::size(spoilers); ++i) {
        SCOPED_TRACE(i);
        BitmapRecord spoilt = picture;
        spoilers[i](spoilt);
        Bitmap copy;
        EXPECT_EQ(MV_ClearBitmap(&spoilt), ErrNoBitmap);
        EXPECT_EQ(MV_FillBitmap(&spoilt, 0xFFFFFF), ErrNoBitmap);
        EXPECT_EQ(MV_PutPixelColor(&spoilt, 0, 0, 0xFFFFFF), ErrNoBitmap);
        EXPECT_EQ(MV_GetPixelColor(&spoilt, 0, 0), COLORREF{ColorInvalid});
        EXPECT_EQ(MV_CopyBitmap(&copy, &spoilt), ErrNoBitmap);
        EXPECT_EQ(MV_CopyBitmapData(&picture, &spoilt), ErrNoBitmap);
        EXPECT_EQ(MV_CopyBitmapRect(&copy, &spoilt, 0, 0, 2, 2), ErrNoBitmap);
        EXPECT_EQ(MV_ChangeBitmapHeight(&spoilt, 2), ErrNoBitmap);
        EXPECT_EQ(MV_PutBitmapRow(&spoilt, row.data(), 0, 1), ErrNoMemory);
        EXPECT_EQ(MV_GetBitmapRow(&spoilt, row.data(), 0, 1), ErrNoMemory);
        EXPECT_FALSE(copy.Flags & BmpFlagAllocated);
    }
    EXPECT_EQ(StorageOf(picture), before);
}

// These run a second time as Win32s, where the two types give global memory and a temporary file.
class Storage : public testing::TestWithParam<int> {
protected:
    static Bitmap Picture(int width, int height, int bits = 8) {
        return MakePicture(width, height, {.bits = bits, .memoryType = GetParam()});
    }
    static bool InTempFile() { return OnWin32s() && GetParam() == AllocTypeDisk; }
};
INSTANTIATE_TEST_SUITE_P(, Storage, testing::Values(int{AllocTypeDefault}, int{AllocTypeDisk}));

TEST_P(Storage, LivesFromAllocationToFree) {
    Bitmap bitmap;
    MV_InitBitmap(&bitmap, 5, 3, 8);
    ASSERT_EQ(MV_AllocateBitmap(&bitmap, GetParam()), StatusOk);
    EXPECT_EQ(bitmap.Flags, BmpFlagAllocated | (InTempFile() ? BmpFlagTempFile : BmpFlagMemory));
    EXPECT_EQ(StorageOf(bitmap), Bytes(24));

    MV_AccessBitmap(&bitmap);
    MV_AccessBitmap(&bitmap);
    EXPECT_EQ(MV_ClearBitmap(&bitmap), StatusOk);
    EXPECT_EQ((bitmap.Flags & BmpFlagAccessed) != 0, !InTempFile()) << "the caller's access outlives an operation";
    const std::string path = InTempFile() ? reinterpret_cast<char*>(bitmap.Data) : "";
    EXPECT_EQ(!path.empty() && FileExists(path), InTempFile());

    MV_FreeBitmap(&bitmap);
    EXPECT_EQ(bitmap.Flags, 0u);
    EXPECT_FALSE(InTempFile() && FileExists(path));
}

TEST_P(Storage, RowsAndColumnsAddressTheRightBytes) {
    for (const auto& [bits, offset] : {std::pair{1, 1}, {4, 4}, {8, 9}, {16, 18}, {24, 27}, {32, 36}}) {
        Bitmap bitmap = Picture(30, 4, bits);
        Bytes expected = StorageOf(bitmap);
        Bytes bytes = {1, 2};
        ASSERT_EQ(MV_PutBitmapRowCol(&bitmap, bytes.data(), 2, 9, 2), 2);
        EXPECT_EQ(std::pair(bitmap.CachedRow, bitmap.CachedRowOffset), std::pair(2u, 2u * bitmap.BytesPerLine));
        std::ranges::copy(bytes, expected.begin() + 2 * bitmap.BytesPerLine + offset);
        EXPECT_EQ(StorageOf(bitmap), expected);
        ASSERT_EQ(MV_GetBitmapRowCol(&bitmap, bytes.data(), 3, 9, 1), 1);
        EXPECT_EQ(bytes[0], expected[3 * bitmap.BytesPerLine + offset]);
    }
}

TEST_P(Storage, NoTransferLeavesIt) {
    Bitmap bitmap = Picture(8, 4);
    Bytes buffer(64);
    EXPECT_EQ(MV_PutBitmapRow(&bitmap, buffer.data(), 2, 16), 16);
    const unsigned outside[][3] = {{2, 0, 17}, {4, 0, 0}, {~0u, 0, 1}, {0, 8, 1}, {3, 7, 2}, {0, 0, ~0u}};
    for (const auto& [row, column, count] : outside) {
        EXPECT_EQ(MV_GetBitmapRowCol(&bitmap, buffer.data(), row, column, count), ErrBadParameter);
        EXPECT_EQ(MV_PutBitmapRowCol(&bitmap, buffer.data(), row, column, count), ErrBadParameter);
    }
    EXPECT_EQ(MV_PutPixelColor(&bitmap, 0, 8, 0), ErrBadParameter);
    EXPECT_EQ(MV_GetPixelColor(&bitmap, -1, 0), COLORREF{ColorInvalid});
    MV_FreeBitmap(&bitmap);
    EXPECT_EQ(MV_GetBitmapRow(&bitmap, buffer.data(), 0, 1), ErrNoMemory);
}

TEST_P(Storage, AChangeOfHeightKeepsTheFirstRows) {
    Bitmap bitmap = Picture(8, 10);
    Bytes expected = StorageOf(bitmap);
    const unsigned flags = bitmap.Flags;
    for (const int height : {4, 10}) {
        ASSERT_EQ(MV_ChangeBitmapHeight(&bitmap, height), StatusOk);
        expected.resize(8 * height);
        EXPECT_EQ(StorageOf(bitmap), expected);
        EXPECT_EQ(bitmap.InfoHeader.biHeight, height);
        EXPECT_EQ(bitmap.Flags, flags);
    }
    MV_AccessBitmap(&bitmap);
    EXPECT_EQ(MV_ChangeBitmapHeight(&bitmap, 3), InTempFile() ? StatusOk : ErrBadParameter);
}

TEST_P(Storage, FillingReportsProgressAndCanBeStopped) {
    Bitmap bitmap = Picture(3, 3, 16);
    {
        const ProgressLog log;
        EXPECT_EQ(MV_FillBitmap(&bitmap, RGB(255, 0, 0)), StatusOk);
        EXPECT_EQ(log.Calls(), InTempFile() ? (std::vector{0, 33, 66, 100}) : (std::vector{0, 100}));
    }
    const ProgressLog stopping(0);
    EXPECT_EQ(MV_ClearBitmap(&bitmap), ProgressLog::kStop);
    EXPECT_EQ(ImageOf(bitmap).pixels, std::vector<COLORREF>(9, RGB(255, 0, 0)));
}

// Sizes past 31 bits, which neither a mapping nor a temporary file's offsets can hold, and a temporary folder that is
// missing, which matters only to Win32s.
TEST_P(Storage, WhatCannotBeStoredIsRefused) {
    for (const unsigned size : {0x80000000u, ~0u}) {
        Bitmap bitmap;
        MV_InitBitmap(&bitmap, 5, 3, 8);
        bitmap.ImageSize = size;
        EXPECT_EQ(MV_AllocateBitmap(&bitmap, GetParam()), ErrBadImageSize);
        EXPECT_EQ(bitmap.Flags, 0u);
    }

    const char* folder = std::getenv("TMP");
    const std::string saved = folder ? folder : "";
    // An empty value removes the variable.
    const auto setTemp = [](const std::string& value) {
#ifdef _WIN32
        _putenv_s("TMP", value.c_str());
#else
        value.empty() ? unsetenv("TMP") : setenv("TMP", value.c_str(), 1);
#endif
    };
    setTemp((saved.empty() ? std::string(".") : saved) + "/missing/folder");
    Bitmap bitmap;
    const int status = MV_CreateBitmap(&bitmap, GetParam(), 5, 3, 8, OrderRgb, nullptr, ViewBottomUp);
    setTemp(saved);
    EXPECT_EQ(status, InTempFile() ? ErrNoMemory : StatusOk);
    EXPECT_EQ((bitmap.Flags & BmpFlagAllocated) != 0, !InTempFile());
}

TEST_P(Storage, FailedAllocationsLeakNothingAndChangeNothing) {
    Bitmap source = Picture(9, 4);
    const Image image = ImageOf(source);
    for (int n = 1, fired = true; fired; ++n) {
        Bitmap created, copy;
        {
            const FailingAllocation failing(n);
            MV_CreateBitmap(&created, GetParam(), 9, 4, 4, OrderRgb, nullptr, ViewTopDown);
            MV_CopyBitmap(&copy, &source);
            MV_ChangeBitmapHeight(&source, 5);
            fired = failing.Fired();
        }
        MV_ChangeBitmapHeight(&source, 4);
        EXPECT_EQ(ImageOf(source), image);
        EXPECT_TRUE(!(copy.Flags & BmpFlagAllocated) || ImageOf(copy) == image);
    }
}

TEST(Pixels, ColorsAgreeWithTheStoredBytes) {
    for (const Layout layout : AllLayouts()) {
        SCOPED_TRACE(layout);
        Bitmap bitmap = MakePicture(11, 2, layout);
        Image expected = ImageOf(bitmap);
        const int top = layout.view == ViewTopDown ? 0 : 1;
        for (int x = 0; x < 11; ++x) EXPECT_EQ(MV_GetPixelColor(&bitmap, top, x), expected.At(x, 0));

        ASSERT_EQ(MV_PutPixelColor(&bitmap, top, 9, expected.At(9, 0) = expected.At(2, 0)), StatusOk);
        EXPECT_EQ(ImageOf(bitmap), expected);
        ASSERT_EQ(MV_FillBitmap(&bitmap, expected.At(4, 0)), StatusOk);
        EXPECT_EQ(ImageOf(bitmap).pixels, std::vector(22, expected.At(4, 0)));
    }
}

TEST(Pixels, RawIndicesAndTheSpareBytePassUntouched) {
    Bitmap bitmap;
    MV_CreateBitmap(&bitmap, AllocTypeDefault, 2, 1, 4, OrderRgb, nullptr, ViewTopDown);
    MV_PutPixelColor(&bitmap, 0, 1, ColorRawIndex + 0xF5);
    EXPECT_EQ(StorageOf(bitmap)[0], 0x05);

    bitmap = MakePicture(1, 1, {32});
    MV_PutBitmapRow(&bitmap, Bytes{9, 9, 9, 9}.data(), 0, 4);
    MV_PutPixelColor(&bitmap, 0, 0, RGB(1, 2, 3));
    EXPECT_EQ(StorageOf(bitmap), (Bytes{3, 2, 1, 9}));
}

TEST(Copies, AreIndependentAndShowTheSamePixels) {
    for (const Layout layout : AllLayouts()) {
        SCOPED_TRACE(layout);
        Bitmap source = MakePicture(40, 6, layout);
        const Image image = ImageOf(source);
        Bitmap whole, part;
        ASSERT_EQ(MV_CopyBitmap(&whole, &source), StatusOk);
        ASSERT_EQ(MV_CopyBitmapRect(&part, &source, 3, 1, 32, 2), StatusOk);
        ASSERT_EQ(MV_CopyBitmapRect(&source, &source, 3, 1, 32, 2), StatusOk);
        EXPECT_EQ(ImageOf(source), ImageOf(part));
        MV_FreeBitmap(&source);

        EXPECT_EQ(ImageOf(whole), image);
        const Image shown = ImageOf(part);
        const int top = layout.view == ViewTopDown ? 1 : 3;
        for (int i = 0; i < 64; ++i) ASSERT_EQ(shown.pixels[i], image.At(3 + i % 32, top + i / 32));
    }
}

TEST(Copies, RefuseWhatDoesNotFit) {
    Bitmap source = MakePicture(8, 8);
    const int outside[][4] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {7, 0, 2, 2}, {0, 7, 2, 2}, {INT_MAX, 0, 2, 2}};
    for (const auto& [column, row, width, height] : outside) {
        Bitmap part;
        EXPECT_EQ(MV_CopyBitmapRect(&part, &source, column, row, width, height), ErrBadParameter);
    }
    Bitmap narrow = MakePicture(4, 8), low = MakePicture(8, 7), same = MakePicture(8, 8, {}, 2);
    EXPECT_EQ(MV_CopyBitmapData(&narrow, &source), ErrBadParameter);
    EXPECT_EQ(MV_CopyBitmapData(&low, &source), ErrBadParameter);
    EXPECT_EQ(MV_CopyBitmapData(&same, &source), StatusOk);
    EXPECT_EQ(ImageOf(same), ImageOf(source));
}

TEST(Palettes, TheFixedOnesHaveTheirColors) {
    const struct {
        int bits, index;
        COLORREF color;
    } cases[] = {{1, 1, 0xFFFFFF}, {4, 3, 0x008080},    {4, 7, 0x808080},    {4, 8, 0xC0C0C0},       {4, 12, 0xFF0000},
                 {8, 0x20, 36},    {8, 0x5D, 0x55FF49}, {8, 0x92, 0xAA9292}, {BitsGrey, 9, 0x090909}};
    RGBQUAD palette[256];
    for (const auto& c : cases) {
        ASSERT_EQ(MV_GetFixedPalette(palette, c.bits), StatusOk);
        EXPECT_EQ(RGB(palette[c.index].rgbRed, palette[c.index].rgbGreen, palette[c.index].rgbBlue), c.color);
    }
    EXPECT_EQ(MV_GetFixedPalette(palette, 2), ErrBadParameter);
}

TEST(Palettes, NewColorsDecideTheFlags) {
    constexpr unsigned kKinds = BmpFlagGreyPalette | BmpFlagFixedPalette | BmpFlagFilePalette;
    Bitmap bitmap = MakePicture(2, 2, {8});
    RGBQUAD colors[256];
    const auto put = [&](int fixedBits) {
        MV_GetFixedPalette(colors, fixedBits);
        EXPECT_EQ(MV_PutBitmapColors(&bitmap, 0, 256, colors), StatusOk);
        return bitmap.Flags & kKinds;
    };
    EXPECT_EQ(put(BitsGrey), BmpFlagGreyPalette | BmpFlagFilePalette);
    EXPECT_EQ(put(8), BmpFlagFixedPalette);
    EXPECT_TRUE(bitmap.SecondPaletteHandle && !bitmap.PaletteHandle);

    EXPECT_EQ(MV_PutBitmapColors(&bitmap, 250, 10, colors), ErrBadParameter);
    EXPECT_EQ(MV_PutBitmapColors(&bitmap, 250, 1, &colors[3]), StatusOk);
    EXPECT_EQ(bitmap.Flags & kKinds, BmpFlagFilePalette);
    EXPECT_EQ(MV_GetBitmapColors(&bitmap, 250, 7, colors), ErrBadParameter);
    EXPECT_EQ(MV_GetBitmapColors(&bitmap, 250, 1, colors), StatusOk);
    EXPECT_EQ(std::pair(colors[0].rgbBlue, colors[0].rgbRed), (std::pair<BYTE, BYTE>(255, 0)));
}

TEST(Palettes, TiesGoToTheColorsOwnHueAndBlackToAnEnd) {
    RGBQUAD palette[16] = {{110, 100, 90}, {0, 0, 0}, {90, 100, 110}};
    Bitmap bitmap;
    MV_CreateBitmap(&bitmap, AllocTypeDefault, 2, 1, 4, OrderRgb, palette, ViewTopDown);
    MV_PutPixelColor(&bitmap, 0, 0, RGB(100, 100, 100));
    MV_PutPixelColor(&bitmap, 0, 1, RGB(0, 0, 0));
    EXPECT_EQ(StorageOf(bitmap)[0], 0x2F);
}

TEST(Palettes, ADuplicateKeepsEntriesAndFlags) {
    Bitmap bitmap = MakePicture(1, 1, {4});
    const RGBQUAD flagged = {1, 2, 3, 4};
    MV_PutBitmapColors(&bitmap, 15, 1, &flagged);
    HPALETTE copy = MV_DupPalette(bitmap.PaletteHandle);
    MV_FreeBitmap(&bitmap);
    PALETTEENTRY entries[2] = {};
    EXPECT_EQ(GetPaletteEntries(copy, 15, 2, entries), 1u);
    EXPECT_TRUE(entries[0].peRed == 3 && entries[0].peBlue == 1 && entries[0].peFlags == 4);
    DeleteObject(copy);
    EXPECT_EQ(MV_DupPalette(nullptr), nullptr);
}

TEST(Library, TellsItsVersion) {
    VersionRecord version;
    ASSERT_EQ(MV_VersionInfo(&version), StatusOk);
    EXPECT_EQ(std::tuple(version.Level, version.Major, version.Minor), std::tuple(1, 5, 2));
    EXPECT_STREQ(version.BuildDate, "Mar 10 1997");
}

int MV_CDECL Quiet(int) {
    return StatusOk;
}

TEST(Library, HandsBackTheCallbackBeforeAndTakesAnyPositiveLineCount) {
    EXPECT_EQ(MV_SetStatusCallBack(Quiet), nullptr);
    EXPECT_EQ(MV_SetStatusCallBack(nullptr), &Quiet);
    EXPECT_EQ(MV_SetStatusCallBack(nullptr), nullptr);
    EXPECT_EQ(MV_SetCallbackLine(0), ErrBadParameter);
    EXPECT_EQ(MV_SetCallbackLine(5), 5);
}

}  // namespace
}  // namespace mivo::test
