/*
 * Checks the MacPaint writer byte by byte and through what its files show, then the reader by its
 * status on small hand-made files. A saved page has 576 by 720 pixels whatever the picture's size,
 * so the tests compare against copies stretched to that size beforehand.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/format_cases.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

TEST(MacPaint, WritesItsHeaderAndRowsExactly) {
    Image page = {576, 720, std::vector<COLORREF>(size_t{576} * 720, RGB(255, 255, 255))};
    for (const int x : {0, 8, 17}) page.At(x, 0) = 0;
    Bitmap picture = FromImage(page, {1});
    std::filesystem::create_directory("folder");
    const std::string longName(70, 'n');
    const std::pair<std::string, std::string> names[] = {
        {"picture", "picture"},
        {longName, longName.substr(0, 63)},
        {"folder\\picture", "picture"},
#ifndef _WIN32  // names that Windows has no file for
        {"folder\\stream:picture", "picture"},
        {"picture:", ""},
#endif
    };
    for (const auto& [path, name] : names) {
        FileBuilder expected;
        expected.U8({0, static_cast<int>(name.size())}).Text(name).PadTo(65).Text("PNTGMPNT").PadTo(640);
        // Rows are 72 bytes, and a control byte n above 0x80 repeats the next byte 257 - n times.
        // Black at 0, 8 and 17 gives 0x80 0x80 0x40: a run of 2 (0xFF), one literal (0), then 69
        // zeros (0xBC).
        expected.U8({0xFF, 0x80, 0, 0x40, 0xBC, 0});
        for (int y = 1; y < 720; ++y) expected.U8({0xB9, 0});
        ASSERT_EQ(MV_SaveMACBitmap(path.c_str(), &picture), StatusOk);
        EXPECT_EQ(ReadFileBytes(path), expected) << path;
    }
}

TEST(MacPaint, StretchesBeforeDitheringExceptInSaveFile) {
    Bitmap picture = FromImage(Gradients(100, 100));
    const File before = StorageOf(picture);
    const auto stretched = [](BitmapRecord& source) {
        Bitmap copy;
        MV_CopyBitmap(&copy, &source);
        MV_SizeBitmap(&copy, 576, 720);
        return Shown(Saved(copy, FmtMacPaint, 1));
    };
    EXPECT_EQ(Shown(Saved(picture, FmtMacPaint, 1)), stretched(picture));
    ASSERT_EQ(MV_SaveMACBitmap("out", &picture), StatusOk);
    EXPECT_EQ(Shown(ReadFileBytes("out")), stretched(picture));

    // MV_SaveFile reduces to 1 bit at the original size and stretches afterwards, so its result
    // matches a dithered copy that is then stretched.
    Bitmap dithered;
    Load(Saved(picture, FmtBmp, 1), dithered);
    ASSERT_EQ(MV_SaveFile("out", &picture, FmtMacPaint, 1, 0, SaveFlagFixedPalette, nullptr, nullptr), StatusOk);
    EXPECT_EQ(Shown(ReadFileBytes("out")), stretched(dithered));
    EXPECT_EQ(StorageOf(picture), before);

    const auto source = [](BitmapRecord*, unsigned char*, int, int, void*) -> int { return StatusOk; };
    EXPECT_EQ(MV_SaveFile("out", &picture, FmtMacPaint, 1, 0, 0, source, nullptr), ErrBadImageSize);
}

TEST(MacPaint, RefusesWhatItCannotShow) {
    const auto bare = [](int version) { return FileBuilder().U8({0, 0, 0, version}).PadTo(512); };
    // 0xB9 0xB9 fills one row of 72, so 720 rows take 1440 of the 1488 bytes after the header.
    // 0xB8 would repeat 73 times, past the row's end.
    EXPECT_EQ(LoadStatus(bare(2).PadTo(2000, 0xB9)), StatusOk);
    EXPECT_EQ(LoadStatus(bare(0).PadTo(2000, 0xB9)), ErrBadFormat);
    EXPECT_EQ(LoadStatus(bare(2).PadTo(2000, 0xB8)), StatusFailed);
    EXPECT_EQ(LoadStatus(bare(2).PadTo(1000, 0xB9)), ErrRead);
}

}  // namespace
}  // namespace mivo::test
