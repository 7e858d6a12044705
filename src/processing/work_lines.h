// The rows of any bitmap as lines of 8-bit channels, and back.
#pragma once

#include <optional>

#include "color/convert.h"
#include "color/dither.h"
#include "core/cpu.h"
#include "core/progress.h"
#include "core/rows.h"

namespace mivo {

inline constexpr int kColorChannels = 3;

// Where a ColourChannel other than ChannelAll lies in a pixel of three bytes.
constexpr int OffsetOf(unsigned channel, ChannelOrder order = OrderBgr) {
    return static_cast<int>(order == OrderRgb ? channel - ChannelRed : ChannelBlue - channel);
}

// What an operation needs of its lines.
enum class LineKind {
    Alike,        // it treats all channels alike: grey comes as one channel, and 24-bit rows in their own order
    Bgr,          // three channels, blue first
    BgrDithered,  // the same, and even a grey ramp is dithered to
};

// The bytes per pixel of a work line.
int ChannelsOf(const BitmapRecord& bitmap, LineKind kind = LineKind::Alike);

class LineReader {
public:
    explicit LineReader(BitmapRecord& bitmap, LineKind kind = LineKind::Alike);

    // Good until the next call.
    ByteView Read(int row);

private:
    BitmapRows rows_;
    LineConverter converter_;
    int width_;
    size_t size_;
    Bytes line_;  // empty when the rows are work lines as they stand
};

// Dithering carries its errors from each line written to the next.
class LineWriter {
public:
    explicit LineWriter(BitmapRecord& bitmap, LineKind kind = LineKind::Alike);

    // Calls make(line), which fills the whole line. That may be the row itself.
    void Write(int row, FunctionRef<void(ByteSpan)> make);

private:
    BitmapRows rows_;
    std::optional<LineConverter> converter_;
    std::optional<Ditherer> ditherer_;
    int width_;
    size_t size_;
    Bytes line_;
};

// The nearest of the positions 0 to count - 1.
constexpr int ClampPosition(int64_t position, int count) {
    return static_cast<int>(std::clamp<int64_t>(position, 0, count - 1));
}

// The `size` positions around one of `count`. Those outside count as the first or the last.
struct Reach {
    Reach(int centre, int size, int count);

    // How many of the positions stand for this one, which is from `first` to `last`.
    int Weight(int position) const { return 1 + (position == first ? before : 0) + (position == last ? after : 0); }

    int first;
    int last;
    int before;
    int after;
};

enum class Walk { StorageRows, ImageLines };

// The unfiltered lines around the one that is being filtered in place. Each row is read and converted once.
class LineWindow {
public:
    // A line has `margin` copies of its end pixels beyond either end.
    LineWindow(BitmapRecord& bitmap, int size, int margin, Walk walk = Walk::StorageRows);

    // Filters the bitmap, reporting progress. `filter` fills each line in turn from the window around it.
    void Run(FunctionRef<void(ByteSpan)> filter);

    // The same for a filter whose loops vectorise.
    template <class Filter>
    void RunWide(Filter filter) {
        Run([&](ByteSpan line) { WithWidestVectors([&] { filter(line); }); });
    }

    int Channels() const { return channels_; }
    size_t LineSize() const { return stride_ - 2 * margin_; }
    int Centre() const { return centre_; }
    Reach Lines() const { return {centre_, size_, bitmap_.Height}; }

    // Pixel 0 of a line of the window, or of the one that has just left it, by its number in the bitmap.
    const uint8_t* Line(int line) const { return &ring_[line % slots_ * stride_ + margin_]; }

    // The same by its place in the window, from 0, or from -1 for the line that has left.
    const uint8_t* At(int place) const;

private:
    int RowOf(int line) const { return walk_ == Walk::ImageLines ? StorageRow(bitmap_, line) : line; }
    void Load(int line, ByteView pixels);

    BitmapRecord& bitmap_;
    Walk walk_;
    int size_;
    int channels_;
    int slots_;
    size_t margin_;
    size_t stride_;
    Bytes ring_;
    int centre_ = 0;
};

// Fills the `margin` values before and after a line with copies of its end pixels.
template <class T>
void RepeatEnds(T* line, size_t size, size_t margin, int channels) {
    for (size_t i = 0; i < margin; ++i) {
        *(line - 1 - i) = *(line + channels - 1 - i);
        line[size + i] = line[size + i - channels];
    }
}

}  // namespace mivo
