#include "formats/fax_page.h"

namespace mivo {
namespace {

int ViewOf(const LoadInfoRecord& page) {
    return page.LiFlags & LiTopDown ? ViewTopDown : ViewBottomUp;
}

Picture PictureOf(const LoadInfoRecord& page, int sourceFormat) {
    Picture picture = {.format = sourceFormat,
                       .width = page.LiWidth,
                       .height = page.LiHeight,
                       .bits = 1,
                       .view = ViewOf(page),
                       .order = OrderBgr,
                       .palette = ToPalette(FixedPalette(1)),
                       .resolution = Resolution{page.LiXResolution, page.LiYResolution}};
    if (!(page.LiFlags & LiInverted)) std::swap(picture.palette[0], picture.palette[1]);
    return picture;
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
    const char* name = CodingOf(page.LiFormat) == CcittCoding::Group4 ? "CCITT Group 4 Fax" : "CCITT Group 3 Fax";
    Describe(info, page.LiFormat, page.LiWidth, page.LiHeight, page.LiBits, name);
    info.ViewPerspective = ViewOf(page);
    info.ColourOrder = page.LiFlags & LiOrderRgb ? OrderRgb : OrderBgr;
    info.XResolution = page.LiXResolution;
    info.YResolution = page.LiYResolution;
}

void ReadFaxPage(ChunkSource& codes, const LoadInfoRecord& page, Loader& out, int sourceFormat) {
    out.Begin(PictureOf(page, sourceFormat != 0 ? sourceFormat : page.LiFormat));
    const BitOrder order = page.LiFlags & LiLsbFirst ? BitOrder::LsbFirst : BitOrder::MsbFirst;
    CcittDecoder decoder({CodingOf(page.LiFormat), page.LiWidth, order});
    decoder.Start(codes);
    for (const ByteSpan row = out.Row(); out.RowsLeft() > 0; out.Deliver(row)) decoder.DecodeRow(row);
}

void WriteFaxPage(SaveRows& rows, CcittFormat format, ByteWriter& out, FunctionRef<void(ByteView)> inspect) {
    format.alignEols = true;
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
