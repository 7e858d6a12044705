/*
 * Flips, mirrors or half turns a bitmap within its own pixels, with one spare line at most. Flip
 * and RotateBitmap180 both exchange rows from the outside in through ExchangeRows and differ in
 * what is done to a row on its way; Reverse mirrors each row where it is.
 */
#include "processing/mirror.h"

#include "core/lines.h"
#include "core/progress.h"
#include "core/rows.h"

namespace mivo {
namespace {

// Exchanges the first rows with the last ones, changing each on its way. A middle row is its own partner.
void ExchangeRows(BitmapRecord& bitmap, int pairs, FunctionRef<void(ByteSpan)> change) {
    Bytes line(bitmap.BytesPerLine);
    BitmapRows rows(bitmap);
    Progress progress(pairs);
    for (int row = 0; row < pairs; ++row) {
        const int partner = bitmap.Height - 1 - row;
        CopyBytes(line, rows.Read(row));
        change(line);
        if (partner != row) {
            // After the swap the partner has the changed first row, and `line` holds the partner's
            // old pixels, which still need their own change.
            rows.Edit(partner, [&](ByteSpan other) { std::ranges::swap_ranges(line, other); });
            change(line);
        }
        rows.Write(row, line);
        progress.Step();
    }
}

void Flip(BitmapRecord& bitmap) {
    // A middle row can stay as it is, so half the height is rounded down. A single row still makes
    // one pass, as its own partner.
    ExchangeRows(bitmap, std::max(bitmap.Height / 2, 1), [](ByteSpan) {});
}

void Reverse(BitmapRecord& bitmap) {
    BitmapRows rows(bitmap);
    Progress progress(bitmap.Height);
    for (int row = 0; row < bitmap.Height; ++row) {
        rows.Edit(row, [&](ByteSpan line) { MirrorLine(bitmap, line); });
        progress.Step();
    }
}

}  // namespace

void RotateBitmap180(BitmapRecord& bitmap) {
    // Rounded up, because a middle row must be mirrored too: of 5 rows, the third pass changes row
    // 2 alone, and once.
    ExchangeRows(bitmap, CeilDiv(bitmap.Height, 2), [&](ByteSpan line) { MirrorLine(bitmap, line); });
}

}  // namespace mivo

using namespace mivo;

int MV_API MV_FlipBitmap(BitmapRecord* bitmap) {
    return Guard([&] { Flip(Allocated(bitmap)); });
}

int MV_API MV_ReverseBitmap(BitmapRecord* bitmap) {
    return Guard([&] { Reverse(Allocated(bitmap)); });
}
