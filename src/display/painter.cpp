/*
 * Turns a bitmap, or rows that the caller holds, into bottom-up DIB bands that can be copied
 * unscaled. A constructor settles the geometry in Plan and, if anything is left to paint, sets up
 * buffers and colours in Prepare. Paint cuts its piece to area_, then either sends the caller's
 * rows as they stand or fills band_ line by line: read, stretch if scaled, and reduce, convert or
 * copy. The bands share info_ and band_, so a sink must finish with a band before it returns.
 */
#include "display/painter.h"

#include <numeric>

namespace mivo {
namespace {

constexpr int kBandBytes = 65536;

// Half-open, and in 64 bits so that negating or subtracting LONG edges cannot overflow. Size needs
// begin to be no greater than end.
struct Range {
    int64_t begin;
    int64_t end;

    uint64_t Size() const { return end - begin; }
};

Range Across(const RECT& rect) {
    return {rect.left, rect.right};
}

// In coordinates that rise towards the top of the picture. When those are negated, line y becomes -1 - y.
Range Upwards(const RECT& rect, bool bottomUp = false) {
    // A rectangle from top 10 to bottom 30 becomes -30 to -10, so begin stays below end.
    return bottomUp ? Range{rect.top, rect.bottom} : Range{-int64_t{rect.bottom}, -int64_t{rect.top}};
}

// origin + numerator / denominator, rounded towards zero.
int64_t EdgeAt(int64_t origin, uint64_t numerator, uint64_t denominator) {
    // The division rounds down, which for a negative edge is away from zero, hence the step back:
    // -10 + 7/2 gives -7 and then -6, while 10 + 7/2 gives 13.
    const int64_t edge = origin + static_cast<int64_t>(numerator / denominator);
    return edge < 0 && numerator % denominator != 0 ? edge + 1 : edge;
}

// Each clip is a part of its range, and not empty.
Axis MapAxis(Range source, Range sourceClip, Range target, Range targetClip) {
    // Multiplying by the other range's size puts both clips in one unit, so they can be compared
    // without rounding. With source 0 to 10 clipped to 2 to 10, and target 0 to 20 clipped to 0 to
    // 10, `from` is max(40, 0) = 40 and `to` is min(200, 100) = 100. The device range is then 4 to
    // 10, and device 4 shows source 40 / 20 = 2.
    const auto inSource = [&](int64_t edge) { return (edge - source.begin) * target.Size(); };
    const auto inTarget = [&](int64_t edge) { return (edge - target.begin) * source.Size(); };
    const uint64_t from = std::max(inSource(sourceClip.begin), inTarget(targetClip.begin));
    const uint64_t to = std::min(inSource(sourceClip.end), inTarget(targetClip.end));
    return {.begin = EdgeAt(target.begin, from, source.Size()),
            .end = EdgeAt(target.begin, to, source.Size()),
            .sourceStart = source.begin,
            .sourceSize = source.Size(),
            .targetSize = target.Size(),
            .firstPosition = from};
}

}  // namespace

Painter::Painter(BitmapRecord& bitmap, const PaintDepth& depth, const Placement& placement)
    : bitmap_(bitmap), depth_(depth) {
    Plan(placement, BoundsOf(bitmap));
    // Without an area the bitmap's rows are not opened, and Paint returns before it needs them.
    if (RectIsEmpty(area_)) return;
    stored_.emplace(bitmap);
    Prepare();
}

Painter::Painter(const BitmapRecord& bitmap, const PaintDepth& depth, const Placement& placement, const HeldRows& rows)
    : bitmap_(bitmap), depth_(depth), held_(rows) {
    // Limits the source to the rows that the caller really holds, so ReadRow stays inside the
    // buffer.
    Plan(placement, IntersectRects(BoundsOf(bitmap), RectAt(0, rows.first, bitmap.Width, rows.count)));
    if (RectIsEmpty(area_)) return;
    // ReadRow steps through the caller's buffer by BytesPerLine, so the depth and the row length
    // must agree first.
    Require(IsDepth(bitmap.BitsPerPixel) && RowBytes(bitmap.Width, bitmap.BitsPerPixel) <= bitmap.BytesPerLine,
            ErrNoBitmap);
    Prepare();
}

void Painter::Plan(const Placement& placement, const RECT& available) {
    const RECT source = placement.source ? *placement.source : BoundsOf(bitmap_);
    const RECT sourceClip = IntersectRects(Clipped(source, placement.sourceClip), available);
    const RECT& target = placement.target;
    RECT targetClip = Clipped(target, placement.targetClip);
    if (placement.shown) {
        const RECT shown = IntersectRects(targetClip, *placement.shown);
        // Errors are diffused from the lowest line upwards, so only the lines above the device come after all that it
        // shows.
        targetClip = RectIsEmpty(shown) || !DiffusesErrors()
                         ? shown
                         : RECT{targetClip.left, shown.top, targetClip.right, targetClip.bottom};
    }
    // Leaves area_ empty, which the constructors and Paint take as nothing to do.
    if (RectIsEmpty(sourceClip) || RectIsEmpty(targetClip)) return;

    const bool bottomUp = bitmap_.ViewPerspective == ViewBottomUp;
    // The scale comes from the full source and target, while the clips only pick a part. Clipping
    // therefore does not shift the pixels that remain.
    across_ = MapAxis(Across(source), Across(sourceClip), Across(target), Across(targetClip));
    upwards_ = MapAxis(Upwards(source, bottomUp), Upwards(sourceClip, bottomUp), Upwards(target), Upwards(targetClip));
    area_ = RectAt(across_.begin, -upwards_.end, across_.end - across_.begin, upwards_.end - upwards_.begin);
    origin_ = {target.left, target.top};
    scaled_ = WidthOf(source) != WidthOf(target) || HeightOf(source) != HeightOf(target);
}

// The buffers are sized for the whole area, so they serve for any piece of it.
void Painter::Prepare() {
    const int bits = bitmap_.BitsPerPixel;
    const bool reduce = depth_.method == PaintMethod::Reduce;
    bandBits_ = reduce ? depth_.deviceBits : DibBitsFor(bitmap_);
    PrepareColorTable();
    if (SendsHeldRows()) return;

    // Wide enough for any piece too: one that starts further right may have more leading pixels,
    // but loses at least as many columns. At 1 bit, an area 100 wide from column 0 has no leading
    // pixels, and a piece from column 3 has 3 before its 97.
    const int64_t width = WidthOf(area_) + LeadingPixels(across_.SourceOf(area_.left));
    // Keeps the width times 32 bits within an int for the stride calculations.
    Require(width <= INT_MAX / 32, ErrNoMemory);
    const int stride = GetBytesPerLine(width, bandBits_);
    // Room for a full band or for one line if that is longer, but no more than the area needs. At
    // a stride of 1000, 20 lines take 20000 bytes, and 100 lines are sent in bands of up to 65.
    band_.resize(static_cast<size_t>(std::min<int64_t>(std::max(stride, kBandBytes), stride * HeightOf(area_))));
    if (scaled_) stretched_.resize(GetBytesPerLine(width, bits));
    if (reduce) {
        reducer_.emplace(bitmap_, bandBits_, depth_.mode, static_cast<int>(width));
    } else if (!HasDibPixels(bitmap_)) {
        converter_.emplace(FormatOf(bitmap_), kDibTrueColor);
    }
}

void Painter::PrepareColorTable() {
    if (!IsPaletteDepth(bandBits_)) return;
    if (depth_.mode & DispIndexedPaint) {
        // Pixel value i stands for entry i of the palette selected in the device context. The
        // 16-bit indices are packed over the start of the colour table, as DIB_PAL_COLORS expects.
        std::array<uint16_t, kMaxColors> identity;
        std::iota(identity.begin(), identity.end(), 0);
        std::memcpy(info_.colors.data(), identity.data(), sizeof identity);
    } else {
        info_.colors = depth_.method == PaintMethod::Reduce ? ToPalette(FixedPalette(bandBits_)) : ColorsOf(bitmap_);
    }
}

// Whether the caller's rows are a DIB as they stand.
bool Painter::SendsHeldRows() const {
    return held_.bytes && !scaled_ && depth_.method == PaintMethod::Direct && IsLaidOutAsDib(bitmap_);
}

bool Painter::DiffusesErrors() const {
    return depth_.method == PaintMethod::Reduce && !(depth_.mode & DispOrderedDither);
}

void Painter::Paint(const RECT& piece, BandSink send) {
    const RECT area = IntersectRects(piece, area_);
    if (RectIsEmpty(area)) return;
    if (SendsHeldRows()) {
        // A bottom-up DIB starts with its lowest line, so the pointer goes to the row of
        // area.bottom - 1. Whole rows are sent, and the first column picks out the area.
        Send(area, across_.SourceOf(area.left), bitmap_.Width, ReadRow(RowOf(area.bottom - 1)).data(), send);
    } else {
        PaintBands(area, send);
    }
}

void Painter::PaintBands(const RECT& area, BandSink send) {
    // The reducer is told of the leading pixels and its output starts after them; copied rows
    // still contain them.
    const int leading = reducer_ ? 0 : LeadingPixels(across_.SourceOf(area.left));
    const int width = area.right - area.left + leading;
    const int stride = GetBytesPerLine(width, bandBits_);
    const int bandLines = std::max(kBandBytes / stride, 1);
    // The stretched row depends on the area's left edge and width, so one left from an earlier
    // piece must not be reused.
    stretchedRow_.reset();
    for (LONG bottom = area.bottom; bottom > area.top;) {
        const LONG top = std::max(area.top, Saturated(int64_t{bottom} - bandLines));
        for (int i = 0; i < bottom - top; ++i)
            FillLine(ByteSpan(band_).subspan(i * stride, stride), area, bottom - 1 - i);
        Send({area.left, top, area.right, bottom}, leading, width, band_.data(), send);
        bottom = top;
    }
}

// The storage row that device line y shows.
int Painter::RowOf(int y) const {
    const int row = upwards_.SourceOf(-1 - y);
    return bitmap_.ViewPerspective == ViewBottomUp ? row : -1 - row;
}

// Unscaled rows are taken in whole bytes, which below 8 bits can hold pixels before the column.
int Painter::LeadingPixels(int column) const {
    return !scaled_ && bitmap_.BitsPerPixel < 8 ? column % (8 / bitmap_.BitsPerPixel) : 0;
}

ByteView Painter::ReadRow(int row) {
    if (stored_) return stored_->Read(row);
    const size_t stride = bitmap_.BytesPerLine;
    return {held_.bytes + (static_cast<size_t>(row) - held_.first) * stride, stride};
}

// The area's pixels of one row, still in the bitmap's format, after any leading ones.
ByteView Painter::SourcePixels(int row, const RECT& area) {
    // At 1 bit, column 13 starts in byte 1 with 5 leading pixels, the number that LeadingPixels
    // gives.
    if (!scaled_) return ReadRow(row).subspan(int64_t{across_.SourceOf(area.left)} * bitmap_.BitsPerPixel / 8);
    // When enlarging, neighbouring device lines often show the same row, which is then stretched
    // once. An empty stretchedRow_ differs from any row.
    if (std::exchange(stretchedRow_, row) != row) {
        StretchRowNearest(bitmap_.BitsPerPixel, ReadRow(row), across_.StepperFrom(area.left), stretched_,
                          area.right - area.left);
    }
    return stretched_;
}

void Painter::FillLine(ByteSpan line, const RECT& area, int y) {
    const int row = RowOf(y);
    const int column = across_.SourceOf(area.left);
    const int leading = LeadingPixels(column);
    const int count = area.right - area.left;
    const ByteView pixels = SourcePixels(row, area);
    if (reducer_) {
        // The threshold matrix is fixed to the picture, so that pieces and scrolled repaints fit together.
        const unsigned matrixX = scaled_ ? static_cast<unsigned>(area.left) - origin_.x : column;
        const unsigned matrixY = scaled_ ? static_cast<unsigned>(y) - origin_.y : StorageRow(bitmap_, row);
        reducer_->Reduce({pixels.data(), leading, count, matrixX, matrixY}, line.data());
    } else if (converter_) {
        converter_->Convert(pixels, line, count);
    } else {
        CopyBytes(line, pixels.first(RowBytes(leading + count, bandBits_)));
    }
}

void Painter::Send(const RECT& target, int firstColumn, int width, const uint8_t* pixels, BandSink send) {
    info_.header = DibHeader(width, target.bottom - target.top, bandBits_);
    info_.header.biClrUsed = ColorsAtDepth(bandBits_);
    send({target, firstColumn, info_, pixels, IsPaletteDepth(bandBits_) && (depth_.mode & DispIndexedPaint)});
}

}  // namespace mivo
