// A stand-in for the Photo CD access library. Its images are text files, "PCD format rotation levels failing", where
// `failing` names an entry that is to fail. Byte i of line y is always i + 7 y.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#define ENTRY extern "C" __declspec(dllexport) int16_t WINAPI

namespace {

struct Image {
    int format = 0;
    int rotation = 0;
    int levels = 0;
    char failing[32] = "";
    int level = 1;
    int transform = -1;

    bool Fails(const char* entry) const { return std::strcmp(entry, failing) == 0; }
    int PixelSize() const { return format == 10 || format == 13 ? 1 : 3; }
};

struct Area {
    uint16_t top, left, bottom, right;
};

int held = 0;

// The last line of the area comes first.
bool Draw(const Image& image, const Area& area, uint8_t* rows, int rowSize) {
    const bool turned = image.rotation == 4 || image.rotation == 7;
    const int width = (turned ? 64 : 96) << image.level, height = (turned ? 96 : 64) << image.level;
    if (image.transform != image.rotation || area.left != 0 || area.right != width || area.bottom > height)
        return false;
    for (int y = area.bottom - 1; y >= area.top; --y, rows += rowSize) {
        for (int i = 0; i < width * image.PixelSize(); ++i) rows[i] = static_cast<uint8_t>(i + 7 * y);
    }
    return true;
}

}  // namespace

// For the tests: the images and DIBs that have not been given back.
ENTRY StandInHeld() {
    return static_cast<int16_t>(held);
}

ENTRY PCDopen(const char* name, Image** handle) {
    std::FILE* file = std::fopen(name, "r");
    if (!file) return 1;
    Image image;
    const int read =
        std::fscanf(file, "PCD %d %d %d %31s", &image.format, &image.rotation, &image.levels, image.failing);
    std::fclose(file);
    if (read < 3) return 1;
    *handle = new Image(image);
    ++held;
    return 0;
}

ENTRY PCDclose(Image* image) {
    delete image;
    --held;
    return 0;
}

ENTRY PCDgetFormat(Image* image, int* format) {
    *format = image->format;
    return image->Fails(__func__);
}

ENTRY PCDgetResolution(Image* image, int* level) {
    *level = image->level;
    return image->Fails(__func__);
}

ENTRY PCDsetResolution(Image* image, int level) {
    if (level >= image->levels) return 1;
    image->level = level;
    return 0;
}

ENTRY PCDgetRotation(Image* image, int* rotation) {
    *rotation = image->rotation;
    return image->Fails(__func__);
}

ENTRY PCDsetTransform(Image* image, int transform) {
    image->transform = transform;
    return image->Fails(__func__);
}

ENTRY PCDgetBlock(Image* image, Area* area, uint8_t* rows, int rowSize) {
    return image->Fails(__func__) || !Draw(*image, *area, rows, rowSize);
}

// Entry i of the palette of format 13 has red i and blue 255 - i.
ENTRY PCDloadImage(Image* image, Area* area, HGLOBAL* block) {
    if (image->Fails(__func__)) return 1;
    const int colors = image->PixelSize() == 1 ? 256 : 0, rowSize = area->right * image->PixelSize();
    *block =
        GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD) + rowSize * (area->bottom - area->top));
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(*block));
    header->biClrUsed = colors + (image->Fails("size") ? 64 : 0);
    auto* table = reinterpret_cast<DWORD*>(header + 1);
    for (int i = 0; i < colors; ++i) table[i] = i << 16 | (255 - i);
    const bool drawn = Draw(*image, *area, reinterpret_cast<uint8_t*>(table + colors), rowSize);
    GlobalUnlock(*block);
    ++held;
    return !drawn;
}

#ifndef INCOMPLETE
ENTRY PCDfreeBitmap(HGLOBAL block) {
    if ((GlobalFlags(block) & GMEM_LOCKCOUNT) == 0 && !GlobalFree(block)) --held;
    return 0;
}
#endif
