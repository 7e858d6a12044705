/* TIFF files and their comments. The page to read, and whether saving appends one, is set with MV_SetTIFFOption. A page
 * past the last reads the last, with status StatusOk, and MV_FileInfo gives its number in Pages; so do DCX files, fax
 * files and IOCA. */
#ifndef MIVO_TIFF_H
#define MIVO_TIFF_H

#include "files.h"

MV_BEGIN_DECLS

/* ---- Loading ---- */

/* Hands a page's rows to the callback, a tiled page's a band of tiles at a time. Unlike the other MV_Load...File calls
 * it delivers them in the file's size, depth and colour order, unless the record has storage that they must fit; `bits`
 * only goes into InfoHeader. ErrTiffCompression for a compression that is not read (JPEG loads through MV_LoadFile),
 * and ErrBadFormat for pixels of a kind that is not. Without a PhotometricInterpretation, 0 is white on a CCITT page
 * and black on any other. */
int MV_API MV_LoadTIFFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData);

/* Loads a page into a newly allocated bitmap of the depth that MV_FileInfo reports. No bitmap has the depth of a 12-bit
 * page, so that comes as 8 bits, its top 8, as from the other loaders. */
int MV_API MV_LoadTIFBitmap(const char* fileName, BitmapRecord* bitmap);

/* ---- Saving ---- */

/* The last four take 1 bit only. */
enum TiffCompressionKind {
    TiffKindNone = 0,
    TiffKindLzw = 1,
    TiffKindCcittMh = 2,
    TiffKindFaxG3_2D = 3,
    TiffKindFaxG3 = 4,
    TiffKindFaxG4 = 5
};

/* Saves at 1, 4, 8, 16 or 24 bits, or at 0 for the bitmap's own depth. At 1 the fixed palette is used; otherwise the
 * bitmap keeps its colours. When OptPage is 2 or more it does what MV_SaveMultiTIFBitmap does. */
int MV_API MV_SaveTIFBitmap(const char* fileName, BitmapRecord* bitmap, int bits, int compression);

/* Adds a page after the last, in the file's byte order, or creates the file. A file that is not TIFF gives
 * ErrBadFormat and stays as it was; after any other failure its earlier pages can still be read. */
int MV_API MV_SaveMultiTIFBitmap(const char* fileName, BitmapRecord* bitmap, int bits, int compression);

/* ---- Comments ---- */

enum CommentIndex {
    CmtArtist = 0,
    CmtCopyright = 1,
    CmtDateTime = 2,
    CmtDescription = 3,
    CmtHostComputer = 4,
    CmtMake = 5,
    CmtModel = 6,
    CmtDocumentName = 7,
    CmtPageName = 8,
    CmtSoftware = 9
};

/* Sets a text that every TIFF page written from now on carries, or with NULL none, and returns `length`. The bytes are
 * stored as they are, so count the NUL that other programs expect. Those programs also misread a text of four bytes or
 * fewer, which is stored outside its directory entry like any other. After ErrNoMemory the slot is empty. */
int MV_API MV_SetComment(unsigned int index, const void* data, unsigned int length);

/* Copies up to `size` bytes of a text that was set, and returns its whole length. The buffer may be NULL. */
int MV_API MV_GetComment(unsigned int index, void* buffer, unsigned int size);

/* The same for the text in a file's page, OptPage or, past the last, the last. 0 if the page has none or the file is
 * not TIFF; ErrOpen if the file cannot be opened. */
int MV_API MV_ReadFileComment(const char* fileName, unsigned int index, void* buffer, unsigned int size);

MV_END_DECLS

#endif
