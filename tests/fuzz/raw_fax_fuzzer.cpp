// The CCITT coders, through headerless fax. The last bytes of the input are the caller's description of the rest, and
// whatever decodes must come back the same from the encoder of any coding.
#include <algorithm>
#include <cstdlib>

#include "support/format_cases.h"

using namespace mivo::test;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kDescriptionSize = 5;
    if (size <= kDescriptionSize) return 0;
    const std::span codes(data, size - kDescriptionSize);
    const uint8_t* choice = data + codes.size();
    LoadInfoRecord page = {.LiFormat = FmtRawFaxG3 + choice[0] % 3,
                           .LiWidth = (choice[1] + 1) * std::max(choice[2] - 224, 1),  // mostly narrow, which is quick
                           .LiHeight = choice[3] % 32,
                           .LiBits = 1,
                           .LiFlags = choice[4] & unsigned{LiLsbFirst | LiOrderRgb}};
    page.LiFlags |= LiTopDown;

    Bitmap decoded, again;
    {
        const Headerless described(page);
        ExerciseLoaders(codes);
        FileInfoRecord info;
        MV_FileInfoMemory(codes.data(), &info, static_cast<unsigned>(codes.size()));
        if (info.Format != page.LiFormat || Load(codes, decoded) != StatusOk) return 0;
    }
    const File recoded = Saved(decoded, FmtIocaG3 + choice[4] / 16 % 3);
    if (Load(recoded, again) != StatusOk || StorageOf(again) != StorageOf(decoded)) std::abort();
    return 0;
}
