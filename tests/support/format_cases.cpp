/*
 * Makes sample files by hand, with the library's own saver and with other programs, and loads them
 * back as images, rows or a bare status. Helpers that return a value throw through ExpectOk when a
 * call fails, while Load and LoadStatus hand the status back for tests that expect an error.
 * ExerciseLoaders instead takes arbitrary bytes and lets them choose the call and its options.
 * RowCollector keeps the rows that a loader delivers, and FileBuilder assembles files field by
 * field.
 */
#include "support/format_cases.h"

#include <stdexcept>

#include "support/faulty_disk.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

// An exception, because ASSERT_* works only in functions that return void.
void ExpectOk(int status, const std::string& call) {
    if (status != StatusOk) throw std::runtime_error(call + " gave " + std::to_string(status));
}

// Reads every byte that it is given, so that the sanitizers see it, and stops a picture that only claims to be huge.
int MV_CDECL SpendBudget(BitmapRecord* bitmap, unsigned char* rows, int count, void* pixelsLeft) {
    static std::vector<uint8_t> copy;
    copy.assign(rows, rows + static_cast<size_t>(count) * bitmap->BytesPerLine);
    int64_t& left = *static_cast<int64_t*>(pixelsLeft);
    // The extra 64 makes rows cost something even when they are narrow: at a width of 1, a budget
    // of 1 << 19 is used up at row 8066.
    left -= (int64_t{bitmap->Width} + 64) * count;
    return left > 0 ? StatusOk : StatusFailed;
}

// The calls that take only a name: the stamp, a comment, and the format's own loader, scaling into a bitmap.
void ExerciseNamedCalls(std::span<const uint8_t> file, int id, unsigned choice) {
    constexpr int kDepths[] = {1, 4, 8, 24};
    // The disk ignores names, so any name opens this file, and a countdown from INT_MAX is in
    // practice never used up. The statuses below are dropped, since damaged input may well be
    // refused.
    const FaultyDisk disk({file.begin(), file.end()}, INT_MAX);
    Bitmap stamp;
    MV_GetCompressFileStamp("picture", &stamp);
    char comment[16];
    MV_ReadFileComment("picture", choice % 10, comment, sizeof comment);

    const auto isReported = [id](const SaveCase& save) { return save.reportedAs == id; };
    for (const FormatCase& format : FormatCases()) {
        // Only the loaders of formats with a save reported under this id get the file.
        if (!format.loadRows || std::ranges::none_of(format.saves, isReported)) continue;
        Bitmap target;
        MV_CreateBitmap(&target, AllocTypeDefault, 21, 13, kDepths[choice & 3], OrderRgb, nullptr, ViewTopDown);
        RowCollector rows;
        format.loadRows("picture", &target, RowCollector::Collect, kDepths[choice >> 2 & 3], &rows);
    }
}

}  // namespace

Bitmap PictureFor(const FormatCase& format, Layout layout, int width, int height, unsigned seed) {
    if (format.fixedWidth != 0) width = format.fixedWidth;
    if (format.fixedHeight != 0) height = format.fixedHeight;
    // PSNR is infinite only for equal images, so this tells formats that must return each pixel
    // exactly from those that may lose some. The seed matters only to the former.
    Bitmap picture = std::isinf(format.minPsnr) ? MakePicture(width, height, layout, seed)
                                                : FromImage(Gradients(width, height), layout);
    if (format.fixedResolution.x != 0) {
        picture.XResolution = format.fixedResolution.x;
        picture.YResolution = format.fixedResolution.y;
    }
    return picture;
}

File Saved(BitmapRecord& bitmap, int format, int bits, int quality) {
    HGLOBAL block = nullptr;
    unsigned size = 0;
    ExpectOk(MV_SaveBitmapMemory(&block, &bitmap, format, bits, quality, &size), "MV_SaveBitmapMemory");
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
    // The length comes from the saver, as GlobalSize may round it up.
    File file(bytes, bytes + size);
    GlobalUnlock(block);
    GlobalFree(block);
    return file;
}

