/*
 * Picks one PaintConvertRow instance in the constructor, by source format, device depth and kind
 * of dithering, so that none of these is decided per pixel. That instance reads a pixel's colour,
 * maps it to a palette index and stores the index in the target. Diffusion keeps state in errors_
 * between calls, so rows must come in order and start at the same pixel; ordered dithering depends
 * only on the position in the matrix.
 */
#include "display/reduce.h"

#include "color/convert.h"
#include "color/fixed_index.h"
#include "color/screens.h"

namespace mivo {
namespace {

template <class Source>
Rgb ColorAt(const uint8_t* row, size_t x, const Palette& colors) {
    if constexpr (Source::kBits <= 8) {
        return ToRgb(colors[Source::Get(row, x)]);
    } else {
        return Source::Get(row, x);
    }
}

// Floyd-Steinberg along one row. An entry of the error line is read before the next row's value replaces it.
template <int DeviceBits>
class Diffuser {
public:
    using Errors = std::array<int, 3>;

    // `line` starts one entry before the first pixel's.
    explicit Diffuser(Errors* line) : line_(line), carried_(line[1]) {}

    // Carried errors are in sixteenths, so 40 raises a channel by 2. The new error is measured
    // from the shifted colour, so that what the palette could not show moves on to the neighbours.
    unsigned Next(Rgb color) {
        const Rgb wanted = Shifted(color, carried_[0] / 16, carried_[1] / 16, carried_[2] / 16);
        const unsigned index = FixedIndexFor<DeviceBits>(wanted);
        const Rgb shown = ToRgb(palette_[index]);
        Spread({wanted.red - shown.red, wanted.green - shown.green, wanted.blue - shown.blue});
        return index;
    }

private:
    void Spread(const Errors& error) {
        for (size_t c = 0; c < error.size(); ++c) {
            carried_[c] = 7 * error[c] + line_[2][c];
            line_[0][c] += 3 * error[c];
            // Assigned, not added: the old value has already gone into carried_. An error of 16
            // sends 112 to the right, 48 below left and 80 below; its 16 for below right wait in
            // previous_ for the next pixel.
            line_[1][c] = previous_[c] + 5 * error[c];
        }
        previous_ = error;
        ++line_;
    }

    const RGBQUAD* palette_ = FixedPalette(DeviceBits).data();
    Errors* line_;
    Errors carried_;
    Errors previous_{};
};

}  // namespace

template <class Source, int DeviceBits, bool Ordered>
void RowReducer::PaintConvertRow(RowReducer& self, const Run& run, uint8_t* target) {
    const auto writeAll = [&self, run, target](auto indexFor) {
        StorePixels<DeviceBits>(target, run.count, [&](size_t i) {
            return indexFor(ColorAt<Source>(run.source, run.first + i, self.colors_), i);
        });
    };
    if constexpr (Ordered) {
        const auto& matrix = DeviceBits == 1 && self.clustered_ ? kClusteredDotScreen : kOrderedDitherMatrix;
        const auto& thresholds = matrix[run.y % kScreenSize];
        writeAll([&](Rgb color, size_t i) {
            return OrderedIndexFor<DeviceBits>(color, thresholds[(run.x + i) % kScreenSize]);
        });
    } else {
        self.errors_.front() = {};  // what falls off the left edge is lost, not heaped up
        Diffuser<DeviceBits> diffuser(self.errors_.data());
        writeAll([&](Rgb color, size_t) { return diffuser.Next(color); });
    }
}

RowReducer::RowReducer(const BitmapRecord& bitmap, int deviceBits, unsigned mode, int maxPixels)
    : colors_(ColorsOf(bitmap)),
      clustered_(mode & DispClusteredScreen),
      errors_(mode & DispOrderedDither ? 0 : static_cast<size_t>(maxPixels) + 2) {
    const auto choose = [&]<class Source>(Source) {
        return WithPaletteDepth(deviceBits, [&]<class Device>(Device) {
            // An empty error line stands for ordered dithering; for diffusion it has at least the
            // two spare entries.
            return errors_.empty() ? &PaintConvertRow<Source, Device::kBits, true>
                                   : &PaintConvertRow<Source, Device::kBits, false>;
        });
    };
    const int bits = bitmap.BitsPerPixel;
    reduce_ =
        IsPaletteDepth(bits) ? WithPaletteDepth(bits, choose) : WithDirectFormat(bits, bitmap.ColourOrder, choose);
}

}  // namespace mivo
