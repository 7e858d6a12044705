// The container of TIFF 6.0 (section 2): a header and a chain of directories, one for each page, in either byte order.
#pragma once

#include "fileio/byte_reader.h"
#include "fileio/byte_writer.h"

namespace mivo::tiff {

enum class Tag : uint16_t {
    NewSubfileType = 254,
    SubfileType = 255,
    ImageWidth = 256,
    ImageLength = 257,
    BitsPerSample = 258,
    Compression = 259,
    Photometric = 262,
    FillOrder = 266,
    DocumentName = 269,
    ImageDescription = 270,
    Make = 271,
    Model = 272,
    StripOffsets = 273,
    Orientation = 274,
    SamplesPerPixel = 277,
    RowsPerStrip = 278,
    StripByteCounts = 279,
    XResolution = 282,
    YResolution = 283,
    PlanarConfiguration = 284,
    PageName = 285,
    GrayResponseUnit = 290,
    T4Options = 292,
    T6Options = 293,
    ResolutionUnit = 296,
    Software = 305,
    DateTime = 306,
    Artist = 315,
    HostComputer = 316,
    Predictor = 317,
    ColorMap = 320,
    TileWidth = 322,
    TileLength = 323,
    TileOffsets = 324,
    TileByteCounts = 325,
    SampleFormat = 339,
    JpegProc = 512,
    JpegInterchangeFormat = 513,
    JpegInterchangeFormatLength = 514,
    JpegRestartInterval = 515,
    JpegQTables = 519,
    JpegDcTables = 520,
    JpegAcTables = 521,
    JpegLegacyMarker = 528,
    YCbCrCoefficients = 529,
    YCbCrSubSampling = 530,
    YCbCrPositioning = 531,
    ReferenceBlackWhite = 532,
    Copyright = 33432,
};

enum class Type : uint16_t { Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5 };

// Values of the tags of the same names.
enum Compression : uint32_t {
    CompressionNone = 1,
    CompressionHuffman = 2,
    CompressionT4 = 3,
    CompressionT6 = 4,
    CompressionLzw = 5,
    CompressionJpeg = 6,
    CompressionPackBits = 32773,
};
enum Photometric : uint32_t {
    PhotometricWhiteIsZero = 0,
    PhotometricBlackIsZero = 1,
    PhotometricRgb = 2,
    PhotometricPalette = 3,
    PhotometricMask = 4,
    PhotometricSeparated = 5,
    PhotometricYCbCr = 6,
};
enum Orientation : uint32_t {
    OrientationTopLeft = 1,
    OrientationBottomRight = 3,
    OrientationBottomLeft = 4,
    OrientationRightBottom = 7,
    OrientationLeftBottom = 8,
};
enum FillOrder : uint32_t { FillOrderMsbFirst = 1, FillOrderLsbFirst = 2 };
enum PlanarConfiguration : uint32_t { PlanarChunky = 1, PlanarSeparate = 2 };
enum ResolutionUnit : uint32_t { UnitNone = 1, UnitInch = 2, UnitCentimetre = 3 };
enum Predictor : uint32_t { PredictorNone = 1, PredictorHorizontal = 2 };
enum SampleFormat : uint32_t { SampleUnsigned = 1, SampleSigned = 2, SampleFloat = 3 };
enum T4Option : uint32_t { T4TwoDimensional = 1 };

// Whether an Orientation puts the first row at the bottom.
constexpr bool IsBottomUp(uint32_t orientation) {
    return orientation == OrientationBottomRight || orientation == OrientationBottomLeft ||
           orientation == OrientationRightBottom || orientation == OrientationLeftBottom;
}

// ---- Reading. Whatever lies beyond the file throws as the reader does at its end (see EndGives). ----

struct Entry {
    Tag tag;
    Type type;
    uint32_t count;
    uint32_t value;       // a single SHORT, or else the whole value field: a LONG or an offset
    uint32_t fieldStart;  // of the value field in the file
};

struct Directory {
    int page = 0;  // from 1
    int64_t offset = 0;
    int64_t nextOffset = 0;
    Vector<Entry> entries;

    // The last entry with the tag, or null.
    const Entry* Find(Tag tag) const;
};

// Whether the file starts like a TIFF file; it does not move the reader.
bool HasSignature(ByteReader& in);

// The bytes at the end of a file in which no further page can start: they would hold no more than four entries.
inline constexpr int kPagelessTail = 64;

// The directory of a page, or of the last one if there are fewer. Gives the reader the file's byte order.
// ErrBadFormat for a file that is not TIFF, and for a chain that loops.
Directory ReadDirectory(ByteReader& in, int page, int pagelessTail = kPagelessTail);

// Moves to the entry's values: in the entry itself if they fit, else at its offset.
void SeekValues(ByteReader& in, const Entry& entry);

// The values of a BYTE, SHORT or LONG entry; of a RATIONAL one, numerators and denominators in turn.
Vector<uint32_t> ReadValues(ByteReader& in, const Entry& entry);

// The fraction at the entry's offset, rounded down; 0 if its denominator is 0.
uint32_t ReadRational(ByteReader& in, const Entry& entry);

// A value that an int cannot hold becomes the largest that it can.
constexpr int ToInt(uint64_t value) {
    return static_cast<int>(std::min<uint64_t>(value, INT_MAX));
}

// ---- Writing ----

enum class Placement { NewFile, Append };

// One page: the directory first, and then what it points to. Add the entries in any order, call Reserve, write the
// values and the pixels while setting the entries that were left open, and call Finish.
class PageWriter : Pinned {
public:
    // A new file gets a little-endian header. To append, the writer is given the file's byte order and moved to its
    // end; a file that is not TIFF, or whose chain is broken, gives ErrBadFormat and is not touched.
    PageWriter(ByteWriter& out, Placement placement);

    ByteWriter& Out() const { return out_; }

    // The file offset that is written next.
    uint32_t Here() const { return CheckedSize(out_.Position(), ErrWrite); }

    // Two SHORTs are given as first | second << 16.
    void Add(Tag tag, Type type, uint32_t count, uint32_t value = 0);
    void AddShort(Tag tag, uint32_t value) { Add(tag, Type::Short, 1, value); }
    void AddLong(Tag tag, uint32_t value) { Add(tag, Type::Long, 1, value); }
    // A SHORT if that holds it, else a LONG.
    void AddSize(Tag tag, uint32_t size) { Add(tag, size <= UINT16_MAX ? Type::Short : Type::Long, 1, size); }

    // Writes the directory as it stands. No entry can be added afterwards.
    void Reserve();

    // These leave the directory alone if it has no such entry.
    void Set(Tag tag, uint32_t value);
    void PointHere(Tag tag) { Set(tag, Here()); }
    void WriteRational(Tag tag, uint32_t numerator, uint32_t denominator = 1);

    // Brings the directory in the file up to date.
    void Rewrite();

    // Rewrites and flushes. Only then is an appended page linked in, so a failure leaves the earlier pages as they
    // were.
    void Finish();

    // In place of Finish, for output that cannot take the whole directory again: Update sets a LONG entry and writes
    // just its value field, and LinkIn is the last step.
    void Update(Tag tag, uint32_t value);
    void LinkIn();

private:
    void WriteEntries();

    ByteWriter& out_;
    Vector<Entry> entries_;
    uint32_t start_ = 0;
    int64_t link_ = 0;  // the field that is to point at an appended page
};

}  // namespace mivo::tiff