int Load(std::span<const uint8_t> file, Bitmap& bitmap, int bits, int order) {
    // Lets a test load into the same bitmap again without leaking the last picture.
    MV_FreeBitmap(&bitmap);
    return MV_LoadBitmapMemory(file.data(), &bitmap, bits, order, static_cast<unsigned>(file.size()));
}

Image Shown(std::span<const uint8_t> file) {
    Bitmap bitmap;
    ExpectOk(Load(file, bitmap), "MV_LoadBitmapMemory");
    return ImageOf(bitmap);
}

int LoadStatus(std::span<const uint8_t> file) {
    Bitmap bitmap;
    return Load(file, bitmap);
}

File StoredRows(std::span<const uint8_t> file) {
    Bitmap bitmap;
    ExpectOk(Load(file, bitmap), "MV_LoadBitmapMemory");
    return StorageOf(bitmap);
}

Bitmap RowPicture(int bits, const File& row) {
    // The width follows from the bytes: 6 of them make 2 pixels at 24 bits, or 48 at 1 bit.
    const auto size = static_cast<int>(row.size());
    Bitmap bitmap;
    ExpectOk(MV_CreateBitmap(&bitmap, AllocTypeDefault, size * 8 / bits, 1, bits, OrderBgr, nullptr, ViewBottomUp),
             "MV_CreateBitmap");
    MV_PutBitmapRow(&bitmap, row.data(), 0, size);
    return bitmap;
}

// The image is handed over as in.ppm in the working directory, replaced at each call, and the
// output of the command is taken as the file.
File WrittenByPeer(const PeerWriter& writer, const Image& image) {
    WriteFileBytes("in.ppm", ToPpm(image));
    const std::string bytes = MustRun(writer.command);
    return {bytes.begin(), bytes.end()};
}

std::vector<File> SampleFiles(const FormatCase& format) {
    std::vector<File> files = format.handMade ? format.handMade() : std::vector<File>();
    for (const SaveCase& save : format.saves) {
        for (const int bits : save.depths) {
            // An odd width makes rows end inside a unit: 19 pixels take 2 bytes and 3 bits at 1
            // bit, and 57 bytes at 24.
            Bitmap picture = PictureFor(format, {bits}, 19, 11);
            files.push_back(Saved(picture, save.format, 0, save.quality));
        }
    }
    for (const PeerWriter& writer : format.peerWriters) {
        Bitmap picture = PictureFor(format, {writer.bits}, 19, 11);
        files.push_back(WrittenByPeer(writer, ImageOf(picture)));
    }
    return files;
}

void ExerciseLoaders(std::span<const uint8_t> file) {
    constexpr int64_t kPixelBudget = 1 << 19;
    constexpr int kDepths[] = {0, 0, 1, 4, 8, 16, 24, 32};
    const auto size = static_cast<unsigned>(file.size());
    FileInfoRecord info;
    if (MV_FileInfoMemory(file.data(), &info, size) != StatusOk) return;

    unsigned choice = 0;
    // The choices come from the content, so a file that fails once takes the same path again. The
    // bytes 1 and 2 give 1 * 31 + 2 = 33: odd, so the picture is stored, with depth entry 1 and
    // order -1.
    for (const uint8_t byte : file) choice = choice * 31 + byte;
    const bool store = choice & 1;
    // The size is only a claim of the file, so the product needs 64 bits.
    const bool small = (int64_t{info.Width} + 64) * info.Height < kPixelBudget;
    const PageOption page(choice >> 12 & 3);
    // Nothing spends a budget in the named calls, so they get small pictures only.
    if (small && (choice >> 14 & 3) == 0) return ExerciseNamedCalls(file, info.Format, choice);

    const unsigned flags = (store ? LoadFlagAllocate | LoadFlagStore : 0) |
                           (choice & (LoadFlagFixedPalette | LoadFlagGifWhole | LoadFlagJpegOption));
    int64_t pixelsLeft = kPixelBudget;
    Bitmap bitmap;
    // The shift leaves 24 bits, so the cast cannot go negative and the order is -1, 0 or 1. The
    // callback is left out only for small pictures that are stored, because it is what stops large
    // ones.
    MV_LoadMemory(file.data(), &bitmap, kDepths[choice >> 5 & 7], static_cast<int>(choice >> 8) % 3 - 1, flags,
                  store && small && (choice & 2) ? nullptr : SpendBudget, &pixelsLeft, size);
}

