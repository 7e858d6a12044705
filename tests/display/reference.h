// What a paint should show, worked out pixel by pixel in the plainest way.
#pragma once

#include <optional>
#include <ostream>

#include "support/pictures.h"

namespace mivo::test {

struct Rects {
    RECT target;
    std::optional<RECT> targetClip;
    std::optional<RECT> source;
    std::optional<RECT> sourceClip;
};
std::ostream& operator<<(std::ostream& out, const Rects& rects);

inline const RECT* Pointer(const std::optional<RECT>& rect) {
    return rect ? &*rect : nullptr;
}

Image Blank(int width, int height, COLORREF color);

// `device` after the bitmap has been painted on it, without any reduction.
Image Painted(Image device, BitmapRecord& bitmap, const Rects& rects);

// The image in the fixed palette of 1, 4 or 8 bits, as the display mode has it dithered when it is painted unscaled.
Image Reduced(Image image, int bits, unsigned mode);

// Sets the display mode while it lives, and checks that nothing has changed it since.
class ScopedMode {
public:
    explicit ScopedMode(unsigned mode);
    ScopedMode(const ScopedMode&) = delete;
    ~ScopedMode();

private:
    unsigned mode_;
    unsigned before_;
};

}  // namespace mivo::test
