// Compressing a bitmap, or a file row by row, into a file of the JPEG family.
#include <cctype>
#include <string>

#include "core/planes.h"
#include "fileio/load.h"
#include "fileio/save.h"
#include "formats/formats.h"
#include "jpeg/writer.h"
#include "library/destination.h"

namespace mivo {
namespace {

bool HasGreyPalette(const BitmapRecord& bitmap) {
    // The flag has a meaning only at palette depths and is passed over at others.
    return IsPaletteDepth(bitmap.BitsPerPixel) && (bitmap.Flags & BmpFlagGreyPalette);
}

// ---- A bitmap ----

// Unlike a save, this adds no page, writes no comments and makes no converted copy.
void CompressBitmapToFile(SaveJob& job) {
    const SaveRequest& request = job.Request();
    // The constructor checks quality and size before job.Create() is called, so a bad request is
    // refused without touching the destination.
    const auto writer =
        MakeOwned<jpeg::JpegWriter>(jpeg::RequestFor(job.Bitmap(), request.format, request.quality, job.Bits()));
    SaveRows rows(job, OrderBgr, job.Bits() == 8 ? Tones::Grey : Tones::AsSaved);
    writer->JpegCompressStart(job.Create());
    // The encoder works from the top, whichever way the bitmap is stored. Lines that a halved
    // height drops are passed too, because WriteLine has to count them.
    rows.ForEach(ViewTopDown, [&](ByteView line) { writer->WriteLine(line); });
}

void CompressBitmap(BitmapRecord& bitmap, const char* fileName, unsigned type, int quality) {
    // The bitmap is used up, on success and on failure alike. Declared first, this runs last, when
    // the job that reads the bitmap is gone.
    const ScopeExit release([&] { ReleaseStorage(bitmap); });
    // Only the container takes qualities below 2, its presets among them. The writer checks the
    // upper end.
    Require(type == CompressContainer || quality >= jpeg::kMinQuality, ErrQuality);
    // Black and white is stored as grey, and so is a grey palette of any depth. A colour palette
    // goes to 24 bits.
    const int bits = bitmap.BitsPerPixel == 1 || HasGreyPalette(bitmap) ? 8 : 24;
    FileStream file(fileName);
    SaveJob(file, bitmap, {jpeg::FormatOfType(type), bits, quality}).Run(CompressBitmapToFile);
}

void CompressAnyFile(const char* source, const char* destination, unsigned type, int quality) {
    OwnedBitmap bitmap;
    Check(MV_LoadBitmap(source, &bitmap, 0, OrderBgr));
    if (bitmap.BitsPerPixel == 1) {
        // A black and white picture for the container is not JPEG coded at all, and the quality
        // plays no part.
        if (type == CompressContainer) return Check(MV_CompressBitmap1Bit(&bitmap, destination, FmtMivoBilevel));
        Check(MV_GrayScaleBitmap(&bitmap));
    } else if (bitmap.BitsPerPixel != 24 && !HasGreyPalette(bitmap)) {
        // Colour palettes, 16 and 32 bits all become 24. A grey palette is left alone, since
        // CompressBitmap stores it at 8 bits.
        Check(MV_ColorResolution(&bitmap, 24, ColorResOrderBgr, nullptr, nullptr));
    }
    CompressBitmap(bitmap, destination, type, quality);
}

// ---- The alpha file ----

std::string AlphaName(std::string_view destination) {
    // Without a separator find_last_of gives npos, and adding 1 wraps it to 0, the start of the
    // name. The cut is at the first dot of the last component: d.1/pic.one.jpg becomes
    // d.1/pic.ALF. A name without a dot is kept whole.
    const size_t lastComponent = destination.find_last_of("\\/:") + 1;
    return std::string(destination.substr(0, destination.find('.', lastComponent))) + ".ALF";
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // Taking the letter as unsigned char keeps it in toupper's range; a negative char would be
    // undefined behaviour.
    const auto upper = [](unsigned char letter) { return std::toupper(letter); };
    return std::ranges::equal(a, b, {}, upper, upper);
}

// The fourth bytes of 32-bit rows. Its first failure ends it, and is nobody else's.
class AlphaFile : Pinned {
public:
    // The alpha file must not overwrite the picture or its source. A destination of pic.alf gives
    // the same name again, so no alpha file is written then. name_ is declared first because the
    // other two are built from it.
    AlphaFile(const char* destination, const SourceFile& source)
        : name_(AlphaName(destination)),
          file_(name_.c_str()),
          usable_(!SameIgnoringCase(name_, destination) && !source.fingerprint.Matches(name_.c_str())) {}

