// The ten texts that callers set for the whole process, and that every TIFF page written carries as ASCII entries.
#pragma once

#include "formats/tiff/directory.h"

namespace mivo::tiff {

// Adds an entry for each slot that holds a text.
void AddCommentEntries(PageWriter& page);

enum class CommentPadding { None, ToEvenLength };

// Writes those texts in the order of their entries, and points the entries at them. Even a text that would fit its
// entry is written here: stored files have it so, and MV_ReadFileComment follows the offset.
void WriteCommentTexts(PageWriter& page, CommentPadding padding);

}  // namespace mivo::tiff
