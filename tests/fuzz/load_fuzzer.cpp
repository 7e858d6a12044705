// Every probe and reader. The seeds decide which format a run dwells on.
#include <zlib.h>

#include <cstring>

#include "support/format_cases.h"

namespace {

// Without this, libpng would turn away nearly every mutant at its first checksum.
void MendPngChecksums(uint8_t* data, size_t size) {
    constexpr size_t kSignature = 8, kChunkFrame = 12;
    if (size < kSignature || std::memcmp(data, "\x89PNG", 4) != 0) return;
    for (size_t at = kSignature; size - at >= kChunkFrame;) {
        uint32_t length;
        std::memcpy(&length, data + at, sizeof length);
        length = __builtin_bswap32(length);
        if (length > size - at - kChunkFrame) return;
        const uint32_t sum = __builtin_bswap32(crc32(0, data + at + 4, length + 4));
        at += length + kChunkFrame;
        std::memcpy(data + at - sizeof sum, &sum, sizeof sum);
    }
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned /*seed*/) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    MendPngChecksums(data, size);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mivo::test::ExerciseLoaders({data, size});
    return 0;
}
