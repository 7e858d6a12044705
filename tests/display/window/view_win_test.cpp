// What the window shows and tells its parent, and how it ends.
#include "support/resources.h"
#include "window_fixture_win.h"

namespace mivo::test {
namespace {

using Codes = std::vector<int>;

const Codes kRefreshed = {WndNotifyChanging, WndNotifyPainted, WndNotifyChanged};

HWND CreateTopLevel(DWORD style) {
    return CreateWindowA(MV_WINDOW_CLASS, "", WS_POPUP | style, 400, 50, 200, 200, nullptr, nullptr, nullptr, nullptr);
}

// PeekMessage() reports WM_QUIT like any other message, unlike GetMessage(). Taking it off the
// queue keeps it from whatever runs next. Messages ahead of it are dispatched.
bool TakeQuit() {
    for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); DispatchMessageA(&message)) {
        if (message.message == WM_QUIT) return true;
    }
    return false;
}

TEST_F(Window, ShowsEveryLayoutOnItsParentsBackground) {
    for (const Layout& layout : AllLayouts()) {
        Bitmap picture = MakePicture(31, 17, layout);
        EXPECT_EQ(Ask(WndMsgCopyBitmapIn, &picture), StatusOk);
        EXPECT_EQ(TakeNotifications(), kRefreshed);
        EXPECT_TRUE(Shows(picture, {{0, 0, 31, 17}})) << layout;
    }
    EXPECT_EQ(Send(WndMsgFreeBitmap), StatusOk);
    EXPECT_EQ(Shown(), Empty());
}

TEST_F(Window, ZoomsAndScrollsByItsKeys) {
    Bitmap picture = MakePicture(100, 100, {8});
    Ask(WndMsgCopyBitmapIn, &picture);
    EXPECT_EQ(ShownBars(), 0);
    EXPECT_EQ(Send(WndMsgSetZoom, 300), 100);
    ASSERT_EQ(ShownBars(), kBars);
    const int side = kSide - GetSystemMetrics(SM_CXVSCROLL);
    const int step = side / 10;
    // With a side of 130, `step` is 13 and `end` 169. VK_NEXT moves by side - step = 117, from 13
    // to 130, and VK_PRIOR goes from 169 - 13 = 156 back to 39.
    const int end = 300 - 1 - side;
    const struct {
        WPARAM key;
        int x, y;
        bool moves = true;
    } presses[] = {{VK_DOWN, 0, step},       {VK_RIGHT, step, step},      {VK_NEXT, step, side},
                   {VK_END, step, end},      {VK_NEXT, step, end, false}, {VK_UP, step, end - step},
                   {VK_LEFT, 0, end - step}, {VK_PRIOR, 0, end - side},   {'A', 0, end - side, false},
                   {VK_HOME, 0, 0}};
    for (const auto& [key, x, y, moves] : presses) {
        TakeNotifications();
        Send(WM_KEYDOWN, 0, key);
        // A key that cannot move anything causes no notification and no repaint.
        EXPECT_EQ(TakeNotifications(), (moves ? Codes{WndNotifyScrolled, WndNotifyPainted} : Codes{})) << key;
        // The key turns up in keys_ whether it scrolled or not; exchange() empties the list for
        // the next one.
        EXPECT_EQ(std::exchange(keys_, {}), std::vector{key});
        EXPECT_EQ(GetScrollPos(window_, SB_HORZ), x);
        EXPECT_EQ(GetScrollPos(window_, SB_VERT), y);
        EXPECT_TRUE(Shows(picture, {{-x, -y, 300 - x, 300 - y}})) << key;
    }

    Send(WM_HSCROLL, 0, MAKEWPARAM(SB_THUMBPOSITION, 50));
    EXPECT_TRUE(Shows(picture, {{-50, 0, 250, 300}}));
    // With the scroll position at 50, the point (10, 90) is (60, 90) in the picture at 300 percent
    // and (120, 180) at 600. That spot moves to the middle of the window.
    const WndZoomRequest zoom = {0, 600, FALSE, 10, 90};
    EXPECT_EQ(Ask(WndMsgZoomAtPoint, &zoom), 300);
    EXPECT_TRUE(Shows(picture, {{side / 2 - 120, side / 2 - 180, side / 2 + 480, side / 2 + 420}}));
    // Setting a bitmap scrolls back to the start but keeps the zoom.
    Ask(WndMsgSetBitmapRecord, Record());
    EXPECT_TRUE(Shows(picture, {{0, 0, 600, 600}}));
    EXPECT_EQ(Send(WndMsgSetZoom, 0), 600);
    EXPECT_EQ(ShownBars(), 0);
    EXPECT_EQ(Shown(), Empty());
}

