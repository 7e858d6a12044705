// Slow, plain forms of what the colour tests expect, which share no code with the library.
#pragma once

#include <array>
#include <vector>

#include "support/pictures.h"

namespace mivo::test {

using Color = std::array<int, 3>;  // red, green, blue
using Colors = std::vector<RGBQUAD>;
using Line = std::vector<uint8_t>;

Color ColorOf(RGBQUAD entry);
Color ColorOf(COLORREF color);
RGBQUAD Entry(Color color, int reserved = 0);
int GreyOf(Color color);
int Widened(int field);

Colors FixedColors(int bits);
Colors RandomColors(int count, unsigned seed);
Colors PaletteOf(const BitmapRecord& bitmap);
std::vector<Color> Plain(const Colors& entries);
int Nearest(const Colors& palette, Color color);

Line RandomBytes(size_t count, unsigned seed);

// Pixels as stored, bit by bit.
unsigned GetStored(const uint8_t* line, int x, int bits);
void PutStored(uint8_t* line, int x, int bits, unsigned value);

// By storage row and column.
std::vector<std::vector<Color>> RowsOf(BitmapRecord& bitmap);
std::vector<int> IndicesOf(BitmapRecord& bitmap);

int OrderedThreshold(int x, int y);

// The indices that dithering gives. `known` holds 1 + the index for each 15-bit colour that needs no search.
std::vector<int> Dithered(const std::vector<std::vector<Color>>& rows, int method, const Colors& palette, int bits,
                          std::vector<unsigned> known = {});
int KeyOf(Color color);

}  // namespace mivo::test
