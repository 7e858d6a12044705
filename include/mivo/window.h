/* The bitmap window: a class, registered while the library is loaded, whose windows each own one bitmap, and show, zoom
 * and scroll it. Create one as a child control, an MDI child or a top-level window, and drive it with SendMessage.
 *
 * A window without WS_CAPTION takes its text, at creation and from WM_SETTEXT, for the name of a file to load. With
 * WS_HSCROLL and WS_VSCROLL it shows those bars while the picture needs them, and the cursor keys work them. Every
 * WM_KEYDOWN is also sent on to the parent, which chooses the background by answering WM_CTLCOLORSTATIC.
 */
#ifndef MIVO_WINDOW_H
#define MIVO_WINDOW_H

#include "base.h"

#define MV_WINDOW_CLASS "ZORIZEZEDU"

/* The low word of the window's style. With WndStyleFit or WndStyleCentre the picture is placed on the client area as it
 * is once the scroll bars have gone, so their room counts. */
enum WndStyle {
    WndStyleFit = 0x1,                /* make the picture as large as the client area allows; no scrolling */
    WndStyleLoadRgb = 0x2,            /* load files with OrderRgb, not OrderBgr */
    WndStyleTrackThumb = 0x4,         /* scroll while the thumb is dragged */
    WndStyleSizeToImage = 0x8,        /* unless it is maximised, size the window to the picture at each new layout */
    WndStyleCentre = 0x10,            /* centre the picture; no scrolling */
    WndStyleReduceColors = 0x20,      /* dither files of up to 8 bits to the fixed palette */
    WndStyleBackgroundPalette = 0x40, /* realise the palette in the background */
    WndStyleKeepRunning = 0x80,       /* do not post WM_QUIT when a window without a parent is destroyed */
    WndStyleMdiChild = 0x100
};

/* Sent to the parent in the high word of WM_COMMAND's wParam. The parent may destroy the window in answer to any. */
enum WndNotification {
    WndNotifyChanged = 0,  /* a refresh has ended */
    WndNotifyChanging = 1, /* a refresh begins */
    WndNotifyScrolled = 3,
    WndNotifySetFocus = 4,
    WndNotifyKillFocus = 5,
    WndNotifyClick = 6,
    WndNotifyDoubleClick = 7,
    WndNotifyPainted = 8
};

/* Unless a message says otherwise, a nonzero wParam refreshes the window: the parent is notified, and the picture laid
 * out and painted at once. Pass 0 for all but the last of a series. The comments give lParam, where (a, b) stands for
 * MAKELPARAM(a, b), and the function whose result the message returns; without one it returns StatusOk.
 *
 * A request that is NULL or states another size changes nothing and gives ErrBadParameter, or 0 from WndMsgPrint. */
enum WndMessage {
    /* Another picture. The one before is freed, even when the new one cannot be had. */
    WndMsgLoadFile = WM_USER + 0,            /* WndLoadRequest*; MV_LoadBitmap */
    WndMsgFreeBitmap = WM_USER + 2,          /* leaves the window empty */
    WndMsgPasteFromClipboard = WM_USER + 30, /* MV_CopyFromClipboard */
    WndMsgCopyBitmapIn = WM_USER + 31,       /* BitmapRecord*, or NULL for none; MV_CopyBitmap */
    WndMsgTwainAcquire = WM_USER + 33,       /* MV_TwainAcquire */

    /* BitmapRecord*, whose storage and palettes become the window's. With NULL the window forgets its bitmap without
     * freeing it: that is how to take over a copy of its record, before doing anything to the copy. */
    WndMsgSetBitmapRecord = WM_USER + 11,

    /* These five never refresh. */
    WndMsgSaveFile = WM_USER + 1,         /* WndSaveRequest*; MV_SaveBitmap */
    WndMsgGetBitmapInfo = WM_USER + 7,    /* WndBitmapInfo*, all of which is filled; wParam is at most its size */
    WndMsgGetPalette = WM_USER + 8,       /* returns the bitmap's own active palette, or 0 */
    WndMsgGetBitmapRecord = WM_USER + 10, /* returns the window's own BitmapRecord*, or 0 when it is empty */
    WndMsgCopyToClipboard = WM_USER + 29, /* MV_CopyToClipboard */

    WndMsgTwainSelect = WM_USER + 32, /* MV_TwainSelect */
    WndMsgPrint = WM_USER + 47,       /* WndPrintRequest*; MV_PrintBitmapExt */

    /* The view */
    WndMsgSetStyle = WM_USER + 9,        /* the whole style, WS_ bits included */
    WndMsgSetZoom = WM_USER + 24,        /* (percent, 0); returns the zoom before */
    WndMsgSetDisplayRect = WM_USER + 28, /* RECT*: where the whole picture goes, until the next zoom */
    WndMsgMarkDirty = WM_USER + 34,      /* (size changed, palette changed), after working on the window's record */
    WndMsgSetSourceRect = WM_USER + 35,  /* RECT*: the only columns and storage rows to paint; NULL for all */
    WndMsgZoomAtPoint = WM_USER + 36,    /* WndZoomRequest*; returns the zoom before */

