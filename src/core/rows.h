// Row access that hides the kind of storage. Memory is worked on in place; only a temporary file pays for a copy.
#pragma once

#include "core/bitmap.h"

namespace mivo {

// An allocated bitmap's storage rows, one at a time. Keeps the bitmap accessed. A row is BytesPerLine long, and a row
// number outside the bitmap throws ErrBadParameter.
class BitmapRows {
public:
    explicit BitmapRows(BitmapRecord& bitmap);

    // Good until the next call.
    ByteView Read(int row) { return Fetch(row); }

    // Writes from the start of the row.
    void Write(int row, ByteView bytes);

    // Rows `first` to `first + count - 1`, one after another, to be written in place; empty for a temporary file. The
    // row cache is left at the last of them, as writing them one by one would leave it.
    ByteSpan InPlace(int first, int count);

    // Calls change(ByteSpan) on the row's bytes and keeps what it leaves there.
    template <class Change>
    void Edit(int row, Change&& change) {
        const ByteSpan bytes = Fetch(row);
        change(bytes);
        if (!copy_.empty()) Write(row, bytes);
    }

private:
    ByteSpan Fetch(int row);

    BitmapRecord& bitmap_;
    AccessBracket access_;
    Bytes copy_;  // of a temporary file's row
};

// All the rows at once, for work that crosses them in no order. A temporary file is read into memory whole, and
// not written back.
class WholeImage {
public:
    explicit WholeImage(BitmapRecord& bitmap);

    uint8_t* Row(int row) const { return pixels_.data() + static_cast<size_t>(row) * bitmap_.BytesPerLine; }

private:
    BitmapRecord& bitmap_;
    AccessBracket access_;
    Bytes copy_;
    ByteSpan pixels_;
};

}  // namespace mivo
