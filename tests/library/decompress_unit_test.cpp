// The targets of the decompress calls, fed by a decoder that does give rows.
#include "library/decompress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "color/convert.h"
#include "core/rows.h"
#include "support/format_cases.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

// Leaves a file of the JPEG family named "source", and returns what it shows.
Image SaveSource(int bits, int width = 37, int height = 100, int format = FmtJfif) {
    // The picture may be written in any format of the family, so a test can vary the file and
    // leave its content alone.
    Bitmap picture = FromImage(Gradients(width, height), {bits});
    const File file = Saved(picture, format, 0, 5);
    WriteFileBytes("source", file);
    // JPEG is lossy, so later results have to equal the decoded file, not the gradients.
    return Shown(file);
}

// Delivers the first line of "source", and then all the others at once.
constexpr auto kDecoder = [](BitmapRecord* record, RowCallback callback, int bits, void* userData, unsigned flags) {
    // The file is taken by its name, so a test that decompresses from memory must leave the same
    // bytes in "source".
    Bitmap picture;
    Check(MV_LoadBitmap("source", &picture, 0, OrderBgr));
    const LineConverter converter(FormatOf(picture), {bits == 8 ? int{BitsGrey} : bits, OrderOf(*record)});
    // A line of 37 pixels at 24 bits takes 111 bytes, or 112 when kDecodePadded asks for a
    // multiple of four.
    const size_t stride = (flags & kDecodePadded ? GetBytesPerLine : RowBytes)(picture.Width, bits);
    File lines(stride * picture.Height);
    BitmapRows rows(picture);
    for (int y = 0; y < picture.Height; ++y) {
        converter.Convert(rows.Read(StorageRow(picture, y)), ByteSpan(lines).subspan(y * stride), picture.Width);
    }
    // Two calls of unequal size make the callback keep its place; the second starts one stride on,
    // so the picture needs at least two lines.
    Check(callback(record, lines.data(), 1, userData));
    return callback(record, &lines[stride], picture.Height - 1, userData);
};

// The callback is never called, which shows what a target leaves behind when no row arrives.
constexpr auto kNoDecoder = [](auto...) { return int{StatusFailed}; };

int ToFile(int format, int type, Decoder decode, const char* destination = "out") {
    return Guard([&] { DecompressToFile("source", destination, format, type, decode); });
}

// Several types can mean one depth: BMP types 4, 104 and 191 must all give 4 bits a pixel.
TEST(DecompressToFile, EveryTargetShowsTheSource) {
    const struct {
        int sourceBits;
        int format;
        std::vector<int> types;
        int bits;
    } cases[] = {
        {24, FmtBmp, {4, 104, 191}, 4},
        {24, FmtBmp, {5, 108, 192}, 8},
        {24, FmtBmp, {24, 124, 193}, 24},
        {24, FmtTga, {0}, 8},
        {24, FmtTga, {1}, 16},
        {24, FmtTga, {2}, 24},
        {24, FmtTga, {3}, 32},
        {24, FmtTiff, {7}, 8},
        {24, FmtTiff, {16}, 16},
        {24, FmtTiff, {8}, 24},
        {24, FmtGif, {0}, 8},
        {24, FmtPcx, {9, 0, 24}, 8},
        {24, FmtPcx, {11}, 24},
        {BitsGrey, FmtBmp, {5}, 8},
        {BitsGrey, FmtTga, {0}, 8},
        {BitsGrey, FmtTiff, {7}, 8},
        {BitsGrey, FmtTiff, {16}, 16},
        {BitsGrey, FmtTiff, {8}, 24},
        {BitsGrey, FmtBmp, {4, 104, 191}, 4},
    };
    for (const auto& test : cases) {
        SaveSource(test.sourceBits);
        // These targets are not held to the fixed palette, so they are compared with the source at
        // its own depth and need only come close.
        const bool optimised = test.bits == 8 && (test.format == FmtGif || test.format == FmtPcx);
        Bitmap expected;  // a load dithers to the same fixed palette
        ASSERT_EQ(MV_LoadBitmap("source", &expected, optimised ? 0 : test.bits, OrderBgr), StatusOk);
        for (const int type : test.types) {
            SCOPED_TRACE(std::to_string(test.format) + ", type " + std::to_string(type));
            ASSERT_EQ(ToFile(test.format, type, kDecoder), StatusOk);
            FileInfoRecord info{};
            MV_FileInfo("out", &info);
            EXPECT_EQ(std::pair(int{info.Format}, info.BitsPerPixel), std::pair(test.format, test.bits));
            // PSNR is infinite only for equal pictures, so INFINITY asks for an exact match.
            EXPECT_GE(Psnr(Shown(ReadFileBytes("out")), ImageOf(expected)), optimised ? 25 : INFINITY);
        }
    }
}

