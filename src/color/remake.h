// The frame of the operations that make a bitmap of another depth from the rows of one.
#pragma once

#include "core/progress.h"
#include "core/rows.h"

namespace mivo {

// Describes the source's picture at another depth, without storage or palette.
inline void InitAtDepth(OwnedBitmap& target, const BitmapRecord& source, int bits) {
    InitBitmap(target, source.Width, source.Height, bits);
    CopyPlacement(target, source);
}

// Rows that are only read. The record's row cache is put back, so that a failure leaves no trace in it.
class SourceRows : public BitmapRows {
public:
    explicit SourceRows(BitmapRecord& bitmap)
        : BitmapRows(bitmap),
          row_(bitmap.CachedRow, bitmap.CachedRow),
          offset_(bitmap.CachedRowOffset, bitmap.CachedRowOffset) {}

private:
    ScopedValue<unsigned> row_;
    ScopedValue<unsigned> offset_;
};

// Calls makeRow(ByteView from, ByteSpan to) for each storage row in turn, reporting progress up to 100.
template <class MakeRow>
void RemakeRows(BitmapRecord& source, BitmapRecord& target, MakeRow makeRow, int firstPercent = 0) {
    SourceRows from(source);
    BitmapRows to(target);
    Progress progress(target.Height, firstPercent);
    for (int row = 0; row < target.Height; ++row) {
        to.Edit(row, [&](ByteSpan line) { makeRow(from.Read(row), line); });
        progress.Step();
    }
}

}  // namespace mivo
