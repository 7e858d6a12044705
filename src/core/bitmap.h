// The record: checking a caller's, setting one up, and owning one of the library's own.
#pragma once

#include "core/palette.h"
#include "core/storage.h"

namespace mivo {

// Whether the record has storage, and its size and depth describe no more than that storage holds.
bool IsAllocated(const BitmapRecord& bitmap);

// The caller's bitmap, fit to be worked on.
inline BitmapRecord& Allocated(BitmapRecord* bitmap, int status = ErrNoBitmap) {
    Require(bitmap && IsAllocated(*bitmap), status);
    return *bitmap;
}

inline void SetFlag(BitmapRecord& bitmap, unsigned flags, bool on) {
    bitmap.Flags = on ? bitmap.Flags | flags : bitmap.Flags & ~flags;
}

inline void CopyFlags(BitmapRecord& target, const BitmapRecord& source, unsigned flags) {
    target.Flags = (target.Flags & ~flags) | (source.Flags & flags);
}

// The storage row of an image line (0 is the top), and equally the image line of a storage row.
inline int StorageRow(const BitmapRecord& bitmap, int line) {
    return bitmap.ViewPerspective == ViewBottomUp ? bitmap.Height - 1 - line : line;
}

// The colour order as exactly one of the two; MV_CreateBitmap lets any value into the record.
inline ChannelOrder OrderOf(const BitmapRecord& bitmap) {
    return bitmap.ColourOrder == OrderRgb ? OrderRgb : OrderBgr;
}

// Overwrites the record with a description that has no storage or palette.
void InitBitmap(BitmapRecord& bitmap, int width, int height, int bits);

// Sets the size and every field that follows from it and from the depth.
void SetSize(BitmapRecord& bitmap, int width, int height);

// Copies what a picture keeps through a change of depth: row order, source format, display fields and resolution.
void CopyPlacement(BitmapRecord& target, const BitmapRecord& source);

void FreeBitmap(BitmapRecord& bitmap);

// A shared palette stays the model's, until Replace hands it on.
enum class Palettes { Share, Duplicate };

// A record that frees what it holds. An operation builds its result in one and calls Replace last, so that a failure
// leaves the caller's bitmap as it was.
class OwnedBitmap : public BitmapRecord, Pinned {
public:
    OwnedBitmap() : BitmapRecord{} {}

    // Initialised, without storage.
    OwnedBitmap(int width, int height, int bits);

    // Allocated, and but for its size like the model.
    OwnedBitmap(const BitmapRecord& model, int width, int height, Palettes palettes);

    ~OwnedBitmap();

    // Overwrites a record that holds nothing, or nothing of ours.
    void MoveTo(BitmapRecord& target);

    // Frees the target and takes its place. If the caller had accessed the target, it is accessed afterwards too.
    void Replace(BitmapRecord& target);

private:
    bool sharesPalettes_ = false;
};

// Makes `target` an independent copy of `source`, or of a rectangle of its storage rows.
void CopyBitmap(BitmapRecord& target, BitmapRecord& source);
void CopyBitmapRect(BitmapRecord& target, BitmapRecord& source, int column, int row, int width, int height);

}  // namespace mivo
