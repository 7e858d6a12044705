/*
 * Connects the JPEG variants to the file framework through the function table at the end.
 * JpegOpenReader finds out which variant a file is, and PictureOf turns the resulting JpegParams
 * into the Picture on which both the file information and the loading rest. Loading passes bands
 * of rows from the Decoder to the Loader; saving feeds a JpegWriter line by line, into a new file
 * or as a further page of a TIFF file.
 */
#include "jpeg/jpeg_file.h"

#include "core/settings.h"
#include "fileio/save.h"
#include "jpeg/container.h"
#include "jpeg/decoder.h"
#include "jpeg/writer.h"

namespace mivo::jpeg {
namespace {

std::optional<JpegParams> ReadStandardVariant(ByteReader& in, JpegMarkerCallback callback) {
    if (tiff::HasSignature(in)) return TiffJpegReadIfd(in, WantedPage(), callback);
    JpegParams params;
    // The order matters: the search leaves the reader on the marker where the header reading
    // begins. Headers without a scan count as no JPEG, and the caller goes on to the library's own
    // variant.
    if (JfifFindStart(in) && JfifReadMarkers(in, params, callback).hasScan) return params;
    return std::nullopt;
}

Picture PictureOf(const JpegParams& params) {
    // Indexed by params.variant, so the entries must stay in the order of its enumerators.
    constexpr int kFormatOfVariant[] = {FmtMivoJpeg, FmtJfif, FmtTiffJpeg};
    const bool grey = params.componentCount == 1;
    const Size resolution = params.density.DotsPerInch();
    // Without units the density is only an aspect ratio: the resolution is unknown.
    const bool measured =
        params.density.units == DensityUnits::PerInch || params.density.units == DensityUnits::PerCentimetre;
    // With halfHeight the stream holds every other row only: 100 stored rows are reported as 200,
    // and JpegLoadFile delivers each of them twice.
    return {.format = kFormatOfVariant[params.variant],
            .width = params.size.width,
            .height = params.halfHeight ? 2 * params.size.height : params.size.height,
            .bits = grey ? 8 : 24,
            .view = params.topDown ? ViewTopDown : ViewBottomUp,
            .order = OrderBgr,
            .palette = grey ? ToPalette(GreyRamp()) : Palette{},
            .resolution = measured ? std::optional(Resolution{resolution.width, resolution.height}) : std::nullopt,
            .ownPalette = grey};
}

bool JpegFileInfo(ByteReader& in, FileInfoRecord& info) {
    const JpegParams params = JpegOpenReader(in);
    const Picture picture = PictureOf(params);
    Describe(info, picture.format, picture.width, picture.height, picture.bits,
             params.variant == JpegVariantContainer ? "MIVO Proprietary" : "JPEG");
    // Rows are padded to whole groups of four bytes: 10 pixels of 24 bits are 240 bits, rounded up
    // to 8 groups or 32 bytes. The 64-bit product keeps a wide row from overflowing before the
    // division.
    info.ImageBytes = static_cast<unsigned>(CeilDiv(int64_t{picture.width} * picture.bits, 32)) * 4 * picture.height;
    info.ViewPerspective = picture.view;
    info.ColourOrder = picture.order;
    info.Pages = params.page;
    // An unknown resolution is reported as that of a default Resolution.
    info.XResolution = picture.resolution.value_or(Resolution{}).x;
    info.YResolution = picture.resolution.value_or(Resolution{}).y;
    return true;
}

void JpegLoadFile(ByteReader& in, Loader& out) {
    const CodecLock lock;
    JpegParams params = JpegOpenReader(in);
    Picture picture = PictureOf(params);
    const DisplayMode display = out.Flags() & LoadFlagJpegOption ? DisplayMode::Stages : DisplayMode::None;
    // Intermediate stages are only announced if the caller asked for them and the picture has more
    // than one scan to show.
    picture.passes = display != DisplayMode::None && params.multiScan;
    const auto decoder = MakeOwned<Decoder>(
        in, params, DecodeOptions{static_cast<PixelLayout>(picture.bits), WholeLines(params), {}, display});
    const int stride = GetBytesPerLine(picture.width, picture.bits);
    // Room for one band, used whenever the loader offers no place of its own.
    Bytes lines(CheckedSize(int64_t{stride} * decoder->BandSize().height, ErrNoMemory));
    out.Begin(picture);

    for (;;) {
        // Unless the rows are to be changed or shown twice, they are decoded where the caller is to get them.
        const ByteSpan place = params.halfHeight ? ByteSpan() : out.RowsInPlace(decoder->BandSize().height, stride);
        const std::optional<Rect> band = decoder->JpegDecompressRows(place.empty() ? ByteSpan(lines) : place, stride);
        if (!band) break;
        if (!place.empty()) {
            out.DeliverInPlace(band->Height());
            continue;
        }
        // A band that arrives when every row has been delivered belongs to a further pass over the
        // picture, so delivery returns to the start. Testing this only once there is a band keeps
        // the last pass from being restarted.
        if (out.RowsLeft() == 0) out.Restart();
        if (!params.halfHeight) out.DeliverBand(lines, band->Height());
        // Integer division repeats each row: i = 0 and 1 give row 0, i = 2 and 3 give row 1.
        for (int i = 0; params.halfHeight && i < 2 * band->Height(); ++i)
            out.Deliver(ByteView(lines).subspan(i / 2 * stride));
    }
}

// Null unless the picture is to become a further page of a TIFF file that exists.
ByteWriter* OpenToAppend(SaveJob& job, const JpegParams& params) {
    ByteWriter* out =
        params.variant == JpegVariantTiff && job.WantsAppend() ? job.OpenExisting(OpenMode::Update) : nullptr;
    if (!out) return nullptr;
    ByteReader in(job.File());
    // The existing directories are read before anything is written, so a damaged file is refused
    // first. Its ErrBadFormat becomes ErrRead, since the fault lies in the file on disk and not in
    // the picture to be saved.
    const int chain = Guard([&] { tiff::ReadDirectory(in, INT_MAX); });
    Check(chain == ErrBadFormat ? ErrRead : chain);
    return out;
}

void JpegSaveFile(SaveJob& job) {
    job.RequireDepth({8, 24});
    const SaveRequest& request = job.Request();
    const Bytes stamp = request.stamp ? StampBlockOf(*request.stamp) : Bytes();
    WriteRequest write = RequestFor(job.Bitmap(), request.format, request.quality, job.Bits());
    write.stamp = stamp;
    write.comments = Comments::FromSlots;
    // Built before the output is opened: OpenToAppend needs the variant from its parameters, and a
    // request that fails here has not yet touched a file.
    const auto writer = MakeOwned<JpegWriter>(write);
    SaveRows rows(job, OrderBgr, job.Bits() == 8 ? Tones::Grey : Tones::AsSaved);
    ByteWriter* existing = OpenToAppend(job, writer->Params());
    // Create is called only if there is no page to append, so an existing file is not replaced in
    // that case.
    writer->JpegCompressStart(existing ? *existing : job.Create(),
                              existing ? tiff::Placement::Append : tiff::Placement::NewFile);
    // WriteLine is called for every line of the picture, but a row is fetched only when the writer
    // wants it. Otherwise it gets an empty view.
    for (int line = 0; line < job.Height(); ++line)
        writer->WriteLine(writer->WantsLine() ? rows.Line(line) : ByteView());
}

bool ConvertForSaving(BitmapRecord& bitmap, int bits, BitmapRecord& copy) {
    // For other depths the test stops at the comparison and `copy` is left untouched.
    return bits == 8 && ConvertToGrey(bitmap, bits, copy);
}

}  // namespace

JpegParams JpegOpenReader(ByteReader& in, JpegMarkerCallback callback) {
    std::optional<JpegParams> params;
    // Guard turns a failure into a status, and params is assigned only on success, so a half-read
    // header never shows. The callback may still have received segments from the failed attempt.
    const int status = Guard([&] { params = ReadStandardVariant(in, callback); });
    // Failures of memory or of the file itself are final. Any other status only means that this is
    // not a readable standard variant, and the library's own is tried.
    Require(status != ErrNoMemory && status != ErrRead && status != ErrSeek, status);
    if (params) return std::move(*params);
    // The first attempt may have moved the reader, and the next has to begin at the start of the
    // file.
    in.Rewind();
    return MivoReadHeader(in, callback);
}

}  // namespace mivo::jpeg

// The three formats under `reads` are those that PictureOf can report. The further ones under
// `writes` are only choices for saving, and a loaded file is never reported as one of them.
constinit const mivo::Format mivo::kJpegFamily = {
    .probe = jpeg::JpegFileInfo,
    .reads = {FmtMivoJpeg, FmtJfif, FmtTiffJpeg},
    .read = jpeg::JpegLoadFile,
    .writes = {FmtMivoJpeg, FmtMivoJpegAlt, FmtJfif, FmtJfif2x2, FmtJfif2x1, FmtTiffJpeg, FmtTiffJpeg2x2,
               FmtTiffJpeg2x1},
    .write = jpeg::JpegSaveFile,
    .convert = jpeg::ConvertForSaving,
};
