/*
 * Lets filters work on lines of whole bytes per channel, whatever the bitmap stores. LineReader
 * converts a row to the work format and LineWriter converts or dithers it back; both skip their
 * buffer when the formats agree. LineWindow builds on the two to give a filter several
 * neighbouring lines while the bitmap is changed in place.
 */
#include "processing/work_lines.h"

namespace mivo {
namespace {

// Only a whole ramp has indices that are levels: a shorter one, as a loader may keep from a file, has to be dithered
// to, or its pixels would come out as indices past its end.
bool IsGreyRamp(const BitmapRecord& bitmap) {
    return bitmap.BitsPerPixel == 8 && ColorCount(bitmap) == kMaxColors &&
           GetGreyRampKind(bitmap) == GreyRampKind::Rising;
}

// Treating a whole grey ramp as plain grey lets its indices serve as levels, with no palette to
// search.
PixelFormat StoredFormat(const BitmapRecord& bitmap) {
    return IsGreyRamp(bitmap) ? PixelFormat{BitsGrey} : FormatOf(bitmap);
}

// Alike keeps 24-bit pixels in their own channel order and grey ramps at one channel. Everything
// else is worked on as BGR.
PixelFormat WorkFormat(const BitmapRecord& bitmap, LineKind kind) {
    const bool asStored = kind == LineKind::Alike && (bitmap.BitsPerPixel == 24 || IsGreyRamp(bitmap));
    return asStored ? StoredFormat(bitmap) : PixelFormat{24, OrderBgr};
}

size_t WorkLineSize(const BitmapRecord& bitmap, LineKind kind) {
    return CheckedSize(int64_t{bitmap.Width} * ChannelsOf(bitmap, kind), ErrNoMemory);
}

}  // namespace

int ChannelsOf(const BitmapRecord& bitmap, LineKind kind) {
    return StoredBits(WorkFormat(bitmap, kind).bits) / 8;
}

LineReader::LineReader(BitmapRecord& bitmap, LineKind kind)
    : rows_(bitmap),
      converter_(StoredFormat(bitmap), WorkFormat(bitmap, kind)),
      width_(bitmap.Width),
      size_(WorkLineSize(bitmap, kind)),
      line_(converter_.IsIdentity() ? 0 : size_) {}

ByteView LineReader::Read(int row) {
    // An empty buffer means that no conversion is needed. The cut drops any bytes past the last
    // pixel.
    if (line_.empty()) return rows_.Read(row).first(size_);
    converter_.Convert(rows_.Read(row), line_, width_);
    return line_;
}

LineWriter::LineWriter(BitmapRecord& bitmap, LineKind kind)
    : rows_(bitmap), width_(bitmap.Width), size_(WorkLineSize(bitmap, kind)) {
    const PixelFormat work = WorkFormat(bitmap, kind);
    // BgrDithered keeps the palette even for a grey ramp, so that colours are dithered to it and
    // not merely turned to grey.
    const PixelFormat stored = kind == LineKind::BgrDithered ? FormatOf(bitmap) : StoredFormat(bitmap);
    if (IsPaletteDepth(stored.bits)) {
        // Entries past the bitmap's own colour count must not be chosen.
        const PaletteView colors = PaletteView(stored.palette).first(ColorCount(bitmap));
        ditherer_.emplace(work, width_, DitherFloydSteinberg, colors, stored.bits);
    } else {
        converter_.emplace(work, stored);
    }
    if (ditherer_ || !converter_->IsIdentity()) line_.resize(size_);
}

// The callback has to fill the whole line, since a buffered one still holds what was written
// before.
void LineWriter::Write(int row, FunctionRef<void(ByteSpan)> make) {
    if (line_.empty()) return rows_.Edit(row, [&](ByteSpan bytes) { make(bytes.first(size_)); });
    make(line_);
    rows_.Edit(row, [&](ByteSpan bytes) {
        ditherer_ ? ditherer_->DitherLine(line_, bytes) : converter_->Convert(line_, bytes, width_);
    });
}

Reach::Reach(int centre, int size, int count)
    : first(centre - std::min((size - 1) / 2, centre)),
      last(centre + std::min(size / 2, count - 1 - centre)),
      before((size - 1) / 2 - (centre - first)),
      after(size / 2 - (last - centre)) {}

LineWindow::LineWindow(BitmapRecord& bitmap, int size, int margin, Walk walk)
    : bitmap_(bitmap),
      walk_(walk),
      size_(size),
      channels_(ChannelsOf(bitmap)),
      slots_(size < bitmap.Height ? size + 1 : bitmap.Height),
      margin_(static_cast<size_t>(margin) * channels_),
      stride_(CheckedSize((bitmap.Width + int64_t{2} * margin) * channels_, ErrNoMemory)),
      ring_(CheckedSize(static_cast<int64_t>(stride_) * slots_, ErrNoMemory)) {}

void LineWindow::Run(FunctionRef<void(ByteSpan)> filter) {
    LineReader reader(bitmap_);
    LineWriter writer(bitmap_);
    Progress progress(bitmap_.Height);
    int loaded = 0;
    for (centre_ = 0; centre_ < bitmap_.Height; ++centre_) {
        // Lines are copied into the ring before the write at the centre, so the filter sees the
        // old pixels of lines already overwritten.
        for (; loaded <= Lines().last; ++loaded) Load(loaded, reader.Read(RowOf(loaded)));
        writer.Write(RowOf(centre_), filter);
        progress.Step();
    }
}

// Place 0 is the first line of the window, which may lie before the bitmap: size 5 at centre 0
// starts from -2.
const uint8_t* LineWindow::At(int place) const {
    return Line(ClampPosition(int64_t{centre_} - (size_ - 1) / 2 + place, bitmap_.Height));
}

void LineWindow::Load(int line, ByteView pixels) {
    const ByteSpan slot = ByteSpan(ring_).subspan(line % slots_ * stride_ + margin_);
    CopyBytes(slot, pixels);
    RepeatEnds(slot.data(), pixels.size(), margin_, channels_);
}

}  // namespace mivo
