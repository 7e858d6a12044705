// The screen: its device context and its palette.
#pragma once

#include "core/palette.h"

namespace mivo {

// A window's device context, or the screen's, for a scope. Null when there is none to be had.
class WindowDc : Pinned {
public:
    explicit WindowDc(HWND window = nullptr) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    operator HDC() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

inline bool HasPalette(HDC dc) {
    return GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE;
}

// Up to 256 entries from `first` on; black where the device has none.
inline void ReadSystemPalette(HDC dc, int first, std::span<RGBQUAD> colors) {
    std::array<PALETTEENTRY, kMaxColors> read{};
    GetSystemPaletteEntries(dc, first, static_cast<UINT>(colors.size()), read.data());
    for (size_t i = 0; i < colors.size(); ++i) colors[i] = ToQuad({read[i].peRed, read[i].peGreen, read[i].peBlue});
}

}  // namespace mivo
