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

MV_END_DECLS

#endif
