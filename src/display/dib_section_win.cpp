// A device context over a bitmap's own storage.
#include "core/lines.h"
#include "core/progress.h"
#include "display/gdi_win.h"

namespace mivo {
namespace {

// Win32s lacks the function, and would not load a DLL that imported it.
auto* FindCreateDibSection() {
    const FARPROC found = settings.win32s ? nullptr : GetProcAddress(GetModuleHandleA("GDI32"), "CreateDIBSection");
    Require(found != nullptr, ErrNotSupported);
    return reinterpret_cast<decltype(&CreateDIBSection)>(found);
}

// Once the pixels are mapped and no callback can interfere, nothing stops this half way.
void ArrangeAsDib(BitmapRecord& bitmap) {
    const WholeImage image(bitmap);
    if (bitmap.ViewPerspective != ViewBottomUp) {
        const SuspendedProgress quiet;
        Check(MV_FlipBitmap(&bitmap));
        bitmap.ViewPerspective = ViewBottomUp;
    }
    if (IsDirectDepth(bitmap.BitsPerPixel) && OrderOf(bitmap) == OrderRgb) {
        for (int row = 0; row < bitmap.Height; ++row) {
            SwapRedBlue(ByteSpan(image.Row(row), bitmap.BytesPerLine), bitmap.Width, bitmap.BitsPerPixel);
        }
        bitmap.ColourOrder = OrderBgr;
    }
}

OwnedDc CreateDcOver(BitmapRecord& bitmap) {
    const auto createDibSection = FindCreateDibSection();
    OwnedDc dc(CreateCompatibleDC(WindowDc()));
    Require(dc != nullptr, ErrNoMemory);
    const DibInfo info = DibInfoOf(bitmap);
    ArrangeAsDib(bitmap);
    void* pixels = nullptr;
    OwnedDdb section(createDibSection(dc.get(), info.Get(), DIB_RGB_COLORS, &pixels, bitmap.StorageHandle, 0));
    Require(section && SelectObject(dc.get(), section.get()), ErrNoMemory);
    std::ignore = section.release();  // MV_DeleteMivoDC finds it in the device context
    return dc;
}

}  // namespace
}  // namespace mivo

using namespace mivo;

HDC MV_API MV_CreateMivoDC(BitmapRecord* bitmap) {
    return GuardOr<HDC>(nullptr, [&] { return CreateDcOver(Allocated(bitmap)).release(); });
}

int MV_API MV_DeleteMivoDC(HDC dc) {
    if (!dc) return FALSE;
    const OwnedDdb standIn(CreateBitmap(1, 1, 1, 1, nullptr));
    DeleteObject(SelectObject(dc, standIn.get()));
    return DeleteDC(dc);
}
