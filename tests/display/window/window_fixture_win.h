// A real bitmap window on the screen, inside a parent that writes down what it is told.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "display/reference.h"
#include "support/desktop_win.h"

namespace mivo::test {

class Window : public testing::Test {
protected:
    static constexpr int kSide = 150;
    static constexpr int kControlId = 42;
    static constexpr COLORREF kBackground = RGB(0, 0, 0);
    static constexpr DWORD kBars = WS_HSCROLL | WS_VSCROLL;

    Window();
    ~Window() override;

    // Replaces the window by one of kSide x kSide pixels.
    void Create(DWORD style, const char* text = "");

    LRESULT Send(UINT message, LPARAM lParam = 0, WPARAM wParam = TRUE) const {
        return SendMessageA(window_, message, wParam, lParam);
    }
    LRESULT Ask(UINT message, const void* request, WPARAM wParam = TRUE) const {
        return Send(message, reinterpret_cast<LPARAM>(request), wParam);
    }

    // The window's own bitmap, or null.
    BitmapRecord* Record() const { return reinterpret_cast<BitmapRecord*>(Send(WndMsgGetBitmapRecord)); }
    Image Held() const { return Record() ? ImageOf(*Record()) : Image{}; }

    RECT Client() const;
    DWORD ShownBars() const { return GetWindowLongA(window_, GWL_STYLE) & kBars; }
    Image Shown() const;
    Image Empty() const { return Blank(Client().right, Client().bottom, kBackground); }

    // Whether the client area shows just the bitmap, there.
    testing::AssertionResult Shows(BitmapRecord& bitmap, const Rects& rects) const;

    std::vector<int> TakeNotifications() { return std::exchange(notifications_, {}); }

    HWND parent_;
    HWND window_ = nullptr;
    std::vector<WPARAM> keys_;
    std::function<void(int)> onNotification_;

private:
    static LRESULT CALLBACK ParentProc(HWND parent, UINT message, WPARAM wParam, LPARAM lParam);

    std::vector<int> notifications_;
};

}  // namespace mivo::test
