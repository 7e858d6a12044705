/*
 * Takes pictures into and out of device-independent bitmaps and compares the pixels, with
 * ImageMagick, bmptopnm and Pillow as outside witnesses. Import has two ways, wrapped by
 * ChangeFrom and ConvertFrom: the first hands over one global block with header, table and pixels,
 * the second passes the pixels apart from the header. Several tests feed both the same data and
 * expect the same picture. Tests of refusal set Width to 77 beforehand and look for it afterwards,
 * as a sign that the bitmap was left alone.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "support/dibs.h"
#include "support/pictures.h"
#include "support/resources.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

using Bytes = std::vector<uint8_t>;

// A BMP file is a 14-byte file header followed by a DIB. The field at byte 10 says where in the
// file the pixels start.
constexpr int kFileHeaderSize = 14;
constexpr int kPixelsOffsetField = 10;

// Copying avoids reading the header through a pointer into bytes that are not declared as one. The
// vector must hold a full header; at(0) throws if it is empty.
BITMAPINFOHEADER HeaderOf(const Bytes& dib) {
    BITMAPINFOHEADER header;
    std::memcpy(&header, &dib.at(0), sizeof header);
    return header;
}

// On success the block belongs to the bitmap, so it is not freed here. On failure it is still the
// caller's, and taking it back also checks that its bytes are unchanged.
int ChangeFrom(Bitmap& bitmap, const Bytes& dib) {
    HGLOBAL block = ToGlobal(dib);
    const int status = MV_ChangeFromDIB(&bitmap, block);
    if (status != StatusOk) {
        EXPECT_EQ(TakeGlobal(block), dib);
    }
    return status;
}

int ConvertFrom(Bitmap& bitmap, const Bytes& info, const Bytes& pixels) {
    return MV_ConvertFromDIB(&bitmap, reinterpret_cast<const BITMAPINFO*>(info.data()), pixels.data());
}

TEST(DibStorage, ImportsWhatImageMagickWrites) {
    WriteFileBytes("in.ppm", ToPpm(Gradients(37, 9)));
    for (const std::string options : {"BMP3:", "BMP2:", "-colors 200 BMP2:", "-colors 200 BMP3:", "-colors 11 BMP3:",
                                      "-monochrome BMP3:", "-colors 11 BMP:", "BMP:"}) {
        SCOPED_TRACE(options);
        // The expected picture is decoded from the BMP itself, not taken from in.ppm, because the
        // -colors and -monochrome options change the colours on the way.
        MustRun("convert in.ppm -compress none " + options + "out.bmp && bmptopnm out.bmp >out.pnm");
        const Image expected = ParsePnm(ReadFileBytes("out.pnm"));
        const Bytes file = ReadFileBytes("out.bmp");
        // Two bytes of the offset are enough here, as headers and a table of up to 256 colours end
        // far below 64 KB.
        const auto pixels = file.begin() + (file[kPixelsOffsetField] | file[kPixelsOffsetField + 1] << 8);
        Bitmap changed;
        Bitmap converted;
        ASSERT_EQ(ChangeFrom(changed, {file.begin() + kFileHeaderSize, file.end()}), StatusOk);
        ASSERT_EQ(ConvertFrom(converted, {file.begin() + kFileHeaderSize, pixels}, {pixels, file.end()}), StatusOk);
        EXPECT_EQ(ImageOf(changed), expected);
        EXPECT_EQ(ImageOf(converted), expected);
        EXPECT_EQ(changed.ColourOrder, changed.BitsPerPixel > 8 ? OrderBgr : OrderRgb);
        EXPECT_EQ(!!(changed.Flags & BmpFlagGreyPalette), changed.BitsPerPixel == 1);
    }
}

TEST(DibStorage, ExportsWhatPillowReads) {
    std::vector<Image> expected;
    for (const Layout& layout : AllLayouts()) {
        Bitmap picture = MakePicture(37, 9, layout);
        // MV_ConvertToDIB must come first: MV_ChangeToDIB takes the storage out of the picture,
        // and nothing could be converted after it. For the same reason the expected image is taken
        // before the call.
        for (const auto toDib : {MV_ConvertToDIB, MV_ChangeToDIB}) {
            const std::string name = std::to_string(expected.size());
            expected.push_back(ImageOf(picture));
            const Bytes dib = TakeGlobal(toDib(&picture));
            // Only the changed DIB states its number of colours. The converted one leaves 0, which
            // in a DIB means the full table for its depth.
            EXPECT_EQ(HeaderOf(dib).biClrUsed, toDib == MV_ChangeToDIB ? picture.ColourCount : 0);
            EXPECT_EQ(dib.size(), 40 + 4 * picture.ColourCount + HeaderOf(dib).biSizeImage) << layout;
            WriteFileBytes(name + ".dib", dib);
        }
        EXPECT_FALSE(picture.Flags & BmpFlagAllocated);
    }
    MustRun(
        "python3 -c \"import glob; from PIL import Image\n"
        "for name in glob.glob('*.dib'): Image.open(name).convert('RGB').save(name + '.ppm')\"");
    // Each layout wrote two files in a row, so files 4 and 5 both belong to layout 2.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(ParsePnm(ReadFileBytes(std::to_string(i) + ".dib.ppm")), expected[i]) << AllLayouts()[i / 2];
    }
}

// The negative height puts the top row first. Index 1 picks the entry 4, 5, 6, stored blue first,
// hence RGB(6, 5, 4). Index 200 lies past the two entries given and must come out black. Each
// one-byte row is padded to four.
TEST(DibStorage, TopDownRowsAndShortTablesComeInRight) {
    const Bytes table = {1, 2, 3, 0, 4, 5, 6, 0};
    const Bytes pixels = {1, 0, 0, 0, 200, 0, 0, 0};
    const Bytes info =
        PackDib({.biSize = 40, .biWidth = 1, .biHeight = -2, .biPlanes = 1, .biBitCount = 8, .biClrUsed = 2}, table);
    Bytes packed = info;
    packed.insert(packed.end(), pixels.begin(), pixels.end());
    Bitmap changed;
    Bitmap converted;
    ASSERT_EQ(ChangeFrom(changed, packed), StatusOk);
    ASSERT_EQ(ConvertFrom(converted, info, pixels), StatusOk);
    for (Bitmap* bitmap : {&changed, &converted}) {
        EXPECT_EQ(ImageOf(*bitmap), (Image{1, 2, {RGB(6, 5, 4), 0}}));
        EXPECT_EQ(bitmap->ViewPerspective, ViewBottomUp);
        EXPECT_EQ(bitmap->XResolution, 96);  // the screen's
    }
}

TEST(Dib, HeadersOfOtherSizesAreReadAsTheUsualOne) {
    BITMAPINFOHEADER header = {.biSize = 36, .biWidth = 1, .biHeight = 1, .biPlanes = 1, .biBitCount = 1};
    Bitmap changed;
    ASSERT_EQ(ChangeFrom(changed, PackDib(header, {1, 2, 3, 0, 4, 5, 6, 0, 0x80, 0, 0, 0})), StatusOk);
    EXPECT_EQ(ImageOf(changed), (Image{1, 1, {RGB(6, 5, 4)}}));

    header.biSize = sizeof header;
    Bytes sizeUnset = PackDib(header, {1, 2, 3, 0, 4, 5, 6, 0});
    // The size 40 fits in the lowest byte, so clearing that one makes the whole field 0.
    // MV_ConvertFromDIB accepts this, while MV_ChangeFromDIB refuses a size of 0.
    sizeUnset[0] = 0;
    Bitmap converted;
    ASSERT_EQ(ConvertFrom(converted, sizeUnset, {0x80, 0, 0, 0}), StatusOk);
    EXPECT_EQ(ImageOf(converted), ImageOf(changed));
}

// The fields would be read from the bytes after it, which give another picture.
TEST(DibStorage, RefusesAHeaderTooShortForThePicturesSize) {
    for (const uint8_t size : {12, 16, 24, 40}) {
        Bitmap bitmap;
        ASSERT_EQ(ChangeFrom(bitmap, SmallDib(size)), StatusOk);
        EXPECT_EQ(ImageOf(bitmap), SmallDibPicture()) << int{size};
    }
    // 12 bytes is the old core header, and 16 is the least that holds size, width, height, planes
    // and depth of the usual one. 13 and 15 fit neither.
    for (const uint8_t size : {0, 4, 8, 11, 13, 15}) {
        Bitmap bitmap;
        bitmap.Width = 77;
        EXPECT_EQ(ChangeFrom(bitmap, SmallDib(size)), ErrBadParameter) << int{size};
        EXPECT_EQ(bitmap.Width, 77);
    }
    Bitmap shortest;
    EXPECT_EQ(ChangeFrom(shortest, PackDib({16, 1, 1, 1, 24}, Bytes(24))), StatusOk);
}

TEST(Dib, TakesTheStandardBitFields) {
    // The first pixel is the word 0x7E01: red 31 of 31, green 16 and blue 1, widened to 255, 132
    // and 8. The second, 0xFC21, has 33 of 63 for green and comes out as the same 132.
    const struct {
        WORD bits;
        std::vector<DWORD> masks;
        Bytes pixel;
        COLORREF color;
    } kCases[] = {
        {16, {0x7C00, 0x3E0, 0x1F}, {0x01, 0x7E, 0, 0}, RGB(255, 132, 8)},
        {16, {0xF800, 0x7E0, 0x1F}, {0x21, 0xFC, 0, 0}, RGB(255, 132, 8)},
        {32, {0xFF0000, 0xFF00, 0xFF}, {1, 2, 3, 4}, RGB(3, 2, 1)},
        {16, {0xF00, 0xF0, 0xF}, {0, 0, 0, 0}, ColorInvalid},
        {32, {0x7C00, 0x3E0, 0x1F}, {0, 0, 0, 0}, ColorInvalid},
        {24, {0xFF0000, 0xFF00, 0xFF}, {0, 0, 0, 0}, ColorInvalid},
    };
    for (const auto& [bits, masks, pixel, color] : kCases) {
        // The three masks take 12 bytes and stand where a colour table would, right after the
        // 40-byte header.
        const auto* start = reinterpret_cast<const uint8_t*>(masks.data());
        Bitmap bitmap;
        EXPECT_EQ(ConvertFrom(bitmap, PackDib({40, 1, 1, 1, bits, BI_BITFIELDS}, {start, start + 12}), pixel),
                  color == ColorInvalid ? ErrDibCompressed : StatusOk);
        // A refused bitmap stays empty and has no pixel to read, so ColorInvalid is right for both
        // the status and the pixel.
        EXPECT_EQ(MV_GetPixelColor(&bitmap, 0, 0), color);
    }
}

TEST(DibStorage, RefusesABadDibAndTouchesNothing) {
    // `rest` counts the bytes after the header. A 24-bit row of one pixel is padded to 4 bytes, so
    // 3 are too few. At 4 bits the table takes 64 and the row 4, so 67 fall one short. One stated
    // colour at 24 bits uses up the 4 bytes meant for the pixels. INT_MIN has no positive
    // counterpart in an int, and 65536 by 65536 bytes is 2^32.
    const struct {
        BITMAPINFOHEADER header;
        size_t rest;
        int status;
    } kCases[] = {
        {{40, 0, 1, 1, 24}, 4, ErrBadParameter},
        {{40, -1, 1, 1, 24}, 4, ErrBadParameter},
        {{40, 1, 0, 1, 24}, 4, ErrBadParameter},
        {{40, 1, 1, 2, 24}, 4, ErrDibPlanes},
        {{40, 1, 1, 1, 8, BI_RLE8}, 2000, ErrDibCompressed},
        {{40, 1, 1, 1, 32}, 4, ErrDibBits},
        {{16, 1, 1, 1, 24}, 3, ErrBadParameter},
        {{40, 1, 1, 1, 24}, 3, ErrBadParameter},
        {{40, 1, 1, 1, 4}, 16 * 4 + 3, ErrBadParameter},
        {{40, 1, 1, 1, 8, BI_RGB, 0, 0, 0, 257}, 2000, ErrBadParameter},
        {{40, 1, 1, 1, 24, BI_RGB, 0, 0, 0, 1}, 4, ErrBadParameter},
        {{40, 1, INT_MIN, 1, 24}, 4, ErrBadImageSize},
        {{40, 65536, 65536, 1, 8}, 2000, ErrBadImageSize},
    };
    for (const auto& [header, rest, status] : kCases) {
        Bitmap bitmap;
        bitmap.Width = 77;
        EXPECT_EQ(ChangeFrom(bitmap, PackDib(header, Bytes(rest))), status) << header.biBitCount << " bits, " << rest;
        EXPECT_EQ(bitmap.Width, 77);
    }
    // The same bad sizes give ErrBadImageSize here and ErrBadParameter through MV_ChangeFromDIB.
    for (const auto& [width, height] : {std::pair(0, 1), {1, 0}, {-1, 1}}) {
        Bitmap converted;
        converted.Width = 77;
        EXPECT_EQ(ConvertFrom(converted, PackDib({40, width, height, 1, 24}, {}), Bytes(4)), ErrBadImageSize);
        EXPECT_EQ(converted.Width, 77);
    }
    // A depth that no bitmap has is refused as MV_InitBitmap refuses it.
    for (const WORD bits : {0, 2, 3, 64}) {
        Bitmap converted;
        converted.Width = 77;
        EXPECT_EQ(ConvertFrom(converted, PackDib({40, 1, 1, 1, bits}, {}), Bytes(8)), ErrBitsPerPixel) << bits;
        EXPECT_EQ(converted.Width, 77);
    }
    Bitmap bitmap;
    // The block ends after five bytes though its header claims 40, so the claim has to be held
    // against the block's length.
    EXPECT_EQ(ChangeFrom(bitmap, {40, 0, 0, 0, 1}), ErrBadParameter);
    EXPECT_EQ(MV_ChangeFromDIB(&bitmap, nullptr), ErrBadParameter);
    EXPECT_EQ(MV_ConvertFromDIB(&bitmap, nullptr, nullptr), ErrBadParameter);
    EXPECT_FALSE(MV_ConvertToDIB(&bitmap));
    EXPECT_FALSE(MV_ChangeToDIB(nullptr));
}

TEST(Dib, KeepsTheResolutionAndTheCallersAccess) {
    Bitmap picture = MakePicture(3, 3);
    picture.XResolution = 300;
    picture.YResolution = 72;
    MV_AccessBitmap(&picture);
    // While the caller has access to the pixels the storage cannot be given away, but it can still
    // be copied.
    EXPECT_FALSE(MV_ChangeToDIB(&picture));
    const Bytes dib = TakeGlobal(MV_ConvertToDIB(&picture));
    EXPECT_TRUE(picture.Flags & BmpFlagAccessed);
    // 300 dots per inch is 300 / 0.0254 = 11811.02 per metre. The way back gives 299.9995, so it
    // must round to return 300.
    EXPECT_EQ(HeaderOf(dib).biXPelsPerMeter, 11811);

    Bitmap again;
    ASSERT_EQ(ChangeFrom(again, dib), StatusOk);
    EXPECT_EQ(std::pair(again.XResolution, again.YResolution), std::pair(300, 72));
}

TEST(DibStorage, LosesNothingWhenMemoryRunsOut) {
    // Each round lets a later allocation fail, until one passes in which the failure never came
    // up; by then each allocation on the path has had its turn.
    for (int n = 1;; ++n) {
        // Declared first so that it is destroyed last, after the picture has released its memory.
        const LeakCheck leaks;
        Bitmap picture = MakePicture(9, 5, {8});
        const Image expected = ImageOf(picture);
        HGLOBAL dib = nullptr;
        bool fired = false;
        {
            const FailingAllocation failing(n);
            dib = MV_ChangeToDIB(&picture);
            // A handle that is still set after this line means the import failed and the pixels
            // are in the block alone.
            if (dib && MV_ChangeFromDIB(&picture, dib) == StatusOk) dib = nullptr;
            fired = failing.Fired();
        }
        // Memory is available again here, so the import that failed must now work with the very
        // same block.
        if (dib) {
            ASSERT_EQ(MV_ChangeFromDIB(&picture, dib), StatusOk);
        }
        EXPECT_EQ(ImageOf(picture), expected) << n;
        if (!fired) break;
    }
}

}  // namespace
}  // namespace mivo::test