    void WriteFourthBytes(ByteView row) {
        // Guard turns an exception into a status, so the compression goes on. Once usable_ is
        // false, later rows are skipped unread.
        usable_ = usable_ && Guard([&] { Append(row); }) == StatusOk;
    }

private:
    void Append(ByteView row) {
        constexpr size_t kPixelSize = 4;
        // Opened with the first row and not before, so a load that fails early leaves no alpha
        // file.
        if (written_ == 0) Require(file_.Open(OpenMode::CreateWriteOnly), ErrCreate);
        line_.resize(row.size() / kPixelSize);
        GatherPlane(line_, row, kPixelSize - 1, kPixelSize);
        file_.WriteAt(written_, line_);
        written_ += std::ssize(line_);
    }

    std::string name_;
    FileStream file_;
    bool usable_;
    Bytes line_;
    int64_t written_ = 0;
};

// ---- A file ----

enum class Alpha { Drop, Keep };

// Takes a loader's rows. The encoder needs the top line first, so rows that come in any other order are held until
// the last has come.
class FileCompressor : Pinned {
public:
    FileCompressor(const SourceFile& source, const char* destination, int format, int quality, Alpha alpha)
        : destination_(destination, source), format_(format), quality_(quality) {
        // Only a source of 32 bits has fourth bytes to keep; for any other the wish is dropped
        // silently.
        if (alpha == Alpha::Keep && source.info.BitsPerPixel == 32) alpha_.emplace(destination, source);
        // The order is left open here. Start builds the converter from the record as it stands
        // when the first row comes.
        record_.ColourOrder = OrderUnspecified;
    }

    void Run(const Format& format, const char* source) {
        constexpr int kAsStored = 32;  // no file has more, so none is reduced
        Check(LoadFormatRows(format, source, &record_, CompressRowsCallback, kAsStored, this));
        // The writer is made with the first row, so without one no row came.
        Require(writer_.has_value(), ErrJpegEmpty);
        // Held rows are compressed only now, from the top line down. StorageRow finds where each
        // lies in a picture stored bottom up.
        for (int line = 0; held_ && line < record_.Height; ++line) Compress(held_->Read(StorageRow(record_, line)));
        // Reached only when every row went through; any failure above leaves the destination
        // uncommitted.
        destination_.Commit();
    }

private:
    static int MV_CDECL CompressRowsCallback(BitmapRecord* record, unsigned char* rows, int count, void* self) {
        const size_t stride = record->BytesPerLine;
        // The loader calls this through a plain function pointer, so failures go back as a status
        // and not as an exception.
        return Guard([&] {
            for (int i = 0; i < count; ++i) static_cast<FileCompressor*>(self)->Take({rows + i * stride, stride});
        });
    }

    // Only with the first row does the record describe the picture.
    void Start() {
        const bool grey = HasGreyPalette(record_);
        jpeg::WriteRequest request = jpeg::RequestFor(record_, format_, quality_, grey ? 8 : 24);
        // The request holds only a view, and the headers are written after this function has
        // returned. The colours therefore need a member that lives as long as the writer.
        request.palette = palette_ = ColorsOf(record_);
        line_.resize(writer_.emplace(request).LineSize());
        converter_.emplace(FormatOf(record_), PixelFormat{grey ? int{BitsGrey} : 24, OrderBgr});

        const bool interlaced = record_.Flags & BmpFlagInterlaced;
        // Rows that already come from the top go straight to the encoder, and no second picture is
        // held in memory.
        if (!interlaced && record_.ViewPerspective == ViewTopDown) return;
        // Gives the storage row for each arriving row, as an interlaced picture's rows do not come
        // in sequence.
        arriving_ = {record_.Height, interlaced};
        // Holds the rows at the source's depth; they are converted when they are read back.
        InitBitmap(whole_, record_.Width, record_.Height, record_.BitsPerPixel);
        AllocateStorage(whole_);
        held_.emplace(whole_);
    }

