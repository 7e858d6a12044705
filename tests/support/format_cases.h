// The table of formats for the tests. A row earns its format the checks of formats/every_format_test.cpp (round trips,
// peers, faults, memory) and a fuzz target.
#pragma once

#include <cmath>
#include <span>

#include "support/pictures.h"

namespace mivo::test {

using File = std::vector<uint8_t>;

// One identifier that MV_SaveFile takes.
struct SaveCase {
    int format;
    std::vector<int> depths;  // BitsGrey stands for 8 bits that come back grey
    int reportedAs = format;
    int quality = 0;
    std::string peerReader{};  // in place of the format's own; "-" for none
};

// A command that prints a file of the format, given in.ppm with no more colours than `bits` (or BitsGrey) can hold.
struct PeerWriter {
    int bits;
    std::string command;
};

struct FormatCase {
    std::string name;
    std::vector<SaveCase> saves{};
    std::string peerReader{};  // a command that prints the file named "picture" as binary PNM
    std::vector<PeerWriter> peerWriters{};
    std::vector<File> (*handMade)() = nullptr;  // valid files of the variants that nothing above writes
    decltype(&MV_LoadBMPFile) loadRows = nullptr;
    decltype(&MV_LoadBMPBitmap) loadBitmap = nullptr;
    double minPsnr = INFINITY;
    int fixedWidth = 0;  // for a format that holds one size only
    int fixedHeight = 0;
    POINT fixedResolution{};    // for a format that scales a picture of any other
    LoadInfoRecord loadInfo{};  // for one whose files the caller has to describe
    bool streams = true;        // whether a load without storage holds only a few rows
    bool needsGdi = false;      // to load
};

const std::vector<FormatCase>& FormatCases();

// A picture to save in the format, of this size unless the format has its own.
Bitmap PictureFor(const FormatCase& format, Layout layout, int width = 37, int height = 23, unsigned seed = 1);

// MV_SaveBitmapMemory's bytes; throws when it fails.
File Saved(BitmapRecord& bitmap, int format, int bits = 0, int quality = 0);

// MV_LoadBitmapMemory, and what it shows; the second throws when it fails.
int Load(std::span<const uint8_t> file, Bitmap& bitmap, int bits = 0, int order = OrderUnspecified);
Image Shown(std::span<const uint8_t> file);

// The result of loading a file, and the storage of one that loads.
int LoadStatus(std::span<const uint8_t> file);
File StoredRows(std::span<const uint8_t> file);

// A picture of one row, with the fixed palette.
Bitmap RowPicture(int bits, const File& row);

File WrittenByPeer(const PeerWriter& writer, const Image& image);

// Small files of every kind that the row knows: ours, the peers' and the hand-made ones.
std::vector<File> SampleFiles(const FormatCase& format);

// What the fuzzer does with each input: describes it and loads it in ways that the bytes choose.
void ExerciseLoaders(std::span<const uint8_t> file);

// While it lives, a load-information callback describes every file by this record; none if its format is 0.
class Headerless {
public:
    explicit Headerless(const LoadInfoRecord& page);
    Headerless(const Headerless&) = delete;
    ~Headerless() { MV_SetLoadInfoCallback(nullptr); }
};

// Takes the rows of a streaming load. Pass Collect as the callback and the collector as its user data.
struct RowCollector {
    static constexpr int kStop = 7;
    static int MV_CDECL Collect(BitmapRecord* bitmap, unsigned char* rows, int count, void* self);

    // What the rows show, if `record` describes them.
    Image Shown(const BitmapRecord& record) const;

    int stopAt = -1;  // the call, from 0, that answers kStop
    int calls = 0;
    int rows = 0;
    std::vector<uint8_t> bytes{};
};

// Supplies the rows of another bitmap, and stops at the call numbered `stopAt`, from 0.
struct RowSource {
    static int MV_CDECL Supply(BitmapRecord* bitmap, unsigned char* buffer, int row, int /*count*/, void* self) {
        auto& source = *static_cast<RowSource*>(self);
        MV_GetBitmapRow(&source.rows, buffer, row, bitmap->BytesPerLine);
        return source.calls++ == source.stopAt ? RowCollector::kStop : int{StatusOk};
    }

    BitmapRecord& rows;
    int stopAt = -1;
    int calls = 0;
};

// Builds files by hand: FileBuilder().Text("BM").U32({size, 0}).
struct FileBuilder : File {
    FileBuilder& BigEndian();
    FileBuilder& Text(std::string_view text);
    FileBuilder& U8(std::initializer_list<int> values) { return Numbers(values, 1); }
    FileBuilder& U16(std::initializer_list<int> values) { return Numbers(values, 2); }
    FileBuilder& U32(std::initializer_list<int> values) { return Numbers(values, 4); }
    // "0011 1", high bit first from a new byte, which is filled up with zeros. A '#' is also a 1; spaces are for the
    // reader.
    FileBuilder& Bits(std::string_view bits);
    FileBuilder& Append(std::span<const uint8_t> bytes);
    FileBuilder& PadTo(size_t length, uint8_t value = 0);

private:
    FileBuilder& Numbers(std::initializer_list<int> values, int width);

    bool bigEndian_ = false;
};

}  // namespace mivo::test
