// Turning the lines of a picture, one after the other, into indices of a palette.
#pragma once

#include "color/convert.h"
#include "color/match.h"

namespace mivo {

// Throws ErrBadParameter for a bad depth, width or method or an empty palette, and ErrNoMemory.
class Ditherer {
public:
    // `method` is a DitherKind. Of `target` only as many entries count as `targetBits` (1, 4 or 8) can index. A whole
    // fixed palette is matched by formula, unless a table is given; a table must outlive the ditherer.
    Ditherer(const PixelFormat& source, int width, int method, PaletteView target, int targetBits,
             MatchTable shared = {});

    // The lines may overlap in any way. The spare bits of the target's last byte are kept.
    void DitherLine(ByteView source, ByteSpan target);

private:
    template <class Matcher>
    void ChooseIndices(Matcher matcher);

    LineConverter toPixels_;
    int width_;
    int method_;
    int targetBits_;
    int fixedBits_ = 0;  // the depth whose fixed palette the target is, when there is no cache
    Owned<NearestCache> cache_;
    unsigned lineCounter_ = 0;
    Vector<uint32_t> pixels_;  // the line in B,G,R order
    Bytes indices_;
    Vector<int32_t> errors_;  // the lines that diffusion still draws on
};

// Gives `target`, which holds nothing yet, the source's picture in the fixed palette of 1, 4 or 8 bits. Reports
// progress. ErrNotSupported for another depth or for one above the source's.
void DitherBitmapToNew(BitmapRecord& source, OwnedBitmap& target, int method, int bits);

}  // namespace mivo
