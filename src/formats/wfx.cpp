// Fax files: a chain of pages, each a header of 128 bytes, CCITT codes and a preview at a sixteenth of the size.
#include <bit>

#include "core/progress.h"
#include "formats/fax_page.h"
#include "formats/formats.h"

namespace mivo {
namespace {

// Reads and writes files of chained fax pages, and brings pictures to the shape of a fax page. The
// chain has no index: WalkPages steps from header to header by adding up the sizes in each, and
// Probe, Read and OpenForPage reach their page that way. WritePage puts out the codes, then a
// preview computed from the same rows, then the header; Write finally stores the new page total in
// the earlier headers. Normalize stands apart from this and works on bitmaps in memory.
constexpr FormatIds kIds = {FmtWfxG3, FmtWfxG4};
constexpr Resolution kFaxResolution = {204, 196};
constexpr int kPageWidth = 1728;
constexpr int kPageHeightStep = 128;
constexpr int kCell = 16;  // the side of the square that one pixel of the preview stands for

#pragma pack(push, 1)
// Packed, because fields lie at odd offsets: pages, for example, is at byte 101. The struct is
// copied to and from the file as it stands, so its order and sizes are the format. The defaults go
// into new pages, and PageAt compares the signature and version with them.
struct PageHeader {
    uint8_t signature[2] = {11, '#'};
    uint8_t version = 100;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t group4 = 0;
    uint8_t unused1[81] = {};
    uint32_t dataOffset = 0;
    uint8_t unused2[4] = {};
    uint32_t previewOffset = 0;
    uint16_t pages = 0;  // of the whole file
    uint8_t unused3[2] = {};
    uint32_t trailerSize = 0;
    uint8_t unused4[4] = {};
    uint8_t previewRowSize = 0;
    uint8_t previewRows = 0;
    uint8_t previewBits = 1;
    uint32_t dataSize = 0;
    uint8_t unused5[8] = {};
};
#pragma pack(pop)
static_assert(sizeof(PageHeader) == 128);

struct Page {
    PageHeader header;
    int64_t start = 0;
    int number = 1;

    int64_t End() const {
        // Summed in 64 bits, as dataSize alone may fill 32. The result is at least start + 128, so
        // a walk along the chain moves forward with every page.
        return start + int64_t{sizeof header} + header.dataSize + header.previewRowSize * header.previewRows +
               header.trailerSize;
    }
};

// ---- Reading ----

std::optional<Page> PageAt(ByteReader& in, int64_t start, int number) {
    constexpr PageHeader kModel;
    constexpr uint8_t kOtherVersion = 200;
    in.Seek(start);
    const ByteView bytes = in.Peek(sizeof(PageHeader));
    // Too few bytes for a header is the normal end of the chain, not an error.
    if (bytes.size() < sizeof(PageHeader)) return {};
    const auto header = LoadUnaligned<PageHeader>(bytes.data());
    if (!std::ranges::equal(header.signature, kModel.signature)) return {};
    if (header.version != kModel.version && header.version != kOtherVersion) return {};
    return Page{header, start, number};
}

// Calls visit(page) for each page up to the wanted one, and returns the last of them.
std::optional<Page> WalkPages(ByteReader& in, int wanted, FunctionRef<void(const Page&)> visit = [](const Page&) {}) {
    std::optional<Page> page;
    // A wanted number past the end of the chain gives the last page. The result is empty only if
    // there is no valid page at the start of the file.
    for (auto next = PageAt(in, 0, 1); next; next = PageAt(in, page->End(), page->number + 1)) {
        page = next;
        visit(*page);
        if (page->number == wanted) break;
    }
    return page;
}

LoadInfoRecord InfoOf(const PageHeader& header) {
    return {.LiFormat = header.group4 ? FmtWfxG4 : FmtWfxG3,
            .LiWidth = header.width,
            .LiHeight = header.height,
            .LiBits = 1,
            .LiXResolution = kFaxResolution.x,
            .LiYResolution = kFaxResolution.y,
            .LiFlags = LiTopDown | LiLsbFirst};
}

bool Probe(ByteReader& in, FileInfoRecord& info) {
    const std::optional<Page> page = WalkPages(in, WantedPage());
    if (!page) return false;
    DescribeFaxPage(info, InfoOf(page->header));
    info.Pages = page->number;
    return true;
}

void Read(ByteReader& in, Loader& out) {
    const std::optional<Page> page = WalkPages(in, WantedPage());
    Require(page.has_value(), ErrBadFormat);
    // Counted from the start of the file, not from the page's header; WritePage stores it that
    // way.
    in.Seek(page->header.dataOffset);
    ReadFaxPage(in, InfoOf(page->header), out);
}

// ---- Writing ----

// Counts the black pixels of each cell, and dithers the counts with a threshold so low that text still shows.
class Preview {
public:
    // A width of 320 gives 20 cells, which need 3 bytes, cut to 2, so cells 16 to 19 get no pixel.
    // The preview starts all white, and dithering only clears bits.
    Preview(int width, int height, bool zeroIsBlack)
        : cells_(width / kCell),
          rowSize_(std::min(CeilDiv(cells_, 8), UINT8_MAX) & ~1),
          rows_(std::min(height / kCell, UINT8_MAX)),
          zeroIsBlack_(zeroIsBlack),
          sums_(cells_),
          errors_(cells_ + 2),
          pixels_(rowSize_ * rows_, UINT8_MAX) {}

