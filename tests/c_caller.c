/* The header is plain C89, and with the import library it is all that a caller needs. */
#include <mivo.h>

int main(void) {
    const COLORREF orange = RGB(255, 128, 0);
    BitmapRecord original;
    BitmapRecord copy;

    if (MV_CreateBitmap(&original, AllocTypeDefault, 5, 3, 24, OrderBgr, NULL, ViewBottomUp) != StatusOk) return 1;
    if (MV_FillBitmap(&original, orange) != StatusOk) return 2;
    if (MV_CopyBitmap(&copy, &original) != StatusOk) return 3;
    MV_FreeBitmap(&original);
    if (MV_GetPixelColor(&copy, 2, 4) != orange) return 4;
    MV_FreeBitmap(&copy);
    return 0;
}
