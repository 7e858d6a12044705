/*
 * Answers the few system calls with fixed results, apart from MulDiv, which calculates, and the
 * reported platform, which follows the environment at each call.
 */
#include <windows.h>

#include <cstdlib>

BOOL GetVersionExA(OSVERSIONINFOA* version) {
    const bool win32s = std::getenv("MIVO_WIN32S") != nullptr;
    version->dwPlatformId = win32s ? VER_PLATFORM_WIN32s : VER_PLATFORM_WIN32_NT;
    version->dwMajorVersion = win32s ? 3 : 6;
    version->dwMinorVersion = win32s ? 10 : 1;
    return TRUE;
}

// Rounds halves away from zero; -1 for a zero denominator or a result that does not fit.
int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const int64_t product = int64_t{number} * numerator;
    // Widened before std::abs, since the magnitude of INT_MIN does not fit an int.
    const int64_t divisor = std::abs(int64_t{denominator});
    // 5 * 1 / 2 gives (5 + 1) / 2 = 3, and the sign put back below makes -5 give -3.
    const int64_t size = (std::abs(product) + divisor / 2) / divisor;
    if (size > INT32_MAX) return -1;
    return (product < 0) == (denominator < 0) ? size : -size;
}

int MessageBoxA(HWND, LPCSTR, LPCSTR, UINT) {
    return IDOK;
}

HMODULE LoadLibraryA(LPCSTR) {
    return nullptr;
}

FARPROC GetProcAddress(HMODULE, LPCSTR) {
    return nullptr;
}

BOOL FreeLibrary(HMODULE) {
    return FALSE;
}
