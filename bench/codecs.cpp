/*
 * Races the library's lossless row compressor against liblzma on two photographs, and its one-bit
 * file format against Group 4 TIFFs from libtiff on the page of text. Our side goes row by row
 * between a start and an end call, with a test::StreamEnd holding the packed stream, while liblzma
 * takes the picture in one call. The row calls carry no handle, so one session is ended before the
 * next starts. Inputs are packed before a race that times unpacking, and the outputs are checked
 * once the race is over.
 */
#include <lzma.h>

#include <filesystem>
#include <string>

#include "libtiff_peer.h"
#include "support/format_cases.h"
#include "support/stream_end.h"
#include "support/tools.h"

namespace mivo::bench {
namespace {

using test::File;

constexpr size_t kBufferSize = 32768;
// Used for the stream that the decompression race unpacks; the compression race picks its preset
// by size instead.
constexpr uint32_t kLzmaPreset = 6;

File Compress(const Raster& photo) {
    BitmapRecord record = test::StreamRows(photo.width, photo.height, 24);
    test::StreamEnd end(kBufferSize);
    Require(end.StartCompress(record, photo.stride) == StatusOk);
    for (int y = 0; y < photo.height; ++y) Require(MV_CompressData(photo.Row(y).data()) == StatusOk);
    // The session ends before the stream is taken, so that whatever the end call still writes is
    // part of the result.
    MV_EndCompressData();
    // A member is not moved by a plain return, so without std::move the packed stream would be
    // copied.
    return std::move(end.stream);
}

// Only the size and stride of `like` are used, never its pixels. With a stride of 7680, row 2 is
// written from byte 15360.
File Decompress(test::StreamEnd& end, const Raster& like) {
    BitmapRecord record = test::StreamRows(like.width, like.height, 24);
    File rows(like.bytes.size());
    Require(end.StartDecompress(record, like.stride) == StatusOk);
    for (int y = 0; y < like.height; ++y) Require(MV_DecompressData(&rows[y * like.stride]) == StatusOk);
    MV_EndDecompressData();
    return rows;
}

File PeerCompress(const File& bytes, uint32_t preset = kLzmaPreset) {
    // The bound covers input that does not compress, so a single call has room enough; the buffer
    // is then cut to the bytes used.
    File packed(lzma_stream_buffer_bound(bytes.size()));
    size_t size = 0;
    Require(lzma_easy_buffer_encode(preset, LZMA_CHECK_NONE, nullptr, bytes.data(), bytes.size(), packed.data(), &size,
                                    packed.size()) == LZMA_OK);
    packed.resize(size);
    return packed;
}

File PeerDecompress(const File& packed, size_t size) {
    File bytes(size);
    // The largest value lifts liblzma's memory limit. `size` must cover the whole unpacked
    // picture, as a shorter buffer makes the call fail.
    uint64_t memory = UINT64_MAX;
    size_t read = 0;
    size_t written = 0;
    Require(lzma_stream_buffer_decode(&memory, 0, nullptr, packed.data(), &read, packed.size(), bytes.data(), &written,
                                      size) == LZMA_OK);
    return bytes;
}

// The fastest preset that packs the photograph into no more bytes than we do, or the last when none does: each preset
// is slower than the one before.
uint32_t PresetAsSmall(const Raster& photo, size_t size) {
    // If we pack into 8.5 MB and presets 0 and 1 give 9 and 8 MB, the loop stops at 1. Preset 9 is
    // returned without being tried, once 8 has proved too large.
    uint32_t preset = 0;
    while (preset < 9 && PeerCompress(photo.bytes, preset).size() > size) ++preset;
    return preset;
}

void RaceToCompress(Race& race, const Raster& photo) {
    test::StreamEnd end(kBufferSize);
    // This extra compression and the search for a preset happen before the race, so neither is
    // timed.
    const uint32_t preset = PresetAsSmall(photo, Compress(photo).size());
    race.NamePeer("liblzma preset " + std::to_string(preset));
    File theirs;
    race.Run(
        {.ours = [&] { end.stream = Compress(photo); }, .peer = [&] { theirs = PeerCompress(photo.bytes, preset); }});
    race.Wrote(end.stream.size(), theirs.size());
    // The two streams are in different formats, so each is unpacked by its own decoder and
    // compared with the photograph.
    Require(Decompress(end, photo) == photo.bytes && PeerDecompress(theirs, photo.bytes.size()) == photo.bytes);
}

void RaceToDecompress(Race& race, const Raster& photo) {
    // Every round unpacks this same stream, so a call to Decompress has to leave it usable for the
    // next.
    test::StreamEnd end(kBufferSize, Compress(photo));
    const File packed = PeerCompress(photo.bytes);
    File ours;
    File theirs;
    race.Run({
        .ours = [&] { ours = Decompress(end, photo); },
        .peer = [&] { theirs = PeerDecompress(packed, photo.bytes.size()); },
    });
    Require(ours == photo.bytes && theirs == ours);
}

const Workload kCompress("lossless compress", "liblzma", 1.0, [](Race& race) { RaceToCompress(race, Photo()); });
const Workload kCompressBusy("lossless compress, busy", "liblzma", 1.0,
                             [](Race& race) { RaceToCompress(race, BusyPhoto()); });
const Workload kDecompress("lossless decompress", "liblzma", 2.0, [](Race& race) { RaceToDecompress(race, Photo()); });
const Workload kDecompressBusy("lossless decompress, busy", "liblzma", 2.0,
                               [](Race& race) { RaceToDecompress(race, BusyPhoto()); });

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
    // PeerLoad gives rows packed as in Page(), which compare byte for byte; our bitmap is compared
    // as a picture.
    Require(test::ImageOf(ours) == test::ImageOf(page) && theirs == Page().bytes);
});

const Workload kSave("bilevel save", "libtiff T.6", 5.0, [](Race& race) {
    test::Bitmap page = PageBitmap();
    race.Run({
        .ours = [&] { Require(MV_CompressBitmap1Bit(&page, "ours.bilevel", FmtMivoBilevel) == StatusOk); },
        .peer = [] { PeerSave("theirs.tif", Page(), kGroup4); },
    });
    race.Wrote(std::filesystem::file_size("ours.bilevel"), std::filesystem::file_size("theirs.tif"));
    test::Bitmap theirs;
    // libtiff's file is read back with our loader, to show that both files hold the same page.
    Require(MV_LoadBitmap("theirs.tif", &theirs, 0, OrderBgr) == StatusOk);
    Require(test::Shown(test::ReadFileBytes("ours.bilevel")) == test::ImageOf(page) &&
            test::ImageOf(theirs) == test::ImageOf(page));
});

}  // namespace
}  // namespace mivo::bench
