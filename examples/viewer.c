/* viewer FILE: shows an image file in the bitmap window. + and - zoom, L and R turn, the cursor keys scroll. */
#include <mivo.h>
#include <stdio.h>

enum { LeastZoom = 25, GreatestZoom = 1600 };

static HWND picture;
static int zoom = 100;

/* Out-of-range requests change nothing. From 100, doubling goes through 200, 400 and 800 to 1600
   and halving through 50 to 25; the next step, 3200 or 12, is refused. All steps between the
   limits divide evenly, so zooming out and in again returns to the same value. */
static void ZoomTo(int percent) {
    WndZoomRequest request = {sizeof request, 0, TRUE, 0, 0};
    if (percent < LeastZoom || percent > GreatestZoom) return;
    request.Percent = zoom = percent;
    /* SendMessageA returns only after the window has handled the message, so the request can live
       on the stack. */
    SendMessageA(picture, WndMsgZoomAtPoint, TRUE, (LPARAM)&request);
}

/* The bitmap window has the focus, and passes its keys on. */
static void OnKey(HWND frame, WPARAM key) {
    /* Each sign has two key codes, one for the number pad and one for the main keyboard. */
    if (key == VK_ADD || key == VK_OEM_PLUS) ZoomTo(zoom * 2);
    if (key == VK_SUBTRACT || key == VK_OEM_MINUS) ZoomTo(zoom / 2);
    if (key == 'L') SendMessageA(picture, WndMsgRotate, TRUE, MAKELPARAM(-90, TRUE));
    if (key == 'R') SendMessageA(picture, WndMsgRotate, TRUE, MAKELPARAM(90, TRUE));
    /* This brings WM_DESTROY to FrameProc, whose PostQuitMessage makes GetMessageA return 0 and so
       ends the loop in main. */
    if (key == VK_ESCAPE) DestroyWindow(frame);
}

static LRESULT CALLBACK FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        /* The picture is created 0 by 0 and gets its size here, filling the frame's client area. */
        case WM_SIZE: MoveWindow(picture, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE); return 0;
        /* Without this the frame would keep the focus when it is activated, and the picture would
           get no keys. */
        case WM_SETFOCUS: SetFocus(picture); return 0;
        case WM_KEYDOWN: OnKey(frame, wParam); return 0;
        case WM_CTLCOLORSTATIC: return (LRESULT)GetStockObject(DKGRAY_BRUSH);
        case WM_QUERYNEWPALETTE: /* on a screen of 256 colours, only top-level windows are told */
        case WM_PALETTECHANGED: return SendMessageA(picture, message, wParam, lParam);
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcA(frame, message, wParam, lParam);
    }
}

static HWND CreateFrame(const char* title) {
    WNDCLASSA frameClass = {0};
    frameClass.lpfnWndProc = FrameProc;
    frameClass.hInstance = GetModuleHandleA(NULL);
    frameClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    frameClass.lpszClassName = "Viewer";
    RegisterClassA(&frameClass);
    /* WS_CLIPCHILDREN keeps the frame from painting over the picture, which covers its client
       area. The frame isn't visible yet, as WS_VISIBLE is left out. */
    return CreateWindowA("Viewer", title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, 0, 640, 420, NULL, NULL,
                         frameClass.hInstance, NULL);
}

int main(int argc, char** argv) {
    BitmapRecord bitmap;
    HWND frame;
    MSG message;
    int status;

    if (argc != 2) {
        fputs("usage: viewer FILE\n", stderr);
        return 2;
    }
    /* Loading comes before any window is made, so a bad file ends with a message and no window
       flashes up. */
    status = MV_LoadBitmap(argv[1], &bitmap, 0, OrderBgr);
    if (status != StatusOk) {
        fprintf(stderr, "%s: it cannot be loaded (status %d)\n", argv[1], status);
        return 1;
    }

    frame = CreateFrame(argv[1]);
    picture = CreateWindowA(MV_WINDOW_CLASS, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | WndStyleTrackThumb,
                            0, 0, 0, 0, frame, NULL, GetModuleHandleA(NULL), NULL);
    if (!picture) return 1;
    SendMessageA(picture, WndMsgSetBitmapRecord, TRUE, (LPARAM)&bitmap); /* the window frees it */
    /* The frame is shown last: by then `picture` is set, so the WM_SIZE that showing brings can
       size it, with the bitmap already in place. */
    ShowWindow(frame, SW_SHOWDEFAULT);

    while (GetMessageA(&message, NULL, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
