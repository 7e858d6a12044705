// The lossless stream. The input is decoded as a stream's data. It is also compressed as rows, which must come back,
// and that stream is decoded again with one byte damaged: so the damage lies deeper than random data ever reach.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "support/format_cases.h"
#include "support/stream_end.h"

using namespace mivo::test;

static File Decompress(BitmapRecord bitmap, unsigned rowsPerCall, StreamEnd& end) {
    const size_t rowSize = bitmap.Width * bitmap.BitsPerPixel / 8;
    File rows(rowSize * bitmap.Height);
    int status = end.StartDecompress(bitmap, rowSize * rowsPerCall);
    for (size_t at = 0; status == StatusOk && at < rows.size(); at += rowSize * rowsPerCall) {
        status = MV_DecompressData(&rows[at]);
    }
    MV_EndDecompressData();
    return status == StatusOk ? rows : File();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int width = input.ConsumeIntegralInRange(1, 200);
    const int height = input.ConsumeIntegralInRange(1, 40);
    const int bits = input.ConsumeBool() ? 24 : 8;
    const unsigned rowsPerCall = input.ConsumeIntegralInRange(1, 9);
    const auto damageAt = input.ConsumeIntegral<uint16_t>();
    StreamEnd end(input.ConsumeIntegralInRange(1, 64));
    end.beyond = input.ConsumeIntegral<uint8_t>();
    File rows = input.ConsumeRemainingBytes<uint8_t>();
    BitmapRecord bitmap = StreamRows(width, height, bits);

    end.stream = FileBuilder().Text("MVNL").U32({width, height, bits, 0, 0, 0}).Append(rows);
    Decompress(bitmap, rowsPerCall, end);

    end.stream.clear();
    rows.resize(width * height * bits / 8);
    if (end.StartCompress(bitmap, rows.size()) != StatusOk || MV_CompressData(rows.data()) != StatusOk) std::abort();
    if (Decompress(bitmap, rowsPerCall, end) != rows) std::abort();

    constexpr size_t kHeaderSize = 28;
    end.stream[kHeaderSize + damageAt % (end.stream.size() - kHeaderSize)] ^= end.beyond;
    Decompress(bitmap, rowsPerCall, end);
    return 0;
}
