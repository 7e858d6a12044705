// CALS raster (MIL-R-28002): sixteen text records of 128 bytes, then CCITT codes.
#include "fileio/load.h"
#include "formats/bracketed_decimal.h"
#include "formats/fax_page.h"
#include "formats/formats.h"

namespace mivo {
namespace {

constexpr int kRecordSize = 128;
// The codes start at byte 2048, however few of the records are in use.
constexpr int kHeaderSize = 16 * kRecordSize;
constexpr int kUntiled = 1;  // the raster type that is coded as T.6

// In the order in which they are written.
enum Key { kType = 6, kOrientation, kPelCount, kDensity, kKeyCount = 11 };
// Indexed by Key, so "rtype" must stay at 6 and the three after it in step. WriteHeader lines up
// its values with the same order.
constexpr std::string_view kKeywords[kKeyCount] = {"srcdocid", "dstdocid", "txtfilid", "figid",   "srcgph", "doccls",
                                                   "rtype",    "rorient",  "rpelcnt",  "rdensty", "notes"};

// ---- Reading ----

class Words {
public:
    // Looks at the record without copying it, so the bytes must outlive this object. The text ends
    // at the first zero byte, or with the record if there is none.
    explicit Words(ByteView record) : text_(reinterpret_cast<const char*>(record.data()), record.size()) {
        text_ = text_.substr(0, text_.find('\0'));
    }

    // Empty after the last.
    std::string_view Next() {
        constexpr std::string_view kSeparators = " ,:;\t\n";
        text_.remove_prefix(std::min(text_.find_first_not_of(kSeparators), text_.size()));
        const std::string_view word = text_.substr(0, text_.find_first_of(kSeparators));
        text_.remove_prefix(word.size());
        return word;
    }

