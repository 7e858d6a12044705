// Our stand-in for the little of Windows that the library needs outside GDI and USER, so that the same sources
// run on Linux under the sanitizers, the fuzzers and the benchmark. Sizes of integers are those of 32-bit Windows.
#pragma once

#include <stddef.h>
#include <stdint.h>

#define __stdcall
#define __cdecl
#define WINAPI
#define CALLBACK
#define FALSE 0
#define TRUE 1
#define MAX_PATH 260

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using SHORT = int16_t;
using INT = int;
using UINT = unsigned;
using LONG = int32_t;
using ULONG = uint32_t;
using SIZE_T = size_t;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LPVOID = void*;
using LPCVOID = const void*;
using LPSTR = char*;
using LPCSTR = const char*;
using COLORREF = DWORD;
using FARPROC = INT_PTR (*)();

using HFILE = int;
using HANDLE = void*;
using HGLOBAL = void*;
using HGDIOBJ = void*;
using HBITMAP = struct BitmapHandle*;
using HDC = struct DeviceHandle*;
using HINSTANCE = struct ModuleHandle*;
using HMODULE = HINSTANCE;
using HPALETTE = struct PaletteHandle*;
using HWND = struct WindowHandle*;

#define LOBYTE(value) ((BYTE)(value))
// The cast drops what lies above the second byte, so 0x123456 gives 0x34.
#define HIBYTE(value) ((BYTE)((value) >> 8))
#define LOWORD(value) ((WORD)(value))
#define HIWORD(value) ((WORD)((value) >> 16))
// Red lies in the lowest byte, so RGB(248, 128, 0) is 0x0080F8. Each part is cut to a byte first
// and cannot spill into its neighbour: 256 counts as 0.
#define RGB(red, green, blue) ((COLORREF)((BYTE)(red) | (BYTE)(green) << 8 | (BYTE)(blue) << 16))
// The top byte tells the kinds of COLORREF apart: 0 for a plain colour, 1 for a palette index and
// 2 for a colour to be matched in the palette.
#define PALETTERGB(red, green, blue) (0x02000000 | RGB(red, green, blue))
#define PALETTEINDEX(index) ((COLORREF)(0x01000000 | (WORD)(index)))
// The three getters ignore the top byte, so they read a PALETTERGB value just like a plain RGB
// one.
#define GetRValue(color) ((BYTE)(color))
#define GetGValue(color) ((BYTE)((color) >> 8))
#define GetBValue(color) ((BYTE)((color) >> 16))
// Goes through intptr_t so that all bits of the pointer are set, whether it has 32 or 64.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

// For the bitmap window's header and its arithmetic.
#define WM_USER 0x400
#define WS_HSCROLL 0x100000
#define WS_VSCROLL 0x200000
// The values come from the order: SB_HORZ is 0 and SB_VERT is 1.
enum { SB_HORZ, SB_VERT };
// These count from 0 for SB_LINEUP to 8 for SB_ENDSCROLL, the numbers Windows uses, so a name may
// not be moved or put in between.
enum {
    SB_LINEUP,
    SB_LINEDOWN,
    SB_PAGEUP,
    SB_PAGEDOWN,
    SB_THUMBPOSITION,
    SB_THUMBTRACK,
    SB_TOP,
    SB_BOTTOM,
    SB_ENDSCROLL
};

struct POINT {
    LONG x, y;
};

// By the custom of Windows, right and bottom lie just outside the rectangle, so the width is right
// - left.
struct RECT {
    LONG left, top, right, bottom;
};

// Blue comes first here and red first in PALETTEENTRY, so entries cannot be copied from one to the
// other as raw bytes.
struct RGBQUAD {
    BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};

// Bytes only, so the size is 3 with no padding, as the colour table behind a BITMAPCOREHEADER
// needs.
struct RGBTRIPLE {
    BYTE rgbtBlue, rgbtGreen, rgbtRed;
};

// 12 bytes without padding. The sizes are unsigned 16-bit numbers, unlike the signed 32-bit ones
// of BITMAPINFOHEADER.
struct BITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth, bcHeight, bcPlanes, bcBitCount;
};

// 40 bytes without padding. Both kinds of header begin with their own size, so that first DWORD,
// 12 or 40, tells a reader which one it has. A negative biHeight means that the top line comes
// first.
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth, biHeight;
    WORD biPlanes, biBitCount;
    DWORD biCompression, biSizeImage;
    LONG biXPelsPerMeter, biYPelsPerMeter;
    DWORD biClrUsed, biClrImportant;
};

// The array of one marks where a colour table of any length begins: n colours take 40 + 4 * n
// bytes, so sizeof is right for a single colour only.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct PALETTEENTRY {
    BYTE peRed, peGreen, peBlue, peFlags;
};

// Entries run on past the declared one: n of them take 4 + 4 * n bytes. CreatePalette reads
// palNumEntries of them, so the caller's memory must reach that far.
struct LOGPALETTE {
    WORD palVersion, palNumEntries;
    PALETTEENTRY palPalEntry[1];
};

// The pointers and RegionSize are as wide as those of the host, so in a 64-bit build the offsets
// differ from those of 32-bit Windows.
struct MEMORY_BASIC_INFORMATION {
    LPVOID BaseAddress, AllocationBase;
    DWORD AllocationProtect;
    SIZE_T RegionSize;
    DWORD State, Protect, Type;
};

