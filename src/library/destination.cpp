#include "library/destination.h"

#include "fileio/format.h"

namespace mivo {

Fingerprint::Fingerprint(Stream& file) : size_(file.Size()) {
    file.ReadAt(0, start_);
}

bool Fingerprint::Matches(const char* path) const {
    FileStream file(path);
    return file.Open(OpenMode::Read) && GuardOr(true, [&] { return *this == Fingerprint(file); });
}

SourceFile Examine(const char* path) {
    InputFile file(path);
    FileInfoRecord info;
    ByteReader in(file);
    ReadFileInfo(in, info);
    return {info, Fingerprint(file)};
}

Destination::Destination(const char* path, const SourceFile& source)
    : file_(path), waits_(source.fingerprint.Matches(path)), out_(waits_ ? static_cast<Stream&>(waiting_) : file_) {}

ByteWriter& Destination::Create() {
    if (!waits_) Open();
    return out_;
}

void Destination::Commit() {
    out_.Flush();
    if (waits_) {
        Open();
        file_.WriteAt(0, waiting_.Written());
    }
    file_.Close();
}

}  // namespace mivo