    // A missing word is an error, but a word that is not a number comes back as -1.
    int Number() {
        const std::string_view word = Next();
        Require(!word.empty(), ErrRead);
        return ParseBracketedDecimal(word);
    }

private:
    std::string_view text_;
};

// kKeyCount for a word that is no keyword.
int KeyOf(std::string_view word) {
    // Both spellings of the density are understood when reading. A word that is not found gives
    // the end of the table, whose index is kKeyCount.
    return word == "rdensity" ? kDensity : static_cast<int>(std::ranges::find(kKeywords, word) - kKeywords);
}

void ReadValues(int key, Words& words, LoadInfoRecord& page) {
    if (key == kType) {
        page.LiFormat = words.Number() == kUntiled ? FmtRawFaxG4 : FmtRawFaxG3;
    } else if (key == kOrientation) {
        words.Number();  // both angles must be there, but the rows are always taken from the top down
        words.Number();
    } else if (key == kPelCount) {
        page.LiWidth = words.Number();
        page.LiHeight = words.Number();
    } else if (key == kDensity) {
        page.LiXResolution = page.LiYResolution = words.Number();
    }
}

// Values are found by keyword and not by position, so the records may come in another order.
// Eleven of the sixteen are read, and an empty one among them is an error.
LoadInfoRecord ReadHeader(ByteReader& in) {
    constexpr int kFirstFreeRecord = 9;  // from this one on, other keywords are tolerated
    LoadInfoRecord page = {.LiFormat = FmtRawFaxG3, .LiFlags = LiTopDown};
    for (int record = 1; record <= kKeyCount; ++record) {
        Words words(in.Take(kRecordSize));
        const std::string_view keyword = words.Next();
        Require(!keyword.empty(), ErrRead);
        const int key = KeyOf(keyword);
        Require(key != kKeyCount || record >= kFirstFreeRecord, ErrBadFormat);
        ReadValues(key, words, page);
    }
    return page;
}

bool Probe(ByteReader& in, FileInfoRecord& info) {
    // The first word alone decides whether this is CALS. After that, a bad header is an error and
    // no longer a "no".
    if (KeyOf(Words(in.Peek(kRecordSize)).Next()) == kKeyCount) return false;
    const LoadInfoRecord page = ReadHeader(in);
    Describe(info, FmtCals, page.LiWidth, page.LiHeight, 1, "CALS Raster");
    info.XResolution = info.YResolution = page.LiXResolution;
    return true;
}

void Read(ByteReader& in, Loader& out) {
    const LoadInfoRecord page = ReadHeader(in);
    // ReadHeader stops after 11 * 128 = 1408 bytes, so the five records that remain have to be
    // passed over.
    in.Seek(kHeaderSize);
    ReadFaxPage(in, page, out, FmtTiff);
}

// ---- Writing ----

// The standard knows only these densities.
std::string_view DensityFor(int resolution) {
    // Each step holds the largest resolution that it covers: 220 gives "0200" and 221 gives
    // "0240". The last one covers every int, so the search always finds a step and its result can
    // be dereferenced.
    static constexpr std::pair<int, std::string_view> kUpTo[] = {{220, "0200"}, {270, "0240"}, {350, "0300"},
                                                                 {500, "0400"}, {900, "0600"}, {INT_MAX, "1200"}};
    return std::ranges::find_if(kUpTo, [&](const auto& step) { return resolution <= step.first; })->second;
}

// Pads with zeros, so 1728 becomes 01728. Digits above the fifth would be lost, which is why Write
// limits the sides to 99999.
void WriteFiveDigits(ByteWriter& out, int number) {
    for (int unit = 10000; unit > 0; unit /= 10) out.U8('0' + number / unit % 10);
}

void WriteHeader(ByteWriter& out, const BitmapRecord& bitmap) {
    const std::string_view values[kKeyCount] = {
        "NONE", "NONE", "NONE", "NONE", "NONE", "UNCLASS", "1", "000,270", "", DensityFor(bitmap.XResolution), "NONE"};
    for (int key = 0; key < kKeyCount; ++key) {
        out.Text(kKeywords[key]);
        out.Text(": ");
        out.Text(values[key]);
        // The one value that is made of two numbers: 1728 by 2200 pixels gives "01728,02200".
        if (key == kPelCount) {
            WriteFiveDigits(out, bitmap.Width);
            out.U8(',');
            WriteFiveDigits(out, bitmap.Height);
        }
        out.U8('\n');
        // Fills the record up to the next multiple of 128, counted from the start of the file. The
        // text must be shorter than that. Words stops at the first of these zeros.
        out.Zeros((key + 1) * kRecordSize - out.Position());
    }
    out.Zeros(kHeaderSize - out.Position());
}

void Write(SaveJob& job) {
    constexpr int kLargestSide = 99999;
    job.RequireDepth({1});
    job.RequireSizeUpTo(kLargestSide, kLargestSide);
    SaveRows rows(job);
    ByteWriter& out = job.Create();
    WriteHeader(out, job.Bitmap());
    // Must agree with the raster type "1" in WriteHeader, from which ReadValues chooses the
    // decoder.
    WriteFaxPage(rows, {CcittCoding::Group4, job.Width()}, out);
}

}  // namespace

const Format kCals = {.probe = Probe, .reads = {FmtCals}, .read = Read, .writes = {FmtCals}, .write = Write};

}  // namespace mivo

using namespace mivo;

int MV_API MV_LoadCALSFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData) {
    return LoadFormatRows(kCals, fileName, bitmap, callback, bits, userData);
}

int MV_API MV_LoadCALSBitmap(const char* fileName, BitmapRecord* bitmap) {
    return LoadFormatBitmap(kCals, fileName, bitmap);
}

// Straight to the writer: the rows are dithered as they are written, not converted beforehand.
int MV_API MV_SaveCALSBitmap(const char* fileName, BitmapRecord* bitmap) {
    return Guard([&] {
        FileStream file(fileName);
        SaveJob(file, Allocated(bitmap), {.format = FmtCals, .bits = 1, .flags = 0}).Run(Write);
    });
}
