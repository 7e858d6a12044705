/* Calls that go from one file to another, and one that runs an image operation by number.
 *
 * A call that is refused leaves an existing destination as it was. The destination may be the source, under any name:
 * it is then replaced only after all of it has been read. `reserved` is ignored.
 */
#ifndef MIVO_CONVERT_H
#define MIVO_CONVERT_H

#include "files.h"
#include "jpeg.h"

MV_BEGIN_DECLS

/* ---- Converting ---- */

/* MV_LoadBitmap, MV_SizeBitmap unless `width` or `height` is 0, and MV_SaveBitmap. */
int MV_API MV_FileConvert(const char* source, const char* destination, int format, int width, int height, int bits,
                          int quality);

/* The same, but for the order of the arguments and a shortcut: when `width` and `height` are both 0, a 24-bit TIFF,
 * Targa or BMP file goes into the JPEG family through MV_CompressTIF, MV_CompressTGA or MV_CompressBMP, and so at 24
 * bits whatever `bits` is. */
int MV_API MV_ConvertFile(const char* source, const char* destination, int format, int bits, int quality, int width,
                          int height);

/* Converts any file into the format and depth that `type` stands for; ErrBadParameter for any other number.
 *
 *   bits:             1    4    8   16   24   32                          1    4    8   24
 *   FmtTga                      0    1    2    3       FmtBmp           132    4    5   24
 *   FmtTiff         130         7   16    8            FmtBmpOs2        133  104  108  124
 *   FmtTiffLzw      131        30   31   32            FmtBmpOs2v2      190  191  192  193
 *   FmtSunRaster    170  171  172       173  174       FmtPcx           134  135    9   11
 *   FmtTiffCcittMh  140                                FmtPict          180  181  182  183
 *   FmtTiffFaxG3    141                                FmtWpg           160  161  162
 *   FmtTiffFaxG3_2D 142                                FmtWmf            13        14   15
 *   FmtTiffFaxG4    143                                FmtGif                      10
 *   FmtCals         150                                FmtEps                      12
 *   FmtMacPaint     151                                FmtGemImg        152
 *   FmtMsp          153
 *
 * Type 13 stores its black and white picture at 8 bits, the fewest at which a metafile is written.
 */
int MV_API MV_DecompressALL(const char* source, const char* destination, int type);

/* ---- Compressing into the JPEG family. `type` is a CompressionType, and any other ErrBadParameter; mivo/jpeg.h
 * describes the quality. ---- */

/* Writes grey if the bitmap has 1 bit or BmpFlagGreyPalette, and else 24 bits. The bitmap is left released. */
int MV_API MV_CompressBitmap(BitmapRecord* bitmap, const char* fileName, unsigned int type, int quality, int reserved);

/* Loads any file and compresses it so. With CompressContainer a 1-bit file becomes FmtMivoBilevel, without loss. */
int MV_API MV_CompressALL(const char* source, const char* destination, unsigned int type, int quality, int reserved);

/* Compress a file of one format, of 8 bits or more (else ErrNotSupported). One that is stored from the top down passes
 * through a few rows at a time; one that is bottom-up or interlaced is held whole. A container also gets the source's
 * palette. If the source proves damaged, the destination may stay as far as it got. */
int MV_API MV_CompressBMP(const char* source, const char* destination, unsigned int type, int quality, int reserved);
int MV_API MV_CompressGIF(const char* source, const char* destination, unsigned int type, int quality, int reserved);
int MV_API MV_CompressPCX(const char* source, const char* destination, unsigned int type, int quality, int reserved);
int MV_API MV_CompressTIF(const char* source, const char* destination, unsigned int type, int quality, int reserved);

/* With `alpha` other than 0, the fourth bytes of a 32-bit source go, top line first, into a file beside the
 * destination: its name up to the first dot of the last component, and ".ALF". That file never makes the call fail,
 * and is left out where it would overwrite the source or the destination. */
int MV_API MV_CompressTGA(const char* source, const char* destination, unsigned int type, int quality, int reserved,
                          int alpha);

/* ---- The decompress calls. THESE DECODE NOTHING: use MV_LoadFile, or MV_DecompressALL above. ---- */

/* Show the message box "MV_DecompressFile was called!" and return StatusFailed. No argument is used. */
int MV_API MV_DecompressFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData,
                             unsigned int flags);
int MV_API MV_DecompressMemory(const void* buffer, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData,
                               unsigned int flags, unsigned int size);

/* The rest check their arguments, prepare a target, and then end in that message box and StatusFailed. */

/* Frees the bitmap and leaves a blank one of the file's size, at 8, 16 or 24 bits (else ErrBitsPerPixel). */
int MV_API MV_DecompressBitmap(const char* fileName, BitmapRecord* bitmap, int bits);

/* Leaves the bitmap freed, unless the block is not recognised. */
int MV_API MV_DecompressBitmapMemory(const void* buffer, BitmapRecord* bitmap, int bits, unsigned int size);

/* ErrBadFormat for a source outside the JPEG family. `type` is a number of that format from the table of
 * MV_DecompressALL, for more than 1 bit and without compression; any other gives ErrBitsPerPixel, or for PCX 8 bits.
 * BMP (always in the Windows form; not type 24), Targa (not type 3) and TIFF leave a file with a header and no rows,
 * unless the destination is the source. The others write nothing. */
int MV_API MV_DecompressBMP(const char* source, const char* destination, int type);
int MV_API MV_DecompressGIF(const char* source, const char* destination, int reserved);
int MV_API MV_DecompressPCX(const char* source, const char* destination, int type);
int MV_API MV_DecompressTGA(const char* source, const char* destination, int type);
int MV_API MV_DecompressTIF(const char* source, const char* destination, int type);

/* ---- Operations by number ---- */

enum ProcessOperation {
    ProcessRotate = 0,           /* MV_RotateBitmap with ProcessParamAngle and ProcessParamResize */
    ProcessFlip = 1,             /* MV_FlipBitmap */
    ProcessSize = 2,             /* MV_SizeBitmap with ProcessParamWidth and ProcessParamHeight */
    ProcessReverse = 3,          /* MV_ReverseBitmap */
    ProcessIntensity = 4,        /* MV_ChangeBitmapIntensity with ProcessParamIntensity */
    ProcessFixedPalette = 5,     /* sets DitherMethod to DitherBurkes, then MV_ColorResolution to ProcessParamBits */
    ProcessOptimisedPalette = 6, /* likewise */
    ProcessGrayScale = 7,        /* MV_GrayScaleBitmap */
    ProcessHalfTone = 8          /* MV_HalfToneBitmap with ScreenOrderedDither */
};

enum ProcessParam {
    ProcessParamAngle,
    ProcessParamWidth,
    ProcessParamHeight,
    ProcessParamIntensity,
    ProcessParamResize,
    ProcessParamBits,
    ProcessParamCount
};

/* `params` is indexed by ProcessParam, and may be NULL for an operation that takes none. An unknown operation does
 * nothing, and its number is the result. */
int MV_API MV_ProcessBitmap(BitmapRecord* bitmap, int operation, const int* params);

MV_END_DECLS

#endif
