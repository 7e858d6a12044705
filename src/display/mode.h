// The display mode, and what it makes of a bitmap on a device: how its rows are painted, and with which palette.
#pragma once

#include "core/screen.h"

namespace mivo {

// The caller's mode. Work that needs another passes that one along instead of changing this.
unsigned DisplayMode();

constexpr unsigned WithBits(unsigned mode, unsigned mask, unsigned values) {
    return (mode & ~mask) | (values & mask);
}

enum class PaintMethod {
    Direct,  // rows keep their depth
    Widen,   // 16 and 32 bits become 24
    Reduce   // rows are dithered to the fixed palette of the device's depth
};

struct PaintDepth {
    int deviceBits;  // 1, 4, 8 or 24
    PaintMethod method;
    unsigned mode;
};

// For a device of `rawBits` bits in all its planes.
PaintDepth ChoosePaintDepth(int rawBits, const BitmapRecord& bitmap, unsigned mode);
PaintDepth ChoosePaintDepth(HDC dc, const BitmapRecord& bitmap, unsigned mode = DisplayMode());

// Both are null when no palette is needed.
OwnedPalette CreatePaintPalette(const BitmapRecord& bitmap, const PaintDepth& depth);
OwnedPalette CopySystemPalette();

}  // namespace mivo
