/* The JPEG family: JFIF, JPEG in TIFF and the library's own container. MV_LoadFile and MV_SaveFile read and write them;
 * here are compression into memory, and stamps.
 *
 * They are saved at 24 bits, or at 8 as grey. The quality is a factor on the quantisation tables of T.81 Annex K, where
 * 50 leaves them as they are: the larger it is, the coarser the picture and the smaller the file. JFIF and TIFF take 2
 * to 255. The container takes 0 to 100, choosing the chroma sampling itself; 101 to 255, which store only every second
 * line; and the presets -1 (finest) to -9, of which -7 to -9 do the same. Anything else is ErrQuality.
 *
 * One JPEG-family operation runs at a time. A load, save or stamp call made during a compress-buffer run, or from the
 * callback of another, gives ErrJpegBusy and disturbs nothing. MV_FileInfo works at any time.
 */
#ifndef MIVO_JPEG_H
#define MIVO_JPEG_H

#include "bitmap.h"

MV_BEGIN_DECLS

enum CompressionType {
    CompressContainer = 0,
    CompressJfif = 1,
    CompressTiffJpeg = 2,
    CompressJfif2x2 = 3, /* chroma halved both ways */
    CompressTiffJpeg2x2 = 4,
    CompressJfif2x1 = 5, /* chroma halved horizontally */
    CompressTiffJpeg2x1 = 6
};

/* ---- Compressing strip by strip: one start, the strips from the top down, one end ---- */

/* Receives the next `count` bytes of the stream, in the run's output buffer: whenever that is full, after the
 * container's header, and after the last line. Any result but StatusOk stops the run and is the result of the call.
 *
 * A TIFF stream ends with two further pieces of 4 bytes (smaller ones if the output buffer is), the offset and the
 * length of its coded data. They are the values of the TileOffsets and TileByteCounts entries, which belong at bytes
 * 186 and 198. A stream in which they are left at the end has a length of 0 there, which this library reads as "to the
 * end of the file". */
typedef int(MV_CDECL* CompressBufferCallback)(BitmapRecord* bitmap, unsigned char* buffer, unsigned int count,
                                              void* userData);

/* Starts a run. The record only describes the picture: its size and resolution, a depth of 8 (grey), 16, 24 or 32 bits
 * (else ErrBadParameter), ViewTopDown and, above 8 bits, OrderBgr (else ErrBadImageSize). A `type` that is not a
 * CompressionType is ErrBadParameter. `stripBytes` and `outputSize` of 0 are ErrBadImageSize; otherwise `stripBytes`
 * must hold a multiple of 8 lines, or of 16 where only every second is stored (else ErrBadImageSize, and
 * ErrJpegBandSize where it holds no whole line). The output buffer is the library's until the run is ended. */
int MV_API MV_StartCompressBuffer(BitmapRecord* bitmap, CompressBufferCallback callback, unsigned int stripBytes,
                                  unsigned int outputSize, unsigned char* output, unsigned int type, int quality,
                                  void* userData);

/* Compresses the next strip, whose lines are not padded. Of the last strip only the picture's lines are read. A NULL
 * strip gives ErrNoMemory. ErrJpegNotRunning without a run, after its last line and after a failure. */
int MV_API MV_CompressBuffer(const void* strip);

/* Ends the run, also after a failure. ErrJpegRowsMissing if the stream is incomplete, ErrJpegNotRunning without a run.
 */
int MV_API MV_EndCompressBuffer(void);

/* ---- Stamps: thumbnails that can be shown without decoding the picture ---- */

enum StampPalette { StampOptimisedPalette = 0, StampFixedPalette = 1 };

/* Saves the bitmap, in grey if its palette is, with a stamp of 8 or 24 bits (else ErrBadParameter). A stamp has 1 to
 * 255 pixels a side and must fit a JPEG segment, as 254 x 254 at 8 bits and 147 x 147 at 24 do (else ErrBadImageSize).
 * The TIFF types have no stamps: ErrNotSupported. A NULL bitmap or name is ErrBadParameter. */
int MV_API MV_CompressBitmapWithStamp(BitmapRecord* bitmap, const char* fileName, unsigned int type, int quality,
                                      int stampWidth, int stampHeight, int stampBits, int stampPalette);

/* Reads a file's stamp, or the thumbnail of its JFIF segment, into a newly allocated top-down bitmap: 8 bits, or 24 in
 * OrderBgr. What the record held is not freed: once the file is open it counts as having no storage, also after a
 * failure. ErrJpegNoStamp if there is none. */
int MV_API MV_GetCompressFileStamp(const char* fileName, BitmapRecord* bitmap);

MV_END_DECLS

#endif
