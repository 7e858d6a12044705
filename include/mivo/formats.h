/* The calls for single raster formats. See mivo/files.h for what their loaders have in common. */
#ifndef MIVO_FORMATS_H
#define MIVO_FORMATS_H

#include "files.h"

MV_BEGIN_DECLS

/* ---- BMP ---- */

enum BmpKind { BmpKindWindows = 1, BmpKindOs2 = 2, BmpKindOs2v2 = 3 };

/* Read 1, 4, 8 and 24 bits, plain or run-length coded. The bitmap of MV_LoadBMPBitmap is in B,G,R order. */
int MV_API MV_LoadBMPFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData);
int MV_API MV_LoadBMPBitmap(const char* fileName, BitmapRecord* bitmap);

/* Writes 1, 4, 8 or 24 bits, uncompressed; 0 keeps the bitmap's depth and colours, and 1 bit is black and white. A
 * `kind` that is no BmpKind is taken as a FileFormat. */
int MV_API MV_SaveBMPBitmap(const char* fileName, BitmapRecord* bitmap, int bits, int kind);

/* ---- GIF ---- */

/* Read the first image, at 1, 4 or 8 bits; one without a colour table is grey. MV_LoadGIFFile delivers an interlaced
 * image pass by pass and sets BmpFlagInterlaced, unless it has to scale it; a callback's result of 2 does not stop
 * those passes. Corrupt codes give ErrBadCodeData, and so does a pixel beyond the colour table in use, after the rows
 * before its own. */
int MV_API MV_LoadGIFFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData);
int MV_API MV_LoadGIFBitmap(const char* fileName, BitmapRecord* bitmap);

/* Writes 8 bits. */
int MV_API MV_SaveGIFBitmap(const char* fileName, BitmapRecord* bitmap, int bits);

/* ---- PCX and DCX ---- */

/* Read 1, 4, 8, 24 and 32 bits; of a DCX file, page OptPage or else the last. MV_LoadPCXBitmap gives ErrNoMemory rather
 * than a bitmap that is kept in a temporary file. */
int MV_API MV_LoadPCXFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData);
int MV_API MV_LoadPCXBitmap(const char* fileName, BitmapRecord* bitmap);

/* Writes 1, 4, 8 or 24 bits. With an OptPage of 2 or more it adds a page, as SaveFlagAppend does: a PCX file becomes
 * a DCX file, and a file of another format is replaced by one. ErrWrite when there are 1023 pages already. */
int MV_API MV_SavePCXBitmap(const char* fileName, BitmapRecord* bitmap, int bits);

/* ---- TGA ---- */

/* Read 8, 16, 24 and 32 bits, plain or run-length coded; ErrTgaType for a variant that is not read. The file's origin
 * becomes DisplayX and DisplayY. With `bits` 24, MV_LoadTGAFile delivers 16 and 32 bits as 24. The bitmap of
 * MV_LoadTGABitmap is in B,G,R order. */
int MV_API MV_LoadTGAFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData);
int MV_API MV_LoadTGABitmap(const char* fileName, BitmapRecord* bitmap);

/* Writes 8, 16, 24 or 32 bits, uncompressed. */
int MV_API MV_SaveTGABitmap(const char* fileName, BitmapRecord* bitmap, int bits);

/* ---- GEM IMG ---- */

/* Read 1 and 4 bits. StatusFailed when a run passes the end of its row. */
int MV_API MV_LoadIMGFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData);
int MV_API MV_LoadIMGBitmap(const char* fileName, BitmapRecord* bitmap);

/* Writes 1 bit. */
int MV_API MV_SaveIMGBitmap(const char* fileName, BitmapRecord* bitmap);

/* ---- Microsoft Paint ---- */

/* Read versions 1 and 2. StatusFailed when a run passes the end of its row. */
int MV_API MV_LoadMSPFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData);
int MV_API MV_LoadMSPBitmap(const char* fileName, BitmapRecord* bitmap);

/* Writes version 2, at 1 bit. */
int MV_API MV_SaveMSPBitmap(const char* fileName, BitmapRecord* bitmap);

/* ---- WordPerfect graphics ---- */

