/*
 * Checks the PSD reader and writer on small files built by Header, which ends with the compression
 * word so that a test appends only row counts and samples. Compression 0 is raw and 1 is packed,
 * with one 16-bit count for each row of each channel ahead of the data. Saved output is compared
 * byte for byte or read back, and faulty files are matched with their status.
 */
#include <gtest/gtest.h>

#include "support/format_cases.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

// The order matters: Header writes these numbers as the file's colour mode.
enum { kBitmap, kGrey, kIndexed, kRgb, kCmyk };

// Pictures are one row high, and the height stands before the width. The two zero longs are the
// empty resource and layer sections.
FileBuilder Header(int mode, int channels, int width, int compression, int depth = 8, const File& colours = {}) {
    FileBuilder file;
    file.BigEndian().Text("8BPS").U16({1, 0, 0, 0, channels}).U32({1, width}).U16({depth, mode});
    return file.U32({static_cast<int>(colours.size())}).Append(colours).U32({0, 0}).U16({compression});
}

TEST(Psd, WritesItsHeaderAndRowsExactly) {
    Bitmap colours = FromImage({3, 1, {RGB(1, 2, 3), RGB(1, 2, 4), RGB(1, 5, 6)}});
    // Red 1 1 1 packs into two bytes; green 2 2 5 and blue 3 4 6 become literals of four bytes
    // each, hence the counts 2, 4 and 4.
    EXPECT_EQ(Saved(colours, FmtPsd), Header(kRgb, 3, 3, 1).U16({2, 4, 4}).U8({0xFE, 1, 2, 2, 2, 5, 2, 3, 4, 6}));

    // The longest run and the longest group of literals, from a grey palette that runs from white to black.
    RGBQUAD falling[256];
    for (int i = 0; i < 256; ++i) falling[255 - i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    // 128 pixels of 255 give a run of 127, the code 0x82. The one left over joins the next 126 as
    // 127 literals, the code 126, and two more literals end the row: 2 + 128 + 3 = 133 bytes.
    FileBuilder row, expected = Header(kGrey, 1, 256, 1).U16({133}).U8({0x82, 255, 126, 255});
    row.PadTo(128);
    for (int i = 1; i <= 128; ++i) row.U8({i});
    for (int i = 1; i <= 126; ++i) expected.U8({255 - i});
    Bitmap grey;
    MV_CreateBitmap(&grey, AllocTypeDefault, 256, 1, 8, OrderRgb, falling, ViewTopDown);
    MV_PutBitmapRow(&grey, row.data(), 0, 256);
    EXPECT_EQ(Saved(grey, FmtPsd), expected.U8({1, 128, 127}));
}

TEST(Psd, WritesRowsRawThatAreTooLongForTheirCounts) {
    Bitmap wide = MakePicture(70000, 2, {8});
    EXPECT_EQ(Shown(Saved(wide, FmtPsd)), ImageOf(wide));
}

TEST(Psd, PassesOverAMask) {
    // The palette is stored by planes, 256 reds, then greens, then blues, so any index shows
    // RGB(1, 2, 3).
    const File palette = FileBuilder().PadTo(256, 1).PadTo(512, 2).PadTo(768, 3);
    EXPECT_EQ(Shown(Header(kIndexed, 2, 1, 1, 8, palette).U16({2, 2}).U8({0, 9, 0, 0})), (Image{1, 1, {RGB(1, 2, 3)}}));
    EXPECT_EQ(Shown(Header(kGrey, 4, 1, 0).U8({7, 1, 2, 3})), (Image{1, 1, {RGB(7, 7, 7)}}));
}

TEST(Psd, RefusesWhatItCannotShow) {
    // The zero long supplies sample bytes, so those cases turn on the header. The packed ones
    // overrun the row (0xFE repeats three times for width 2), need more than their count, leave
    // bytes over, or end early.
    const std::pair<File, int> cases[] = {{Header(kRgb, 4, 1, 0).U32({0}), ErrBadFormat},
                                          {Header(kRgb, 2, 1, 0).U32({0}), ErrBadFormat},
                                          {Header(kCmyk, 3, 1, 0).U32({0}), ErrBadFormat},
                                          {Header(kGrey, 1, 1, 0, 16).U32({0}), ErrNotSupported},
                                          {Header(kGrey, 1, 1, 2).U32({0}), ErrNotSupported},
                                          {Header(kIndexed, 1, 1, 0).PadTo(1000), ErrRead},
                                          {Header(kGrey, 1, 2, 1).U16({2}).U8({0xFE, 1}), StatusFailed},
                                          {Header(kGrey, 1, 2, 1).U16({2}).U8({0, 1, 0, 1}), StatusFailed},
                                          {Header(kGrey, 1, 2, 1).U16({4}).U8({0xFF, 1, 0, 1}), StatusFailed},
                                          {Header(kGrey, 1, 2, 1).U16({3}).U8({1, 1}), ErrRead}};
    for (const auto& [file, status] : cases) EXPECT_EQ(LoadStatus(file), status);
}

}  // namespace
}  // namespace mivo::test
