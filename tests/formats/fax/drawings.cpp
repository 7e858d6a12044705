/*
 * Turns text into codes and 1-bit bitmaps, and loaded files back into text, so that the fax tests
 * can state input and result as strings.
 */
#include "drawings.h"

#include <algorithm>

namespace mivo::test {

File Packed(const std::string& bits) {
    return FileBuilder().Bits(bits);
}

Bitmap BlankPage(int width, int height) {
    const RGBQUAD palette[] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
    Bitmap page;
    MV_CreateBitmap(&page, AllocTypeDefault, width, height, 1, OrderBgr, palette, ViewTopDown);
    return page;
}

Bitmap Drawn(const std::string& rows) {
    // The first '/' sets the width for all rows, since row y is taken from y * (width + 1).
    const size_t width = rows.find('/');
    Bitmap page = BlankPage(static_cast<int>(width), static_cast<int>(std::ranges::count(rows, '/')));
    for (int y = 0; y < page.Height; ++y) {
        const File row = Packed(rows.substr(y * (width + 1), width));
        MV_PutBitmapRow(&page, row.data(), y, static_cast<unsigned>(row.size()));
    }
    return page;
}

std::string Outcome(const File& file) {
    Bitmap bitmap;
    const int status = Load(file, bitmap);
    return status == StatusOk ? DrawingOf(ImageOf(bitmap)) : std::to_string(status);
}

File Slice(const File& file, size_t start, size_t count) {
    // Both ends are clamped, so a count of 99 may simply mean the rest.
    return {file.begin() + std::min(start, file.size()), file.begin() + std::min(start + count, file.size())};
}

}  // namespace mivo::test
