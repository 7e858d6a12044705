// The three variants as one format of the file framework.
#pragma once

#include "fileio/format.h"
#include "jpeg/jfif.h"

namespace mivo {

extern const Format kJpegFamily;

namespace jpeg {

// Reads the headers of whichever variant the file is. One that is damaged counts as none: ErrBadFormat.
JpegParams JpegOpenReader(ByteReader& in, JpegMarkerCallback callback = kIgnoreMarkers);

// A bitmap of 8 or 24 bits and at most 255 pixels a side as a StampBlock.
Bytes StampBlockOf(BitmapRecord& stamp);

}  // namespace jpeg
}  // namespace mivo