// A line of 100 pixels takes 300 bytes, so 27 lines, 8100 bytes, are the most that stay below
// 8192. The 100 lines make three such strips and one of 19 lines, 5700 bytes.
TEST(DecompressToFile, TiffStripsStayBelow8192Bytes) {
    const Image image = SaveSource(24, 100, 100);
    ASSERT_EQ(ToFile(FmtTiff, 8, kDecoder), StatusOk);
    EXPECT_NE(MustRun("tiffdump out").find("4<8100 8100 8100 5700>"), std::string::npos);
    const std::string ppm = MustRun("tifftopnm out");
    EXPECT_EQ(ParsePnm({ppm.begin(), ppm.end()}), image);

    // 128 grey lines of 64 bytes would be 8192 exactly, so 127 are expected. The line break in the
    // sought text keeps the 1 of the second case from matching 127.
    for (const auto& [height, rows] : {std::pair(200, "Rows/Strip: 127\n"), {100, "Rows/Strip: 1\n"}}) {
        SaveSource(BitsGrey, 64, height);
        ASSERT_EQ(ToFile(FmtTiff, 7, kDecoder), StatusOk);
        EXPECT_NE(MustRun("tiffinfo out").find(rows), std::string::npos);
    }
}

TEST(DecompressToFile, WithoutRowsTheHeaderStaysButNeverReplacesTheSource) {
    const Image image = SaveSource(24);
    for (const auto& [format, type] : {std::pair(FmtBmp, 5), {FmtTga, 2}, {FmtTiff, 8}}) {
        ASSERT_EQ(ToFile(format, type, kDecoder), StatusOk);
        File header = ReadFileBytes("out");
        // The pixels end the file, so cutting them off leaves the header. A line takes 40 bytes in
        // the 8-bit BMP, 37 padded to a multiple of four, and 111 in the others.
        header.resize(header.size() - (format == FmtBmp ? 40 : 3 * image.width) * image.height);
        // The full file of the call before is still there, so a match with the bare header also
        // shows that it was replaced.
        EXPECT_EQ(ToFile(format, type, kNoDecoder), StatusFailed);
        EXPECT_EQ(ReadFileBytes("out"), header);
        // With this other spelling, comparing the two names as text would not show that they are
        // one file.
        EXPECT_EQ(ToFile(format, type, kNoDecoder, "./source"), StatusFailed);
        EXPECT_EQ(Shown(ReadFileBytes("source")), image);
    }
}

