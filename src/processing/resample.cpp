#include <cstring>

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

    // The length of every run, when the longer side is a whole multiple of the shorter; else 0.
    int EqualRun() const { return std::max(from_, to_) % std::min(from_, to_) == 0 ? shortRun_ : 0; }

    int Targets() const { return to_; }
    Divider<Sum> DividerOf(int run) const { return dividers_[run - shortRun_]; }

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

// Calls emit(i, mean) with the mean over `run` pixels from byte i of a line, for i up to `size`. A run of a length
// known here takes one pass, in which the additions are unrolled and the division is by a constant.
template <int Channels, int Run, class Sum, class Emit>
void MeansFromEveryByte(const uint8_t* source, size_t size, int run, Divider<Sum> divide, Sum* sums, Emit emit) {
    if constexpr (Run > 0) {
        for (size_t i = 0; i < size; ++i) {
            Sum sum = 0;
            for (int pixel = 0; pixel < Run; ++pixel) sum += source[i + pixel * Channels];
            emit(i, static_cast<Sum>(sum / Run));
        }
    } else {
        std::copy_n(source, size, sums);
        for (int pixel = 1; pixel < run; ++pixel) {
            const uint8_t* next = source + pixel * Channels;
            for (size_t i = 0; i < size; ++i) sums[i] += next[i];
        }
        for (size_t i = 0; i < size; ++i) emit(i, divide(sums[i]));
    }
}

// The compiler divides by a constant without dividing, also in vectors.
template <class Sum, Sum Divisor>
struct ConstantDivider {
    Sum operator()(Sum sum) const { return sum / Divisor; }
};

// Calls visit(divide) with a divider by `count`, one by a constant where the count is short.
template <class Sum, class Visit>
void WithShortDivisions(int count, Divider<Sum> divide, Visit visit) {
    switch (count) {
        case 2: return visit(ConstantDivider<Sum, 2>());
        case 3: return visit(ConstantDivider<Sum, 3>());
        case 4: return visit(ConstantDivider<Sum, 4>());
        default: return visit(divide);
    }
}

// A line spread out: the means over `run` pixels from every byte.
template <int Channels, class Sum, class Emit>
void SpreadMeans(const uint8_t* source, size_t size, int run, Divider<Sum> divide, Sum* sums, Emit emit) {
    switch (run) {
        case 2: return MeansFromEveryByte<Channels, 2>(source, size, run, divide, sums, emit);
        case 3: return MeansFromEveryByte<Channels, 3>(source, size, run, divide, sums, emit);
        case 4: return MeansFromEveryByte<Channels, 4>(source, size, run, divide, sums, emit);
        default: return MeansFromEveryByte<Channels, 0>(source, size, run, divide, sums, emit);
    }
}

// Keeps the pixels that open a run of `stride` bytes, as many as `target` takes.
template <int Channels>
void KeepRunStarts(const uint8_t* spread, ByteSpan target, size_t stride) {
    // A pixel of three bytes is moved as four, the last of which the next pixel overwrites.
    constexpr size_t kMoved = Channels == kColorChannels ? 4 : Channels;
    const size_t last = target.size() / Channels - 1;
    for (size_t i = 0; i < last; ++i) std::memcpy(&target[i * Channels], spread + i * stride, kMoved);
    std::copy_n(spread + last * stride, Channels, &target[last * Channels]);
}

// The longest run that is spread out: on a photograph, runs of five took half the time of the pixel by pixel sums, and
// runs of eight more.
constexpr int kLongestSpreadRun = 6;

