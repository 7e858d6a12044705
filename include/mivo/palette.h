/* The palettes of bitmaps of 1, 4 and 8 bits. */
#ifndef MIVO_PALETTE_H
#define MIVO_PALETTE_H

#include "bitmap.h"

MV_BEGIN_DECLS

/* The palette that the library dithers to: 2 entries for 1 bit, 16 for 4 bits, the 256 of a 3-3-2 cube for 8 bits, and
 * a ramp of 256 for BitsGrey. */
int MV_API MV_GetFixedPalette(RGBQUAD* colours, int bits);

/* Reads entries of the active palette, with their GDI flags in the reserved bytes. ErrBadParameter when the palette
 * does not have them all. */
int MV_API MV_GetBitmapColors(const BitmapRecord* bitmap, int first, int count, RGBQUAD* colours);

/* Replaces entries of the palette; the pixels keep their indices. Both of the record's old palette handles are
 * deleted. */
int MV_API MV_PutBitmapColors(BitmapRecord* bitmap, int first, int count, const RGBQUAD* colours);

/* A copy of a GDI palette, which the caller deletes; NULL on failure. */
HPALETTE MV_API MV_DupPalette(HPALETTE palette);

/* Accepted for the sake of existing callers; no operation depends on it. */
void MV_API MV_SetGrayFixedPalette(int flag);

MV_END_DECLS

#endif
