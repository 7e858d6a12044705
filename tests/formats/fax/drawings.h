// Codes and small pictures written out as text.
#pragma once

#include <string>

#include "support/format_cases.h"

namespace mivo::test {

// "0011 1" as bytes, high bit first and filled up with zeros. Spaces are for the reader.
File Packed(const std::string& bits);

// Rows of '#' and '.', each ended by '/' (as DrawingOf gives them). The bitmap is top-down, with the palette white,
// black.
Bitmap Drawn(const std::string& rows);

// A top-down bitmap with that palette, all white.
Bitmap BlankPage(int width, int height);

// What the file shows, or else the status as a number.
std::string Outcome(const File& file);

File Slice(const File& file, size_t start, size_t count);

}  // namespace mivo::test
