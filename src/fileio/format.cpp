/*
 * Works out a file's format by letting the probes look at it in turn, and looks up the reader or
 * writer for an identifier. Both exported calls wrap their input in a stream and go through
 * ReadFileInfo, which starts from a blank record and stops at the first probe that claims the
 * file. Errors are thrown inside and become status codes in Guard.
 */
#include "fileio/format.h"

#include <algorithm>

namespace mivo {
namespace {

const Format& FormatWith(int id, FormatIds Format::* list) {
    for (const Format* format : Formats()) {
        // Unused places in a list are 0, so without the first test an id of 0 would match a format
        // with a free place.
        if (id != 0 && std::ranges::count(format->*list, id) > 0) return *format;
    }
    Fail(ErrNotSupported);
}

// The fields start as zeros, and are long enough for what is put in them and its terminator.
void PutShortFileName(FileInfoRecord& info, std::string_view path) {
    const std::string_view name = LastPathComponent(path);
    const size_t dot = std::min(name.find('.'), name.size());
    const size_t stem = name.copy(info.Name, std::min<size_t>(dot, 8));
    // "picture.jpeg" gives "picture.jpe", and "a.b.c" gives "a.b", since a second dot ends the
    // extension. Without a dot this is empty.
    const std::string_view extension = name.substr(dot, std::min<size_t>(name.find('.', dot + 1) - dot, 4));
    if (extension.size() > 1) extension.copy(info.Name + stem, extension.size());
}

FileInfoRecord BlankInfo(const ByteReader& in) {
    FileInfoRecord info = {.Compression = "None", .ColourOrder = OrderUnspecified, .Pages = 1};
    info.FileSize = static_cast<unsigned>(in.Size());
    PutShortFileName(info, in.Input().Name());
    return info;
}

// The probe fills a copy, so what it set before refusing or throwing does not reach the next
// probe.
bool Claims(const Format& format, ByteReader& in, FileInfoRecord& info) {
    FileInfoRecord filled = info;
    in.Rewind();
    if (Guard([&] { Require(format.probe(in, filled), ErrBadFormat); }) != StatusOk) return false;
    info = filled;
    return true;
}

int FileInfo(Stream& file, FileInfoRecord& info) {
    ByteReader in(file);
    ReadFileInfo(in, info);
    return StatusOk;
}

}  // namespace

const Format& ReaderOf(int id) {
    return FormatWith(id, &Format::reads);
}

const Format& WriterOf(int id) {
    return FormatWith(id, &Format::writes);
}

void ReadFileInfo(ByteReader& in, FileInfoRecord& info) {
    in.Rewind();
    // An empty file is reported as ErrRead, before the probes could make it ErrBadFormat.
    Require(!in.Peek(1).empty(), ErrRead);
    info = BlankInfo(in);
    const bool claimed =
        std::ranges::any_of(Formats(), [&](const Format* format) { return Claims(*format, in, info); });
    Require(claimed, ErrBadFormat);
    in.Rewind();
}

void Describe(FileInfoRecord& info, int format, int width, int height, int bits, std::string_view compression) {
    info.Format = static_cast<unsigned char>(format);
    info.Width = width;
    info.Height = height;
    info.BitsPerPixel = bits;
    // Multiplied in 64 bits and without row padding: 10 by 3 pixels at 1 bit give 30 / 8 = 3.
    info.ImageBytes = static_cast<unsigned>(static_cast<uint64_t>(int64_t{width} * height) * bits / 8);
    std::ranges::fill(info.Compression, 0);
    compression.copy(info.Compression, sizeof info.Compression - 1);
}

ByteView MemoryFile(const void* buffer, unsigned size) {
    Require(buffer && size <= INT_MAX, ErrBadParameter);
    return {static_cast<const uint8_t*>(buffer), size};
}

std::string_view LastPathComponent(std::string_view path) {
    const size_t backslash = path.rfind('\\');
    // Without either separator npos + 1 wraps to 0, and the whole path is returned.
    return path.substr((backslash != path.npos ? backslash : path.rfind(':')) + 1);
}

}  // namespace mivo

using namespace mivo;

// The record is asked for before the file is opened, so that a missing one is ErrBadParameter whatever the file.
int MV_API MV_FileInfo(const char* fileName, FileInfoRecord* info) {
    return Guard([&] {
        FileInfoRecord& record = Required(info);
        InputFile file(fileName);
        return FileInfo(file, record);
    });
}

int MV_API MV_FileInfoMemory(const void* buffer, FileInfoRecord* info, unsigned size) {
    return Guard([&] {
        FileInfoRecord& record = Required(info);
        MemoryStream file(MemoryFile(buffer, size));
        return FileInfo(file, record);
    });
}
