/*
 * Scales a picture one row at a time by repeating or dropping pixels and rows. MV_StartResize
 * gives the caller a state with one ResizeAxis per direction, MV_Resize stretches a line in place
 * and says how often to use it, and MV_StopResize frees the state. No row counter is kept: the
 * caller passes the row number with the line.
 */
#include "fileio/resize.h"

#include <algorithm>
#include <numeric>

#include "core/pixels.h"

namespace mivo {
namespace {

// Narrowing lays the copies down from the left and widening from the right; the far pixel fills what is left over.
template <class Pixel>
void StretchPixels(const ResizeAxis& axis, const uint8_t* source, uint8_t* target) {
    const int last = axis.OldSize() - 1;
    // Widening 3 to 4 gives factor 1 and no marks, so the pattern yields 3 copies and the shift is
    // 1. The first pixel takes it up, and the row becomes pixels 0, 0, 1, 2.
    const int64_t shift = axis.NewSize() > axis.OldSize() ? axis.NewSize() - axis.CopiesBefore(axis.OldSize()) : 0;
    int x = 0;
    for (int i = 0; i <= last; ++i) {
        const int64_t end =
            i < last ? std::min<int64_t>(axis.CopiesBefore(i + 1) + shift, axis.NewSize()) : axis.NewSize();
        for (const uint32_t pixel = Pixel::Get(source, i); x < end; ++x) Pixel::Put(target, x, pixel);
    }
}

}  // namespace

ResizeAxis::ResizeAxis(int oldSize, int newSize) : oldSize_(oldSize), newSize_(newSize) {
    Require(oldSize > 0 && newSize > 0, ErrBadParameter);
    const int64_t reached = int64_t{newSize} * kPeriod / oldSize * oldSize / kPeriod;
    const int64_t fraction = reached % oldSize * kPeriod;
    const int marks = static_cast<int>(fraction / oldSize) + (fraction % oldSize > oldSize / 2 ? 1 : 0);
    factor_ = static_cast<int>(reached / oldSize);
    for (int k = 0; k < marks; ++k) {
        const int step = (kPeriod - 1) * kPeriod / marks;
        // A slot counts the marks before its position, so the mark goes into the slot after. 128
        // marks give a step of 510 and mark positions 0, 2, 4 through slots 1, 3, 5.
        marksBefore_[(k * step + kPeriod / 2) / kPeriod + 1] = 1;
    }
    std::partial_sum(marksBefore_.begin(), marksBefore_.end(), marksBefore_.begin());
}

}  // namespace mivo

using namespace mivo;

int ResizeState::Repeats(int row) const {
    const auto rowsBefore = [&](int position) {
        const int64_t all = rows.NewSize();
        return static_cast<int>(position < rows.OldSize() ? std::min(rows.CopiesBefore(position), all) : all);
    };
    // From 3 rows to 4 the repeats are 1, 1, 2; a row past the old height gives 0.
    return row < rows.OldSize() ? rowsBefore(row + 1) - rowsBefore(row) : 0;
}

void ResizeState::Stretch(ByteView source, ByteSpan target, int bits) const {
    WithDepth(bits, [&]<class Pixel>(Pixel) { StretchPixels<Pixel>(columns, source.data(), target.data()); });
}

int MV_API MV_StartResize(int oldWidth, int oldHeight, int newWidth, int newHeight, ResizeState** state) {
    return Guard([&] {
        Required(state) = nullptr;
        *state = MakeOwned<ResizeState>(oldWidth, oldHeight, newWidth, newHeight).release();
    });
}

int MV_API MV_Resize(void* line, int row, int bits, int* newWidth, int* repeat, ResizeState* state) {
    return Guard([&] {
        Require(line && newWidth && repeat && state && row >= 0 && IsDepth(bits), ErrBadParameter);
        *newWidth = state->columns.NewSize();
        // Rows of one height pass one for one, however many the caller sends.
        *repeat = state->rows.NewSize() == state->rows.OldSize() ? 1 : state->Repeats(row);
        if (*repeat == 0 || *newWidth == state->columns.OldSize()) return;
        auto* const bytes = static_cast<uint8_t*>(line);
        // Widening in place would overwrite pixels not yet read, hence the copy. The line needs
        // room for the wider of the two rows.
        state->copy.assign(bytes, bytes + RowBytes(state->columns.OldSize(), bits));
        state->Stretch(state->copy, ByteSpan(bytes, RowBytes(*newWidth, bits)), bits);
    });
}

int MV_API MV_StopResize(ResizeState* state) {
    const Owned<ResizeState> owned(state);
    return StatusOk;
}
