/* Changing depth and palette: of lines and of whole bitmaps, by conversion, dithering and halftoning.
 *
 * The grey value of a colour is (2 R + 5 G + B + 4) / 8. A call that replaces a bitmap leaves it exactly as it was when
 * it fails or is stopped, and otherwise gives it the default DitherMethod, as a new record has.
 */
#ifndef MIVO_COLOR_H
#define MIVO_COLOR_H

#include "bitmap.h"

MV_BEGIN_DECLS

/* ---- Lines ---- */

/* Converts `width` pixels in place; the buffer must hold the longer of the two lines. A depth is BitsGrey, 1, 4, 8, 16,
 * 24 or 32. The orders count above 8 bits, and the palettes (2, 16 or 256 entries, or NULL for the fixed one) at 1, 4
 * and 8. A colour that the target palette lacks becomes its nearest entry. */
int MV_API MV_ConvertBuffer(void* buffer, int width, int srcBits, int dstBits, int srcOrder, int dstOrder,
                            const RGBQUAD* srcPalette, const RGBQUAD* dstPalette);

enum ColorSpace {
    ColorSpaceBgr = 0,  /* 3 bytes: B, G, R */
    ColorSpaceYuv = 1,  /* 3 signed 16-bit values: Y, B - Y, R - Y, with 16384 for 255 */
    ColorSpaceCmyk = 2, /* 4 bytes: C, M, Y, K */
    ColorSpaceHsv = 3,  /* 3 bytes: H in 256ths of a turn, S, V */
    ColorSpaceHls = 4,  /* 3 bytes: H in 255ths of a turn, L, S */
    ColorSpaceYiq = 5,  /* 3 signed 16-bit values: Y, I, Q, with 16384 for 255 */
    ColorSpaceCmy = 6   /* 3 bytes: C, M, Y */
};

/* Converts pixels by way of B, G, R, in integers. The buffers may be the same one. A YUV or YIQ pixel that lies outside
 * the RGB cube is not clamped: each channel keeps its low byte. Does nothing for fewer than one pixel. */
int MV_API MV_ConvertColorSpace(const void* source, void* target, int pixels, int fromSpace, int toSpace);

/* ---- Dithering ---- */

/* In the reserved byte of a palette entry. Dithering chooses an entry with either bit only if all entries have one. */
enum PaletteEntryMark {
    EntryReserved = 1,
    EntryFree = 2 /* without EntryReserved: an optimised palette may put a colour of its own here */
};

/* Prepares to dither lines of the record's width, depth, colour order and palette with its DitherMethod; it needs no
 * storage. The target is the first `colours` (1 to 256) entries of `palette`, or of the fixed palette for NULL, at
 * 1 bit for up to 2 colours, 4 bits for up to 16 and otherwise 8. Each start needs its own MV_StopDithering. */
int MV_API MV_StartDithering(BitmapRecord* bitmap, const RGBQUAD* palette, int colours);

/* Dithers the picture's next line. The two buffers may be the same one. ErrBadParameter when dithering has not been
 * started, or the record's width or depth has changed since. */
int MV_API MV_DitherLine(BitmapRecord* bitmap, const void* sourceRow, void* targetRow);

/* Frees what MV_StartDithering made, if anything. */
int MV_API MV_StopDithering(BitmapRecord* bitmap);

/* Dithers a bitmap to the fixed palette of 1, 4 or 8 bits with a DitherKind. ErrNotSupported for other depths and for
 * more bits than it has. Reports progress. */
int MV_API MV_DitherBitmap(BitmapRecord* bitmap, int method, int bits);

/* ---- Colour resolution ---- */

/* The flags of MV_ColorResBitmap: one of these, plus a DitherKind shifted left by ColorResDitherShift. */
enum ColorResFlag {
    /* Up to 8 bits */
    ColorResFixedPalette = 1,
    ColorResOptimisedPalette = 2, /* 0 means the same */
    ColorResStaticColors = 8,     /* optimised, around the system's static colours; may be added to the one above */
    ColorResUserPalette = 16,
    ColorResUserMatchTable = 48, /* the caller's palette, matched through the installed table if there is one */

    /* Above 8 bits */
    ColorResOrderRgb = 0,
    ColorResOrderBgr = 4,

    ColorResModeMask = 63,
    ColorResDitherShift = 16
};

/* Converts `source` to another depth or palette. `target` is the source itself, or a record that is overwritten, not
 * freed, or NULL when the lines are for the callback alone. Reports progress. ErrBadParameter for a source that is NULL
 * or has no storage. The callback, if any, is given each line before it is stored, with a record that describes the
 * result and has its colours in PaletteSlots.
 *
 * Up to 8 bits, `colours` entries of the palette are used; 0 means all. With ColorResUserPalette they are those of
 * `palette`, or for NULL of the source. In the optimised modes `palette` may be NULL; if not, its entries are kept but
 * for those marked EntryFree. The lines are dithered unless the optimised palette holds all of the source's
 * and the depth does not fall. */
int MV_API MV_ColorResBitmap(BitmapRecord* source, BitmapRecord* target, int bits, unsigned int flags,
                             const RGBQUAD* palette, int colours, RowCallback callback, void* userData);

/* MV_ColorResBitmap in place, with the bitmap's own DitherMethod added to the flags and, for ColorResUserPalette, the
 * first entries of its own palette. A bitmap that is NULL or has no storage is ErrNoBitmap here. */
int MV_API MV_ColorResolution(BitmapRecord* bitmap, int bits, unsigned int flags, RowCallback callback, void* userData);

/* Dithers `source` to an optimised palette of at most `colours` entries (1 to 256, else ErrNotSupported), at the least
 * depth that holds them. `target` is the source itself or a record that is overwritten. Reports progress. */
int MV_API MV_OptimizeBitmap(BitmapRecord* source, BitmapRecord* target, int ditherMethod, int colours);

/* A match table has an entry for each colour of 5 bits a channel, at R << 10 | G << 5 | B: 1 + the index of the nearest
 * palette entry. An entry of 0 is filled in when it is needed; one that names no usable palette entry is ignored. */
enum MatchTableConstant { MatchTableSize = 32768 };

/* The table for a palette of 1 to 256 entries, or NULL on failure. */
unsigned int* MV_API MV_CreateUserMatchTable(const RGBQUAD* palette, int count);

/* Installs the table that ColorResUserMatchTable uses, or none for NULL, and returns the one before. */
unsigned int* MV_API MV_SetUserMatchTable(unsigned int* table);

/* Frees a table that MV_CreateUserMatchTable made, and uninstalls it if it is installed. NULL is allowed. */
int MV_API MV_FreeUserMatchTable(unsigned int* table);

/* ---- Grey scale and halftone. These report progress; ErrNoBitmap when the palette cannot be read. ---- */

/* Replaces the bitmap by one of 8 bits with a ramp of 256 greys. */
int MV_API MV_GrayScaleBitmap(BitmapRecord* bitmap);

enum HalfToneScreen {
    ScreenClusteredDot = 0, /* for printing */
    ScreenOrderedDither = 1 /* for display */
};

/* Replaces the bitmap by a black and white one, white where the grey value is above the screen's. */
int MV_API MV_HalfToneBitmap(BitmapRecord* bitmap, int screen);

/* The same with the screen turned by an angle in hundredths of a degree. */
int MV_API MV_HalfToneBitmapExt(BitmapRecord* bitmap, int screen, int angle);

MV_END_DECLS

#endif
