/* The library's own codecs: a lossless stream for grey and 24-bit rows, and a file format for 1-bit pictures. */
#ifndef MIVO_CODECS_H
#define MIVO_CODECS_H

#include "bitmap.h"

MV_BEGIN_DECLS

/* ---- The lossless stream ----
 *
 * Rows are passed packed, Width * BitsPerPixel / 8 bytes each, and come back in the order in which they went in. The
 * bitmap only describes them and needs no storage. `rowBytesPerCall` is the size of the rows of one call: a multiple of
 * the size of a row. It, `bufferSize` and the bitmap's width and height are above 0, or else ErrBadParameter.
 *
 * The process has one stream at a time, in either direction: a start, even one that fails, abandons the stream before
 * it. The buffer must live as long as the stream, and the callbacks must not call these functions. */

/* Receives the buffer each time that it is full, and at the end what is left in it. The result is ignored. */
typedef int(MV_CDECL* CompressDataWriteCallback)(unsigned char* buffer, unsigned int byteCount, void* userData);

/* Fills the whole buffer. The decoder reads a few bytes past the end of the stream; those may have any value. The
 * result is ignored. */
typedef int(MV_CDECL* DecompressDataReadCallback)(unsigned char* buffer, unsigned int byteCount, void* userData);

/* Writes the header and, if `userLength` is above 0, that many bytes of the caller's own. ErrBitsPerPixel unless the
 * bitmap has 24 bits, or 8 and BmpFlagGreyPalette. */
int MV_API MV_StartCompressData(BitmapRecord* bitmap, CompressDataWriteCallback callback, unsigned int rowBytesPerCall,
                                unsigned int bufferSize, unsigned char* buffer, int userLength, const void* userBytes,
                                void* userData);

/* Takes the rows of one call, or those that remain if they are fewer. The last row completes the stream, and later
 * calls do nothing. ErrBadParameter when no compression has been started. */
int MV_API MV_CompressData(const void* rows);

/* Frees the stream, complete or not. */
void MV_API MV_EndCompressData(void);

/* Reads the header and sets the bitmap's ColourOrder from it. ErrRead unless it is that of a lossless stream of the
 * bitmap's width, height and depth.
 *
 * `userLength` and `userBytes` receive what was given to MV_StartCompressData; either may be NULL. It is the stream
 * that decides how many bytes are stored at `userBytes`. So for a stream that is not your own pass NULL, which skips
 * them, or learn their number from a first start. */
int MV_API MV_StartDecompressData(BitmapRecord* bitmap, DecompressDataReadCallback callback, unsigned int bufferSize,
                                  unsigned char* buffer, unsigned int rowBytesPerCall, int* userLength, void* userBytes,
                                  void* userData);

/* Gives the rows of one call, or those that remain; after the last row it does nothing. ErrBadParameter when no
 * decompression has been started. A code that no encoder writes gives ErrRead, as do all calls after it; but the stream
 * has no checksum, so damage may just as well give wrong pixels. */
int MV_API MV_DecompressData(void* rows);

/* Frees the stream, whether or not all its rows were taken. */
void MV_API MV_EndDecompressData(void);

/* ---- The bilevel format ----
 *
 * MV_SaveFile writes FmtMivoBilevel at 1 bit whatever the depth asked for, and takes its quality as one of these modes;
 * any other gives ErrBadParameter. Width and height go up to 65535, but a run of 33280 or more like pixels that the row
 * above does not predict may give ErrBadImageSize. Loading gives StatusFailed for an invalid mode code. */
enum BilevelMode {
    BilevelLossless = 0,
    BilevelSmoothed = 1, /* specks and notches of a pixel or two are removed */
    BilevelThinned = 2,  /* as well, every other row is left out where its neighbours can stand in for it */
    BilevelThinnest = 3  /* the same picture as BilevelThinned, in slightly fewer codes */
};

/* MV_SaveFile at 1 bit, keeping the palette, as FmtMivoBilevel (without loss) or one of the CCITT kinds of TIFF. */
int MV_API MV_CompressBitmap1Bit(BitmapRecord* bitmap, const char* fileName, int format);

/* Loads a 1-bit TIFF file as MV_LoadTIFBitmap does, or a bilevel file. ErrBadFormat when the file cannot be opened or
 * recognised, ErrBitsPerPixel when it is deeper, and StatusFailed when it is of another format.
 *
 * For a bilevel file a bitmap without storage is allocated, and stays so even if the data prove bad. One with storage
 * must have 1 bit (ErrBitsPerPixel) and is decoded into at its own size, which makes sense only at the file's width. */
int MV_API MV_DecompressBitmap1Bit(const char* fileName, BitmapRecord* bitmap);

MV_END_DECLS

#endif
