/* Bitmaps: the record, its storage, and its rows and pixels.
 *
 * Row numbers here are storage rows. In the default bottom-up order row 0 is the picture's bottom line, as in a DIB.
 */
#ifndef MIVO_BITMAP_H
#define MIVO_BITMAP_H

#include "base.h"

MV_BEGIN_DECLS

/* BitmapRecord.Flags */
enum BitmapFlag {
    BmpFlagAllocated = 0x1,           /* there is storage */
    BmpFlagMemory = 0x2,              /* ... in a file mapping, or on Win32s in global memory */
    BmpFlagTempFile = 0x10,           /* ... in a temporary file (Win32s only) */
    BmpFlagJpegOption = 0x20,         /* MV_LoadFile of a multi-scan JPEG with LoadFlagJpegOption: it came in passes */
    BmpFlagAccessed = 0x40,           /* Data points at the pixels */
    BmpFlagInterlaced = 0x80,         /* rows arrive in GIF interlace order while loading */
    BmpFlagGreyPalette = 0x100,       /* the palette is grey */
    BmpFlagOptimisedPalette = 0x200,  /* the palette was optimised for this picture */
    BmpFlagFixedPalette = 0x400,      /* the active palette is SecondPaletteHandle, not PaletteHandle */
    BmpFlagFilePalette = 0x800,       /* the palette came from a file or from the caller */
    BmpFlagSizedDisplayRect = 0x1000, /* painting uses all of DisplayRect, not just its left and top */
    BmpFlagIdentityIndices = 0x4000   /* PaletteSlots hold 0..255; the colours are in the active palette */
};

/* BitmapRecord.ViewPerspective */
enum RowOrder {
    ViewTopDown = 0, /* storage row 0 is the top line */
    ViewBottomUp = 2 /* storage row 0 is the bottom line */
};

/* BitmapRecord.ColourOrder, for pixels of more than 8 bits. */
enum ChannelOrder {
    OrderUnspecified = -1, /* in a file's description: none reported; as an argument: the file's own */
    OrderRgb = 0,          /* red, green, blue; at 16 bits red is in bits 0-4 */
    OrderBgr = 1           /* blue, green, red, as in a DIB; at 16 bits red is in bits 10-14 */
};

/* BitmapRecord.DitherMethod */
enum DitherKind {
    DitherNearestColor = 0,
    DitherFloydSteinberg = 1,
    DitherStucki = 2,
    DitherBurkes = 3,
    DitherSierra = 4,
    DitherStevensonArce = 5,
    DitherJarvisJudiceNinke = 6,
    DitherOrdered = 7
};

/* Where storage goes on Win32s. Everywhere else all three give a mapping backed by the page file. */
enum AllocType {
    AllocTypeDefault = 1,     /* global memory, or a temporary file when that fails */
    AllocTypeDisk = 128,      /* a temporary file */
    AllocTypeMemoryOnly = 256 /* global memory */
};

enum PixelConstant {
    BitsGrey = 0,             /* as a depth, where a function allows it: 8-bit grey */
    ColorInvalid = 0x1000000, /* MV_GetPixelColor's failure */
    ColorRawIndex = 0x1000000 /* added to a palette index to pass it to MV_PutPixelColor */
};

/* One picture in memory. The caller owns the record and may read it; the library owns the storage and the palette
 * handles in it, which MV_FreeBitmap gives back. Of the fields only the display and resolution ones, ViewPerspective,
 * ColourOrder and DitherMethod are meant to be set by hand. */
typedef struct BitmapRecord {
    HANDLE StorageHandle;
    unsigned char* Data; /* storage row 0 while accessed; the path of a temporary file */
    unsigned char Reserved1[32];
    unsigned int SourceFormat; /* the format that the picture was loaded from, or 0 */
    int Width;
    int Height;
    int BitsPerPixel;             /* 1, 4 or 8 (palette indices, leftmost pixel in the top bits), 16 (5-5-5), 24, 32 */
    int BytesPerLine;             /* a multiple of 4 */
    unsigned int CachedRowOffset; /* where the row last addressed starts */
    unsigned int CachedRow;
    int DisplayX;
    int DisplayY;
    unsigned int Flags;
    int ColourCount;             /* 2, 16 or 256, or fewer from a format's own loader; 0 above 8 bits */
    BITMAPINFOHEADER InfoHeader; /* with PaletteSlots, a BITMAPINFO */
    RGBQUAD PaletteSlots[256];   /* see BmpFlagIdentityIndices; MV_GetBitmapColors always gives the colours */
    HPALETTE PaletteHandle;
    HPALETTE SecondPaletteHandle;
    RECT DisplayRect;
    int ViewPerspective;
    int ColourOrder;
    unsigned int ImageSize; /* BytesPerLine x Height; 0 when that is negative or does not fit 31 bits */
    unsigned char Reserved2[4];
    void* DitherStatePointer; /* between MV_StartDithering and MV_StopDithering */
    int DitherMethod;
    unsigned char Reserved3[60];
    int XResolution; /* dots per inch */
    int YResolution;
    int GrayResponseUnit; /* TIFF tag 290 of the source file */
    unsigned char Reserved4[12];
} BitmapRecord;

