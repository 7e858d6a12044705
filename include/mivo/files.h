/* Describing, loading and saving image files, on disk, in memory or inside another file.
 *
 * A file is recognised by its contents, never by its name. A NULL file name gives ErrNoFileName.
 */
#ifndef MIVO_FILES_H
#define MIVO_FILES_H

#include "bitmap.h"

MV_BEGIN_DECLS

/* Those marked "save" choose a variant when saving; the file is then reported under its family's first identifier. */
enum FileFormat {
    FmtPcx = 1, /* DCX when it has pages */
    FmtGif = 2,
    FmtTiff = 3, /* read in any compression, saved in none */
    FmtTga = 4,
    FmtMivoJpeg = 5, /* the library's own JPEG-based container */
    FmtBmp = 6,
    FmtJfif = 10,
    FmtTiffJpeg = 11,
    FmtBmpOs2 = 14,
    FmtWmf = 15,
    FmtEps = 16,
    FmtTiffLzw = 17,      /* save */
    FmtMivoJpegAlt = 20,  /* save: the same as FmtMivoJpeg */
    FmtJfif2x2 = 21,      /* save: chroma halved both ways */
    FmtTiffJpeg2x2 = 22,  /* save */
    FmtJfif2x1 = 23,      /* save: chroma halved horizontally */
    FmtTiffJpeg2x1 = 24,  /* save */
    FmtTiffCcittMh = 25,  /* save: modified Huffman */
    FmtMivoBilevel = 26,  /* the library's own 1-bit format */
    FmtTiffFaxG3 = 27,    /* save: T.4, one-dimensional */
    FmtTiffFaxG3_2D = 28, /* save: T.4, two-dimensional */
    FmtTiffFaxG4 = 29,    /* save: T.6 */
    FmtNoloss = 30,       /* the stream of MV_CompressData; recognised, but not loaded or saved as a picture */
    FmtCals = 50,
    FmtMacPaint = 51,
    FmtGemImg = 52,
    FmtMsp = 53,
    FmtWpg = 54,
    FmtSunRaster = 55,
    FmtPict = 56,
    FmtPhotoCd = 57,        /* read only */
    FmtEpsTiffPreview = 63, /* read only */
    FmtRawFaxG3 = 66,       /* headerless; see MV_SetLoadInfoCallback */
    FmtRawFaxG3_2D = 67,
    FmtRawFaxG4 = 68,
    FmtWfxG3 = 69, /* fax file with a header */
    FmtWfxG4 = 70,
    FmtIocaModcaG3 = 71, /* IOCA inside MO:DCA */
    FmtIocaModcaG3_2D = 72,
    FmtIocaModcaG4 = 73,
    FmtBmpOs2v2 = 74,
    FmtPng = 75,
    FmtPsd = 76,
    FmtIocaG3 = 77, /* bare IOCA */
    FmtIocaG3_2D = 78,
    FmtIocaG4 = 79
};

/* ---- Describing ---- */

typedef struct FileInfoRecord {
    unsigned char Format;
    char Name[15]; /* in 8.3 form; "DUMMY" in memory or at an offset */
    int Width;
    int Height;
    int BitsPerPixel;
    unsigned int FileSize;
    unsigned int ImageBytes; /* of the pixels, for most formats without padding */
    char Compression[20];
    int ViewPerspective;
    int ColourOrder; /* may be OrderUnspecified */
    int Pages;       /* of a format with pages: their number, or the page reached on the way to OptPage */
    int XResolution; /* dots per inch; 0 when unknown */
    int YResolution;
    int GrayResponseUnit; /* TIFF tag 290 */
    int Reserved;
    int HeaderSize; /* for TGA, BMP and the lossless stream */
} FileInfoRecord;

MV_ASSERT_SIZE(FileInfoRecord, 88);
MV_ASSERT_OFFSET(FileInfoRecord, Width, 16);
MV_ASSERT_OFFSET(FileInfoRecord, Compression, 36);
MV_ASSERT_OFFSET(FileInfoRecord, ViewPerspective, 56);

/* Tells what a file is without loading it. ErrOpen for a file that cannot be opened, ErrRead for an empty one and
 * ErrBadFormat for one that is not recognised. A NULL record is ErrBadParameter, before the file is looked for. */
int MV_API MV_FileInfo(const char* fileName, FileInfoRecord* info);
int MV_API MV_FileInfoMemory(const void* buffer, FileInfoRecord* info, unsigned int size);

/* ---- Loading ---- */

enum LoadFlag {
    LoadFlagAllocate = 1,     /* give the bitmap storage, which is freed again if the load fails */
    LoadFlagStore = 2,        /* put the rows into it; ErrNoBitmap without LoadFlagAllocate */
    LoadFlagFixedPalette = 4, /* up to 8 bits, always dither to the fixed palette */
    LoadFlagGifWhole = 8,     /* deliver an interlaced GIF's rows in order, at the cost of holding them all */
    LoadFlagJpegOption = 16   /* deliver every pass of a progressive JPEG, each from the first row */
};

/* Loads any recognised file at the depth and colour order asked for; 0 and OrderUnspecified, like any other invalid
 * value, stand for the file's own. Fewer bits than the file has are dithered to the fixed palette.
 *
 * The record is initialised afresh: what it held is overwritten, not freed. Even without LoadFlagAllocate it may be
 * given a palette, so call MV_FreeBitmap afterwards. The callback may be NULL. A file that ends early is an error, but
 * the rows before that have been delivered. A resolution that the file does not give is 0. */