/* Read the first bitmap, of 1, 4 or 8 bits. StatusFailed when a run passes the end of any row but the last. */
int MV_API MV_LoadWPGFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData);
int MV_API MV_LoadWPGBitmap(const char* fileName, BitmapRecord* bitmap);

/* Writes 1, 4 or 8 bits. */
int MV_API MV_SaveWPGBitmap(const char* fileName, BitmapRecord* bitmap, int bits);

/* ---- PICT ---- */

/* Read the pixel maps of a picture: 1, 4, 8, 24 or 32 bits, the last two in B,G,R order. Unless the record has storage
 * that they must fit, the rows are neither scaled, reordered nor dithered. */
int MV_API MV_LoadPCTFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData);
int MV_API MV_LoadPCTBitmap(const char* fileName, BitmapRecord* bitmap);

/* Writes 1, 4, 8 or 24 bits, up to 32767 pixels a side; at 24 bits, up to 8191 across. */
int MV_API MV_SavePCTBitmap(const char* fileName, BitmapRecord* bitmap, int bits);

/* ---- MacPaint ---- */

/* Read 576 x 720 pixels of 1 bit. A run that passes the end of its row gives StatusFailed. */
int MV_API MV_LoadMACFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData);
int MV_API MV_LoadMACBitmap(const char* fileName, BitmapRecord* bitmap);

/* Writes a copy that is stretched to 576 x 720 and dithered to black and white. The other ways of saving stretch too,
 * except from a row source, where any other size gives ErrBadImageSize. */
int MV_API MV_SaveMACBitmap(const char* fileName, BitmapRecord* bitmap);

/* ---- Sun raster ---- */

/* Read 1, 4, 8, 24 and 32 bits, plain or run-length coded; 32 bits become 24 when `bits` is 24. A run that passes the
 * end of the picture gives StatusFailed. */
int MV_API MV_LoadRASFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData);
int MV_API MV_LoadRASBitmap(const char* fileName, BitmapRecord* bitmap);

/* Writes the same depths, uncompressed. */
int MV_API MV_SaveRASBitmap(const char* fileName, BitmapRecord* bitmap, int bits);

/* ---- EPS ---- */

/* Read the TIFF preview of a file with a binary header, or else a simple text's picture in hexadecimal digits. */
int MV_API MV_LoadEPSFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData);
int MV_API MV_LoadEPSBitmap(const char* fileName, BitmapRecord* bitmap);

/* Writes the picture in grey. `bits` must be 8. */
int MV_API MV_SaveEPSBitmap(const char* fileName, BitmapRecord* bitmap, int bits);

/* ---- WMF ---- */

/* Has Windows draw a metafile on a new, white bitmap of 24 bits. When either resolution is 0 both are 96, as they are
 * for MV_LoadFile; the picture fills the bitmap also when they differ. The file is not opened through the functions of
 * MV_RedirectIO. ErrNotSupported on Win32s. */
int MV_API MV_LoadWMFBitmap(const char* fileName, BitmapRecord* bitmap, int dpiX, int dpiY);

/* Writes a placeable metafile that holds the picture at 8 or 24 bits, up to 32767 pixels a side. */
int MV_API MV_SaveWMFBitmap(const char* fileName, BitmapRecord* bitmap, int bits);

/* ---- Photo CD ----
 *
 * These need pcdlib32.dll, which is looked for once, at start-up: beside the program, in the system and Windows
 * folders and in the absolute folders of PATH, but never in the current directory. Without it no file is recognised,
 * and MV_GetPCDResolution and MV_LoadPCDFile give StatusFailed. It reads named files only, none in memory. */

/* Chooses the level of all later loads, from 0 (96 x 64) to 5 (3072 x 2048). An image that lacks it, and any image
 * before the first call, is loaded at the access library's own choice. */
int MV_API MV_SetPCDResolution(int level);

/* Sets six values: 1 for each level that the image has, and 0 for the others. ErrRead when it has none. */
int MV_API MV_GetPCDResolution(const char* fileName, int* available);

/* Read 8 or 24 bits, turned upright. StatusFailed when the access library fails to deliver a band of rows. */
int MV_API MV_LoadPCDFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData);
int MV_API MV_LoadPCDBitmap(const char* fileName, BitmapRecord* bitmap);

MV_END_DECLS

#endif
