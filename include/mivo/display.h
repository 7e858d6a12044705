/* Bitmaps and Windows: painting, transition effects, DIBs and DDBs, the clipboard, printing and screen capture.
 *
 * Source rectangles count storage rows, so in the default bottom-up order y = 0 is the picture's bottom line. Whatever
 * the row order and the colour order, the picture arrives upright and in its own colours.
 */
#ifndef MIVO_DISPLAY_H
#define MIVO_DISPLAY_H

#include "bitmap.h"

MV_BEGIN_DECLS

/* ---- The display mode ---- */

/* At first DispIndexedPaint and DispDitheredPaint are set. */
enum DisplayModeFlag {
    DispOrderedDither = 0x1,    /* reduce rows by ordered dithering instead of error diffusion */
    DispFastPaint = 0x2,        /* kept and reported; no painting depends on it */
    DispIndexedPaint = 0x4,     /* rows of up to 8 bits index the palette that is selected in the device context */
    DispDitheredPaint = 0x8,    /* on a device of up to 8 bits, reduce rows to the fixed palette of its depth */
    DispReserved = 0x10,        /* cannot be set */
    DispClusteredScreen = 0x20, /* ordered dithering to 1 bit uses a clustered-dot screen, as printers prefer */
    DispFixedPaletteOnly = 0x80 /* on an 8-bit device, also reduce bitmaps that have a palette of their own */
};

/* Gives the bits of `mask` the state they have in `values`, and returns the mode before. */
unsigned int MV_API MV_SetDisplayMode(unsigned int mask, unsigned int values);

/* The mode in force. */
unsigned int MV_API MV_GetDisplayMode(void);

/* Each sets or clears one bit of the mode, and returns its state before as 0 or 1. */
int MV_API MV_EnableOrderedDither(int enable);
int MV_API MV_EnableFastPaint(int enable);
int MV_API MV_EnableIndexedPaint(int enable);
int MV_API MV_EnableDitheredPaint(int enable);

/* The palette to select and realise in `dc` before painting the bitmap there, which the caller deletes. NULL when the
 * paint needs none, and on failure. With DispIndexedPaint it is needed on true-colour devices too. */
HPALETTE MV_API MV_CreatePaintPalette(HDC dc, const BitmapRecord* bitmap);

/* The fixed palette of the screen's depth, which the caller deletes; NULL above 8 bits. */
HPALETTE MV_API MV_CreateScreenPalette(void);

/* ---- Painting ---- */

/* Maps `source` (NULL: the whole bitmap) onto `target`, by nearest neighbour when their sizes differ, and paints what
 * lies within the two clips, either of which may be NULL. `rop` is a raster operation such as SRCCOPY. An empty or
 * inverted rectangle paints nothing and is no error.
 * Only what the device can show, its clip box, is worked on, with the same pixels as a paint of the whole target: with
 * error diffusion, which runs up from the lowest line, only the lines above the device are left out. Where a logical
 * unit is not one device pixel (a mapping mode other than MM_TEXT, a world transform that scales or turns, a layout
 * from the right), in a metafile, which other devices replay, and where GetClipBox fails, all of the target is
 * painted. */
int MV_API MV_PaintDC(HDC dc, BitmapRecord* bitmap, const RECT* source, const RECT* sourceClip, const RECT* target,
                      const RECT* targetClip, DWORD rop);

/* Copies the whole bitmap to its display rectangle: DisplayRect less DisplayX and DisplayY, and without
 * BmpFlagSizedDisplayRect of the bitmap's own size. The unused arguments are ignored. */
int MV_API MV_PaintDevice(void* unused1, HDC dc, BitmapRecord* bitmap, const RECT* targetClip, int unused2,
                          int unused3);

/* As MV_PaintDC, for `rowCount` storage rows from `firstRow` on that the caller holds, BytesPerLine apart. The record
 * only describes them and needs no storage, so a picture can be painted while it loads. NULL rows are ErrNoBitmap. */
int MV_API MV_PaintDCBuffer(HDC dc, const BitmapRecord* bitmap, const RECT* source, const RECT* sourceClip,
                            const RECT* target, const RECT* targetClip, DWORD rop, const void* rows, int firstRow,
                            int rowCount);

