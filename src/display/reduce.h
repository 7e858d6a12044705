// Dithers rows, on their way to a device of 1, 4 or 8 bits, to the fixed palette of that depth.
#pragma once

#include "core/palette.h"

namespace mivo {

class RowReducer {
public:
    // For rows of the bitmap's format, up to `maxPixels` long. The display mode chooses the kind of dithering.
    RowReducer(const BitmapRecord& bitmap, int deviceBits, unsigned mode, int maxPixels);

    // Pixels first .. first + count - 1 of `source`, of which the first lies at (x, y) in the threshold matrix.
    struct Run {
        const uint8_t* source;
        int first;
        int count;
        unsigned x;
        unsigned y;
    };

    // Writes from the start of `target`. Diffused errors are carried to the next call.
    void Reduce(const Run& run, uint8_t* target) { reduce_(*this, run, target); }

private:
    using Errors = std::array<int, 3>;  // red, green and blue, in sixteenths

    template <class Source, int DeviceBits, bool Ordered>
    static void PaintConvertRow(RowReducer& self, const Run& run, uint8_t* target);

    void (*reduce_)(RowReducer&, const Run&, uint8_t*);
    Palette colors_;
    bool clustered_;
    Vector<Errors> errors_;  // what each column hands to the next row, with a spare entry at both ends
};

}  // namespace mivo