// The last is a TIFF whose rows run from the bottom line up.
TEST(DecompressToFile, TakesEachKindOfTheFamily) {
    for (const int source : {int{FmtMivoJpeg}, int{FmtTiffJpeg}, -int{FmtTiffJpeg}}) {
        SaveSource(24, 37, 100, std::abs(source));
        if (source < 0) {
            File file = ReadFileBytes("source");
            const File topLeft = {0x12, 0x01, 3, 0, 1, 0, 0, 0, 1, 0};  // Orientation, SHORT, 1, 1
            // A search without a match gives file.end(), so the result has to be checked before
            // the write below.
            const auto entry = std::ranges::search(file, topLeft).begin();
            ASSERT_NE(entry, file.end());
            entry[8] = 4;  // bottom left
            WriteFileBytes("source", file);
            FileInfoRecord info{};
            ASSERT_EQ(MV_FileInfo("source", &info), StatusOk);
            // Without this check a patch that had no effect would pass as a second run of the
            // plain TIFF.
            ASSERT_EQ(info.ViewPerspective, ViewBottomUp);
        }
        Bitmap expected;
        ASSERT_EQ(MV_LoadBitmap("source", &expected, 24, OrderBgr), StatusOk);
        for (const auto& [format, type] : {std::pair(FmtBmp, 124), {FmtTga, 2}, {FmtTiff, 8}}) {
            SCOPED_TRACE(testing::Message() << source << " to " << format);
            ASSERT_EQ(ToFile(format, type, kDecoder), StatusOk);
            EXPECT_EQ(Shown(ReadFileBytes("out")), ImageOf(expected));
            if (format == FmtTiff) {
                const std::string ppm = MustRun("tifftopnm out");
                EXPECT_EQ(ParsePnm({ppm.begin(), ppm.end()}), ImageOf(expected));
            }
        }
    }
}

TEST(DecompressToFile, RefusalCreatesNothing) {
    SaveSource(24);
    for (const auto& [format, type] : {std::pair(FmtBmp, 132), {FmtBmp, 7}, {FmtTga, 4}, {FmtTiff, 30}}) {
        EXPECT_EQ(ToFile(format, type, kDecoder), ErrBitsPerPixel);
    }
    EXPECT_EQ(ToFile(FmtTga, 2, kDecoder, "no/folder"), ErrCreate);
    SaveSource(24, 70000, 1, FmtTiffJpeg);  // wider than a Targa header can say
    FileInfoRecord info{};
    ASSERT_EQ(MV_FileInfo("source", &info), StatusOk);
    // The source must be readable at its full width, so that the refusal below comes from the
    // target, whose header has 16 bits for a width.
    ASSERT_EQ(info.Width, 70000);
    EXPECT_EQ(ToFile(FmtTga, 2, kDecoder), ErrBadImageSize);
    EXPECT_FALSE(FileExists("out"));
    SaveSource(24);
    // The JPEG is replaced by its decompressed picture. GIF with type 0 is accepted for a JPEG
    // source, so the refusal below is due to the source.
    ASSERT_EQ(MV_DecompressALL("source", "source", 24), StatusOk);
    EXPECT_EQ(ToFile(FmtGif, 0, kDecoder), ErrBadFormat);
    EXPECT_FALSE(FileExists("out"));
}

TEST(DecompressToBitmap, StorageOfAnotherSizeIsReplaced) {
    const Image image = SaveSource(24);
    const File file = ReadFileBytes("source");
    const auto fromMemory = [&](Bitmap& bitmap, Decoder decode) {
        return Guard([&] { DecompressBitmapMemory(file.data(), file.size(), bitmap, 24, decode); });
    };
    // The first size differs in width alone and the second in height alone; only the third fits.
    for (const auto& [width, height] : {std::pair(5, image.height), {image.width, 7}, {image.width, image.height}}) {
        const bool same = width == image.width && height == image.height;
        Bitmap bitmap = MakePicture(width, height, {32, OrderRgb});
        ASSERT_EQ(fromMemory(bitmap, kDecoder), StatusOk);
        EXPECT_EQ(ImageOf(bitmap), image);
        // Storage that fits is kept with its 32 bits, while new storage gets the 24 asked for. The
        // colour order lasts in both cases.
        EXPECT_EQ(std::pair(bitmap.BitsPerPixel, bitmap.ColourOrder), std::pair(same ? 32 : 24, int{OrderRgb}));

        DecompressBitmap("source", bitmap, 24, kDecoder);
        EXPECT_EQ(ImageOf(bitmap), image);
        EXPECT_EQ(fromMemory(bitmap, kNoDecoder), StatusFailed);
        // A failed decoder costs the bitmap its storage, though it held a whole picture before.
        EXPECT_FALSE(bitmap.Flags & BmpFlagAllocated);
    }
}

}  // namespace
}  // namespace mivo::test