/* Copies the caller's rows, the lowest first, to `band`: a part of the display rectangle, in device coordinates. */
int MV_API MV_PaintBuffer(void* unused1, HDC dc, const BitmapRecord* bitmap, const void* rows, const RECT* band,
                          int unused2, int unused3);

/* ---- Transition effects ---- */

/* The interleaved effects make eight passes, each over every eighth line or ring. */
enum PaintEffectId {
    PaintEffectPlain = 0,
    PaintEffectWipeDown = 1,
    PaintEffectWipeUp = 2,
    PaintEffectWipeRight = 3,
    PaintEffectWipeLeft = 4,
    PaintEffectDissolve2 = 5, /* in square blocks of that size */
    PaintEffectDissolve4 = 6,
    PaintEffectDissolve8 = 7,
    PaintEffectDissolve16 = 8,
    PaintEffectRandomRows = 9,
    PaintEffectRandomColumns = 10,
    PaintEffectColumnsOut = 11,
    PaintEffectRowsOut = 12,
    PaintEffectRowsOutInterleaved = 13,
    PaintEffectColumnsOutInterleaved = 14,
    PaintEffectRingsIn = 15,
    PaintEffectRingsOut = 16,
    PaintEffectRingsInInterleaved = 17,
    PaintEffectRingsOutInterleaved = 18,
    PaintEffectSpiralIn = 19,
    PaintEffectSpiralOut = 20,
    PaintEffectRowsIn = 21,
    PaintEffectColumnsIn = 22,
    PaintEffectColumnsInInterleaved = 23,
    PaintEffectRowsInInterleaved = 24,
    PaintEffectWipeRightInterleaved = 25,
    PaintEffectWipeLeftInterleaved = 26,
    PaintEffectWipeUpInterleaved = 27,
    PaintEffectWipeDownInterleaved = 28
};

/* As MV_PaintDC, but piece by piece, each pixel once, and with progress reports. A NULL or unallocated bitmap is
 * ErrBadParameter here. Error diffusion is done beforehand, on a copy of the whole bitmap, which gives ErrNotSupported
 * when the bitmap has fewer bits than the device. Pieces that the device cannot show are left out, in the same order
 * and with the same progress reports as on a device that shows them all. */
int MV_API MV_PaintDCEffect(HDC dc, BitmapRecord* bitmap, const RECT* source, const RECT* sourceClip,
                            const RECT* target, const RECT* targetClip, DWORD rop, int effect);

/* As MV_PaintDevice, with an effect. */
int MV_API MV_PaintEffect(HDC dc, BitmapRecord* bitmap, const RECT* targetClip, int effect);

/* ---- DIBs and DDBs ----
 *
 * A Change function frees its input when it succeeds; a Convert function leaves it alone. Whatever an importing record
 * held is overwritten, not freed. A DIB that states no resolution gets the screen's. */

/* Imports a packed, uncompressed DIB of 1, 4, 8 or 24 bits, with a core header or any other of 16 bytes or more, in
 * either row order; the fields that a header of 16 to 39 bytes lacks are 0. ErrBadParameter when the bitmap is NULL,
 * and when the DIB is empty, has a header too short for the picture's size (below 12 bytes, or 13 to 15), claims more
 * than 256 colours or does not fit its block; else ErrDibPlanes, ErrDibCompressed or ErrDibBits, and ErrBadImageSize
 * for a size that no bitmap can hold, as from MV_AllocateBitmap. */
int MV_API MV_ChangeFromDIB(BitmapRecord* bitmap, HGLOBAL dib);

/* Imports a DIB whose pixels lie apart from its header. This one also takes 16 and 32 bits, and BI_BITFIELDS with the
 * masks 5-5-5, 5-6-5 (narrowed to 5-5-5) and 8-8-8. An empty DIB is ErrBadImageSize, and one of a depth that no
 * bitmap has ErrBitsPerPixel, as from MV_InitBitmap. */
int MV_API MV_ConvertFromDIB(BitmapRecord* bitmap, const BITMAPINFO* info, const void* pixels);

/* A packed bottom-up DIB in a movable global block, which the caller frees; 16 and 32 bits become 24. NULL on failure,
 * and from MV_ChangeToDIB while the bitmap is accessed. */
