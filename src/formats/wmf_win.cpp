#include "formats/wmf.h"

namespace mivo {

void PlayMetafile(ByteView metafile, const MetafileWindow& window, BitmapRecord& bitmap) {
    const UniqueHandle<HMETAFILE, DeleteMetaFile> handle(SetMetaFileBitsEx(metafile.size(), metafile.data()));
    Require(handle != nullptr, ErrBadFormat);
    const UniqueHandle<HDC, MV_DeleteMivoDC> device(MV_CreateMivoDC(&bitmap));
    const HDC dc = &Required(device.get(), ErrNotSupported);

    // Anisotropic, so that the window fills the bitmap also where the two resolutions differ.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, window.origin.x, window.origin.y, nullptr);
    SetWindowExtEx(dc, window.extent.x, window.extent.y, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetViewportExtEx(dc, bitmap.Width, bitmap.Height, nullptr);
    PlayMetaFile(dc, handle.get());
    GdiFlush();
}

}  // namespace mivo