// The callback gets no pointer of ours, so the answer sits in a static that the latest object
// overwrites. A page whose LiFormat is 0 removes the callback.
Headerless::Headerless(const LoadInfoRecord& page) {
    static LoadInfoRecord answer;
    struct Callback {
        static int MV_CDECL Describe(int /*file*/, LoadInfoRecord* record) {
            *record = answer;
            return StatusOk;
        }
    };
    answer = page;
    MV_SetLoadInfoCallback(page.LiFormat != 0 ? Callback::Describe : nullptr);
}

int MV_CDECL RowCollector::Collect(BitmapRecord* bitmap, unsigned char* rows, int count, void* self) {
    auto& collector = *static_cast<RowCollector*>(self);
    collector.bytes.insert(collector.bytes.end(), rows, rows + count * bitmap->BytesPerLine);
    collector.rows += count;
    // The count starts at 0 and the rows are kept first: a stopAt of 2 stops the third call, with
    // its rows included.
    return collector.calls++ == collector.stopAt ? kStop : int{StatusOk};
}

// The height is the number of rows collected, not that of the record, so a load that was stopped
// can be shown too.
Image RowCollector::Shown(const BitmapRecord& record) const {
    RGBQUAD palette[256] = {};
    MV_GetBitmapColors(&record, 0, record.ColourCount, palette);
    Bitmap bitmap;
    ExpectOk(MV_CreateBitmap(&bitmap, AllocTypeDefault, record.Width, rows, record.BitsPerPixel, record.ColourOrder,
                             palette, record.ViewPerspective),
             "MV_CreateBitmap");
    MV_PutBitmapRow(&bitmap, bytes.data(), 0, static_cast<unsigned>(bytes.size()));
    return ImageOf(bitmap);
}

// Affects only the Numbers calls that follow.
FileBuilder& FileBuilder::BigEndian() {
    bigEndian_ = true;
    return *this;
}

FileBuilder& FileBuilder::Text(std::string_view text) {
    insert(end(), text.begin(), text.end());
    return *this;
}

FileBuilder& FileBuilder::Append(std::span<const uint8_t> bytes) {
    insert(end(), bytes.begin(), bytes.end());
    return *this;
}

// Fills bytes from the highest bit, and each call starts a new byte. "101" gives 0xA0, the rest
// being zeros. Characters other than 1, # and the space count as 0.
FileBuilder& FileBuilder::Bits(std::string_view bits) {
    int count = 0;
    for (const char bit : bits) {
        if (bit == ' ') continue;
        if (count % 8 == 0) push_back(0);
        back() |= (bit == '1' || bit == '#') << (7 - count++ % 8);
    }
    return *this;
}

// Never shortens: a file already longer than this stays as it is.
FileBuilder& FileBuilder::PadTo(size_t length, uint8_t value) {
    resize(std::max(length, size()), value);
    return *this;
}

// 0x1234 at a width of 2 gives 34 12, or 12 34 after BigEndian. The width must not exceed 4, the
// size of an int, or the shift is undefined.
FileBuilder& FileBuilder::Numbers(std::initializer_list<int> values, int width) {
    for (const int value : values) {
        for (int i = 0; i < width; ++i) push_back(static_cast<uint8_t>(value >> 8 * (bigEndian_ ? width - 1 - i : i)));
    }
    return *this;
}

}  // namespace mivo::test
