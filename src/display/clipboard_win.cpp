/*
 * Copies a bitmap to the clipboard as a palette, a DIB and a device-dependent bitmap, and pastes
 * one back from the same formats. Copy finishes all the data before it opens the clipboard, then
 * hands over each piece; Paste only borrows what it finds there.
 */
#include "display/gdi_win.h"

namespace mivo {
namespace {

class Clipboard : Pinned {
public:
    explicit Clipboard(HWND window) { Require(OpenClipboard(window), ErrBadParameter); }
    ~Clipboard() { CloseClipboard(); }

    // The clipboard owns what it has accepted.
    template <class Owner>
    void Put(UINT format, Owner data) const {
        // A format that was not asked for arrives as an empty owner and is skipped.
        if (!data) return;
        Require(SetClipboardData(format, data.get()) != nullptr, ErrBadParameter);
        // Let go only after the clipboard has accepted the data; when that fails, the owner still
        // frees it.
        std::ignore = data.release();
    }

    // The clipboard keeps ownership of the handle, so callers must not free it or use it after
    // closing.
    template <class Handle>
    Handle Get(UINT format) const {
        return IsClipboardFormatAvailable(format) ? static_cast<Handle>(GetClipboardData(format)) : nullptr;
    }
};

struct Formats {
    OwnedPalette palette;
    OwnedGlobal dib;
    OwnedDdb ddb;
};

Formats MakeFormats(HWND window, BitmapRecord& bitmap, int flags) {
    const WindowDc dc(window);
    // Only the palette and the device-dependent bitmap need a device context; a DIB alone can be
    // made without one.
    Require(dc || !(flags & (ClipPalette | ClipBitmap)), ErrBadParameter);
    Formats formats;
    // The inner Guard catches every failure, so that the caller gets ErrNoMemory whatever the
    // cause.
    const int status = Guard([&] {
        if (flags & ClipPalette) formats.palette = CreatePaintPalette(bitmap, ChoosePaintDepth(dc, bitmap));
        if (flags & ClipDib) formats.dib = ConvertToDib(bitmap);
        if (flags & ClipBitmap) formats.ddb = ConvertToDdb(dc, bitmap);
    });
    Require(status == StatusOk, ErrNoMemory);
    return formats;
}

// All is made first, so that a failure leaves the clipboard as it was.
void Copy(HWND window, BitmapRecord& bitmap, int flags) {
    Formats formats = MakeFormats(window, bitmap, flags);
    const Clipboard clipboard(window);
    if (flags & ClipEmptyFirst) EmptyClipboard();
    clipboard.Put(CF_PALETTE, std::move(formats.palette));
    clipboard.Put(CF_DIB, std::move(formats.dib));
    clipboard.Put(CF_BITMAP, std::move(formats.ddb));
}

void Paste(HWND window, BitmapRecord& bitmap) {
    const Clipboard clipboard(window);
    // A DIB is preferred because it brings its own colours; the other path needs a palette to read
    // the pixels with.
    if (HGLOBAL dib = clipboard.Get<HGLOBAL>(CF_DIB)) {
        ConvertFromPackedDib(bitmap, LockedGlobal(dib).Bytes());
        return;
    }
    HBITMAP ddb = clipboard.Get<HBITMAP>(CF_BITMAP);
    HPALETTE palette = clipboard.Get<HPALETTE>(CF_PALETTE);
    // Owns only the copy of the system palette; the clipboard's own palette is passed on without
    // being deleted.
    const OwnedPalette system = palette ? nullptr : CopySystemPalette();
    ConvertFromDdb(WindowDc(window), bitmap, ddb, palette ? palette : system.get());
}

}  // namespace
}  // namespace mivo

using namespace mivo;

int MV_API MV_CopyToClipboardExt(HWND window, BitmapRecord* bitmap, int flags) {
    return Guard([&] { Copy(window, Allocated(bitmap), flags); });
}

int MV_API MV_CopyToClipboard(HWND window, BitmapRecord* bitmap) {
    return MV_CopyToClipboardExt(window, bitmap, ClipEmptyFirst | ClipDib | ClipBitmap | ClipPalette) == StatusOk;
}

int MV_API MV_CopyFromClipboard(HWND window, BitmapRecord* bitmap) {
    return Guard([&] { Paste(window, Required(bitmap)); }) == StatusOk;
}

int MV_API MV_ClipboardReady() {
    return IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_BITMAP);
}
