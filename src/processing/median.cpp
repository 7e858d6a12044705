#include "processing/arithmetic.h"
#include "processing/work_lines.h"

namespace mivo {
namespace {

constexpr int kSmallWindow = 3;

// These take values, not references, so that the loops over them vectorise.
constexpr uint8_t Least(uint8_t a, uint8_t b) {
    return a < b ? a : b;
}
constexpr uint8_t Most(uint8_t a, uint8_t b) {
    return a < b ? b : a;
}
constexpr uint8_t Middle(uint8_t a, uint8_t b, uint8_t c) {
    return Most(Least(a, b), Least(Most(a, b), c));
}

// Sorts each column of the window into a low, a middle and a high line, which follow each other in `sorted`.
void SortColumns(const uint8_t* a, const uint8_t* b, const uint8_t* c, size_t size, uint8_t* __restrict sorted) {
    for (size_t i = 0; i < size; ++i) {
        sorted[i] = Least(Least(a[i], b[i]), c[i]);
        sorted[size + i] = Middle(a[i], b[i], c[i]);
        sorted[2 * size + i] = Most(Most(a[i], b[i]), c[i]);
    }
}

// The median of nine is the middle one of the highest low, the middle middle and the lowest high.
void PickMedians(const uint8_t* sorted, size_t step, size_t size, uint8_t* __restrict line) {
    const uint8_t* low = sorted;
    const uint8_t* middle = low + size + 2 * step;
    const uint8_t* high = middle + size + 2 * step;
    for (size_t i = 0; i < size; ++i) {
        line[i] = Middle(Most(Most(low[i], low[i + step]), low[i + 2 * step]),
                         Middle(middle[i], middle[i + step], middle[i + 2 * step]),
                         Least(Least(high[i], high[i + step]), high[i + 2 * step]));
    }
}

// A line is done a piece at a time, so that its sorted columns stay in the nearest cache.
constexpr size_t kPieceSize = 2048;

void MedianFilter3x3(BitmapRecord& bitmap) {
    LineWindow window(bitmap, kSmallWindow, 1);
    const size_t step = window.Channels();
    Bytes sorted(kSmallWindow * (std::min(kPieceSize, window.LineSize()) + 2 * step));
    window.RunWide([&](ByteSpan line) {
        const uint8_t* const above = window.At(0) - step;
        const uint8_t* const middle = window.At(1) - step;
        const uint8_t* const below = window.At(2) - step;
        for (size_t start = 0; start < line.size(); start += kPieceSize) {
            const size_t size = std::min(kPieceSize, line.size() - start);
            SortColumns(above + start, middle + start, below + start, size + 2 * step, sorted.data());
            PickMedians(sorted.data(), step, size, &line[start]);
        }
    });
}

// A line of the window, and the number of the window's lines that it stands for.
struct WeightedLine {
    const uint8_t* levels;
    int weight;
};

// Huang's method: the levels in the window are counted as it slides, and each median is sought from the last.
class SlidingMedian {
public:
    SlidingMedian(std::span<const WeightedLine> lines, int size)
        : lines_(lines), rank_((int64_t{size} * size + 1) / 2) {}

    // A negative number of times takes the column out.
    void AddColumn(size_t offset, int64_t times) {
        for (const auto [levels, weight] : lines_) {
            counts_[levels[offset]] += times * weight;
            below_ += levels[offset] < median_ ? times * weight : 0;
        }
    }

    uint8_t Median() {
        while (below_ >= rank_) below_ -= counts_[--median_];
        while (below_ + counts_[median_] < rank_) below_ += counts_[median_++];
        return static_cast<uint8_t>(median_);
    }

private:
    std::span<const WeightedLine> lines_;
    int64_t rank_;
    std::array<int64_t, kLevels> counts_{};
    int64_t below_ = 0;  // the count of the levels below median_
    int median_ = 0;
};

void SlideMedian(std::span<const WeightedLine> lines, int size, size_t channel, size_t channels, ByteSpan line) {
    const int width = static_cast<int>(line.size() / channels);
    const auto offsetOf = [&](int64_t x) { return ClampPosition(x, width) * channels + channel; };
    SlidingMedian window(lines, size);
    const Reach first(0, size, width);
    for (int x = 0; x <= first.last; ++x) window.AddColumn(offsetOf(x), first.Weight(x));
    for (int64_t x = 0; x < width; ++x) {
        line[offsetOf(x)] = window.Median();
        window.AddColumn(offsetOf(x - (size - 1) / 2), -1);
        window.AddColumn(offsetOf(x + 1 + size / 2), 1);
    }
}

void MedianFilter(BitmapRecord& bitmap, int size) {
    Require(size > 0, ErrBadParameter);
    if (size == kSmallWindow) return MedianFilter3x3(bitmap);
    LineWindow window(bitmap, size, 0);
    Vector<WeightedLine> lines;
    lines.reserve(std::min(size, bitmap.Height));
    window.Run([&](ByteSpan line) {
        const Reach reach = window.Lines();
        lines.clear();
        for (int y = reach.first; y <= reach.last; ++y) lines.push_back({window.Line(y), reach.Weight(y)});
        for (int c = 0; c < window.Channels(); ++c) SlideMedian(lines, size, c, window.Channels(), line);
    });
}

}  // namespace
}  // namespace mivo

using namespace mivo;

int MV_API MV_MedianFilterBitmap(BitmapRecord* bitmap, int size) {
    return Guard([&] { MedianFilter(Allocated(bitmap), size); });
}
