/* Scanning through TWAIN. Each call loads TWAIN_32.DLL from the Windows directory, or gives ErrTwainNotAvailable, and
 * closes and frees it again. A TWAIN operation that fails gives the condition that the data source manager reports, as
 * one of the ErrTwain codes. The condition is asked of the manager, also when an operation on the source failed, and a
 * manager keeps only its own: a failure inside the source usually comes back as ErrTwainFailure. */
#ifndef MIVO_TWAIN_H
#define MIVO_TWAIN_H

#include "bitmap.h"

MV_BEGIN_DECLS

enum TwainFlag {
    TwainFlagShowUI = 0x1,       /* the source shows its dialog; one that cannot hide it shows it anyway */
    TwainFlagShowProgress = 0x2, /* the source keeps its progress indicators */
    TwainFlagNative = 0x4,       /* transfer as a DIB, not in strips; also used when the source refuses strips */
    TwainFlagMultiImage = 0x8    /* with a callback and the dialog: go on until the user closes it */
};

enum TwainPixelType { TwainPixelBlackWhite = 0, TwainPixelGrey = 1, TwainPixelRgb = 2, TwainPixelPalette = 3 };

/* What every acquisition asks of the source. A negative number leaves the source's own setting alone. */
typedef struct TwainProperties {
    char Manufacturer[34]; /* these three name the application to TWAIN */
    char ProductFamily[34];
    char ProductName[34];
    char SourceName[34]; /* in either case; empty for the default source */
    int TransferCount;   /* images to ask for when there is a callback */
    int PixelType;
    int BitDepth;
    int Resolution; /* dots per inch */
    int FrameLeft;  /* the area to scan, in 1/1440 inch */
    int FrameTop;
    int FrameWidth;
    int FrameHeight;
} TwainProperties;

MV_ASSERT_SIZE(TwainProperties, 168);
MV_ASSERT_OFFSET(TwainProperties, TransferCount, 136);

/* Receives each image, and owns it: the next one is built in the same record, which is not freed first. Any result but
 * StatusOk ends the acquisition, and is its result. */
typedef int(MV_CDECL* TwainImageCallback)(BitmapRecord* bitmap, void* userData);

/* Receives each source's name; `length` counts its terminator. Any result but StatusOk ends the walk. */
typedef int(MV_CDECL* TwainSourceCallback)(char* productName, int length, void* userData);

/* Acquires one image, or with a callback as many as come. What the record held is overwritten, not freed; it is
 * untouched when nothing is acquired (ErrTwainCancelled), and has no storage after a transfer in strips has failed.
 * A cancel differs between the two transfers. A native one that the source cancels (TWRC_CANCEL) skips that image,
 * so that when no other image comes the result is ErrTwainCancelled and the record is untouched. TWRC_CANCEL during a
 * transfer in strips fails it like any other refusal: the result is the manager's condition, usually ErrTwainFailure,
 * and the record has no storage.
 *
 * The call runs a message loop, so the application's windows go on working; a WM_QUIT ends it and is posted again.
 * A source that names no size, or sends a strip outside its image or its buffer, gives ErrBadImageSize; strips of other
 * than 1, 4, 8 or 24 bits per pixel give ErrBitsPerPixel. A native image is imported as by MV_ChangeFromDIB, with its
 * errors. A NULL record is ErrBadParameter. */
int MV_API MV_TwainAcquireExt(HWND window, BitmapRecord* bitmap, unsigned int flags, TwainImageCallback callback,
                              void* userData);

/* The same with the source's dialog and progress indicators, and no callback. */
int MV_API MV_TwainAcquire(HWND window, BitmapRecord* bitmap);

/* Lets the user choose the default source. ErrTwainCancelled when they do not. */
int MV_API MV_TwainSelect(HWND window);

/* Calls back for every installed source. A NULL callback is ErrBadParameter. */
int MV_API MV_TwainEnumSources(HWND window, TwainSourceCallback callback, void* userData);

/* Tries the properties on their source and keeps them for later acquisitions. In the record, those that the source
 * refuses become -1 and the others what it will really use. NULL forgets all properties. */
int MV_API MV_TwainSetProps(HWND window, TwainProperties* properties);

MV_END_DECLS

#endif