    /* Processing */
    WndMsgFlip = WM_USER + 3,              /* MV_FlipBitmap */
    WndMsgRotate = WM_USER + 4,            /* (degrees, resize); MV_RotateBitmap */
    WndMsgChangeIntensity = WM_USER + 5,   /* (change, 0); MV_ChangeBitmapIntensity */
    WndMsgReverse = WM_USER + 6,           /* MV_ReverseBitmap */
    WndMsgAverageFilter = WM_USER + 12,    /* (size, 0); MV_AverageFilterBitmap */
    WndMsgMedianFilter = WM_USER + 13,     /* (size, 0); MV_MedianFilterBitmap */
    WndMsgChangeContrast = WM_USER + 14,   /* (change, 0); MV_ChangeBitmapContrast */
    WndMsgChangeHue = WM_USER + 15,        /* (degrees, 0); MV_ChangeBitmapHue */
    WndMsgChangeSaturation = WM_USER + 16, /* (change, 0); MV_ChangeBitmapSaturation */
    WndMsgGrayScale = WM_USER + 17,        /* MV_GrayScaleBitmap */
    WndMsgHalfTone = WM_USER + 18,         /* (screen, 0); MV_HalfToneBitmap */
    WndMsgHistoEqualize = WM_USER + 19,    /* MV_HistoEqualizeBitmap */
    WndMsgInvert = WM_USER + 20,           /* MV_InvertBitmap */
    WndMsgSpatialFilter = WM_USER + 21,    /* a PredefinedFilter or SpatialFilterRecord*; MV_SpatialFilterBitmap */
    WndMsgMosaic = WM_USER + 22,           /* (size, 0); MV_MosaicBitmap */
    WndMsgPosterize = WM_USER + 23,        /* (levels, 0); MV_PosterizeBitmap */
    WndMsgSizeBitmap = WM_USER + 25,       /* (width, height); MV_SizeBitmap */
    WndMsgColorRes = WM_USER + 26,         /* WndColorResRequest* or WndColorResPaletteRequest* */
    WndMsgSharpen = WM_USER + 27,          /* (strength, 0); MV_SharpenBitmap */
    WndMsgAddNoise = WM_USER + 37,         /* (range, channel); MV_AddBitmapNoise */
    WndMsgClear = WM_USER + 38,            /* MV_ClearBitmap */
    WndMsgFill = WM_USER + 39,             /* a COLORREF; MV_FillBitmap */
    WndMsgGammaCorrect = WM_USER + 40,     /* (gamma, 0); MV_GammaCorrectBitmap */
    WndMsgResample = WM_USER + 41,         /* (width, height); MV_ResampleBitmap */
    WndMsgShear = WM_USER + 42,            /* WndShearRequest*; MV_ShearBitmap */
    WndMsgIntensityDetect = WM_USER + 43   /* (low, high); MV_IntensityDetectBitmap */
};

/* In each request Size is the size of the record. A file name that fills its field needs no terminator. */

enum WndRequestConstant {
    WndFileNameSize = 260,
    WndShortLoadRequestSize = 84 /* a load request may also end after 80 characters of its name */
};

typedef struct WndLoadRequest {
    unsigned int Size;
    char FileName[WndFileNameSize];
} WndLoadRequest;

typedef struct WndSaveRequest {
    unsigned int Size;
    char FileName[WndFileNameSize];
    int Format;
    int Quality;
    int BitsPerPixel;
} WndSaveRequest;

/* For MV_ColorResolution. */
typedef struct WndColorResRequest {
    unsigned int Size;
    int BitsPerPixel;
    int DitherMethod;
    unsigned int Flags;
} WndColorResRequest;

/* For MV_ColorResBitmap. */
typedef struct WndColorResPaletteRequest {
    unsigned int Size;
    int BitsPerPixel;
    unsigned int Flags;
    const RGBQUAD* Palette;
    int Colours;
} WndColorResPaletteRequest;

typedef struct WndBitmapInfo {
    unsigned int Size; /* filled in by the window */
    int Width;
    int Height;
    int BitsPerPixel;
} WndBitmapInfo;

/* Zooms, and scrolls what was at a point of the client area as near to its centre as it can come. */
typedef struct WndZoomRequest {
    unsigned int Size; /* not looked at */
    int Percent;       /* 0 or less shows nothing */
    int AtCentre;      /* nonzero: the point is the centre, whatever X and Y are */
    int X;
    int Y;
} WndZoomRequest;

typedef struct WndShearRequest {
    unsigned int Size;
    int Angle;
    int Horizontal;
    COLORREF Fill;
} WndShearRequest;

typedef struct WndPrintRequest {
    unsigned int Size;
    HDC Dc;
    int X;
    int Y;
    int Width;
    int Height;
    int EndDoc;
} WndPrintRequest;

MV_ASSERT_SIZE(WndLoadRequest, 264);
MV_ASSERT_SIZE(WndSaveRequest, 276);
MV_ASSERT_SIZE(WndColorResRequest, 16);
MV_ASSERT_SIZE(WndColorResPaletteRequest, 20);
MV_ASSERT_SIZE(WndBitmapInfo, 16);
MV_ASSERT_SIZE(WndZoomRequest, 20);
MV_ASSERT_SIZE(WndShearRequest, 16);
MV_ASSERT_SIZE(WndPrintRequest, 28);

#endif
