// What a bitmap window holds, and the steps that its standard and its private messages share.
#pragma once

#include "core/palette.h"
#include "display/window/viewport.h"

namespace mivo {

struct WindowData : Pinned {
    explicit WindowData(HWND handle) : window(handle), style(GetWindowLongA(handle, GWL_STYLE)) {}
    ~WindowData() { DropImage(); }

    bool HasImage() const { return bitmap.Flags & BmpFlagAllocated; }
    Extent ImageSize() const { return {bitmap.Width, bitmap.Height}; }

    // A record that was forgotten still names palettes, which are no longer the window's.
    void DropImage() {
        if (HasImage()) MV_FreeBitmap(&bitmap);
    }

    HWND window;
    DWORD style;  // as asked for; the real one has only the scroll bars that are shown
    BitmapRecord bitmap{};
    OwnedPalette paintPalette;
    Viewport viewport;
    std::optional<RECT> sourceClip;
    HFONT font = nullptr;
    bool layoutDirty = false;
    bool paletteDirty = false;
    bool layingOut = false;
    bool scrolling = false;

    // The window itself, and each message under way: a parent or a scanner's message loop can destroy it inside one.
    int users = 1;
};

constexpr DWORD kScrollBars = WS_HSCROLL | WS_VSCROLL;

inline DWORD RealStyle(HWND window) {
    return GetWindowLongA(window, GWL_STYLE);
}

inline int SignedLowWord(LPARAM value) {
    return static_cast<int16_t>(LOWORD(value));
}
inline int SignedHighWord(LPARAM value) {
    return static_cast<int16_t>(HIWORD(value));
}

void WndNotifyParent(HWND window, WndNotification code);

Extent ClientSize(HWND window);
ClientArea ClientAreaOf(HWND window, Extent client);

void WndUpdateLayout(WindowData& data, bool minimised, Extent client);

// Renews a dirty palette and, with `now`, a dirty layout and the picture on the screen.
void WndRefresh(WindowData& data, bool now);

// Nothing for a message that is not one of WndMessage.
std::optional<LRESULT> WndOnPrivateMessage(WindowData& data, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace mivo
