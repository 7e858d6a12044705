// The bitmap window's class, its life, and its answers to the standard messages.
#include "display/window/window_win.h"

#include "display/gdi_win.h"
#include "display/window/window_class.h"

namespace mivo {
namespace {

// The slot holds a WindowData pointer from WM_NCCREATE until Detach. At other times it is zero,
// which WndMessageProc takes to mean that the window has no data.
constexpr int kDataSlot = 0;  // among the window's extra bytes

struct Message {
    HWND window;
    UINT number;
    WPARAM wParam;
    LPARAM lParam;

    // The style is read from the window itself, since this also serves messages that arrive while
    // there is no WindowData. An MDI child needs its own default procedure for activation, menus
    // and maximising.
    LRESULT Default() const {
        return (RealStyle(window) & WndStyleMdiChild ? DefMDIChildProcA : DefWindowProcA)(window, number, wParam,
                                                                                          lParam);
    }
};

// ---- Life ----

void Release(WindowData& data) {
    // WM_DESTROY arriving on its own raises the count from 1 to 2, Detach lowers it to 1, and the
    // end of the message lowers it to 0. The data thus outlive the handler that gave them up.
    if (--data.users == 0) Destroy()(&data);
}

LRESULT WndOnNcCreate(const Message& message) {
    // A failure leaves a null pointer, and the FALSE that follows makes Windows abandon the
    // creation of the window.
    WindowData* data = GuardOr<WindowData*>(nullptr, [&] { return MakeOwned<WindowData>(message.window).release(); });
    if (!data) return FALSE;
    SetWindowLongA(message.window, kDataSlot, reinterpret_cast<LONG>(data));
    // The constructor has already saved the style that was asked for, so the scroll bars can be
    // taken off the real one until they are needed.
    SetWindowLongA(message.window, GWL_STYLE, data->style & ~kScrollBars);
    return message.Default();
}

void Detach(WindowData& data) {
    // The slot is cleared before the window's own count is given up, so later messages get default
    // treatment. WM_NCDESTROY after a handled WM_DESTROY therefore never reaches Dispatch, and the
    // count is not dropped twice.
    SetWindowLongA(data.window, kDataSlot, 0);
    Release(data);
}

void WndOnDestroy(WindowData& data) {
    // Only a window with no parent or owner ends the message loop, and WndStyleKeepRunning
    // prevents even that.
    if (!(data.style & WndStyleKeepRunning) && !GetParent(data.window)) PostQuitMessage(0);
    Detach(data);
}

void LoadFileNamedByText(HWND window, DWORD style) {
    // WS_CAPTION consists of two bits, one of which is WS_BORDER, so the whole mask is compared. A
    // window with just a border still loads its file; with a caption, the text is a title.
    if ((style & WS_CAPTION) == WS_CAPTION) return;
    WndLoadRequest request = {sizeof request};
    // Empty text gives 0 and loads nothing.
    if (GetWindowTextA(window, request.FileName, sizeof request.FileName) > 0) {
        SendMessageA(window, WndMsgLoadFile, TRUE, reinterpret_cast<LPARAM>(&request));
    }
}

void WndOnSetText(const Message& message) {
    // The default procedure stores the new text, which must be done before GetWindowTextA can read
    // it back.
    message.Default();
    LoadFileNamedByText(message.window, RealStyle(message.window));
}

// ---- Painting and palettes ----

Realize PaintRealization(const WindowData& data) {
    return data.style & (WndStyleMdiChild | WndStyleBackgroundPalette) ? Realize::Background : Realize::Foreground;
}

void WndOnPaint(WindowData& data) {
    PAINTSTRUCT paint{};
    // BeginPaint also marks the area as painted, so it runs even without an image; otherwise
    // WM_PAINT would keep coming. The palette's block closes before EndPaint gives up the device
    // context.
    HDC dc = BeginPaint(data.window, &paint);
    if (data.HasImage()) {
        const SelectedPalette palette(dc, data.paintPalette.get(), PaintRealization(data));
        MV_PaintDC(dc, &data.bitmap, nullptr, data.sourceClip ? &*data.sourceClip : nullptr,
                   &data.viewport.DisplayRect(), &paint.rcPaint, SRCCOPY);
    }
    EndPaint(data.window, &paint);
    WndNotifyParent(data.window, WndNotifyPainted);
}

HBRUSH BackgroundBrush(HWND window, HDC dc) {
    HWND parent = GetParent(window);
    // A child asks its parent for the brush, as a static control does, and so blends into a
    // dialog. Without a parent, the class brush serves.
    if (!parent) return reinterpret_cast<HBRUSH>(GetClassLongA(window, GCL_HBRBACKGROUND));
    return reinterpret_cast<HBRUSH>(
        SendMessageA(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
}

bool WndOnEraseBkgnd(const WindowData& data, HDC dc) {
    if (data.scrolling && !data.sourceClip) return true;  // the picture covers what comes into view
    HBRUSH brush = BackgroundBrush(data.window, dc);
    // False tells Windows that the background still needs erasing.
    if (!brush) return false;
    RECT client{};
    GetClientRect(data.window, &client);
    FillRect(dc, &client, brush);
    return true;
}

// For an MDI child this climbs through the MDI client to the frame, whose device context is then
// used to realise the palette in the foreground.
HWND TopLevelAncestor(HWND window) {
    while (HWND parent = GetParent(window)) window = parent;
    return window;
}

// Realises the paint palette through a window's device context, and tells whether that changed any entry.
LRESULT RealizePaintPalette(WindowData& data, const Message& message, HWND through, Realize realize) {
    // The flag is cleared even if there is no image or palette to realise.
    data.paletteDirty = false;
    if (!data.HasImage() || !data.paintPalette) return message.Default();
    const WindowDc dc(through);
    const SelectedPalette palette(dc, data.paintPalette.get(), realize);
    // Changed entries give the pixels already on the screen other colours, so the picture is drawn
    // again, without erasing.
    if (palette.ChangedEntries()) InvalidateRect(data.window, nullptr, FALSE);
    return palette.ChangedEntries();
}

LRESULT WndOnQueryNewPalette(WindowData& data, const Message& message) {
    return data.style & WndStyleMdiChild
               ? RealizePaintPalette(data, message, TopLevelAncestor(data.window), Realize::Foreground)
               : RealizePaintPalette(data, message, data.window, PaintRealization(data));
}

void WndOnPaletteChanged(WindowData& data, const Message& message) {
    // The message names the window that caused the change. Answering one's own would realise the
    // palette again and could go on without end.
    if (reinterpret_cast<HWND>(message.wParam) == data.window) return;
    RealizePaintPalette(data, message, data.window, PaintRealization(data));
}

void WndOnSetFont(WindowData& data, const Message& message) {
    data.font = reinterpret_cast<HFONT>(message.wParam);
    WndRefresh(data, message.lParam != 0);
}

// ---- Scrolling ----

void WndOnScroll(WindowData& data, int bar, WPARAM request) {
    // The request has the scroll code in its low word and the thumb position in its high word. A
    // delta of 0 means that nothing moved, so the parent hears nothing.
    const int delta = data.viewport.Scroll(bar, LOWORD(request), HIWORD(request), data.style);
    if (delta == 0) return;
    const ScopedValue scrolling(data.scrolling, true);
    // The contents move against the position: a vertical delta of 10 shifts them up by 10 pixels.
    ScrollWindow(data.window, bar == SB_HORZ ? -delta : 0, bar == SB_VERT ? -delta : 0, nullptr, nullptr);
    SetScrollPos(data.window, bar, data.viewport.Axis(bar).position, TRUE);
    WndNotifyParent(data.window, WndNotifyScrolled);
    // Painting happens now, while `scrolling` is still set, so that WndOnEraseBkgnd can skip the
    // uncovered strip and avoid flicker.
    UpdateWindow(data.window);
}

struct ScrollKey {
    WPARAM key;
    DWORD bar;
    WPARAM code;
};

constexpr ScrollKey kScrollKeys[] = {
    {VK_PRIOR, WS_VSCROLL, SB_PAGEUP},  {VK_NEXT, WS_VSCROLL, SB_PAGEDOWN},   {VK_HOME, WS_VSCROLL, SB_TOP},
    {VK_END, WS_VSCROLL, SB_BOTTOM},    {VK_UP, WS_VSCROLL, SB_LINEUP},       {VK_DOWN, WS_VSCROLL, SB_LINEDOWN},
    {VK_LEFT, WS_HSCROLL, SB_LINELEFT}, {VK_RIGHT, WS_HSCROLL, SB_LINERIGHT},
};

void WndOnKeyDown(const Message& message) {
    const auto* key = std::ranges::find(kScrollKeys, message.wParam, &ScrollKey::key);
    // A key scrolls only if its bar is shown at the moment. The message goes through the window
    // procedure, so keys and bars share WndOnScroll.
    if (key != std::end(kScrollKeys) && (RealStyle(message.window) & key->bar)) {
        SendMessageA(message.window, key->bar == WS_HSCROLL ? WM_HSCROLL : WM_VSCROLL, key->code, 0);
    }
    // The parent gets every key, including those that scrolled.
    if (HWND parent = GetParent(message.window)) SendMessageA(parent, WM_KEYDOWN, message.wParam, message.lParam);
}

// ---- The window procedure ----

LRESULT Dispatch(WindowData& data, const Message& message) {
    const auto [window, number, wParam, lParam] = message;
    switch (number) {
        // The text given at creation can name a file, just as a later WM_SETTEXT can.
        case WM_CREATE: LoadFileNamedByText(window, data.style); return 0;
        case WM_DESTROY: WndOnDestroy(data); return 0;
        case WM_NCDESTROY: Detach(data); return message.Default();  // a refused creation has had no WM_DESTROY
        case WM_SIZE:
            WndUpdateLayout(data, wParam == SIZE_MINIMIZED, {SignedLowWord(lParam), SignedHighWord(lParam)});
            return 0;
        case WM_SETFOCUS: WndNotifyParent(window, WndNotifySetFocus); return 0;
        case WM_KILLFOCUS: WndNotifyParent(window, WndNotifyKillFocus); return 0;
        case WM_LBUTTONDOWN: WndNotifyParent(window, WndNotifyClick); return 0;
        case WM_LBUTTONDBLCLK: WndNotifyParent(window, WndNotifyDoubleClick); return 0;
        case WM_SETTEXT: WndOnSetText(message); return 0;
        case WM_PAINT: WndOnPaint(data); return 0;
        case WM_ERASEBKGND: return WndOnEraseBkgnd(data, reinterpret_cast<HDC>(wParam));
        case WM_SETFONT: WndOnSetFont(data, message); return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(data.font);
        // Without this answer a dialog would keep the arrow keys for moving between its controls.
        case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
        case WM_KEYDOWN: WndOnKeyDown(message); return 0;
        case WM_HSCROLL: WndOnScroll(data, SB_HORZ, wParam); return 0;
        case WM_VSCROLL: WndOnScroll(data, SB_VERT, wParam); return 0;
        case WM_QUERYNEWPALETTE: return LOWORD(WndOnQueryNewPalette(data, message));
        case WM_PALETTECHANGED: WndOnPaletteChanged(data, message); return 0;
        default: break;
    }
    // An empty result, unlike a result of 0, means that the message was not recognised and goes to
    // the default procedure.
    const auto result = WndOnPrivateMessage(data, number, wParam, lParam);
    return result ? *result : message.Default();
}

LRESULT CALLBACK WndMessageProc(HWND window, UINT number, WPARAM wParam, LPARAM lParam) {
    const Message message = {window, number, wParam, lParam};
    auto* data = reinterpret_cast<WindowData*>(GetWindowLongA(window, kDataSlot));
    // Some messages, such as WM_GETMINMAXINFO, can come before WM_NCCREATE, and others after
    // Detach.
    if (!data) return number == WM_NCCREATE ? WndOnNcCreate(message) : message.Default();
    // Handlers send messages that can re-enter this procedure or destroy the window. Each call
    // holds a count of its own, so `data` stays valid until its Dispatch is over.
    ++data->users;
    const ScopeExit release([&] { Release(*data); });
    return Guard([&] { return Dispatch(*data, message); });
}

}  // namespace

void WndRegisterClass(HINSTANCE module) {
    // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive, and CS_GLOBALCLASS lets other modules in
    // the process create the window by its class name.
    const WNDCLASSA windowClass = {.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_GLOBALCLASS,
                                   .lpfnWndProc = WndMessageProc,
                                   .cbWndExtra = sizeof(LONG),
                                   .hInstance = module,
                                   .hCursor = LoadCursorA(nullptr, IDC_ARROW),
                                   .hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)),
                                   .lpszClassName = MV_WINDOW_CLASS};
    RegisterClassA(&windowClass);
}

void WndUnregisterClass(HINSTANCE module) {
    // Windows refuses this while a window of the class exists, so they must all be destroyed
    // first.
    UnregisterClassA(MV_WINDOW_CLASS, module);
}

}  // namespace mivo