    void Add(ByteView row) {
        const int band = lines_++ / kCell;
        if (band >= rows_) return;
        for (int i = 0; i < cells_; ++i) {
            // Sixteen pixels are two bytes, and the count of ones does not depend on the order of
            // the bits. The row must hold at least 2 * cells_ bytes.
            const int ones = std::popcount(LoadUnaligned<uint16_t>(&row[2 * i]));
            sums_[i] += zeroIsBlack_ ? kCell - ones : ones;
        }
        if (lines_ % kCell == 0) DitherBand(ByteSpan(pixels_).subspan(band * rowSize_, rowSize_));
    }

    // Must run after the codes are written and before the header goes out, because it takes the
    // writer's position as the preview's offset and completes the header.
    void Write(ByteWriter& out, PageHeader& header) const {
        header.previewOffset = static_cast<uint32_t>(out.Position());
        header.previewRowSize = static_cast<uint8_t>(rowSize_);
        header.previewRows = static_cast<uint8_t>(rows_);
        out.Write(pixels_);
    }

private:
    static constexpr int kAllBlack = kCell * kCell;
    static constexpr int kThreshold = 16;

    // Floyd and Steinberg's shares, in sixteenths. Cell i has errors_[i + 1]. A 1 bit is white.
    void DitherBand(ByteSpan row) {
        int carry = std::exchange(errors_[1], 0) / 16;
        for (int i = 0; i < cells_; ++i) {
            // With no error from above, a cell of 20 black pixels passes the threshold and turns
            // black, leaving 20 - 256 = -236. Seven sixteenths of that, -103, go to the right, so
            // a neighbour that also counts 20 is clamped to 0 and stays white.
            int error = std::clamp(std::exchange(sums_[i], 0) + carry, 0, kAllBlack);
            if (error >= kThreshold) {
                error -= kAllBlack;
                if (i / 8 < rowSize_) RawPixel<1>::Put(row.data(), i, 0);
            }
            // The slot still holds what the band above left for the next cell, and this must be
            // taken out before the share for the band below replaces it. That is how one array
            // serves two bands. The slots at both ends take the shares that fall outside the row.
            carry = (std::exchange(errors_[i + 2], error) + 7 * error) / 16;
            errors_[i + 1] += 5 * error;
            errors_[i] += 3 * error;
        }
    }

