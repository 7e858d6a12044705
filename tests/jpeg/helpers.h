// What the JPEG tests share.
#pragma once

#include <string>

#include "support/format_cases.h"
#include "support/tools.h"

namespace mivo::test {

// A part of a photograph, with fine detail and strong colours.
Image Photograph(int width = 157, int height = 91);

File Cjpeg(const Image& image, const std::string& options);

// With plain replication of chroma. Any warning fails the test.
Image Djpeg(const File& file);

// As libtiff shows a page, counted from 0.
Image Libtiff(const File& file, int page = 0);

// The offset of the first marker with this code, from `from` on.
size_t Find(const File& file, int code, size_t from = 0);

// The codes of the marker segments up to and including the first scan header.
std::vector<int> SegmentCodes(const File& file);

File Slice(const File& file, size_t from, size_t to = SIZE_MAX);
File Spliced(File file, size_t at, size_t removed, const File& inserted);
File Segment(int code, const File& body);

FileInfoRecord InfoOf(const File& file);

}  // namespace mivo::test
