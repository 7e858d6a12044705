// The numbers by which MV_DecompressALL and the decompress calls name a format and a depth.
#pragma once

#include <optional>

namespace mivo {

struct Conversion {
    int type;
    int format;
    int bits;
};

std::optional<Conversion> FindConversion(int type);

}  // namespace mivo
