/*
 * Runs command-line JPEG and TIFF tools as a reference for the tests, and finds, cuts and builds
 * marker segments in memory. Files go to the tools under fixed names, so each call overwrites the
 * last one's input, and pictures come back as PNM. Segment offsets point at the marker's 0xFF, as
 * Find returns them.
 */
#include "helpers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mivo::test {
namespace {

Image PrintedBy(const std::string& command) {
    const std::string pnm = MustRun(command);
    return ParsePnm({pnm.begin(), pnm.end()});
}

size_t SegmentEnd(const File& file, size_t at) {
    // The big-endian length counts its own two bytes but not the marker: length bytes 0, 17 at
    // offset 20 end the segment at 39.
    return at + 2 + file.at(at + 2) * 256 + file.at(at + 3);
}

}  // namespace

Image Photograph(int width, int height) {
    static const Image kWhole = PrintedBy("djpeg -scale 1/4 /usr/share/backgrounds/mate/nature/LadyBird.jpg");
    Image image{width, height};
    for (int i = 0; i < width * height; ++i) {
        // Wrapping at the edges lets a picture be larger than the photograph.
        image.pixels.push_back(kWhole.At((340 + i % width) % kWhole.width, (140 + i / width) % kWhole.height));
    }
    return image;
}

File Cjpeg(const Image& image, const std::string& options) {
    return WrittenByPeer({24, "cjpeg " + options + " in.ppm"}, image);
}

Image Djpeg(const File& file) {
    WriteFileBytes("peer.jpg", file);
    return PrintedBy("djpeg -strict -nosmooth peer.jpg");
}

Image Libtiff(const File& file, int page) {
    WriteFileBytes("peer.tif", file);
    return PrintedBy("tiff2rgba -c none peer.tif rgba.tif && convert 'rgba.tif[" + std::to_string(page) + "]' ppm:-");
}

size_t Find(const File& file, int code, size_t from) {
    const File marker = {0xFF, static_cast<uint8_t>(code)};
    // A miss fails the test but does not stop it, and returns the file's size.
    const auto found = std::search(file.begin() + from, file.end(), marker.begin(), marker.end());
    EXPECT_NE(found, file.end()) << "no marker " << code;
    return found - file.begin();
}

std::vector<int> SegmentCodes(const File& file) {
    std::vector<int> codes;
    // Starts behind the two bytes of SOI; without a scan header, at() throws in the end.
    for (size_t at = 2; codes.empty() || codes.back() != 0xDA; at = SegmentEnd(file, at))
        codes.push_back(file.at(at + 1));
    return codes;
}

File Slice(const File& file, size_t from, size_t to) {
    // Clamping lets the default SIZE_MAX mean the end.
    return {file.begin() + std::min(from, file.size()), file.begin() + std::min(to, file.size())};
}

File Spliced(File file, size_t at, size_t removed, const File& inserted) {
    file.insert(file.erase(file.begin() + at, file.begin() + at + removed), inserted.begin(), inserted.end());
    return file;
}

File Segment(int code, const File& body) {
    return FileBuilder().BigEndian().U8({0xFF, code}).U16({static_cast<int>(body.size()) + 2}).Append(body);
}

FileInfoRecord InfoOf(const File& file) {
    FileInfoRecord info{};
    EXPECT_EQ(MV_FileInfoMemory(file.data(), &info, static_cast<unsigned>(file.size())), StatusOk);
    return info;
}

}  // namespace mivo::test
