// Means of squares of pixels: around each pixel, and tile by tile.
#include "processing/arithmetic.h"
#include "processing/work_lines.h"

namespace mivo {
namespace {

// The largest window whose sum fits 16 bits.
constexpr int kMaxSmallWindow = 16;

// Brings the sums down each column of the window up to date with its latest move.
template <class Sum>
void SumColumns(const LineWindow& window, int size, Sum* __restrict sums) {
    const size_t count = window.LineSize();
    if (window.Centre() > 0) {
        const uint8_t* leaving = window.At(-1);
        const uint8_t* entering = window.At(size - 1);
        for (size_t i = 0; i < count; ++i) sums[i] = static_cast<Sum>(sums[i] + entering[i] - leaving[i]);
        return;
    }
    const Reach lines = window.Lines();
    for (int line = lines.first; line <= lines.last; ++line) {
        const uint8_t* levels = window.Line(line);
        const auto weight = static_cast<Sum>(lines.Weight(line));
        for (size_t i = 0; i < count; ++i) sums[i] = static_cast<Sum>(sums[i] + weight * levels[i]);
    }
}

// Adding whole lines, each a pixel further along, vectorises; a running sum does not.
void AverageSmall(BitmapRecord& bitmap, int size) {
    LineWindow window(bitmap, size, 0);
    const int channels = window.Channels();
    const size_t margin = size / 2 * channels;
    Vector<uint16_t> padded(window.LineSize() + 2 * margin);
    Vector<uint16_t> sums(window.LineSize());
    uint16_t* const columns = &padded[margin];
    window.RunWide([&](ByteSpan line) {
        SumColumns(window, size, columns);
        RepeatEnds(columns, line.size(), margin, channels);
        const uint16_t* shifted = columns - (size - 1) / 2 * channels;
        std::copy_n(shifted, sums.size(), sums.begin());
        for (int x = 1; x < size; ++x) {
            std::transform(sums.begin(), sums.end(), shifted + x * channels, sums.begin(), std::plus<uint16_t>());
        }
        std::ranges::transform(sums, line.begin(), Divider<uint16_t>(size * size));
    });
}

// One channel of a line, whose values lie `step` apart. The window's sum could pass 64 bits, so it is kept as
// mean * area + rest; that also saves dividing, as the mean moves little from one pixel to the next.
void SlideMean(const int64_t* columns, uint8_t* line, int width, size_t step, int size) {
    const int64_t area = int64_t{size} * size;
    const Reach first(0, size, width);
    int64_t sizes = 0;
    int64_t rest = 0;
    for (int x = 0; x <= first.last; ++x) {
        sizes += columns[x * step] / size * first.Weight(x);
        rest += columns[x * step] % size * first.Weight(x);
    }
    int mean = static_cast<int>(sizes / size);
    rest += sizes % size * size;
    for (int64_t x = 0; x < width; ++x) {
        for (; rest >= area; rest -= area) ++mean;
        for (; rest < 0; rest += area) --mean;
        line[x * step] = static_cast<uint8_t>(mean);
        rest += columns[ClampPosition(x + 1 + size / 2, width) * step] -
                columns[ClampPosition(x - (size - 1) / 2, width) * step];
    }
}

void AverageLarge(BitmapRecord& bitmap, int size) {
    LineWindow window(bitmap, size, 0);
    Vector<int64_t> columns(window.LineSize());
    window.Run([&](ByteSpan line) {
        SumColumns(window, size, columns.data());
        for (int c = 0; c < window.Channels(); ++c)
            SlideMean(&columns[c], &line[c], bitmap.Width, window.Channels(), size);
    });
}

void Average(BitmapRecord& bitmap, int size) {
    Require(size > 0, ErrBadParameter);
    (size <= kMaxSmallWindow ? AverageSmall : AverageLarge)(bitmap, size);
}

// From the sums down the columns of a band of `height` lines, the line that all of them become.
void MeansOfTiles(std::span<const uint64_t> columns, size_t channels, size_t tileSize, int height, ByteSpan line) {
    for (size_t start = 0; start < line.size(); start += tileSize) {
        const size_t end = std::min(start + tileSize, line.size());
        for (size_t first = start; first < start + channels; ++first) {
            uint64_t sum = 0;
            for (size_t i = first; i < end; i += channels) sum += columns[i];
            const auto mean = static_cast<uint8_t>(sum / (uint64_t{(end - start) / channels} * height));
            for (size_t i = first; i < end; i += channels) line[i] = mean;
        }
    }
}

void Mosaic(BitmapRecord& bitmap, int size) {
    Require(size > 0, ErrBadParameter);
    const size_t channels = ChannelsOf(bitmap);
    LineReader reader(bitmap);
    LineWriter writer(bitmap);
    Bytes means(bitmap.Width * channels);
    Vector<uint64_t> columns(means.size());
    Progress progress(bitmap.Height);
    for (int top = 0, height; (height = std::min(size, bitmap.Height - top)) > 0; top += height) {
        std::ranges::fill(columns, 0);
        for (int y = top; y < top + height; ++y) {
            std::ranges::transform(columns, reader.Read(StorageRow(bitmap, y)), columns.begin(), std::plus());
        }
        MeansOfTiles(columns, channels, std::min(size, bitmap.Width) * channels, height, means);
        for (int y = top; y < top + height; ++y) {
            writer.Write(StorageRow(bitmap, y), [&](ByteSpan line) { CopyBytes(line, means); });
            progress.Step();
        }
    }
}

}  // namespace
}  // namespace mivo

using namespace mivo;

int MV_API MV_AverageFilterBitmap(BitmapRecord* bitmap, int size) {
    return Guard([&] { Average(Allocated(bitmap), size); });
}

int MV_API MV_MosaicBitmap(BitmapRecord* bitmap, int size) {
    return Guard([&] { Mosaic(Allocated(bitmap), size); });
}
