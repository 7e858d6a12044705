// Every probe and reader. The seeds decide which format a run dwells on.
#include "support/format_cases.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mivo::test::ExerciseLoaders({data, size});
    return 0;
}
