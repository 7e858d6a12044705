#include <lzma.h>

#include "libtiff_peer.h"
#include "support/format_cases.h"
#include "support/stream_end.h"
#include "support/tools.h"

namespace mivo::bench {
namespace {

using test::File;

constexpr size_t kBufferSize = 32768;
constexpr uint32_t kLzmaPreset = 6;

File Compress(const Raster& photo) {
    BitmapRecord record = test::StreamRows(photo.width, photo.height, 24);
    test::StreamEnd end(kBufferSize);
    Require(end.StartCompress(record, photo.stride) == StatusOk);
    for (int y = 0; y < photo.height; ++y) Require(MV_CompressData(photo.Row(y).data()) == StatusOk);
    MV_EndCompressData();
    return std::move(end.stream);
}

File Decompress(test::StreamEnd& end, const Raster& like) {
    BitmapRecord record = test::StreamRows(like.width, like.height, 24);
    File rows(like.bytes.size());
    Require(end.StartDecompress(record, like.stride) == StatusOk);
    for (int y = 0; y < like.height; ++y) Require(MV_DecompressData(&rows[y * like.stride]) == StatusOk);
    MV_EndDecompressData();
    return rows;
}

File PeerCompress(const File& bytes) {
    File packed(lzma_stream_buffer_bound(bytes.size()));
    size_t size = 0;
    Require(lzma_easy_buffer_encode(kLzmaPreset, LZMA_CHECK_NONE, nullptr, bytes.data(), bytes.size(), packed.data(),
                                    &size, packed.size()) == LZMA_OK);
    packed.resize(size);
    return packed;
}

File PeerDecompress(const File& packed, size_t size) {
    File bytes(size);
    uint64_t memory = UINT64_MAX;
    size_t read = 0;
    size_t written = 0;
    Require(lzma_stream_buffer_decode(&memory, 0, nullptr, packed.data(), &read, packed.size(), bytes.data(), &written,
                                      size) == LZMA_OK);
    return bytes;
}

const Workload kCompress("lossless compress", "liblzma", 1.0, [](Race& race) {
    test::StreamEnd end(kBufferSize);
    race.Run({.ours = [&] { end.stream = Compress(Photo()); }, .peer = [] { PeerCompress(Photo().bytes); }});
    Require(Decompress(end, Photo()) == Photo().bytes);
});

const Workload kDecompress("lossless decompress", "liblzma", 2.0, [](Race& race) {
    test::StreamEnd end(kBufferSize, Compress(Photo()));
    const File packed = PeerCompress(Photo().bytes);
    File ours;
    File theirs;
    race.Run({
        .ours = [&] { ours = Decompress(end, Photo()); },
        .peer = [&] { theirs = PeerDecompress(packed, Photo().bytes.size()); },
    });
    Require(ours == Photo().bytes && theirs == ours);
});

const Workload kLoad("bilevel load", "libtiff T.6", 5.0, [](Race& race) {
    test::Bitmap page = PageBitmap();
    Require(MV_CompressBitmap1Bit(&page, "ours.bilevel", FmtMivoBilevel) == StatusOk);
    PeerSave("theirs.tif", Page(), kGroup4);
    test::Bitmap ours;
    File theirs;
    race.Run({
        .prepare = [&] { ours = {}; },
        .ours = [&] { Require(MV_LoadBitmap("ours.bilevel", &ours, 1, OrderBgr) == StatusOk); },
        .peer = [&] { theirs = PeerLoad("theirs.tif"); },
    });
    Require(test::ImageOf(ours) == test::ImageOf(page) && theirs == Page().bytes);
});

const Workload kSave("bilevel save", "libtiff T.6", 5.0, [](Race& race) {
    test::Bitmap page = PageBitmap();
    race.Run({
        .ours = [&] { Require(MV_CompressBitmap1Bit(&page, "ours.bilevel", FmtMivoBilevel) == StatusOk); },
        .peer = [] { PeerSave("theirs.tif", Page(), kGroup4); },
    });
    Require(test::Shown(test::ReadFileBytes("ours.bilevel")) == test::ImageOf(page));
});

}  // namespace
}  // namespace mivo::bench
