#include "processing/arithmetic.h"
#include "processing/stretch.h"
#include "processing/work_lines.h"

namespace mivo {
namespace {

// One direction of a resampling. The longer side is cut into runs, one for each position of the shorter, whose
// lengths differ by one at most.
template <class Sum>
class Runs {
public:
    Runs(int from, int to)
        : from_(from),
          to_(to),
          shortRun_(std::max(from, to) / std::min(from, to)),
          dividers_{Divider<Sum>(shortRun_), Divider<Sum>(shortRun_ + 1u)} {}

    bool Shrinks() const { return to_ < from_; }

    // Calls visit(first, count, divider) for each target position, the mean of `count` source positions.
    template <class Visit>
    void ForEachMean(Visit visit) const {
        Stepper source(from_, to_);
        for (int left = to_; left > 0; --left) {
            const int first = source.Position();
            const int count = source.Advance();
            visit(first, count, dividers_[count - shortRun_]);
        }
    }

    // Calls visit(left, right, blend) for each target position, which is blend(value at left, value at right). Half a
    // run of the first position goes ahead, to centre the picture, and the last run is cut short by as much.
    template <class Visit>
    void ForEachBlend(Visit visit) const {
        int todo = to_;
        Stepper target(to_, from_);
        for (int left = 0; left < from_; ++left) {
            const int count = target.Advance();
            for (int step = left == 0 ? -count / 2 : 0; step < count && todo > 0; ++step, --todo) {
                visit(left, std::min(left + 1, from_ - 1), Blend(std::max(step, 0), count));
            }
        }
    }

private:
    auto Blend(int step, int count) const {
        return [leftWeight = static_cast<Sum>(count - step), rightWeight = static_cast<Sum>(step),
                divide = dividers_[count - shortRun_]](uint8_t left, uint8_t right) {
            return static_cast<uint8_t>(divide(static_cast<Sum>(left * leftWeight + right * rightWeight)));
        };
    }

    int from_;
    int to_;
    int shortRun_;
    Divider<Sum> dividers_[2];
};

template <int Channels, class Sum>
void ResampleLine(const uint8_t* source, uint8_t* target, Runs<Sum> runs) {
    if (!runs.Shrinks()) {
        return runs.ForEachBlend([&](size_t left, size_t right, auto blend) {
            for (int c = 0; c < Channels; ++c)
                *target++ = blend(source[left * Channels + c], source[right * Channels + c]);
        });
    }
    runs.ForEachMean([&](int, int count, Divider<Sum> divide) {
        Sum sums[Channels] = {};
        for (; count > 0; --count) {
            for (Sum& sum : sums) sum += *source++;
        }
        for (const Sum sum : sums) *target++ = static_cast<uint8_t>(divide(sum));
    });
}

template <class Sum>
class Resampler {
public:
    Resampler(BitmapRecord& source, BitmapRecord& target)
        : reader_(source),
          writer_(target),
          columns_(source.Width, target.Width),
          rows_(source.Height, target.Height),
          channels_(ChannelsOf(source)),
          size_(CheckedSize(int64_t{target.Width} * channels_, ErrNoMemory)),
          lines_{Bytes(size_), Bytes(size_)},
          sums_(rows_.Shrinks() ? size_ : 0),
          progress_(target.Height) {}

    void Run() { rows_.Shrinks() ? Shrink() : Grow(); }

private:
    void Shrink() {
        rows_.ForEachMean([&](int first, int count, Divider<Sum> divide) {
            std::ranges::fill(sums_, 0);
            for (int row = first; row < first + count; ++row) {
                std::ranges::transform(sums_, Line(row), sums_.begin(), std::plus<Sum>());
            }
            Write([&](ByteSpan line) { std::ranges::transform(sums_, line.begin(), divide); });
        });
    }

    void Grow() {
        rows_.ForEachBlend([&](int upper, int lower, auto blend) {
            Write([&](ByteSpan line) { std::ranges::transform(Line(upper), Line(lower), line.begin(), blend); });
        });
    }

    // A source row at the new width. The last two are kept.
    ByteView Line(int row) {
        for (; rowsRead_ <= row; ++rowsRead_) {
            const auto resample = channels_ == 1 ? ResampleLine<1, Sum> : ResampleLine<kColorChannels, Sum>;
            resample(reader_.Read(rowsRead_).data(), lines_[rowsRead_ % 2].data(), columns_);
        }
        return lines_[row % 2];
    }

    void Write(FunctionRef<void(ByteSpan)> make) {
        writer_.Write(rowsWritten_++, make);
        progress_.Step();
    }

    LineReader reader_;
    LineWriter writer_;
    Runs<Sum> columns_;
    Runs<Sum> rows_;
    int channels_;
    size_t size_;
    Bytes lines_[2];
    Vector<Sum> sums_;
    Progress progress_;
    int rowsRead_ = 0;
    int rowsWritten_ = 0;
};

void Resample(BitmapRecord& bitmap, int width, int height) {
    Require(width >= 0 && height >= 0, ErrBadParameter);
    OwnedBitmap resampled(bitmap, width, height, Palettes::Share);
    const uint64_t ratio =
        std::max({width / bitmap.Width, bitmap.Width / width, height / bitmap.Height, bitmap.Height / height});
    WithSumType((ratio + 1) * kMaxLevel, [&]<class Sum>(Sum) { Resampler<Sum>(bitmap, resampled).Run(); });
    resampled.Replace(bitmap);
}

}  // namespace
}  // namespace mivo

using namespace mivo;

int MV_API MV_ResampleBitmap(BitmapRecord* bitmap, int width, int height) {
    return Guard([&] { Resample(Allocated(bitmap), width, height); });
}
