/*
 * Checks PNG reading against files made by netpbm and Pillow, and PNG writing against fixed byte
 * offsets. Converted turns a shell command's output into a File, which Load decodes into a bitmap
 * whose depth, stored row and last pixel are compared. The later tests save a picture, then look
 * at its chunks or cut and alter its bytes.
 */
#include <gtest/gtest.h>

#include "support/format_cases.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

File Converted(const std::string& command) {
    const std::string bytes = MustRun(command);
    return {bytes.begin(), bytes.end()};
}

TEST(Png, DeliversEveryKindOfSampleInItsForm) {
    // The samples are octal escapes that the shell's printf turns into bytes, so 10 after the
    // backslash is the byte 8.
    const auto pam = [](int depth, int maxval, const std::string& type, const std::string& samples) {
        return "printf 'P7\\nWIDTH 2\\nHEIGHT 1\\nDEPTH " + std::to_string(depth) + "\\nMAXVAL " +
               std::to_string(maxval) + "\\nTUPLTYPE " + type + "\\nENDHDR\\n" + samples + "' | pamtopng";
    };
    // Rows are compared as stored, padded to four bytes. Samples of 2 bits widen to 8, so 3 and 1
    // become 255 and 85; of 16 bits the high byte stays, so 0x01FF becomes 1. Palette index 2
    // finds bytes 6, 7 and 8 of the palette.
    const struct {
        std::string command;
        int bits;
        File row;
        COLORREF last;
    } cases[] = {{pam(1, 1, "GRAYSCALE", "\\0\\1"), 1, {0x40, 0, 0, 0}, 0xFFFFFF},
                 {pam(1, 3, "GRAYSCALE", "\\3\\1") + " -transparent white", 8, {255, 85, 0, 0}, 0x555555},
                 {pam(1, 15, "GRAYSCALE", "\\1\\2"), 4, {0x12, 0, 0, 0}, 0x222222},
                 {pam(1, 65535, "GRAYSCALE", "\\1\\377\\2\\377"), 8, {1, 2, 0, 0}, 0x020202},
                 {pam(2, 255, "GRAYSCALE_ALPHA", "\\1\\2\\3\\4"), 32, {1, 1, 1, 2, 3, 3, 3, 4}, 0x030303},
                 {pam(4, 255, "RGB_ALPHA", "\\1\\2\\3\\4\\5\\6\\7\\10"), 32, {1, 2, 3, 4, 5, 6, 7, 8}, RGB(5, 6, 7)},
                 {"python3 -c 'from PIL import Image; i = Image.frombytes(\"P\", (2, 1), bytes([3, 2])); "
                  "i.putpalette(bytes(range(12))); i.save(\"2.png\", bits=2)'; cat 2.png",
                  8,
                  {3, 2, 0, 0},
                  RGB(6, 7, 8)}};
    for (const auto& [command, bits, row, last] : cases) {
        SCOPED_TRACE(command);
        Bitmap bitmap;
        ASSERT_EQ(Load(Converted(command), bitmap), StatusOk);
        EXPECT_EQ(bitmap.BitsPerPixel, bits);
        EXPECT_EQ(bitmap.XResolution, 0) << "unknown";
        EXPECT_EQ(StorageOf(bitmap), row);
        EXPECT_EQ(ImageOf(bitmap).At(1, 0), last);
    }
}

TEST(Png, WritesAGreyPaletteAsAPaletteAndTheTimeLast) {
    Bitmap grey = MakePicture(5, 3, {BitsGrey});
    const File file = Saved(grey, FmtPng);
    const auto at = [&](size_t offset, size_t count) { return File(&file[offset], &file[offset] + count); };
    // The signature and the chunk's length and name take 16 bytes. Colour type 3 follows depth 8,
    // so the grey picture keeps a palette, here 768 bytes for 256 entries.
    EXPECT_EQ(at(16, 13), FileBuilder().BigEndian().U32({5, 3}).U8({8, 3, 0, 0, 0}));
    EXPECT_EQ(at(33, 8), FileBuilder().BigEndian().U32({768}).Text("PLTE"));
    // The closing IEND chunk takes 12 bytes and tIME 19, so the name of tIME starts 31 - 4 = 27
    // bytes before the end.
    EXPECT_EQ(at(file.size() - 27, 4), FileBuilder().Text("tIME"));
}

TEST(Png, DamageIsABadFormatButTheEndMayBeMissing) {
    Bitmap picture = MakePicture(19, 11, {24});
    File file = Saved(picture, FmtPng);
    // Without the last 31 bytes, tIME and IEND, the pixels are still complete.
    EXPECT_EQ(Shown(std::span(file).first(file.size() - 31)), ImageOf(picture));
    EXPECT_EQ(LoadStatus(std::span(file).first(60)), ErrBadFormat);
    file[50] ^= 1;
    EXPECT_EQ(LoadStatus(file), ErrBadFormat);

    FileInfoRecord info;
    // 33 bytes are the signature and the whole IHDR chunk. The byte damaged above lies behind
    // them, so it does not disturb the information.
    ASSERT_EQ(MV_FileInfoMemory(file.data(), &info, 33), StatusOk);
    EXPECT_STREQ(info.Compression, "ZIPLIB");
    file[26] = 1;  // the compression method
    EXPECT_EQ(MV_FileInfoMemory(file.data(), &info, 33), ErrBadFormat);
}

}  // namespace
}  // namespace mivo::test
