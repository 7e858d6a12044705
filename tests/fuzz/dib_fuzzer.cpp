// A packed DIB through both imports. Whatever they accept must agree, and survive being exported and imported again.
#include <cstdlib>

#include "display/dib.h"
#include "support/dibs.h"
#include "support/pictures.h"

using namespace mivo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    test::Bitmap pasted;
    const int pasteStatus = Guard([&] { ConvertFromPackedDib(pasted, {data, size}); });

    test::Bitmap changed;
    HGLOBAL block = test::ToGlobal({data, size});
    if (MV_ChangeFromDIB(&changed, block) != StatusOk) {
        GlobalFree(block);
    } else if (pasteStatus != StatusOk || test::ImageOf(changed) != test::ImageOf(pasted)) {
        std::abort();
    }
    if (pasteStatus != StatusOk) return 0;

    test::Bitmap again;
    if (MV_ChangeFromDIB(&again, MV_ConvertToDIB(&pasted)) != StatusOk) std::abort();
    if (test::ImageOf(again) != test::ImageOf(pasted)) std::abort();
    return 0;
}