    void Take(ByteView row) {
        if (!writer_) Start();
        held_ ? held_->Write(arriving_.Next(), row) : Compress(row);
    }

    void Compress(ByteView row) {
        // True only before the first line. For a held picture the destination is thus not created
        // until the whole source has been read.
        if (writer_->LinesLeft() == record_.Height) writer_->JpegCompressStart(destination_.Create());
        // Comes before the conversion to 24 bits, which drops the fourth byte.
        if (alpha_ && record_.BitsPerPixel == 32) alpha_->WriteFourthBytes(row);
        if (converter_->IsIdentity()) return writer_->WriteLine(row);
        converter_->Convert(row, line_, record_.Width);
        writer_->WriteLine(line_);
    }

    Destination destination_;
    int format_;
    int quality_;
    std::optional<AlphaFile> alpha_;

    OwnedBitmap record_;
    Palette palette_{};
    std::optional<jpeg::JpegWriter> writer_;
    std::optional<LineConverter> converter_;
    Bytes line_;

    OwnedBitmap whole_;
    std::optional<BitmapRows> held_;
    RowSequence arriving_;
};

// The format is fixed by the caller and not detected. Any type is open here, so JFIF and TIFF can
// come out as well as the container.
int CompressFileToContainer(const Format& format, const char* sourceName, const char* destination, unsigned type,
                            int quality, Alpha alpha = Alpha::Drop) {
    return Guard([&] {
        const SourceFile source = Examine(sourceName);
        // Pictures of 1 and 4 bits are refused here, whereas MV_CompressALL converts them.
        Require(source.info.BitsPerPixel >= 8, ErrNotSupported);
        MakeOwned<FileCompressor>(source, destination, jpeg::FormatOfType(type), quality, alpha)
            ->Run(format, sourceName);
    });
}

}  // namespace
}  // namespace mivo

using namespace mivo;

// Once Allocated has accepted the bitmap, its storage is released even if the call fails.
int MV_API MV_CompressBitmap(BitmapRecord* bitmap, const char* fileName, unsigned type, int quality, int /*reserved*/) {
    return Guard([&] { CompressBitmap(Allocated(bitmap), fileName, type, quality); });
}

// Loads the whole picture first and so takes whatever MV_LoadBitmap can read, at the cost of the
// memory for it.
int MV_API MV_CompressALL(const char* source, const char* destination, unsigned type, int quality, int /*reserved*/) {
    return Guard([&] { CompressAnyFile(source, destination, type, quality); });
}

int MV_API MV_CompressBMP(const char* source, const char* destination, unsigned type, int quality, int /*reserved*/) {
    return CompressFileToContainer(kBmp, source, destination, type, quality);
}

int MV_API MV_CompressGIF(const char* source, const char* destination, unsigned type, int quality, int /*reserved*/) {
    return CompressFileToContainer(kGif, source, destination, type, quality);
}

int MV_API MV_CompressPCX(const char* source, const char* destination, unsigned type, int quality, int /*reserved*/) {
    return CompressFileToContainer(kPcx, source, destination, type, quality);
}

int MV_API MV_CompressTIF(const char* source, const char* destination, unsigned type, int quality, int /*reserved*/) {
    return CompressFileToContainer(kTiff, source, destination, type, quality);
}

// Any nonzero alpha asks for the .ALF file beside the destination. A failure to write that file
// does not show in the result.
int MV_API MV_CompressTGA(const char* source, const char* destination, unsigned type, int quality, int /*reserved*/,
                          int alpha) {
    return CompressFileToContainer(kTga, source, destination, type, quality, alpha ? Alpha::Keep : Alpha::Drop);
}
