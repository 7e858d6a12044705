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

/* Writes 1, 4, 8 or 24 bits, uncompressed. A `kind` that is no BmpKind is taken as a FileFormat. */
int MV_API MV_SaveBMPBitmap(const char* fileName, BitmapRecord* bitmap, int bits, int kind);

/* ---- GIF ---- */

/* Read the first image, at 1, 4 or 8 bits; one without a colour table is grey. MV_LoadGIFFile delivers an interlaced
 * image pass by pass and sets BmpFlagInterlaced, unless it has to scale it; a callback's result of 2 does not stop
 * those passes. Corrupt codes give ErrBadCodeData. */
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

MV_END_DECLS

#endif