// Five DWORDs and 128 characters make 148 bytes. GetVersionExA here fills in the platform and the
// two version numbers and leaves the other fields as they were.
struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize, dwMajorVersion, dwMinorVersion, dwBuildNumber, dwPlatformId;
    char szCSDVersion[128];
};

constexpr DWORD DLL_PROCESS_DETACH = 0, DLL_PROCESS_ATTACH = 1, DLL_THREAD_ATTACH = 2, DLL_THREAD_DETACH = 3;
constexpr DWORD VER_PLATFORM_WIN32s = 0, VER_PLATFORM_WIN32_WINDOWS = 1, VER_PLATFORM_WIN32_NT = 2;

// GMEM_FIXED is no bit that could be tested: a block is fixed when GMEM_MOVEABLE is absent.
// GMEM_SHARE and GMEM_DDESHARE are two names for one bit.
constexpr UINT GMEM_FIXED = 0, GMEM_MOVEABLE = 0x2, GMEM_ZEROINIT = 0x40, GMEM_SHARE = 0x2000, GMEM_DDESHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT, GPTR = GMEM_FIXED | GMEM_ZEROINIT;
constexpr DWORD PAGE_READWRITE = 0x4, SEC_COMMIT = 0x8000000, MEM_COMMIT = 0x1000, MEM_FREE = 0x10000,
                MEM_MAPPED = 0x40000;
constexpr DWORD FILE_MAP_WRITE = 0x2, FILE_MAP_READ = 0x4, FILE_MAP_ALL_ACCESS = 0xF001F;

constexpr DWORD GENERIC_READ = 0x80000000, GENERIC_WRITE = 0x40000000, FILE_SHARE_READ = 1, FILE_SHARE_WRITE = 2;
constexpr DWORD CREATE_NEW = 1, CREATE_ALWAYS = 2, OPEN_EXISTING = 3, OPEN_ALWAYS = 4, TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1, FILE_ATTRIBUTE_NORMAL = 0x80, FILE_ATTRIBUTE_TEMPORARY = 0x100;
constexpr DWORD FILE_BEGIN = 0, FILE_CURRENT = 1, FILE_END = 2, INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
constexpr HFILE HFILE_ERROR = -1;

constexpr int BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;
constexpr int PC_RESERVED = 1, PC_EXPLICIT = 2, PC_NOCOLLAPSE = 4;
// GetDeviceCaps answers 0 for RASTERCAPS and SIZEPALETTE, so the RC_PALETTE bit is absent and code
// that asks takes the path of a screen without a palette.
constexpr int BITSPIXEL = 12, PLANES = 14, NUMCOLORS = 24, RASTERCAPS = 38, SIZEPALETTE = 104, NUMRESERVED = 106;
constexpr int TECHNOLOGY = 2, LOGPIXELSX = 88, LOGPIXELSY = 90;
constexpr int RC_PALETTE = 0x100, DT_METAFILE = 5;
// The top byte of 0xFF sets it apart from whatever RGB, PALETTERGB and PALETTEINDEX can make.
constexpr UINT CLR_INVALID = 0xFFFFFFFF;

extern "C" {

BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

HGLOBAL GlobalAlloc(UINT flags, SIZE_T size);
HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T size, UINT flags);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);
HGLOBAL GlobalHandle(LPCVOID address);
SIZE_T GlobalSize(HGLOBAL block);

// Only whole views of mappings that no file backs.
HANDLE CreateFileMappingA(HANDLE file, void* security, DWORD protection, DWORD sizeHigh, DWORD size, LPCSTR name);
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offset, SIZE_T size);
BOOL UnmapViewOfFile(LPCVOID view);
// Only of the start of a view.
SIZE_T VirtualQuery(LPCVOID address, MEMORY_BASIC_INFORMATION* region, SIZE_T size);
BOOL CloseHandle(HANDLE handle);

// The handle of a file is its descriptor, so it fits an int.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD sharing, void* security, DWORD creation, DWORD flags, HANDLE model);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, DWORD* done, void* overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, DWORD* done, void* overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD origin);
BOOL SetEndOfFile(HANDLE file);
BOOL DeleteFileA(LPCSTR name);
DWORD GetTempPathA(DWORD size, LPSTR path);
UINT GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR name);

// Palettes are the only GDI objects, and the screen has true colour.
HPALETTE CreatePalette(const LOGPALETTE* palette);
UINT GetPaletteEntries(HPALETTE palette, UINT first, UINT count, PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT first, UINT count, const PALETTEENTRY* entries);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
int GetObjectA(HGDIOBJ object, int size, LPVOID description);
// The handle is cast straight to a palette although its type is void*, so only a handle from
// CreatePalette, or null, may be passed.
BOOL DeleteObject(HGDIOBJ object);
HDC GetDC(HWND window);
// Frees the device, so each one from GetDC may be released just once.
int ReleaseDC(HWND window, HDC device);
int GetDeviceCaps(HDC device, int index);
UINT GetSystemPaletteEntries(HDC device, UINT first, UINT count, PALETTEENTRY* entries);

// Reports Win32s when the environment has MIVO_WIN32S.
BOOL GetVersionExA(OSVERSIONINFOA* version);
// The failure value -1 is also a proper result, as for MulDiv(-1, 1, 1), so a caller has to rule
// out failure by its arguments.
int MulDiv(int number, int numerator, int denominator);

// Nothing is shown, and OK is pressed at once.
constexpr UINT MB_OK = 0;
constexpr int IDOK = 1;
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// No library is ever found.
HMODULE LoadLibraryA(LPCSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
}
