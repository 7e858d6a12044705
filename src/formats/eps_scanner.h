// Finds the picture in a PostScript text. This is no interpreter: it looks for a statement that ends in an image
// operator, itself or through the names that the text has defined, and that begins with the operator's operands.
#pragma once

#include "fileio/byte_reader.h"

namespace mivo {

struct ImageOperands {
    int width = 0;
    int height = 0;
    int bitsPerSample = 0;
    int components = 1;
    bool separateSources = false;  // one for each component
};

// Leaves the reader after that statement, or throws ErrBadFormat.
ImageOperands FindImageOperands(ByteReader& in);

}  // namespace mivo
