/*
 * Checks the container format byte by byte: a header of 24 bytes, then the scrambled data of one
 * scan. Expected headers are built by hand, the scan is judged by putting it behind JFIF headers,
 * and single fields are overwritten to see what the reader accepts. The offsets used in the last
 * test are those laid down by the header built in the first.
 */
#include <gtest/gtest.h>

#include "helpers.h"

namespace mivo::test {
namespace {

constexpr size_t kHeaderSize = 24;

TEST(JpegContainer, TheHeaderTellsWhatTheQualityChose) {
    struct Case {
        int quality, bits, coding, factor;
    };
    Bitmap bitmap = FromImage(Gradients(300, 21));
    bitmap.XResolution = 300;
    bitmap.YResolution = 200;
    for (const auto [quality, bits, coding, factor] : {
             Case{0, 24, 0x20, 6},    Case{7, 24, 0x20, 13},   Case{8, 24, 0x00, 14},   Case{48, 24, 0x00, 54},
             Case{49, 24, 0x10, 55},  Case{94, 24, 0x10, 100}, Case{95, 24, 0x00, 101}, Case{100, 24, 0x00, 106},
             Case{101, 24, 0x80, 50}, Case{255, 8, 0xE0, 127}, Case{20, 8, 0x60, 26},   Case{-1, 24, 0x20, 5},
             Case{-2, 24, 0x00, 5},   Case{-3, 24, 0x00, 15},  Case{-4, 24, 0x00, 30},  Case{-5, 24, 0x10, 45},
             Case{-6, 24, 0x10, 90},  Case{-7, 24, 0x80, 55},  Case{-8, 24, 0x80, 93},  Case{-9, 24, 0x80, 93},
         }) {
        FileBuilder header;
        // The text and three bytes put the resolutions at 7 and 9; the size follows at 16 and 18,
        // the depth at 20 and the factor at 22. The bit 0x80 in the coding byte at 6 means half
        // height, so 21 lines are recorded as 10.
        header.Text("MIVO").U8({0, 0, coding}).U16({300, 200}).PadTo(16).U16({300, coding & 0x80 ? 10 : 21});
        header.U8({bits, 0x20}).U16({factor});
        EXPECT_EQ(Slice(Saved(bitmap, FmtMivoJpeg, bits, quality), 0, kHeaderSize), File(header)) << quality;
    }
}

// Behind JFIF headers for the same tables, the unscrambled data are a file that djpeg reads.
TEST(JpegContainer, HoldsTheScrambledDataOfOneScan) {
    Bitmap bitmap = FromImage(Photograph());
    const File container = Saved(bitmap, FmtMivoJpeg, 24, 10);
    // Quality 16 because the container turns its quality 10 into factor 16: in the table above 8
    // gives 14, and each step adds one.
    const File jfif = Saved(bitmap, FmtJfif2x1, 24, 16);
    FileBuilder rebuilt;
    // The start-of-scan segment of three components takes 14 bytes, marker included, so the slice
    // ends just before the coded data.
    rebuilt.Append(Slice(jfif, 0, Find(jfif, 0xDA) + 14));
    for (const uint8_t byte : Slice(container, kHeaderSize)) rebuilt.push_back(byte ^ 0xA5);
    EXPECT_LE(MaxDifference(Djpeg(rebuilt.U8({0xFF, 0xD9})), Shown(container)), 4);
}

TEST(JpegContainer, HalfHeightStoresTheEvenLinesAndShowsEachTwice) {
    const Image photo = Photograph(40, 41);
    Image even{40, 20};
    for (int i = 0; i < 40 * 20; ++i) even.pixels.push_back(photo.At(i % 40, i / 40 * 2));
    Bitmap whole = FromImage(photo), half = FromImage(even);
    const File file = Saved(whole, FmtMivoJpeg, 24, 101);
    // Quality 44 at full height has factor 50, the same as 101 at half height, so both files hold
    // equal coefficients.
    const Image stored = Shown(Saved(half, FmtMivoJpeg, 24, 44)), shown = Shown(file);
    ASSERT_EQ(std::pair(InfoOf(file).Height, shown.height), std::pair(40, 40));
    for (int i = 0; i < 40 * 40; ++i) ASSERT_EQ(shown.pixels[i], stored.At(i % 40, i / 80)) << i;
}

TEST(JpegContainer, ReadsOrRefusesEachHeaderField) {
    Bitmap bitmap = FromImage(Gradients(19, 11));
    const File file = Saved(bitmap, FmtMivoJpeg, 24, 10);
    const auto with = [&](size_t at, const File& bytes) { return Spliced(file, at, bytes.size(), bytes); };
    EXPECT_STREQ(InfoOf(file).Compression, "MIVO Proprietary");
    EXPECT_EQ(InfoOf(file).YResolution, bitmap.YResolution);
    // Bytes 9 and 10 hold the second resolution, yet clearing them makes the first read as 0 as
    // well.
    EXPECT_EQ(InfoOf(with(9, {0, 0})).XResolution, 0);
    EXPECT_EQ(InfoOf(with(21, {0})).ViewPerspective, ViewBottomUp);
    EXPECT_EQ(Shown(with(20, {0})), Shown(file));

    // 0x11 in byte 5 announces extra blocks between header and data, 3 + 768 + 2 + 768 = 1541
    // bytes here, which the reader must step over.
    const File stampAndPalette = FileBuilder().U8({2, 1, 8}).PadTo(3 + 768 + 2 + 768, 9);
    EXPECT_EQ(Shown(Spliced(with(5, {0x11}), kHeaderSize, 0, stampAndPalette)), Shown(file));

    for (const File& refused : {with(3, {'X'}), with(6, {0x30}), with(6, {0x70}), with(22, {0, 0}), with(22, {0, 1})}) {
        EXPECT_EQ(LoadStatus(refused), ErrBadFormat);
    }
    // A width of zero has a status of its own, apart from the damaged fields above.
    EXPECT_EQ(LoadStatus(with(16, {0, 0})), ErrJpegEmpty);
}

}  // namespace
}  // namespace mivo::test