    // Declared before the members whose sizes are computed from it, since members are initialised
    // in the order of declaration.
    int cells_;
    int rowSize_;  // the header holds only so much, and only an even number of bytes
    int rows_;
    bool zeroIsBlack_;
    int lines_ = 0;
    Vector<int> sums_;
    Vector<int> errors_;
    Bytes pixels_;
};

// Opens the file and leaves the writer where a reader will look for the next page, which after a failed append is
// not the end of the file. `earlier` receives the positions of the pages that are there.
ByteWriter& OpenForPage(SaveJob& job, Vector<int64_t>& earlier) {
    ByteWriter* out = job.WantsAppend() ? job.OpenExisting(OpenMode::Update) : nullptr;
    if (!out) return job.Create();
    ByteReader in(job.File());
    const auto last = WalkPages(in, UINT16_MAX, [&](const Page& page) { earlier.push_back(page.start); });
    if (!last) return job.Create();
    // The page total has 16 bits, so no page can follow number 65535.
    Require(last->number < UINT16_MAX, ErrBadImageSize);
    // Otherwise the new page would start beyond the end of the file.
    Require(last->End() <= in.Size(), ErrRead);
    out->Seek(last->End());
    return *out;
}

// The header comes last, so that a page which was not finished is not part of the file.
void WritePage(PageHeader header, SaveRows& rows, ByteWriter& out) {
    Preview preview(header.width, header.height, rows.ZeroIsBlack());
    const int64_t start = out.Position();
    // Holds the header's place. Zeros are no signature, so a walk stops here until the patch
    // below.
    out.Zeros(sizeof header);
    header.dataOffset = static_cast<uint32_t>(out.Position());
    const CcittFormat format = {CodingOf(InfoOf(header).LiFormat), header.width, BitOrder::LsbFirst};
    WriteFaxPage(rows, format, out, [&](ByteView row) { preview.Add(row); });
    header.dataSize = static_cast<uint32_t>(out.Position() - header.dataOffset);
    preview.Write(out, header);
    out.Patch(start, [&] { out.Write(std::bit_cast<std::array<uint8_t, sizeof header>>(header)); });
}

void Write(SaveJob& job) {
    job.RequireDepth({1});
    job.RequireSizeUpTo(UINT16_MAX, UINT16_MAX);
    // The width is cut to whole cells, 1730 to 1728, and below 16 nothing would be left.
    Require(job.Width() >= kCell, ErrBadImageSize);

    SaveRows rows(job);
    Vector<int64_t> earlier;
    ByteWriter& out = OpenForPage(job, earlier);
    const auto pages = static_cast<uint16_t>(earlier.size() + 1);
    WritePage({.width = static_cast<uint16_t>(job.Width() / kCell * kCell),
               .height = static_cast<uint16_t>(job.Height()),
               .group4 = job.Request().format == FmtWfxG4,
               .pages = pages},
              rows, out);
    // Comes after the new page is complete, so that a failure in writing it leaves the earlier
    // headers with the old total.
    for (const int64_t start : earlier) out.Patch(start + offsetof(PageHeader, pages), [&] { out.U16(pages); });
}

// ---- The standard page ----

void ScaleToFax(BitmapRecord& picture) {
    const auto scaled = [](int64_t pixels, int from, int to) {
        return pixels * to / (from ? from : kDefaultResolution);
    };
    int64_t width = scaled(picture.Width, picture.XResolution, kFaxResolution.x);
    int64_t height = scaled(picture.Height, picture.YResolution, kFaxResolution.y);
    Require(width >= 0 && height >= 0, ErrBadParameter);
    // A picture of 1700 by 2200 at 200 dpi has become 1734 by 2156 here. The page is narrower, so
    // the height shrinks to 2156 * 1728 / 1734 = 2148. The exchange hands the old width to the
    // division while it sets the new one.
    if (width > kPageWidth) height = height * kPageWidth / std::exchange(width, kPageWidth);
    // Leaves room for PlaceOnPage to round the height up without overflow.
    Require(height <= INT_MAX - kPageHeightStep, ErrBadImageSize);
    Check(MV_SizeBitmap(&picture, static_cast<int>(width), static_cast<int>(height)));
}

void PlaceOnPage(BitmapRecord& picture, BitmapRecord& page) {
    Check(MV_CreateBitmap(&page, AllocTypeDefault, kPageWidth, RoundUp(picture.Height, kPageHeightStep), 1,
                          picture.ColourOrder, ColorsOf(picture).data(), picture.ViewPerspective));
    Check(MV_FillBitmap(&page, RGB(255, 255, 255)));
    const int x = (kPageWidth - picture.Width) / 2;
    // Row 0 of a bottom-up page is its lowest, so a picture of 2148 rows starts at row 28 of 2176
    // to sit at the top.
    const int y = page.ViewPerspective == ViewBottomUp ? page.Height - picture.Height : 0;
    Check(MV_CombineBitmap(&page, x, y, picture.Width, picture.Height, &picture, 0, 0, CombineCopy));
    page.XResolution = kFaxResolution.x;
    page.YResolution = kFaxResolution.y;
}

bool Normalize(BitmapRecord& bitmap, int /*bits*/, BitmapRecord& page) {
    const SuspendedProgress quiet;
    OwnedBitmap picture;
    CopyBitmap(picture, bitmap);
    // Scaling precedes the reduction to one bit, so that it works on the original colours.
    ScaleToFax(picture);
    if (picture.BitsPerPixel != 1) ConvertToDepth(picture, picture, 1, ColorResFixedPalette);
    PlaceOnPage(picture, page);
    return true;
}

}  // namespace

const Format kWfx = {.probe = Probe, .reads = kIds, .read = Read, .writes = kIds, .write = Write, .convert = Normalize};

}  // namespace mivo

using namespace mivo;

int MV_API MV_NormalizeWFXBitmap(BitmapRecord* bitmap, BitmapRecord* destination) {
    return Guard([&] {
        // Built apart, so a failure in Normalize leaves the destination as it was. Without a
        // separate destination the page replaces the source.
        OwnedBitmap page;
        Normalize(Allocated(bitmap, ErrBadParameter), 1, page);
        if (destination && destination != bitmap) return page.MoveTo(*destination);
        page.Replace(*bitmap);
    });
}
