// In place of the _win.cpp files of src/formats: no metafile can be drawn here, and no library is installed.
#include "formats/photo_cd.h"
#include "formats/wmf.h"

namespace mivo {

void PlayMetafile(ByteView, const MetafileWindow&, BitmapRecord&) {
    throw Failure{ErrNotSupported};
}

HMODULE LoadInstalledLibrary(const char*) {
    return nullptr;
}

}  // namespace mivo
