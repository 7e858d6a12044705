// Between the metafile format and GDI, which draws it.
#pragma once

#include "core/memory.h"

namespace mivo {

// The logical coordinates that are to fill the picture.
struct MetafileWindow {
    POINT origin{};
    POINT extent{};
};

// Makes the records of a metafile safe for GDI, which trusts what they say of their own size. Throws ErrBadFormat.
// When `scaled`, a record that asks for one pixel to the logical unit loses its effect.
void VetMetafile(Bytes& metafile, bool scaled);

// Draws over what the bitmap shows. Throws ErrBadFormat, or ErrNotSupported if GDI cannot draw into the bitmap.
void PlayMetafile(ByteView metafile, const MetafileWindow& window, BitmapRecord& bitmap);

// The record functions, as [MS-WMF] 2.1.1.1 numbers them.
enum MetafileFunction : uint16_t {
    MetaEnd = 0x0000,
    MetaRealizePalette = 0x0035,
    MetaSetPaletteEntries = 0x0037,
    MetaCreatePalette = 0x00F7,
    MetaSetMapMode = 0x0103,
    MetaInvertRegion = 0x012A,
    MetaPaintRegion = 0x012B,
    MetaSelectClipRegion = 0x012C,
    MetaSelectObject = 0x012D,
    MetaDibCreatePatternBrush = 0x0142,
    MetaDeleteObject = 0x01F0,
    MetaCreatePatternBrush = 0x01F9,
    MetaSetWindowOrg = 0x020B,
    MetaSetWindowExt = 0x020C,
    MetaSetViewportExt = 0x020E,
    MetaFillRegion = 0x0228,
    MetaSelectPalette = 0x0234,
    MetaPolygon = 0x0324,
    MetaPolyline = 0x0325,
    MetaFrameRegion = 0x0429,
    MetaAnimatePalette = 0x0436,
    MetaTextOut = 0x0521,
    MetaPolyPolygon = 0x0538,
    MetaEscape = 0x0626,
    MetaCreateRegion = 0x06FF,
    MetaBitBlt = 0x0922,
    MetaDibBitBlt = 0x0940,
    MetaExtTextOut = 0x0A32,
    MetaStretchBlt = 0x0B23,
    MetaDibStretchBlt = 0x0B41,
    MetaSetDibToDevice = 0x0D33,
    MetaStretchDib = 0x0F43,
};

enum MetafileMapMode : uint16_t { MapText = 1, MapAnisotropic = 8 };

// Sizes in a metafile count words of 16 bits.
inline constexpr int kMetaHeaderWords = 9;
inline constexpr int kRecordHeaderWords = 3;
inline constexpr int kMetaSizeOffset = 6;

}  // namespace mivo