TEST_F(Window, StylesAndRectanglesPlaceThePicture) {
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | kBars;
    Bitmap picture = MakePicture(300, 200);
    Ask(WndMsgCopyBitmapIn, &picture);
    // 300 by 200 is fitted into 150 by 150 as 150 by 100, and half of the spare 50 gives the top
    // of 25.
    EXPECT_EQ(Send(WndMsgSetStyle, kChild | WndStyleFit | WndStyleCentre), StatusOk);
    EXPECT_EQ(ShownBars(), 0);
    EXPECT_TRUE(Shows(picture, {{0, 25, 150, 125}}));

    // The width decides again: a fifth makes 60 by 40, and (100 - 40) / 2 = 30.
    MoveWindow(window_, 5, 7, 60, 100, TRUE);
    PumpMessages();
    EXPECT_TRUE(Shows(picture, {{0, 30, 60, 70}}));

    const RECT place = {10, -5, 40, 55};
    const RECT part = {100, 0, 200, 100};
    Send(WndMsgSetStyle, kChild & ~kBars, FALSE);
    EXPECT_EQ(Ask(WndMsgSetSourceRect, &part, FALSE), StatusOk);
    EXPECT_EQ(Ask(WndMsgSetDisplayRect, &place), StatusOk);
    // The source rectangle only clips. The whole picture still spans `place`, a tenth of its
    // width, so columns 100 to 200 appear at x = 20 to 30.
    EXPECT_TRUE(Shows(picture, {.target = place, .sourceClip = part}));
    Ask(WndMsgSetSourceRect, nullptr);
    EXPECT_TRUE(Shows(picture, {place}));
}

TEST_F(Window, SizesItselfToThePicture) {
    Create(WS_BORDER | WndStyleSizeToImage);
    Bitmap picture = MakePicture(40, 30);
    Ask(WndMsgCopyBitmapIn, &picture, FALSE);
    Send(WndMsgSetZoom, 200);
    RECT outer;
    GetWindowRect(window_, &outer);
    // 40 * 2 and 30 * 2 pixels, plus a border of one pixel on each side.
    const RECT expected = {25, 27, 25 + 82, 27 + 62};
    EXPECT_TRUE(EqualRect(&outer, &expected));
    EXPECT_TRUE(Shows(picture, {{0, 0, 80, 60}}));
}

TEST_F(Window, AnOwnedPopupStaysWhereItIs) {
    // A popup with an owner has its place in screen coordinates. Were they taken as the parent's,
    // the resizing would move it.
    HWND popup = CreateWindowA(MV_WINDOW_CLASS, "", WS_POPUP | WndStyleSizeToImage, 400, 50, 9, 9, parent_, nullptr,
                               nullptr, nullptr);
    SetWindowLongA(parent_, GWL_WNDPROC, reinterpret_cast<LONG>(DefWindowProcA));
    Bitmap picture = MakePicture(40, 30);
    SendMessageA(popup, WndMsgCopyBitmapIn, TRUE, reinterpret_cast<LPARAM>(&picture));
    RECT outer;
    GetWindowRect(popup, &outer);
    EXPECT_EQ(std::tuple(outer.left, outer.top, outer.right, outer.bottom), std::tuple(400, 50, 440, 80));
}

TEST_F(Window, ChangesWaitForARefresh) {
    Bitmap picture = MakePicture(20, 20, {4});
    Ask(WndMsgCopyBitmapIn, &picture);
    TakeNotifications();
    // FALSE stores the zoom without a repaint, so the window still shows the old size.
    Send(WndMsgSetZoom, 200, FALSE);
    EXPECT_EQ(TakeNotifications(), Codes{});
    EXPECT_TRUE(Shows(picture, {{0, 0, 20, 20}}));
    Send(WndMsgRotate, MAKELPARAM(180, FALSE));  // needs no layout itself, but must not cancel the zoom's
    EXPECT_TRUE(Shows(*Record(), {{0, 0, 40, 40}}));

    // The window cannot notice changes made straight to its record until WndMsgMarkDirty reports
    // them. The zoom of 200 still holds, so 10 by 5 becomes 20 by 10.
    MV_InvertBitmap(Record());
    MV_SizeBitmap(Record(), 10, 5);
    EXPECT_EQ(Send(WndMsgMarkDirty, MAKELPARAM(TRUE, TRUE)), StatusOk);
    EXPECT_TRUE(Shows(*Record(), {{0, 0, 20, 10}}));
}

