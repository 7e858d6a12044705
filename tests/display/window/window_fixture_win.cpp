/*
 * Puts a bitmap control into a topmost popup and records the keys and notifications that the popup
 * receives. The constructor takes over the popup's window procedure and makes a first control,
 * which Create replaces on request. Shows compares pixels read back from the screen with a painted
 * expectation of the whole client area, so stray pixels beside the picture count as well.
 */
#include "window_fixture_win.h"

namespace mivo::test {

Window::Window()
    : parent_(CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_CLIPCHILDREN, 20, 20, 300, 300, nullptr,
                              nullptr, nullptr, nullptr)) {
    // The user data must be there first, because ParentProc takes the object from it at every
    // message. The casts to LONG need 32-bit pointers.
    SetWindowLongA(parent_, GWL_USERDATA, reinterpret_cast<LONG>(this));
    SetWindowLongA(parent_, GWL_WNDPROC, reinterpret_cast<LONG>(ParentProc));
    ShowWindow(parent_, SW_SHOWNOACTIVATE);  // Wine waits for a window manager when an active window closes
    Create(kBars);
}

Window::~Window() {
    DestroyWindow(parent_);
}

void Window::Create(DWORD style, const char* text) {
    DestroyWindow(window_);
    window_ = CreateWindowA("ZORIZEZEDU", text, WS_CHILD | WS_VISIBLE | style, 5, 7, kSide, kSide, parent_,
                            reinterpret_cast<HMENU>(kControlId), nullptr, nullptr);
    EXPECT_TRUE(window_);
    // What creation has queued is handled before the list is emptied, so a test sees only
    // notifications of its own making.
    PumpMessages();
    notifications_.clear();
}

RECT Window::Client() const {
    RECT client{};
    GetClientRect(window_, &client);
    return client;
}

Image Window::Shown() const {
    HDC dc = GetDC(window_);
    const Image image = ReadDevice(dc, Client());
    ReleaseDC(window_, dc);
    return image;
}

testing::AssertionResult Window::Shows(BitmapRecord& bitmap, const Rects& rects) const {
    const Image shown = Shown();
    if (shown == Painted(Empty(), bitmap, rects)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "it shows " << shown;
}

LRESULT CALLBACK Window::ParentProc(HWND parent, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& self = *reinterpret_cast<Window*>(GetWindowLongA(parent, GWL_USERDATA));
    // Black is also kBackground, with which Empty() fills the expected picture.
    if (message == WM_CTLCOLORSTATIC) return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
    if (message == WM_KEYDOWN) self.keys_.push_back(wParam);
    if (message == WM_COMMAND) {
        EXPECT_EQ(LOWORD(wParam), kControlId);
        EXPECT_EQ(GetDlgItem(parent, kControlId), reinterpret_cast<HWND>(lParam));
        // Recorded before the callback runs, so a callback that takes the notifications finds this
        // one among them.
        self.notifications_.push_back(HIWORD(wParam));
        if (self.onNotification_) self.onNotification_(HIWORD(wParam));
    }
    return DefWindowProcA(parent, message, wParam, lParam);
}

}  // namespace mivo::test