int MV_API MV_LoadFile(const char* fileName, BitmapRecord* bitmap, int bits, int colourOrder, unsigned int flags,
                       RowCallback callback, void* userData);

/* MV_LoadFile into a newly allocated bitmap. */
int MV_API MV_LoadBitmap(const char* fileName, BitmapRecord* bitmap, int bits, int colourOrder);

/* The same two for a file that lies in memory. */
int MV_API MV_LoadMemory(const void* buffer, BitmapRecord* bitmap, int bits, int colourOrder, unsigned int flags,
                         RowCallback callback, void* userData, unsigned int size);
int MV_API MV_LoadBitmapMemory(const void* buffer, BitmapRecord* bitmap, int bits, int colourOrder, unsigned int size);

/* MV_LoadFile for `size` bytes at an offset in a Windows file, which stays open, at no particular position. */
int MV_API MV_LoadFileOffset(HANDLE file, int offset, int size, BitmapRecord* bitmap, int bits, int colourOrder,
                             unsigned int flags, RowCallback callback, void* userData);

/* Most formats also have two loaders of their own, which give ErrBadFormat for a file of another format:
 *
 * MV_Load...Bitmap (fileName, bitmap) loads into a newly allocated bitmap of the file's depth.
 *
 * MV_Load...File (fileName, bitmap, callback, bits, userData) stores nothing and hands every row to the callback. Pass
 * a zeroed or an initialised record, and free it afterwards. The record tells what is wanted, and by the first call
 * of the callback describes the rows:
 *  - They are scaled to its Width and Height, unless those are 0, as MV_Resize scales them: where its pattern of copies
 *    comes short of the Height, the file's last row is repeated to fill the rest.
 *  - They are in its ColourOrder, unless that is OrderUnspecified.
 *  - They are dithered to the fixed palette when `bits` is 8 or fewer and the file has more, or when the record has
 *    BmpFlagFixedPalette and the file has a palette.
 *  - Otherwise they have the depth of the record if it has storage, and else that of the file.
 * A record has storage when its flags say so and its fields agree, whatever format its SourceFormat names: a record
 * that another format loaded is loaded into, not taken for an uninitialised one, whose storage would be lost. */

/* ---- Saving ---- */

/* With neither of the first two, a palette picture is written with the fixed palette. */
enum SaveFlag {
    SaveFlagFixedPalette = 1, /* dither to the fixed palette of the depth */
    SaveFlagKeepPalette = 2,  /* keep the bitmap's palette, or optimise one when the depth changes */
    SaveFlagAppend = 4        /* add a page to the file, if the format has pages */
};

/* Fills the buffer with one storage row (`rowCount` is 1) in the bitmap's depth and colour order. Rows are asked for in
 * the order in which the format stores them. Any result but StatusOk stops the save, and is its result. */
typedef int(MV_CDECL* SaveRowSourceCallback)(BitmapRecord* bitmap, unsigned char* buffer, int row, int rowCount,
                                             void* userData);

/* Saves at `bits` per pixel, 0 standing for the bitmap's own. `quality` counts for the JPEG family and the bilevel
 * format only. With a row source the bitmap just describes the picture and needs no storage; without one it is left
 * released. A depth that the format lacks gives ErrBitsPerPixel and a size that it cannot hold ErrBadImageSize; like
 * every refusal, they leave an existing file as it was. Without a row source, a depth that no bitmap has (other than 0,
 * 1, 4, 8, 16, 24 and 32) is refused by the conversion to it, with ErrBadParameter as from MV_ColorResBitmap; only EPS
 * and fax files, which are made grey or a fax page instead, leave it to their writers. */
int MV_API MV_SaveFile(const char* fileName, BitmapRecord* bitmap, int format, int bits, int quality,
                       unsigned int flags, SaveRowSourceCallback rowSource, void* userData);

/* MV_SaveFile with SaveFlagKeepPalette, or with SaveFlagFixedPalette when changing to 1 or 4 bits. */
int MV_API MV_SaveBitmap(const char* fileName, BitmapRecord* bitmap, int format, int bits, int quality);

/* MV_SaveBitmap into a new, unlocked global block, which the caller gives to GlobalFree. On failure both are 0. */
int MV_API MV_SaveBitmapMemory(HGLOBAL* block, BitmapRecord* bitmap, int format, int bits, int quality,
                               unsigned int* size);

/* MV_SaveFile from an offset in a Windows file, which stays open. `written` may be NULL. */
int MV_API MV_SaveFileOffset(HANDLE file, int offset, unsigned int* written, BitmapRecord* bitmap, int format, int bits,
                             int quality, unsigned int flags, SaveRowSourceCallback rowSource, void* userData);

/* ---- Scaling a stream of rows ---- */

typedef struct ResizeState ResizeState;

/* Begins nearest-neighbour scaling. ErrBadParameter when any size is below 1. */
int MV_API MV_StartResize(int oldWidth, int oldHeight, int newWidth, int newHeight, ResizeState** state);

/* Scales source row `row` in place; the buffer must hold the wider of the two rows. `repeat` tells how many rows of the
 * result it makes, possibly none; over all rows the repeats add up to the new height. The copies follow a pattern that
 * repeats every 256 source rows and may come short of the new height; the last source row makes up the difference, so
 * 4000 rows into 3999 give that row 15 copies. */
int MV_API MV_Resize(void* line, int row, int bits, int* newWidth, int* repeat, ResizeState* state);

/* Frees the state. */
int MV_API MV_StopResize(ResizeState* state);

MV_END_DECLS

#endif
