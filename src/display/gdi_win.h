// Owners of GDI objects and selections, and the calls that the files with a real device share.
#pragma once

#include "display/painter.h"

namespace mivo {

using OwnedDc = UniqueHandle<HDC, DeleteDC>;
using OwnedDdb = UniqueHandle<HBITMAP, DeleteObject>;

enum class Realize { Foreground, Background };

// Selects and realises a palette for a scope. A null palette leaves the device context alone.
class SelectedPalette : Pinned {
public:
    SelectedPalette(HDC dc, HPALETTE palette, Realize realize = Realize::Foreground)
        : dc_(dc),
          before_(palette ? SelectPalette(dc, palette, realize == Realize::Background) : nullptr),
          changed_(before_ ? RealizePalette(dc) : 0) {}
    ~SelectedPalette() {
        if (before_) SelectPalette(dc_, before_, TRUE);
    }

    // Whether realising it changed any entry.
    bool ChangedEntries() const { return changed_ != 0 && changed_ != GDI_ERROR; }

private:
    HDC dc_;
    HPALETTE before_;
    UINT changed_;
};

// Copies a Painter's bands to a device.
struct DeviceSink {
    HDC dc;
    DWORD rop = SRCCOPY;

    void operator()(const Band& band) const;
};

OwnedDdb ConvertToDdb(HDC dc, BitmapRecord& bitmap);
void ConvertFromDdb(HDC dc, BitmapRecord& bitmap, HBITMAP ddb, HPALETTE palette);

}  // namespace mivo
