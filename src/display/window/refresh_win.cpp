// Bringing the real window into line with what it holds.
#include "core/screen.h"
#include "display/window/window_win.h"

namespace mivo {
namespace {

// A maximum of 0 makes the range empty, and SetScrollRange then hides the bar. Both ranges are set
// without redrawing before the positions, which must lie within them.
void ShowScrollBars(const WindowData& data) {
    for (const int bar : {SB_HORZ, SB_VERT})
        SetScrollRange(data.window, bar, 0, data.viewport.Axis(bar).maximum, FALSE);
    for (const int bar : {SB_HORZ, SB_VERT}) SetScrollPos(data.window, bar, data.viewport.Axis(bar).position, TRUE);
}

// The frame keeps its thickness, the scroll bars now shown included.
void WndSizeToImage(HWND window, Extent extent) {
    RECT outer{};
    GetWindowRect(window, &outer);
    const Extent client = ClientSize(window);
    // With an outer width of 316 around a client width of 300, a picture 640 wide gives 656.
    SetWindowPos(window, nullptr, 0, 0, Saturated(WidthOf(outer) - client.width + extent.width),
                 Saturated(HeightOf(outer) - client.height + extent.height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void RenewPalette(WindowData& data) {
    // The old palette goes first, so a window without a picture is left with none.
    data.paintPalette.reset();
    if (data.HasImage()) data.paintPalette.reset(MV_CreatePaintPalette(WindowDc(data.window), &data.bitmap));
}

void RenewLayout(WindowData& data) {
    // IsZoomed asks whether the window is maximised and has nothing to do with the viewport's
    // zoom. A maximised window keeps its size.
    if ((data.style & WndStyleSizeToImage) && !IsZoomed(data.window)) {
        WndSizeToImage(data.window, data.viewport.ExtentOf(data.ImageSize()));
    }
    // A change of size has done it already.
    if (data.layoutDirty) WndUpdateLayout(data, IsIconic(data.window), ClientSize(data.window));
}

}  // namespace

void WndNotifyParent(HWND window, WndNotification code) {
    if (HWND parent = GetParent(window)) {
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), code), reinterpret_cast<LPARAM>(window));
    }
}

Extent ClientSize(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

ClientArea ClientAreaOf(HWND window, Extent client) {
    const Extent bars = {GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL)};
    // A bar on display has already been taken off the client size, so it is added back: 283 beside
    // a bar of 17 counts as 300. The layout can then decide on both bars afresh.
    if (RealStyle(window) & WS_VSCROLL) client.width += bars.width;
    if (RealStyle(window) & WS_HSCROLL) client.height += bars.height;
    return {client, bars};
}

void WndUpdateLayout(WindowData& data, bool minimised, Extent client) {
    if (data.layingOut) return;  // showing or hiding a bar sends WM_SIZE
    const ScopedValue layingOut(data.layingOut, true);
    // Cleared before the work, so that RenewLayout can tell from the flag whether a WM_SIZE has
    // already brought the layout up to date.
    data.layoutDirty = false;
    const auto image = data.HasImage() ? std::optional(data.ImageSize()) : std::nullopt;
    if (minimised) {
        data.viewport.LayOutMinimised(image, data.style, client);
    } else {
        data.viewport.LayOut(image, data.style, ClientAreaOf(data.window, client));
        ShowScrollBars(data);
    }
}

void WndRefresh(WindowData& data, bool now) {
    // The paint palette is renewed even when the repaint is put off, whereas the layout waits for
    // a call with `now`.
    if (data.paletteDirty) RenewPalette(data);
    if (!now) return;
    WndNotifyParent(data.window, WndNotifyChanging);
    if (data.paletteDirty) SendMessageA(data.window, WM_QUERYNEWPALETTE, 0, 0);
    // Remembered because RenewLayout clears the flag; the background is erased only if the picture
    // may have moved.
    const bool moved = data.layoutDirty;
    if (moved) RenewLayout(data);
    InvalidateRect(data.window, nullptr, moved);
    UpdateWindow(data.window);
    WndNotifyParent(data.window, WndNotifyChanged);
}

}  // namespace mivo