MV_ASSERT_SIZE(BitmapRecord, 1280);
MV_ASSERT_OFFSET(BitmapRecord, SourceFormat, 40);
MV_ASSERT_OFFSET(BitmapRecord, Flags, 76);
MV_ASSERT_OFFSET(BitmapRecord, InfoHeader, 84);
MV_ASSERT_OFFSET(BitmapRecord, PaletteSlots, 124);
MV_ASSERT_OFFSET(BitmapRecord, PaletteHandle, 1148);
MV_ASSERT_OFFSET(BitmapRecord, ViewPerspective, 1172);
MV_ASSERT_OFFSET(BitmapRecord, DitherStatePointer, 1188);
MV_ASSERT_OFFSET(BitmapRecord, XResolution, 1256);

/* Receives `rowCount` rows of the bitmap's BytesPerLine, depth and colour order from a load or a conversion. They come
 * in storage order, or in GIF's four passes when the bitmap has BmpFlagInterlaced. Any result but StatusOk stops the
 * operation, and is its result. */
typedef int(MV_CDECL* RowCallback)(BitmapRecord* bitmap, unsigned char* rows, int rowCount, void* userData);

/* ---- Making and freeing ---- */

/* Describes a picture, without storage or palette: bottom-up, in B,G,R order, with the default dither method and
 * resolution. Whatever the record held is overwritten, not freed. A bad depth gives ErrBitsPerPixel and a record of
 * zeros. */
int MV_API MV_InitBitmap(BitmapRecord* bitmap, int width, int height, int bits);

/* Gives an initialised record storage, filled with zeros. ErrBadImageSize when the picture is empty, has a negative
 * size or needs 2 GB or more. Storage that the record already had is not freed. */
int MV_API MV_AllocateBitmap(BitmapRecord* bitmap, int memoryType);

/* Initialises, allocates and sets the palette in one call. With BitsGrey the bitmap has 8 bits and a grey ramp. Up to
 * 8 bits, `palette` holds 2, 16 or 256 entries, or is NULL for the fixed palette. A NULL record is ErrBadParameter. */
int MV_API MV_CreateBitmap(BitmapRecord* bitmap, int memoryType, int width, int height, int bits, int colourOrder,
                           const RGBQUAD* palette, int viewPerspective);

/* Gives back the storage and the palette handles. Freeing twice is harmless. */
int MV_API MV_FreeBitmap(BitmapRecord* bitmap);

/* Keeps the first storage rows and adds rows of zeros after them. ErrBadParameter while the bitmap is accessed. */
int MV_API MV_ChangeBitmapHeight(BitmapRecord* bitmap, int newHeight);

/* ---- Copying and filling ---- */

/* Copies the record only. The two then share storage and palettes, and just one of them may be freed. */
void MV_API MV_CopyBitmapHandle(BitmapRecord* target, const BitmapRecord* source);

/* Makes `target` an independent copy. What it held is overwritten, not freed, unless it is the source itself. */
int MV_API MV_CopyBitmap(BitmapRecord* target, BitmapRecord* source);

/* As MV_CopyBitmap, for a rectangle. ErrBadParameter when that leaves the source. */
int MV_API MV_CopyBitmapRect(BitmapRecord* target, BitmapRecord* source, int column, int row, int width, int height);

/* Copies the bytes of each row into an allocated bitmap. ErrBadParameter when that has fewer or shorter rows. */
int MV_API MV_CopyBitmapData(BitmapRecord* target, BitmapRecord* source);

/* Sets every pixel to the colour, or to the palette entry nearest to it. Reports progress. */
int MV_API MV_FillBitmap(BitmapRecord* bitmap, COLORREF colour);

/* Sets every byte to zero. Reports progress. */
int MV_API MV_ClearBitmap(BitmapRecord* bitmap);

/* ---- Rows and pixels ---- */

/* Makes Data point at the pixels and sets BmpFlagAccessed, which stays clear when there is no address space for them
 * or they are in a temporary file. Accesses are not counted. */
void MV_API MV_AccessBitmap(BitmapRecord* bitmap);

/* Ends the access. */
void MV_API MV_ReleaseBitmap(BitmapRecord* bitmap);

/* Copy `bytes` bytes out of or into the storage, from the start of a row or from the byte that holds a column, and
 * return that number. A transfer may run on into the rows that follow; one that would leave the storage gives
 * ErrBadParameter, and a record without storage ErrNoMemory. A bitmap that is not accessed is accessed for the one
 * call, which is slow: call MV_AccessBitmap before a loop. */
int MV_API MV_GetBitmapRow(BitmapRecord* bitmap, void* buffer, unsigned int row, unsigned int bytes);
int MV_API MV_GetBitmapRowCol(BitmapRecord* bitmap, void* buffer, unsigned int row, unsigned int column,
                              unsigned int bytes);
int MV_API MV_PutBitmapRow(BitmapRecord* bitmap, const void* buffer, unsigned int row, unsigned int bytes);
int MV_API MV_PutBitmapRowCol(BitmapRecord* bitmap, const void* buffer, unsigned int row, unsigned int column,
                              unsigned int bytes);

/* A pixel's colour at any depth, or ColorInvalid when there is no such pixel. */
COLORREF MV_API MV_GetPixelColor(BitmapRecord* bitmap, int row, int column);

/* Sets a pixel to a colour or to the nearest palette entry. Up to 8 bits, a value whose top byte is not zero is a
 * palette index (see ColorRawIndex). ErrBadParameter outside the bitmap. */
int MV_API MV_PutPixelColor(BitmapRecord* bitmap, int row, int column, COLORREF colour);

MV_END_DECLS

#endif
