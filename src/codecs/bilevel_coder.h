// The coded data of a bilevel file, from rows and back. Rows are packed from the top bit, without padding.
#pragma once

#include "codecs/bilevel_codes.h"

namespace mivo {

struct BilevelPage {
    int width;  // above 0
    int height;
    int mode;
    int topTierBits = BilevelCodes::kTopTierBits;
};

// Asks for each row once, in order. Throws ErrBadImageSize for a run that the trees cannot hold.
void EncodeBilevel(const BilevelPage& page, FunctionRef<ByteView(int row)> fetch, ByteWriter& out);

// Throws StatusFailed for an invalid mode code, and ErrRead for data that end early or are otherwise impossible.
void DecodeBilevel(const BilevelPage& page, ByteReader& in, FunctionRef<void(ByteView)> deliver);

}  // namespace mivo
