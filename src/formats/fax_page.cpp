/*
 * Maps fax page records to and from CCITT-coded rows. CodingOf chooses the coding from a format
 * identifier, and both DescribeFaxPage and ReadFaxPage go through it. Reading begins the picture
 * first, then starts one decoder on the codes and decodes row by row into the loader's own row.
 * Writing sends the rows from the top through one encoder, which has to be finished after the last
 * of them.
 */
#include "formats/fax_page.h"

#include "fileio/color_table.h"
#include "formats/tiff/page.h"

namespace mivo {
namespace {

int ViewOf(const LoadInfoRecord& page) {
    return page.LiFlags & LiTopDown ? ViewTopDown : ViewBottomUp;
}

Picture PictureOf(const LoadInfoRecord& page, int sourceFormat) {
    return {.format = sourceFormat,
            .width = page.LiWidth,
            .height = page.LiHeight,
            .bits = 1,
            .view = ViewOf(page),
            .order = OrderBgr,
            .palette = page.LiFlags & LiInverted ? kBlackWhite : kWhiteBlack,
            .resolution = Resolution{page.LiXResolution, page.LiYResolution}};
}

}  // namespace

CcittCoding CodingOf(int format) {
    switch (format) {
        case FmtRawFaxG3:
        case FmtWfxG3:
        case FmtIocaModcaG3:
        case FmtIocaG3: return CcittCoding::Group3;
        case FmtRawFaxG3_2D:
        case FmtIocaModcaG3_2D:
        case FmtIocaG3_2D: return CcittCoding::Group3TwoD;
        default: return CcittCoding::Group4;
    }
}

void DescribeFaxPage(FileInfoRecord& info, const LoadInfoRecord& page) {
    const auto compression = CodingOf(page.LiFormat) == CcittCoding::Group4 ? tiff::CompressionT6 : tiff::CompressionT4;
    Describe(info, page.LiFormat, page.LiWidth, page.LiHeight, page.LiBits, tiff::CompressionName(compression));
    info.ViewPerspective = ViewOf(page);
    info.ColourOrder = page.LiFlags & LiOrderRgb ? OrderRgb : OrderBgr;
    info.XResolution = page.LiXResolution;
    info.YResolution = page.LiYResolution;
}

void ReadFaxPage(ChunkSource& codes, const LoadInfoRecord& page, Loader& out, int sourceFormat) {
    // A given sourceFormat changes only the format that the picture reports. The coding below
    // still comes from LiFormat.
    out.Begin(PictureOf(page, sourceFormat != 0 ? sourceFormat : page.LiFormat));
    const BitOrder order = page.LiFlags & LiLsbFirst ? BitOrder::LsbFirst : BitOrder::MsbFirst;
    CcittDecoder decoder({CodingOf(page.LiFormat), page.LiWidth, order});
    decoder.Start(codes);
    // Deliver stands in the loop's step, so it runs only once DecodeRow has filled the row.
    for (const ByteSpan row = out.Row(); out.RowsLeft() > 0; out.Deliver(row)) decoder.DecodeRow(row);
}

void WriteFaxPage(SaveRows& rows, CcittFormat format, ByteWriter& out, FunctionRef<void(ByteView)> inspect) {
    format.alignEols = true;
    // The last argument is the pixel value of black: 0 if zero is black, else 1.
    CcittEncoder encoder(format, out, rows.ZeroIsBlack() ? 0 : 1);
    rows.ForEach(ViewTopDown, [&](ByteView row) {
        inspect(row);
        encoder.EncodeRow(row);
    });
    encoder.Finish();
}

}  // namespace mivo

int MV_API MV_Create1BitTable() {
    return StatusOk;
}

void MV_API MV_Free1BitTable() {}
