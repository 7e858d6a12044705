/* Bilevel pages in the CCITT codings: headerless fax, fax files, IOCA and CALS. All of them are saved at 1 bit only. */
#ifndef MIVO_FAX_H
#define MIVO_FAX_H

#include "files.h"

MV_BEGIN_DECLS

/* ---- Headerless fax ---- */

enum LoadInfoFlag {
    LiTopDown = 1,  /* the first row is the top line; otherwise it is the bottom one */
    LiOrderRgb = 2, /* MV_FileInfo reports OrderRgb instead of OrderBgr */
    LiInverted = 4, /* what is coded as black is shown white */
    LiLsbFirst = 8  /* the codes fill each byte from its low bit, as a modem sends them */
};

typedef struct LoadInfoRecord {
    int LiFormat; /* FmtRawFaxG3, FmtRawFaxG3_2D or FmtRawFaxG4, in the low byte */
    int LiWidth;
    int LiHeight;      /* may be over-stated: the rows after the end-of-page mark are white */
    int LiBits;        /* 1; with any other value a load gives ErrBadParameter */
    int LiXResolution; /* dots per inch */
    int LiYResolution;
    int LiDataOffset;     /* where the codes begin */
    unsigned int LiFlags; /* LoadInfoFlag bits */
} LoadInfoRecord;

MV_ASSERT_SIZE(LoadInfoRecord, 32);

/* Describes a file that nothing else recognised, in a record that comes zeroed, and returns StatusOk; any other result
 * refuses the file. `file` is a handle of the I/O functions, at the start of the file, which the callback may read and
 * move but must not close. For a file in memory or at an offset it is a dummy. */
typedef int(MV_CDECL* LoadInfoCallback)(int file, LoadInfoRecord* record);

/* Installs the callback, or with NULL removes it, and returns the one before. MV_FileInfo asks it once and a load
 * twice. Without one, headerless fax is not recognised. */
LoadInfoCallback MV_API MV_SetLoadInfoCallback(LoadInfoCallback callback);

/* ---- Fax files ---- */

/* Makes a standard fax page of a picture: 1 bit, 204 x 196 dots per inch, 1728 pixels wide and a multiple of 128 high.
 * The picture keeps its size in inches (a resolution of 0 counts as 150) unless it is too wide, and is centred at the
 * top. Saving as FmtWfxG3 or FmtWfxG4 without a row source does this to a copy.
 *
 * The page overwrites `destination`, which is not freed first; if that is NULL or the bitmap, it replaces the bitmap.
 * A failure changes neither. A missing bitmap is ErrBadParameter here, and one that would shrink to nothing
 * ErrBadImageSize. */
int MV_API MV_NormalizeWFXBitmap(BitmapRecord* bitmap, BitmapRecord* destination);

/* ---- CALS ---- */

/* See mivo/files.h. The bitmap's SourceFormat becomes FmtTiff. */
int MV_API MV_LoadCALSFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData);
int MV_API MV_LoadCALSBitmap(const char* fileName, BitmapRecord* bitmap);

/* Writes black and white, dithering by the bitmap's own DitherMethod. */
int MV_API MV_SaveCALSBitmap(const char* fileName, BitmapRecord* bitmap);

/* ---- Code tables ---- */

/* Take and drop a reference to the CCITT code tables. These are constants of the library, so the first always returns
 * StatusOk, and neither needs to be called. */
int MV_API MV_Create1BitTable(void);
void MV_API MV_Free1BitTable(void);

MV_END_DECLS

#endif
