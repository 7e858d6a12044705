/*
 * Turns the raw entries of a directory into a Page, filling in a default wherever a tag is absent.
 * DescribePage wraps the directory in Fields, which does the lookups, and sets the size and
 * compression first, because DescribePixels and DescribeUnits build on them. Pixel values are not
 * read here: the Page just keeps the entries that locate the strips or tiles and the color map.
 * Lookups may move the reader, as longer lists and resolutions lie elsewhere in the file.
 */
#include "formats/tiff/page.h"

#include <algorithm>
#include <numeric>

#include "core/units.h"

namespace mivo::tiff {
namespace {

// The entries that hold numbers. Of two that say the same thing, the later counts.
class Fields {
public:
    Fields(ByteReader& in, const Directory& directory) : in_(in), directory_(directory) {}

    // BYTE and ASCII entries are passed over even if the tag matches. Without a synonym the
    // default Tag{} is 0, and the extra test keeps an entry whose tag is 0 from matching every
    // lookup.
    std::optional<Entry> Find(Tag tag, Tag synonym = {}) const {
        std::optional<Entry> found;
        for (const Entry& entry : directory_.entries) {
            const bool numeric = entry.type >= Type::Short && entry.type <= Type::Rational;
            if (numeric && (entry.tag == tag || (synonym != Tag{} && entry.tag == synonym))) found = entry;
        }
        return found;
    }

    // Gives the value field as it stands, which is the number itself just for a single SHORT or
    // LONG; for longer lists and RATIONALs it would be an offset.
    uint32_t Number(Tag tag, uint32_t absent, Tag synonym = {}) const {
        const auto entry = Find(tag, synonym);
        return entry ? entry->value : absent;
    }

    // Of a tag that has a value for each sample.
    Vector<uint32_t> Numbers(Tag tag) const {
        // An absent tag gives an empty list, which callers tell apart from a list holding 0.
        const auto entry = Find(tag);
        if (!entry) return {};
        return entry->count > 1 ? ReadValues(in_, *entry) : Vector<uint32_t>{entry->value};
    }

    int DotsPerInch(Tag tag) const {
        const auto entry = Find(tag);
        // The fraction is rounded down before any conversion from centimetres. A missing
        // resolution counts as 0, a missing unit as inches.
        const int64_t perUnit = entry ? ReadRational(in_, *entry) : 0;
        const bool metric = Number(Tag::ResolutionUnit, UnitInch) == UnitCentimetre;
        return static_cast<int>(metric ? PerCentimetreToPerInch(perUnit) : perUnit);
    }

private:
    ByteReader& in_;
    const Directory& directory_;
};

// Needs page.samples and the compression to be set. sampleBits becomes the size that all samples
// share, or 0 if they differ, and bits the size of a whole pixel.
void DescribeDepth(Vector<uint32_t> sizes, Page& page) {
    constexpr int kByte = 8;
    constexpr int kFiveFiveFive = 15;
    if (page.IsCcitt()) sizes = {1};
    if (sizes.empty()) sizes = {page.samples > 1 ? uint32_t{kByte} : 1};
    // A zero in a list of several sizes is taken as 8 bits; a single zero stays.
    if (sizes.size() > 1) std::ranges::replace(sizes, 0u, kByte);

    const bool even = std::ranges::count(sizes, sizes[0]) == std::ssize(sizes);
    // Summed in 64 bits, so that large sizes from the file cannot wrap before ToInt limits them.
    const uint64_t sum = std::accumulate(sizes.begin(), sizes.end(), uint64_t{0});
    page.sampleBits = even ? ToInt(sizes[0]) : 0;
    // A file may give one size for all its samples: {8} with 3 samples makes 8 * 3 = 24 bits. The
    // full list {8, 8, 8} already sums to 24 and is not multiplied.
    page.bits = ToInt(page.samples > 1 && sum <= kByte ? sum * page.samples : sum);
    // Sizes {5, 5, 5} sum to 15, but such a pixel occupies 16 bits.
    if (sizes.size() > 1 && sum == kFiveFiveFive) page.bits = 16;
}

void DescribePixels(const Fields& fields, Page& page) {
    page.samples = fields.Number(Tag::SamplesPerPixel, 1);
    DescribeDepth(fields.Numbers(Tag::BitsPerSample), page);
    const Photometric grey = page.IsCcitt() ? PhotometricWhiteIsZero : PhotometricBlackIsZero;
    // Must follow DescribeDepth. Without a Photometric entry, a pixel larger than one sample means
    // color: 24 bits against 8 gives RGB, 8 against 8 gives grey. Mixed sizes have sampleBits 0
    // and so give RGB as well.
    page.photometric = fields.Number(Tag::Photometric, page.bits > page.sampleBits ? PhotometricRgb : grey);
    page.planar = fields.Number(Tag::PlanarConfiguration, PlanarChunky);
    page.colorMap = fields.Find(Tag::ColorMap);
    const Vector<uint32_t> formats = fields.Numbers(Tag::SampleFormat);
    // The first sample's format stands for all of them; without the tag the Page keeps its initial
    // one.
    if (!formats.empty()) page.sampleFormat = formats[0];
}

void DescribeUnits(const Fields& fields, Page& page) {
    // Strips and tiles share these fields: a strip is treated as a unit as wide as the page. A
    // unitHeight of 0 means that the file gives none.
    page.unitWidth = static_cast<int>(fields.Number(Tag::TileWidth, page.width));
    page.unitHeight = fields.Number(Tag::RowsPerStrip, 0, Tag::TileLength);
    page.offsets = fields.Find(Tag::StripOffsets, Tag::TileOffsets);
    page.byteCounts = fields.Find(Tag::StripByteCounts, Tag::TileByteCounts);
    page.fillOrder = fields.Number(Tag::FillOrder, FillOrderMsbFirst);
    page.t4Options = fields.Number(Tag::T4Options, 0);
    // For other compressions a Predictor entry is ignored.
    if (page.compression == CompressionLzw) page.predictor = fields.Number(Tag::Predictor, PredictorNone);
}

}  // namespace

Page DescribePage(ByteReader& in, const Directory& directory) {
    const Fields fields(in, directory);
    Page page;
    // Passing the field's own value as the default leaves it unchanged if the tag is absent.
    page.width = static_cast<int>(fields.Number(Tag::ImageWidth, page.width));
    page.height = static_cast<int>(fields.Number(Tag::ImageLength, page.height));
    page.compression = fields.Number(Tag::Compression, CompressionNone);
    page.view = IsBottomUp(fields.Number(Tag::Orientation, OrientationTopLeft)) ? ViewBottomUp : ViewTopDown;
    page.xResolution = fields.DotsPerInch(Tag::XResolution);
    page.yResolution = fields.DotsPerInch(Tag::YResolution);
    page.grayResponseUnit = static_cast<int>(fields.Number(Tag::GrayResponseUnit, 0));
    DescribePixels(fields, page);
    DescribeUnits(fields, page);
    return page;
}

// An empty name marks a compression that is not in the list; ReadComment relies on this to turn
// such pages down.
std::string_view CompressionName(uint32_t compression) {
    switch (compression) {
        case CompressionNone: return "None";
        case CompressionHuffman: return "CCITT";
        case CompressionT4: return "CCITT Group 3 Fax";
        case CompressionT6: return "CCITT Group 4 Fax";
        case CompressionLzw: return "LZW";
        case CompressionJpeg: return "JPEG";
        case CompressionPackBits: return "Run Length";
        default: return {};
    }
}

}  // namespace mivo::tiff
