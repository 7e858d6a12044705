/*
 * Paints bitmaps on a device context: whole, from rows that the caller holds, or piece by piece in
 * the order of an effect. The exported functions gather the rectangles and the device's clip box
 * in a Placement and give it to a Painter, whose bands a DeviceSink passes to StretchDIBits. The
 * entry points without a target rectangle work one out and forward to those that take one. An
 * effect that would need error diffusion dithers the whole bitmap to a copy first and paints the
 * pieces from that.
 */
#include <cmath>
#include <cstdlib>

#include "color/dither.h"
#include "core/progress.h"
#include "display/effects.h"
#include "display/gdi_win.h"

namespace mivo {
namespace {

constexpr int kLongestFastRow = 16384;  // bytes

// Whether a logical unit is a pixel of the device, so that its clip box bounds what a paint can change exactly.
bool MapsUnitsToPixels(HDC dc) {
    XFORM world{};
    // A world transform counts only in advanced mode. An offset of 3.0 keeps units on pixels, one
    // of 0.5 does not, and a transform that cannot be read is taken as moved.
    const bool moved = GetGraphicsMode(dc) == GM_ADVANCED &&
                       (!GetWorldTransform(dc, &world) || world.eM11 != 1 || world.eM12 != 0 || world.eM21 != 0 ||
                        world.eM22 != 1 || world.eDx != std::floor(world.eDx) || world.eDy != std::floor(world.eDy));
    return !moved && GetMapMode(dc) == MM_TEXT && !(GetLayout(dc) & LAYOUT_RTL);
}

// What the device can show, in logical units. A metafile is replayed on other devices later, so it has no limit.
std::optional<RECT> ShownOn(HDC dc) {
    const DWORD kind = GetObjectType(dc);
    if (kind == OBJ_METADC || kind == OBJ_ENHMETADC || !MapsUnitsToPixels(dc)) return std::nullopt;
    RECT box;
    // An empty clip region yields an empty rectangle, so nothing is painted. An error yields no
    // limit at all, so the paint goes ahead unclipped by this step.
    switch (GetClipBox(dc, &box)) {
        case NULLREGION: return RECT{};
        case SIMPLEREGION:
        case COMPLEXREGION: return box;
        default: return std::nullopt;
    }
}

// Only the target is copied. The other three rectangles stay pointers to the caller's, which must
// outlive the Placement.
Placement CheckedPlacement(HDC dc, const RECT* source, const RECT* sourceClip, const RECT* target,
                           const RECT* targetClip) {
    Require(dc && target, ErrBadParameter);
    return {*target, targetClip, source, sourceClip, ShownOn(dc)};
}

void PaintInPieces(BitmapRecord& bitmap, const Placement& placement, const DeviceSink& device, int effect) {
    // No painting reads the bit, but a status callback can.
    const int wasFast = MV_EnableFastPaint(bitmap.BytesPerLine <= kLongestFastRow);
    // Puts the caller's setting back however the scope is left, also when painting throws.
    const ScopeExit restore([&] { MV_EnableFastPaint(wasFast); });
    // One painter serves all the pieces, so its buffers and colour table are set up once. Its area
    // also tells ForEachPiece which parts can be seen.
    Painter painter(bitmap, ChoosePaintDepth(device.dc, bitmap), placement);
    ForEachPiece(effect, Clipped(placement.target, placement.targetClip), painter.Area(),
                 [&](const RECT& piece) { painter.Paint(piece, device); });
}

void PaintWithEffect(BitmapRecord& bitmap, const Placement& placement, const DeviceSink& device, int effect) {
    Require(IsPaintEffect(effect), ErrBadParameter);
    // ForEachPiece needs an area that is not empty, and leaving here also spares the dithering
    // below.
    if (RectIsEmpty(Clipped(placement.target, placement.targetClip))) return;
    const PaintDepth depth = ChoosePaintDepth(device.dc, bitmap);
    if (depth.method != PaintMethod::Reduce || (depth.mode & DispOrderedDither)) {
        PaintInPieces(bitmap, placement, device, effect);
        return;
    }
    // Errors diffused piece by piece would depend on the order of the pieces.
    OwnedBitmap reduced;
    {
        // This scope closes before PaintInPieces, so that progress is held back for the dithering
        // but not for the pieces.
        const SuspendedProgress quiet;
        DitherBitmapToNew(bitmap, reduced, DitherFloydSteinberg, depth.deviceBits);
    }
    PaintInPieces(reduced, placement, device, effect);
}

}  // namespace

void DeviceSink::operator()(const Band& band) const {
    const int width = band.target.right - band.target.left;
    const int height = band.target.bottom - band.target.top;
    // Source and target have the same size, so GDI has nothing to scale; the Painter has done
    // that. The first column skips pixels that the rows hold to the left of the target.
    StretchDIBits(dc, band.target.left, band.target.top, width, height, band.firstColumn, 0, width, height, band.pixels,
                  band.info.Get(), band.indexed ? DIB_PAL_COLORS : DIB_RGB_COLORS, rop);
}

}  // namespace mivo