HGLOBAL MV_API MV_ConvertToDIB(BitmapRecord* bitmap);
HGLOBAL MV_API MV_ChangeToDIB(BitmapRecord* bitmap);

/* A bitmap compatible with `dc`, or for NULL with the screen, which the caller deletes. NULL on failure. */
HBITMAP MV_API MV_ConvertToDDB(HDC dc, BitmapRecord* bitmap);
HBITMAP MV_API MV_ChangeToDDB(HDC dc, BitmapRecord* bitmap);

/* Imports a DDB that is selected in no device context; above 8 bits it gives 24. `palette` may be NULL.
 * ErrBadParameter when the DDB cannot be read. MV_ChangeFromDDB deletes the palette too. */
int MV_API MV_ConvertFromDDB(HDC dc, BitmapRecord* bitmap, HBITMAP ddb, HPALETTE palette);
int MV_API MV_ChangeFromDDB(HDC dc, BitmapRecord* bitmap, HBITMAP ddb, HPALETTE palette);

/* Imports a rectangle of a device, such as the screen. ErrBadParameter when it is empty or cannot be read. */
int MV_API MV_ScreenCaptureBitmap(HDC dc, BitmapRecord* bitmap, const RECT* area);

/* ---- Drawing into a bitmap ---- */

/* A memory device context that draws straight into the bitmap's pixels. The bitmap is made bottom-up and B,G,R, stays
 * so, and must outlive the device context. NULL on failure, and always on Win32s. */
HDC MV_API MV_CreateMivoDC(BitmapRecord* bitmap);

/* Takes such a device context apart; the bitmap keeps what was drawn. Nonzero on success. */
int MV_API MV_DeleteMivoDC(HDC dc);

/* ---- The clipboard ---- */

enum ClipboardFlag {
    ClipEmptyFirst = 0x1,
    ClipDib = 0x2,    /* CF_DIB */
    ClipBitmap = 0x4, /* CF_BITMAP */
    ClipPalette = 0x8 /* CF_PALETTE, when the bitmap has a paint palette */
};

/* Puts the bitmap on the clipboard in the formats named. ErrBadParameter when the clipboard cannot be opened or refuses
 * one, ErrNoMemory when one cannot be made. */
int MV_API MV_CopyToClipboardExt(HWND window, BitmapRecord* bitmap, int flags);

/* The same with all the flags. Any failure is StatusFailed. */
int MV_API MV_CopyToClipboard(HWND window, BitmapRecord* bitmap);

/* Imports the clipboard's CF_DIB as MV_ConvertFromDIB would, or else its CF_BITMAP. Any failure is StatusFailed, and
 * so is a CF_DIB whose header is too short for the picture's size, as MV_ChangeFromDIB has it. */
int MV_API MV_CopyFromClipboard(HWND window, BitmapRecord* bitmap);

/* Nonzero when the clipboard holds either. */
int MV_API MV_ClipboardReady(void);

/* ---- Printing ----
 *
 * With a NULL `dc` a job is started on the default printer; a caller's own must have its document and page started. A
 * NULL bitmap prints nothing. The result is the device context, for further calls on the same page. With `endDoc` the
 * job is ended and the device context deleted, whoever made it, and the result only marks success. A call that fails
 * or is stopped returns NULL, and aborts the job if it started it. Coordinates are the printer's device units. */

/* A width or height of 0 follows from the other and the picture's shape; with both 0 the picture is as large as the
 * page allows. An x or y of 0 centres it. What would leave the page is squeezed onto it. Reports progress. */
HDC MV_API MV_PrintBitmapExt(HDC dc, BitmapRecord* bitmap, int x, int y, int width, int height, int endDoc);

/* Hands the whole bitmap to the driver to scale into exactly this rectangle. Bitmaps of 16 or 32 bits and those in a
 * temporary file go to MV_PrintBitmapExt instead. */
HDC MV_API MV_PrintBitmapFast(HDC dc, BitmapRecord* bitmap, int x, int y, int width, int height, int endDoc);

/* MV_PrintBitmapExt on a job that the library keeps from call to call, until `endDoc` or a failure. */
HDC MV_API MV_PrintBitmap(BitmapRecord* bitmap, int x, int y, int width, int height, int endDoc);

MV_END_DECLS

#endif
