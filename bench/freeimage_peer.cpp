/*
 * Loads and saves BMPs in memory through FreeImage, whose bitmaps leave here as PeerDib, a type
 * that is never defined and only stands for FIBITMAP in casts.
 */
#include "freeimage_peer.h"

#include <FreeImage.h>

namespace mivo::bench {
namespace {

FIBITMAP* Dib(const PeerDib& dib) {
    return reinterpret_cast<FIBITMAP*>(const_cast<PeerDib*>(&dib));
}

}  // namespace

void UnloadDib::operator()(PeerDib* dib) const {
    FreeImage_Unload(Dib(*dib));
}

OwnedDib LoadPeerBmp(std::span<const uint8_t> file) {
    FIMEMORY* memory = FreeImage_OpenMemory(const_cast<BYTE*>(file.data()), static_cast<DWORD>(file.size()));
    FIBITMAP* dib = FreeImage_LoadFromMemory(FIF_BMP, memory);
    FreeImage_CloseMemory(memory);
    // A failed load gives a null OwnedDib, for which unique_ptr does not call UnloadDib.
    return OwnedDib(reinterpret_cast<PeerDib*>(dib));
}

std::span<const uint8_t> PeerRows(const PeerDib& dib) {
    // The span points into the bitmap, so it is valid only while the bitmap lives.
    return {FreeImage_GetBits(Dib(dib)), size_t{FreeImage_GetPitch(Dib(dib))} * FreeImage_GetHeight(Dib(dib))};
}

size_t SavePeerBmp(const PeerDib& dib, std::vector<uint8_t>* copy) {
    FIMEMORY* memory = FreeImage_OpenMemory();
    BYTE* bytes = nullptr;
    DWORD size = 0;
    const bool saved =
        FreeImage_SaveToMemory(FIF_BMP, Dib(dib), memory) && FreeImage_AcquireMemory(memory, &bytes, &size);
    // The bytes belong to the memory stream, so they are copied before it is closed.
    if (saved && copy) copy->assign(bytes, bytes + size);
    FreeImage_CloseMemory(memory);
    return saved ? size : 0;
}

}  // namespace mivo::bench