TEST_F(Window, AnswersTheStandardMessages) {
    SetFocus(window_);
    Send(WM_LBUTTONDOWN);
    Send(WM_LBUTTONDBLCLK);
    SetFocus(parent_);
    EXPECT_EQ(TakeNotifications(),
              (Codes{WndNotifySetFocus, WndNotifyClick, WndNotifyDoubleClick, WndNotifyKillFocus}));
    const auto font = reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT));
    Send(WM_SETFONT, TRUE, font);
    EXPECT_EQ(Send(WM_GETFONT), font);
    EXPECT_EQ(Send(WM_GETDLGCODE), DLGC_WANTALLKEYS);
    EXPECT_EQ(Send(WM_USER + 45), 0);
    // One refresh in all for the messages since the last check.
    EXPECT_EQ(TakeNotifications(), kRefreshed);
}

// Any module may create one. Double clicks reach it, and a change of size repaints it whole.
TEST_F(Window, ItsClassIsGlobal) {
    WNDCLASSA description{};
    // Asked for with the test's own module, a class registered by another is found only if it is
    // global.
    ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), MV_WINDOW_CLASS, &description));
    EXPECT_EQ(description.style, UINT{CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_GLOBALCLASS});
    EXPECT_EQ(std::tuple(description.cbClsExtra, description.cbWndExtra), std::tuple(0, 4));
    EXPECT_EQ(description.hbrBackground, GetStockObject(LTGRAY_BRUSH));
    EXPECT_EQ(description.hCursor, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_FALSE(description.hIcon || description.lpszMenuName);
}

TEST_F(Window, AloneItIsGreyAndEndsTheApplication) {
    for (const DWORD style : {0, 0 | WndStyleKeepRunning}) {
        window_ = CreateTopLevel(style);
        ShowWindow(window_, SW_SHOWNOACTIVATE);
        PumpMessages();
        EXPECT_EQ(Shown().At(5, 5), RGB(192, 192, 192));
        DestroyWindow(window_);
        // WndStyleKeepRunning spares the application; without it a top-level window posts WM_QUIT
        // when destroyed.
        EXPECT_EQ(TakeQuit(), style == 0);
    }
    // `window_` was reused above, so the fixture's control is looked up by its id. It has a
    // parent, so its end posts no WM_QUIT.
    DestroyWindow(GetDlgItem(parent_, kControlId));
    EXPECT_FALSE(TakeQuit());
}

TEST_F(Window, WorksAsAnMdiChild) {
    CLIENTCREATESTRUCT noMenu = {nullptr, 100};
    HWND client = CreateWindowA("MDICLIENT", "", WS_CHILD | WS_VISIBLE | MDIS_ALLCHILDSTYLES, 0, 0, 300, 300, parent_,
                                nullptr, nullptr, &noMenu);
    // The fixture's helpers work on `window_`, so the MDI child takes its place.
    DestroyWindow(window_);
    window_ = CreateMDIWindowA(MV_WINDOW_CLASS, "A title", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WndStyleMdiChild, 0, 0,
                               200, 200, client, nullptr, 0);
    PumpMessages();
    Bitmap picture = MakePicture(31, 17, {8});
    Ask(WndMsgCopyBitmapIn, &picture);
    EXPECT_EQ(Shown().At(30, 16), ImageOf(picture).At(30, 16));
    EXPECT_EQ(SendMessageA(client, WM_MDIGETACTIVE, 0, 0), reinterpret_cast<LRESULT>(window_));
    Send(WM_CLOSE);
    EXPECT_FALSE(IsWindow(window_));
}

TEST_F(Window, MayBeDestroyedByAnyNotification) {
    Bitmap picture = MakePicture(200, 200, {8});
    for (const int fatal : {WndNotifyChanging, WndNotifyPainted, WndNotifyChanged, WndNotifyScrolled}) {
        const LeakCheck leaks;
        Create(kBars);
        // Captures `leaks` and `fatal` by reference, so it has to be reset before this round ends.
        onNotification_ = [&](int code) {
            if (code != fatal) return;
            DestroyWindow(window_);
            EXPECT_NE(leaks.Outstanding(), "") << "the message under way has lost its data";
        };
        EXPECT_EQ(Ask(WndMsgCopyBitmapIn, &picture), StatusOk);
        // WndNotifyScrolled needs this message. For the other codes the window is already gone,
        // and SendMessage() on a dead handle just returns 0.
        Send(WM_VSCROLL, 0, SB_LINEDOWN);
        EXPECT_FALSE(IsWindow(window_));
        onNotification_ = nullptr;
    }
}

TEST_F(Window, IsNotCreatedWithoutMemory) {
    const FailingAllocation failing(1);
    EXPECT_FALSE(CreateTopLevel(0));
    // A window that fails while being created must not end the application, though it has no
    // parent.
    EXPECT_FALSE(TakeQuit());
}

}  // namespace
}  // namespace mivo::test
