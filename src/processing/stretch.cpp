/*
 * Resizes bitmaps by repeating or dropping pixels, with one Stepper choosing source rows and
 * another source columns. MV_ResizeBitmap fills a bitmap the caller supplies, while MV_SizeBitmap
 * makes a new one and swaps it in.
 */
#include "processing/stretch.h"

#include "color/convert.h"
#include "core/progress.h"
#include "core/rows.h"

namespace mivo {
namespace {

// The stepper is a copy, so each row starts again from the caller's position. It moves once per
// stored pixel, which needs the pixels to be asked for in order.
template <class Pixel>
void Stretch(const uint8_t* source, Stepper columns, uint8_t* target, int count) {
    StorePixels<Pixel::kBits>(target, count, [&](size_t) {
        const uint32_t pixel = Pixel::Get(source, columns.Position());
        columns.Advance();
        return pixel;
    });
}

void Resize(BitmapRecord& source, BitmapRecord& target) {
    Require(source.BitsPerPixel == target.BitsPerPixel, ErrBadParameter);
    const bool sameView = source.ViewPerspective == target.ViewPerspective;
    const Stepper columns(source.Width, target.Width);
    Stepper rows(source.Height, target.Height);
    Bytes line(target.BytesPerLine);
    BitmapRows from(source);
    BitmapRows to(target);
    Progress progress(target.Height);
    bool newRow = true;
    // A source row is stretched once and written as often as it repeats: from 2 rows to 4, only
    // target rows 0 and 2 read anew.
    for (int row = 0; row < target.Height; ++row, newRow = rows.Advance() != 0) {
        if (newRow) StretchRowNearest(source.BitsPerPixel, from.Read(rows.Position()), columns, line, target.Width);
        // Bitmaps stored in opposite directions need the rows reversed to keep the picture
        // upright.
        to.Write(sameView ? row : target.Height - 1 - row, line);
        progress.Step();
    }
}

void Size(BitmapRecord& bitmap, int width, int height) {
    Require(width >= 0 && height >= 0, ErrBadParameter);
    if (width == bitmap.Width && height == bitmap.Height) return;
    OwnedBitmap sized(bitmap, width, height, Palettes::Share);
    Resize(bitmap, sized);
    sized.Replace(bitmap);
}

}  // namespace

void StretchRowNearest(int bits, ByteView source, Stepper columns, ByteSpan target, int count) {
    WithDepth(bits, [&]<class Pixel>(Pixel) { Stretch<Pixel>(source.data(), columns, target.data(), count); });
}

}  // namespace mivo

using namespace mivo;

int MV_API MV_ResizeBitmap(BitmapRecord* source, BitmapRecord* target) {
    return Guard([&] { Resize(Allocated(source), Allocated(target)); });
}

int MV_API MV_SizeBitmap(BitmapRecord* bitmap, int width, int height) {
    return Guard([&] { Size(Allocated(bitmap, ErrBadParameter), width, height); });
}
