/* The version, and the settings that hold for the whole process. */
#ifndef MIVO_LIBRARY_H
#define MIVO_LIBRARY_H

#include "base.h"

MV_BEGIN_DECLS

/* ---- Version ---- */

typedef struct VersionRecord {
    char Product[60];
    int Level;
    int Major;
    int Minor;
    char BuildDate[16];
    char BuildTime[16];
} VersionRecord;

MV_ASSERT_SIZE(VersionRecord, 104);
MV_ASSERT_OFFSET(VersionRecord, Level, 60);
MV_ASSERT_OFFSET(VersionRecord, BuildDate, 72);

/* Fills the record with the library's name and version. */
int MV_API MV_VersionInfo(VersionRecord* version);

/* ---- Progress ---- */

/* Called by long operations with 0 first and then with a rising percentage. Any result but StatusOk stops the
 * operation, which cleans up and returns that result. */
typedef int(MV_CDECL* StatusCallback)(int percent);

/* Installs the callback, or none for NULL, and returns the one before. */
StatusCallback MV_API MV_SetStatusCallBack(StatusCallback callback);

/* Returns `lines`, or ErrBadParameter below 1. No operation depends on it. */
int MV_API MV_SetCallbackLine(int lines);

/* ---- Defaults and options ---- */

/* Sets the DitherMethod that new records get; DitherOrdered at first. */
int MV_API MV_DefaultDithering(int method);

/* TiffOptionsRecord.OptFlags */
enum TiffOptionFlag {
    TiffOptFillOrderLsb = 0x1, /* write T.4 and T.6 pages least significant bit first */
    TiffOptNoSubfileType = 0x2 /* write no SubfileType tag; set at first */
};

/* Despite its name, the resolution holds for every new bitmap and the page for every format that has pages. */
typedef struct TiffOptionsRecord {
    int OptXResolution; /* dots per inch; 0 stands for 150 */
    int OptYResolution;
    int OptFlags;
    int Reserved1;
    int OptPage; /* the page to read, from 1 (0 is the first page too); from 2 on, saving appends a page */
    int Reserved2[121];
} TiffOptionsRecord;

MV_ASSERT_SIZE(TiffOptionsRecord, 504);
MV_ASSERT_OFFSET(TiffOptionsRecord, OptPage, 16);

/* Sets all the options. ErrBadParameter for a negative resolution or page. */
int MV_API MV_SetTIFFOption(const TiffOptionsRecord* options);

/* Sets the resolution alone. */
void MV_API MV_SetTIFFXYResolution(int x, int y);

/* ---- File access ---- */

/* The flags and permissions that FileIoOpen is given; the values are those of the C runtime's _open. */
enum OpenFlag {
    OpenReadOnly = 0,
    OpenWriteOnly = 1,
    OpenReadWrite = 2,
    OpenAppend = 0x8, /* a page is to be added; the library still seeks, and writes must go where it has sought */
    OpenCreate = 0x100,
    OpenTruncate = 0x200,
    OpenBinary = 0x8000
};
enum OpenPermission { PermitWrite = 0x80, PermitRead = 0x100 };
enum SeekOrigin { SeekStart = 0, SeekCurrent = 1, SeekEnd = 2 };

typedef int(MV_CDECL* FileIoOpen)(const char* name, int flags, int permission); /* a handle; negative on failure */
typedef int(MV_CDECL* FileIoRead)(int handle, void* buffer, int count);         /* bytes read, or -1 */
typedef int(MV_CDECL* FileIoWrite)(int handle, const void* buffer, int count);  /* bytes written, or -1 */
typedef int(MV_CDECL* FileIoSeek)(int handle, int offset, int origin);          /* the new position, or -1 */
typedef int(MV_CDECL* FileIoClose)(int handle);                                 /* 0, or -1 */

/* Sends all access to image files through the caller's functions. NULL restores that function's default, whose handles
 * are Windows file handles. The temporary files that hold bitmaps never go through these. */
void MV_API MV_RedirectIO(FileIoOpen open, FileIoRead read, FileIoWrite write, FileIoSeek seek, FileIoClose close);

MV_END_DECLS

#endif
