// The file that a call writes while it is still reading another, which may be the same one.
#pragma once

#include <array>

#include "fileio/byte_writer.h"

namespace mivo {

// Names cannot tell whether two files are one: a file has many, and behind MV_RedirectIO they need not be paths. So
// this goes by a file's length and first bytes, and takes a copy for the file itself.
class Fingerprint {
public:
    explicit Fingerprint(Stream& file);

    // False for a file that cannot be opened; one that cannot be read may be any.
    bool Matches(const char* path) const;

    bool operator==(const Fingerprint&) const = default;

private:
    int64_t size_;
    std::array<uint8_t, 512> start_{};
};

struct SourceFile {
    FileInfoRecord info;
    Fingerprint fingerprint;
};

// Fails as MV_FileInfo does, and leaves the file closed.
SourceFile Examine(const char* path);

// What is written to a file that may be the source waits in memory, and is dropped unless Commit is reached.
class Destination : Pinned {
public:
    // Changes no file. It looks at the destination, so make it before the source is opened again.
    Destination(const char* path, const SourceFile& source);

    // Creates or empties the file, or throws ErrCreate.
    ByteWriter& Create();

    // Completes and closes the file. The source must be closed.
    void Commit();

private:
    void Open() { Require(file_.Open(OpenMode::CreateWriteOnly), ErrCreate); }

    FileStream file_;
    bool waits_;
    GrowingStream waiting_;
    ByteWriter out_;
};

}  // namespace mivo