template <int Channels, class Sum>
void ResampleLine(const uint8_t* source, uint8_t* target, const Runs<Sum>& runs) {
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

// Where the columns shrink by a whole factor into short runs, a line is spread out: the mean of a run stands where the
// run begins, and so do the sums and means of those means down the rows, until the output line keeps these places
// alone. The loops over every byte between vectorise; the gathering of the pixels would not, and it is done once an
// output line where the rows shrink too.
template <class Sum>
class Resampler {
public:
    Resampler(BitmapRecord& source, BitmapRecord& target)
        : reader_(source),
          writer_(target),
          columns_(source.Width, target.Width),
          rows_(source.Height, target.Height),
          channels_(ChannelsOf(source)),
          spreadRun_(columns_.Shrinks() && columns_.EqualRun() <= kLongestSpreadRun ? columns_.EqualRun() : 0),
          size_(CheckedSize(int64_t{target.Width} * channels_, ErrNoMemory)),
          spreadSize_(spreadRun_ > 0 ? (size_t{static_cast<unsigned>(spreadRun_)} * (target.Width - 1) + 1) * channels_
                                     : 0),
          lines_{Bytes(size_), Bytes(size_)},
          sums_(rows_.Shrinks() ? std::max(size_, spreadSize_) : 0),
          spread_(spreadSize_),
          spreadSums_(spreadSize_),
          progress_(target.Height) {}

    void Run() { rows_.Shrinks() ? Shrink() : Grow(); }

private:
    void Shrink() {
        rows_.ForEachMean([&](int first, int count, Divider<Sum> divide) {
            if (spreadRun_ > 0) return ShrinkSpread(first, count, divide);
            Sum* sums = sums_.data();
            for (int row = first; row < first + count; ++row) {
                const uint8_t* line = Line(row).data();
                WithWidestVectors([&] {
                    for (size_t i = 0; i < size_; ++i) sums[i] = (row == first ? 0 : sums[i]) + line[i];
                });
            }
            Write([&](ByteSpan line) {
                WithWidestVectors([&] { std::transform(sums, sums + size_, line.data(), divide); });
            });
        });
    }

    // Each source row is read for one output row only, so it is not kept. The last row's means are added, divided and
    // put in the spread line in one pass.
    void ShrinkSpread(int first, int count, Divider<Sum> divide) {
        Sum* sums = sums_.data();
        const int last = first + count - 1;
        for (int row = first; row < last; ++row) {
            const uint8_t* source = reader_.Read(row).data();
            WithWidestVectors([&] {
                row == first ? Spread(source, [=](size_t i, Sum mean) { sums[i] = mean; })
                             : Spread(source, [=](size_t i, Sum mean) { sums[i] += mean; });
            });
        }
        Write([&](ByteSpan line) {
            const uint8_t* source = reader_.Read(last).data();
            uint8_t* means = spread_.data();
            WithWidestVectors([&] {
                if (count == 1) {
                    Spread(source, [=](size_t i, Sum mean) { means[i] = static_cast<uint8_t>(mean); });
                } else {
                    WithShortDivisions(count, divide, [&](auto quotient) {
                        Spread(source, [=](size_t i, Sum mean) {
                            means[i] = static_cast<uint8_t>(quotient(static_cast<Sum>(sums[i] + mean)));
                        });
                    });
                }
                KeepRunStarts(line);
            });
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
            const uint8_t* source = reader_.Read(rowsRead_).data();
            const ByteSpan line = lines_[rowsRead_ % 2];
            WithWidestVectors([&] {
                if (spreadRun_ == 0) {
                    return channels_ == 1 ? ResampleLine<1>(source, line.data(), columns_)
                                          : ResampleLine<kColorChannels>(source, line.data(), columns_);
                }
                uint8_t* means = spread_.data();
                Spread(source, [=](size_t i, Sum mean) { means[i] = static_cast<uint8_t>(mean); });
                KeepRunStarts(line);
            });
        }
        return lines_[row % 2];
    }

    template <class Emit>
    void Spread(const uint8_t* source, Emit emit) {
        const Divider<Sum> divide = columns_.DividerOf(spreadRun_);
        channels_ == 1 ? SpreadMeans<1>(source, spreadSize_, spreadRun_, divide, spreadSums_.data(), emit)
                       : SpreadMeans<kColorChannels>(source, spreadSize_, spreadRun_, divide, spreadSums_.data(), emit);
    }

    // From the spread line to one of the new width.
    void KeepRunStarts(ByteSpan line) const {
        const size_t stride = size_t{static_cast<unsigned>(spreadRun_)} * channels_;
        channels_ == 1 ? mivo::KeepRunStarts<1>(spread_.data(), line, stride)
                       : mivo::KeepRunStarts<kColorChannels>(spread_.data(), line, stride);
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
    int spreadRun_;  // 0 where lines are not spread
    size_t size_;
    size_t spreadSize_;
    Bytes lines_[2];
    Vector<Sum> sums_;
    Bytes spread_;
    Vector<Sum> spreadSums_;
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
