// Moving the image that a source has ready into a record, whose contents are overwritten.
#pragma once

#include "twain/session.h"

namespace mivo::twain {

// False when the user has cancelled this image.
bool TransferNative(Source& source, BitmapRecord& bitmap);

void TransferStrips(Source& source, const ImageInfo& info, BitmapRecord& bitmap);

}  // namespace mivo::twain
