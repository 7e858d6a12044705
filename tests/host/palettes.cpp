/*
 * Models GDI palettes and a true-colour screen device with plain heap objects. A handle is the
 * pointer to its object, so the palette calls reach the entries directly through it. Objects are
 * entered in the ledger when made and struck off just before they are freed, so a test can tell
 * what is still alive. Palettes come from CreatePalette and end in DeleteObject; devices come from
 * GetDC and end in ReleaseDC.
 */
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/ledger.h"

using namespace mivo::test;

struct PaletteHandle {
    std::vector<PALETTEENTRY> entries;
};

struct DeviceHandle {};

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palNumEntries == 0 || !ledger::MayAllocate(0)) return nullptr;
    const PALETTEENTRY* entries = palette->palPalEntry;
    auto* made = new PaletteHandle{{entries, entries + palette->palNumEntries}};
    ledger::Made(Resource::GdiObject, made);
    return made;
}

UINT GetPaletteEntries(HPALETTE palette, UINT first, UINT count, PALETTEENTRY* entries) {
    if (!palette) return 0;
    const UINT size = palette->entries.size();
    // Without a buffer, or with a count of zero, the call only asks for the size, even when first
    // lies past the end.
    if (!entries || count == 0) return size;
    if (first >= size) return 0;
    // As first is below size, the subtraction cannot wrap: 5 entries asked for from index 8 of 10
    // give 2.
    count = std::min(count, size - first);
    std::copy_n(palette->entries.begin() + first, count, entries);
    return count;
}

UINT SetPaletteEntries(HPALETTE palette, UINT first, UINT count, const PALETTEENTRY* entries) {
    if (!palette || first >= palette->entries.size()) return 0;
    count = std::min<UINT>(count, palette->entries.size() - first);
    std::copy_n(entries, count, palette->entries.begin() + first);
    return count;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
    if (!palette) return 0;
    const auto distance = [color](PALETTEENTRY entry) {
        const int red = entry.peRed - GetRValue(color);
        const int green = entry.peGreen - GetGValue(color);
        const int blue = entry.peBlue - GetBValue(color);
        return red * red + green * green + blue * blue;
    };
    // Of several equally near entries the one with the lowest index wins.
    return std::ranges::min_element(palette->entries, {}, distance) - palette->entries.begin();
}

int GetObjectA(HGDIOBJ object, int size, LPVOID description) {
    if (!object || (description && size < sizeof(WORD))) return 0;
    // The number of entries came from a WORD in CreatePalette and no call here changes it, so it
    // fits.
    const WORD count = static_cast<HPALETTE>(object)->entries.size();
    if (description) std::memcpy(description, &count, sizeof count);
    return sizeof count;
}

BOOL DeleteObject(HGDIOBJ object) {
    ledger::Gone(Resource::GdiObject, object);
    delete static_cast<HPALETTE>(object);
    return object != nullptr;
}

HDC GetDC(HWND) {
    auto* device = new DeviceHandle;
    ledger::Made(Resource::DeviceContext, device);
    return device;
}

int ReleaseDC(HWND, HDC device) {
    ledger::Gone(Resource::DeviceContext, device);
    delete device;
    return device != nullptr;
}

int GetDeviceCaps(HDC device, int index) {
    if (!device) return 0;
    switch (index) {
        case BITSPIXEL: return 32;
        case PLANES: return 1;
        // With 32 bits to a pixel there is no meaningful count of colours, which GDI expresses as
        // -1.
        case NUMCOLORS: return -1;
        case NUMRESERVED: return 20;
        case LOGPIXELSX:
        case LOGPIXELSY: return 96;
        default: return 0;
    }
}

UINT GetSystemPaletteEntries(HDC, UINT, UINT, PALETTEENTRY*) {
    return 0;
}
