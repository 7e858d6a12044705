/*
 * Computes the numbers and colours that the tests expect of the engine's bitmaps. Images are
 * converted between top line first and storage order and between colours and stored numbers,
 * mostly through MakeImage, which calls its function row by row from y = 0. Dithered depends on
 * that order, as it carries state from one line to the next.
 */
#include "reference.h"

#include <algorithm>

namespace mivo::test {
namespace {

// Below 8 bits the leftmost pixel has the highest bits: with 4 bits, x = 3 is in byte 1 at shift
// 0. Wider pixels are read with their low byte first.
COLORREF RawPixel(const uint8_t* row, int x, int bits) {
    if (bits < 8) return row[x * bits / 8] >> (8 - bits - x * bits % 8) & ((1 << bits) - 1);
    COLORREF value = 0;
    for (int byte = 0; byte < bits / 8; ++byte) value |= COLORREF{row[x * bits / 8 + byte]} << 8 * byte;
    return value;
}

Image Dithered(BitmapRecord& bitmap, const Image& colors) {
    RGBQUAD palette[256];
    MV_GetBitmapColors(&bitmap, 0, bitmap.ColourCount, palette);
    BitmapRecord record;
    MV_InitBitmap(&record, colors.width, colors.height, 32);
    record.ColourOrder = OrderRgb;
    record.DitherMethod = DitherFloydSteinberg;
    EXPECT_EQ(MV_StartDithering(&record, palette, bitmap.ColourCount), StatusOk);
    // The engine packs as few bits as the colours need, which a short palette of 8 bits does not store.
    const int packed = bitmap.ColourCount <= 2 ? 1 : bitmap.ColourCount <= 16 ? 4 : 8;
    std::vector<uint8_t> row(colors.width);
    const Image indices = MakeImage(colors.width, colors.height, [&](int x, int y) {
        // Dithers the whole line once, at its first pixel. Error passes on to the next line, so
        // the lines must come in order.
        if (x == 0) MV_DitherLine(&record, &colors.pixels[y * colors.width], row.data());
        return RawPixel(row.data(), x, packed);
    });
    MV_StopDithering(&record);
    return indices;
}

}  // namespace

// A failed ASSERT inside check returns from that one call only, and the loop goes on with the next
// picture.
void ForEachPicture(const std::vector<Size>& sizes, const std::function<void(Bitmap&)>& check) {
    for (const Layout layout : AllLayouts()) {
        for (const auto [width, height] : sizes) {
            SCOPED_TRACE(testing::Message() << layout << ", " << width << " x " << height);
            Bitmap bitmap = MakePicture(width, height, layout);
            DirtySpareBits(bitmap);
            check(bitmap);
        }
    }
}

Bitmap CopyOf(BitmapRecord& bitmap) {
    Bitmap copy;
    EXPECT_EQ(MV_CopyBitmap(&copy, &bitmap), StatusOk);
    return copy;
}

Image MakeImage(int width, int height, const std::function<COLORREF(int, int)>& pixel) {
    Image image{width, height};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.pixels.push_back(pixel(x, y));
    }
    return image;
}

// Levels are 64 bits wide and clamped, so callers may pass sums outside the range: 300 becomes 255
// and -7 becomes 0.
COLORREF FromChannels(const std::function<int64_t(int)>& level) {
    COLORREF color = 0;
    for (int channel = 0; channel < 3; ++channel) color |= std::clamp<int64_t>(level(channel), 0, 255) << 8 * channel;
    return color;
}

COLORREF ClampedAt(const Image& image, int64_t x, int64_t y) {
    return image.At(std::clamp<int64_t>(x, 0, image.width - 1), std::clamp<int64_t>(y, 0, image.height - 1));
}

Image Flipped(const Image& image) {
    return MakeImage(image.width, image.height, [&](int x, int y) { return image.At(x, image.height - 1 - y); });
}

Image Upright(const BitmapRecord& bitmap, const Image& image) {
    return bitmap.ViewPerspective == ViewBottomUp ? Flipped(image) : image;
}

Image RawOf(BitmapRecord& bitmap) {
    const std::vector<uint8_t> bytes = StorageOf(bitmap);
    return MakeImage(bitmap.Width, bitmap.Height,
                     [&](int x, int y) { return RawPixel(&bytes[y * bitmap.BytesPerLine], x, bitmap.BitsPerPixel); });
}

Image ColorsOf(BitmapRecord& bitmap) {
    return Upright(bitmap, ImageOf(bitmap));
}

void DirtySpareBits(BitmapRecord& bitmap) {
    if (bitmap.BitsPerPixel != 16 && bitmap.BitsPerPixel != 32) return;
    std::vector<uint8_t> bytes = StorageOf(bitmap);
    const size_t size = bitmap.BitsPerPixel / 8;
    // The last byte of a pixel holds its unused bits. This sets the top one in every third pixel,
    // so with 16 bits it changes bytes 1, 7 and 13.
    for (size_t at = size - 1; at < bytes.size(); at += 3 * size) bytes[at] |= 0x80;
    MV_PutBitmapRow(&bitmap, bytes.data(), 0, bytes.size());
}

// Palette pixels get dithered indices, grey palettes the grey level itself, and direct pixels
// three packed channels with zero spare bits. With 16 bits and blue lowest, RGB(250, 200, 150)
// gives 18 | 25 << 5 | 31 << 10, or 32562.
Image Encoded(BitmapRecord& bitmap, const Image& colors, bool ditherGrey) {
    const bool grey = (bitmap.Flags & BmpFlagGreyPalette) && !ditherGrey;
    if (bitmap.BitsPerPixel <= 8 && !grey) return Dithered(bitmap, colors);
    const int width = bitmap.BitsPerPixel == 16 ? 5 : 8;
    return MakeImage(colors.width, colors.height, [&](int x, int y) -> COLORREF {
        const auto field = [&](int place) {
            return Channel(colors.At(x, y), bitmap.ColourOrder == OrderRgb ? place : 2 - place) >> (8 - width);
        };
        return grey ? GreyOf(colors.At(x, y)) : field(0) | field(1) << width | field(2) << 2 * width;
    });
}

}  // namespace mivo::test
