// The geometry and the pixels of a paint, without the device: rectangles and rows in, small DIBs out.
#pragma once

#include <optional>

#include "color/convert.h"
#include "core/rows.h"
#include "display/dib.h"
#include "display/mode.h"
#include "display/rect.h"
#include "display/reduce.h"
#include "processing/stretch.h"

namespace mivo {

// The four rectangles of MV_PaintDC, and what the device can show where that is known. Nothing that it cannot show is
// painted, unless that would change the pixels that it does show.
struct Placement {
    RECT target;
    const RECT* targetClip = nullptr;
    const RECT* source = nullptr;
    const RECT* sourceClip = nullptr;
    std::optional<RECT> shown;
};

// Storage rows that the caller holds.
struct HeldRows {
    const uint8_t* bytes;
    int first;
    int count;
};

// A bottom-up DIB, to be copied unscaled to `target` from its column `firstColumn` on.
struct Band {
    RECT target;
    int firstColumn;
    const DibInfo& info;
    const uint8_t* pixels;
    bool indexed;  // the colour table holds 16-bit indices into the device's palette
};
using BandSink = FunctionRef<void(const Band&)>;

// How device coordinates map to source coordinates in one direction. Positions count from `sourceStart` in units of
// 1 / targetSize source pixels; they stay below sourceSize x targetSize, which 64 unsigned bits always hold.
struct Axis {
    int64_t begin = 0;  // the device coordinates that are painted
    int64_t end = 0;
    int64_t sourceStart = 0;
    uint64_t sourceSize = 0;
    uint64_t targetSize = 0;
    uint64_t firstPosition = 0;

    uint64_t PositionOf(int64_t device) const { return firstPosition + (device - begin) * sourceSize; }
    int SourceOf(int64_t device) const { return static_cast<int>(sourceStart + PositionOf(device) / targetSize); }
    Stepper StepperFrom(int64_t device) const {
        return Stepper::From(SourceOf(device), PositionOf(device) % targetSize, sourceSize, targetSize);
    }
};

// Holds one band and a few rows, whatever the size of the picture.
class Painter : Pinned {
public:
    Painter(BitmapRecord& bitmap, const PaintDepth& depth, const Placement& placement);
    Painter(const BitmapRecord& bitmap, const PaintDepth& depth, const Placement& placement, const HeldRows& rows);

    // Sends the bands, the lowest first.
    void Paint(BandSink send) { Paint(area_, send); }

    // The device pixels that it paints.
    const RECT& Area() const { return area_; }

    // Sends only what lies in `piece`. Unless errors are diffused, that is the same pixels as the whole paint has
    // there.
    void Paint(const RECT& piece, BandSink send);

private:
    void Plan(const Placement& placement, const RECT& available);
    void Prepare();
    void PrepareColorTable();
    bool SendsHeldRows() const;
    bool DiffusesErrors() const;

    int RowOf(int y) const;
    int LeadingPixels(int column) const;
    ByteView ReadRow(int row);
    ByteView SourcePixels(int row, const RECT& area);
    void FillLine(ByteSpan line, const RECT& area, int y);
    void PaintBands(const RECT& area, BandSink send);
    void Send(const RECT& target, int firstColumn, int width, const uint8_t* pixels, BandSink send);

    const BitmapRecord& bitmap_;
    PaintDepth depth_;
    HeldRows held_{};
    std::optional<BitmapRows> stored_;

    Axis across_;
    Axis upwards_;  // with both device and source coordinates counted towards the top of the picture
    RECT area_{};
    POINT origin_{};
    bool scaled_ = false;

    int bandBits_ = 0;
    DibInfo info_{};
    std::optional<LineConverter> converter_;
    std::optional<RowReducer> reducer_;
    Bytes band_;
    Bytes stretched_;
    std::optional<int> stretchedRow_;
};

}  // namespace mivo
