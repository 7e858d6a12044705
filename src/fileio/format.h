// What a file format is to the framework, and how a file's format is found.
#pragma once

#include <array>
#include <string_view>

#include "fileio/byte_reader.h"

namespace mivo {

class Loader;
class SaveJob;

// FileFormat values; the unused places are 0.
using FormatIds = std::array<uint8_t, 8>;

struct Format {
    // Fills in the record if the file is of this format. Throwing counts as "no".
    bool (*probe)(ByteReader& in, FileInfoRecord& info) = nullptr;

    // Checks the signature (ErrBadFormat), calls out.Begin and delivers every row. Both get a rewound reader.
    FormatIds reads{};
    void (*read)(ByteReader& in, Loader& out) = nullptr;

    FormatIds writes{};
    void (*write)(SaveJob& job) = nullptr;

    // For a format that needs more than a change of depth before it is written: makes `copy` from the bitmap and
    // returns true, or returns false to have the usual conversion.
    bool (*convert)(BitmapRecord& bitmap, int bits, BitmapRecord& copy) = nullptr;

    // For a format that holds pictures of one size only, to which a bitmap is stretched.
    int onlyWidth = 0;
    int onlyHeight = 0;
};

// Every format, in the order in which they are probed. The table is in library/formats.cpp.
std::span<const Format* const> Formats();

// These throw ErrNotSupported when no format has the identifier.
const Format& ReaderOf(int id);
const Format& WriterOf(int id);

// Asks the probes in turn. Throws ErrBadFormat when none claims the file.
void ReadFileInfo(ByteReader& in, FileInfoRecord& info);

// For probes: sets the fields that every format reports.
void Describe(FileInfoRecord& info, int format, int width, int height, int bits, std::string_view compression = "None");

// A caller's block as a file.
ByteView MemoryFile(const void* buffer, unsigned size);

// What follows the last backslash or, without one, the last colon.
std::string_view LastPathComponent(std::string_view path);

}  // namespace mivo
