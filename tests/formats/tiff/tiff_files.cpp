/*
 * Builds small TIFF files from a map of tags, reads and changes numbers in little-endian ones, and
 * gets libtiff's view of a page for comparison. HandMadeTiff gathers the pixels and the longer
 * values in one block and the entries in another, then joins them behind the header. TiffDirectory
 * walks from page to page through NumberAt and notes where each entry lies, so that a test can
 * find a field and overwrite it with SetNumberAt.
 */
#include "tiff_files.h"

#include <algorithm>
#include <cstring>

#include "support/tools.h"

namespace mivo::test {
namespace {

enum { kShort = 3, kLong = 4, kRational = 5 };

FileBuilder Builder(bool bigEndian) {
    FileBuilder builder;
    return bigEndian ? builder.BigEndian() : builder;
}

int TypeOf(int tag, const std::vector<int>& values) {
    if (tag == kXResolution || tag == kYResolution) return kRational;
    return std::ranges::all_of(values, [](int value) { return value >= 0 && value <= UINT16_MAX; }) ? kShort : kLong;
}

}  // namespace

File HandMadeTiff(Tags tags, const File& pixels, bool bigEndian) {
    // merge leaves the tags that are already there, so the caller's win over the defaults. The
    // empty lists must stay until both merges are done, or the defaults would come back in their
    // place.
    tags.merge(Tags{{kWidth, {2}}, {kHeight, {1}}, {kBits, {8}}, {kPhotometric, {1}}, {kOffsets, {8}}});
    tags.merge(Tags{{kCompression, {1}}, {kSamples, {1}}, {kByteCounts, {static_cast<int>(pixels.size())}}});
    std::erase_if(tags, [](const auto& tag) { return tag.second.empty(); });

    FileBuilder data = Builder(bigEndian).Append(pixels);
    FileBuilder directory = Builder(bigEndian).U16({static_cast<int>(tags.size())});
    // The map yields its tags in rising order, as TIFF wants them in a directory.
    for (const auto& [tag, values] : tags) {
        const int type = TypeOf(tag, values);
        FileBuilder field = Builder(bigEndian);
        for (const int value : values) type == kShort ? field.U16({value}) : field.U32({value});
        // A rational is two numbers but counts as one value, so {237, 2} has a count of 1.
        directory.U16({tag, type}).U32({static_cast<int>(values.size()) / (type == kRational ? 2 : 1)});
        if (field.size() <= 4) {
            directory.Append(field.PadTo(4));
        } else {
            // Must come before the Append, while the size still gives the place where the field
            // will start. Three sizes after 2 bytes of pixels lie at 10.
            directory.U32({8 + static_cast<int>(data.size())});
            data.Append(field);
        }
    }
    FileBuilder file = Builder(bigEndian).Text(bigEndian ? "MM" : "II").U16({42});
    return file.U32({8 + static_cast<int>(data.size())}).Append(data).Append(directory).U32({0});
}

uint32_t NumberAt(const File& file, size_t offset, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) value |= uint32_t{file.at(offset + i)} << 8 * i;
    return value;
}

void SetNumberAt(File& file, size_t offset, uint32_t value) {
    std::memcpy(&file.at(offset), &value, sizeof value);
}

// Page 1 is found through the number at 4, a later one through the link of the page before, by
// recursion. `link` is worked out from `offset`, which must therefore stay declared before it.
TiffDirectory::TiffDirectory(const File& file, int page)
    : offset(NumberAt(file, page == 1 ? 4 : TiffDirectory(file, page - 1).link)),
      link(offset + 2 + 12 * NumberAt(file, offset, 2)) {
    for (size_t at = offset + 2; at < link; at += 12) {
        entries[NumberAt(file, at, 2)] = {NumberAt(file, at + 2, 2), NumberAt(file, at + 4), NumberAt(file, at + 8),
                                          at};
    }
}

Image ShownByLibtiff(const std::string& name, int page) {
    // tiffcp counts pages from 0 after the comma, hence the 1 taken off.
    const std::string pnm = MustRun("tiffcp -c none " + name + "," + std::to_string(page - 1) +
                                    " page.tif && tiff2rgba -n -c none page.tif rgb.tif && tifftopnm rgb.tif");
    return ParsePnm({pnm.begin(), pnm.end()});
}

}  // namespace mivo::test
