// JPEG in TIFF as TIFF 6.0 section 22 has it (compression 6): tables behind the directory, bare coded data in the
// tiles.
#pragma once

#include "formats/tiff/directory.h"
#include "jpeg/jfif.h"

namespace mivo::jpeg {

// Of that page, or of the last. ErrBadFormat for every other kind of TIFF.
JpegParams TiffJpegReadIfd(ByteReader& in, int page, JpegMarkerCallback callback);

enum class Comments { None, FromSlots };

// Writes the directory and all that precedes the first tile.
void TiffJpegWriteIfd(tiff::PageWriter& page, const JpegParams& params, Comments comments);

// Puts the tiles' offsets and sizes where room was left for them, and links the page in.
void TiffJpegWriteTileArrays(tiff::PageWriter& page, std::span<const FileRange> tiles);

// The numerators of ReferenceBlackWhite.
inline constexpr std::array<uint32_t, 6> kGreyReference = {0, 255, 0, 0, 0, 0};
inline constexpr std::array<uint32_t, 6> kYCbCrReference = {0, 255, 128, 255, 128, 255};

inline constexpr uint32_t kBaselineProcess = 1;
inline constexpr uint32_t kCosited = 2;

}  // namespace mivo::jpeg