using namespace mivo;

int MV_API MV_PaintDC(HDC dc, BitmapRecord* bitmap, const RECT* source, const RECT* sourceClip, const RECT* target,
                      const RECT* targetClip, DWORD rop) {
    return Guard([&] {
        BitmapRecord& picture = Allocated(bitmap);
        const Placement placement = CheckedPlacement(dc, source, sourceClip, target, targetClip);
        Painter(picture, ChoosePaintDepth(dc, picture), placement).Paint(DeviceSink{dc, rop});
    });
}

int MV_API MV_PaintDevice(void* /*unused1*/, HDC dc, BitmapRecord* bitmap, const RECT* targetClip, int /*unused2*/,
                          int /*unused3*/) {
    // Checked outside Guard, because DisplayRectOf needs the record before MV_PaintDC is called.
    if (!bitmap) return ErrNoBitmap;
    const RECT target = DisplayRectOf(*bitmap);
    return MV_PaintDC(dc, bitmap, nullptr, nullptr, &target, targetClip, SRCCOPY);
}

int MV_API MV_PaintDCBuffer(HDC dc, const BitmapRecord* bitmap, const RECT* source, const RECT* sourceClip,
                            const RECT* target, const RECT* targetClip, DWORD rop, const void* rows, int firstRow,
                            int rowCount) {
    return Guard([&] {
        Require(bitmap && rows, ErrNoBitmap);
        const Placement placement = CheckedPlacement(dc, source, sourceClip, target, targetClip);
        const HeldRows held = {static_cast<const uint8_t*>(rows), firstRow, rowCount};
        Painter(*bitmap, ChoosePaintDepth(dc, *bitmap), placement, held).Paint(DeviceSink{dc, rop});
    });
}

int MV_API MV_PaintBuffer(void* /*unused1*/, HDC dc, const BitmapRecord* bitmap, const void* rows, const RECT* band,
                          int /*unused2*/, int /*unused3*/) {
    if (!bitmap || !rows) return ErrNoBitmap;
    if (!band) return ErrBadParameter;
    // Works on a copy of the record, so that the caller's keeps its own perspective while the rows
    // are read as bottom-up.
    BitmapRecord bottomUp = *bitmap;
    bottomUp.ViewPerspective = ViewBottomUp;
    const RECT target = DisplayRectOf(bottomUp);
    const int64_t count = std::abs(HeightOf(*band));
    // Turns lines counted from the top into storage rows counted from the bottom. With a height of
    // 100, a target top of 0 and a band from 20 to 50, count is 30 and first is 100 - 20 - 30 =
    // 50, so the buffer holds rows 50 to 79. The sums are done in 64 bits and then saturated, so
    // extreme rectangles do not wrap.
    const int64_t first = bottomUp.Height - (int64_t{band->top} - target.top) - count;
    return MV_PaintDCBuffer(dc, &bottomUp, nullptr, nullptr, &target, band, SRCCOPY, rows, Saturated(first),
                            Saturated(count));
}

int MV_API MV_PaintDCEffect(HDC dc, BitmapRecord* bitmap, const RECT* source, const RECT* sourceClip,
                            const RECT* target, const RECT* targetClip, DWORD rop, int effect) {
    return Guard([&] {
        const Placement placement = CheckedPlacement(dc, source, sourceClip, target, targetClip);
        // A bitmap that fails this check gives ErrBadParameter, the same status that
        // MV_PaintEffect returns for a null one.
        PaintWithEffect(Allocated(bitmap, ErrBadParameter), placement, {dc, rop}, effect);
    });
}

int MV_API MV_PaintEffect(HDC dc, BitmapRecord* bitmap, const RECT* targetClip, int effect) {
    if (!bitmap) return ErrBadParameter;
    const RECT target = DisplayRectOf(*bitmap);
    return MV_PaintDCEffect(dc, bitmap, nullptr, nullptr, &target, targetClip, SRCCOPY, effect);
}
