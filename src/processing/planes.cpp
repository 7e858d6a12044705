// A picture as one grey bitmap for each component of a colour space.
#include "core/planes.h"
#include "color/spaces.h"
#include "processing/work_lines.h"

namespace mivo {
namespace {

constexpr int kMaxPlanes = 4;

// By SeparationMode.
constexpr ColorSpace kSpaceOfMode[] = {ColorSpaceBgr, ColorSpaceCmyk, ColorSpaceHsv, ColorSpaceHls, ColorSpaceCmy};

using Planes = std::span<BitmapRecord* const>;

// Checks `mode` before the callers use it as an index into kSpaceOfMode. The caller's array must
// have four entries for SeparateCmyk and three for the other modes.
Planes PlanesOf(BitmapRecord* const* planes, unsigned mode) {
    Require(planes && mode < std::size(kSpaceOfMode), ErrBadParameter);
    return {planes, static_cast<size_t>(mode == SeparateCmyk ? kMaxPlanes : kColorChannels)};
}

// Holds one row with the components of a pixel side by side, a byte for each plane. The size is
// worked out in 64 bits, so that a great width cannot overflow it.
Bytes ComponentLine(int width, Planes planes) {
    return Bytes(CheckedSize(int64_t{width} * std::ssize(planes), ErrNoMemory));
}

// Each row is converted once, and then plane i takes byte i of every pixel. Row numbers are
// storage rows on both sides, which fits because Separate creates the planes with the bitmap's own
// ViewPerspective.
void FillPlanes(BitmapRecord& bitmap, Planes planes, ColorSpace space) {
    LineReader reader(bitmap, LineKind::Bgr);
    Bytes components = ComponentLine(bitmap.Width, planes);
    std::optional<BitmapRows> rows[kMaxPlanes];
    for (size_t i = 0; i < planes.size(); ++i) rows[i].emplace(*planes[i]);
    Progress progress(bitmap.Height);
    for (int row = 0; row < bitmap.Height; ++row) {
        ConvertFromBgr(space, reader.Read(row), components, bitmap.Width);
        for (size_t i = 0; i < planes.size(); ++i) {
            rows[i]->Edit(row, [&](ByteSpan line) { GatherPlane(line, components, i, planes.size()); });
        }
        progress.Step();
    }
}

void Separate(BitmapRecord& bitmap, BitmapRecord* const* records, unsigned mode) {
    const Planes planes = PlanesOf(records, mode);
    size_t made = 0;
    // If a later plane cannot be created, or the filling fails, the planes made so far are freed.
    ScopeExit undo([&] {
        for (BitmapRecord* plane : planes.first(made)) FreeBitmap(*plane);
    });
    // `made` goes up only after a creation has succeeded, so the undo never frees a plane that
    // failed.
    for (; made < planes.size(); ++made) {
        Check(MV_CreateBitmap(planes[made], AllocTypeDefault, bitmap.Width, bitmap.Height, BitsGrey, OrderRgb, nullptr,
                              bitmap.ViewPerspective));
    }
    FillPlanes(bitmap, planes, kSpaceOfMode[mode]);
    undo.Dismiss();
}

// A plane of any depth as lines of grey values.
class PlaneReader {
public:
    // `width` is that of the result and may be less than the plane's; the pixels to the right of
    // it are left out.
    PlaneReader(BitmapRecord& plane, int width)
        : plane_(plane), rows_(plane), toGrey_(FormatOf(plane), {BitsGrey}), line_(width) {
        if (ActivePalette(plane)) SetIdentityIndexTable(plane);
    }

    // The view is of the reader's own buffer, and the next call overwrites it.
    ByteView Line(int line) {
        toGrey_.Convert(rows_.Read(StorageRow(plane_, line)), line_, static_cast<int>(line_.size()));
        return line_;
    }

private:
    const BitmapRecord& plane_;
    BitmapRows rows_;
    LineConverter toGrey_;
    Bytes line_;
};

// Frees the result if it cannot begin. From then on the result is the caller's, however far it gets.
void FillFromPlanes(BitmapRecord& result, Planes planes, ColorSpace space) {
    ScopeExit undo([&] { FreeBitmap(result); });
    Bytes components = ComponentLine(result.Width, planes);
    std::optional<PlaneReader> readers[kMaxPlanes];
    for (size_t i = 0; i < planes.size(); ++i) readers[i].emplace(*planes[i], result.Width);
    BitmapRows rows(result);
    undo.Dismiss();
    Progress progress(result.Height);
    for (int y = 0; y < result.Height; ++y) {
        // The opposite of the gathering in FillPlanes: plane i fills byte i of every pixel. All
        // planes must be spread before the row can be converted.
        for (size_t i = 0; i < planes.size(); ++i) SpreadPlane(readers[i]->Line(y), components, i, planes.size());
        // StorageRow is applied here and in PlaneReader, so line y of each plane meets line y of
        // the result even if their rows are stored in different orders.
        rows.Edit(StorageRow(result, y), [&](ByteSpan line) { ConvertToBgr(space, components, line, result.Width); });
        progress.Step();
    }
}

// The result covers only what all planes have: planes of 100 x 80 and 90 x 120 give 90 x 80.
void Merge(BitmapRecord& result, BitmapRecord* const* records, unsigned mode) {
    const Planes planes = PlanesOf(records, mode);
    int width = INT_MAX;
    int height = INT_MAX;
    for (BitmapRecord* plane : planes) {
        // Each plane passes Allocated before its height is read, and all of them do before the
        // result is created.
        width = std::min(width, Allocated(plane).Width);
        height = std::min(height, plane->Height);
    }
    // With 24 bits in BGR order, ConvertToBgr can write straight into the rows of the result.
    Check(MV_CreateBitmap(&result, AllocTypeDefault, width, height, 24, OrderBgr, nullptr, ViewBottomUp));
    FillFromPlanes(result, planes, kSpaceOfMode[mode]);
}

}  // namespace
}  // namespace mivo

using namespace mivo;

int MV_API MV_ColorSeparateBitmap(BitmapRecord* bitmap, BitmapRecord* const* planes, unsigned mode) {
    return Guard([&] { Separate(Allocated(bitmap), planes, mode); });
}

int MV_API MV_ColorMergeBitmap(BitmapRecord* result, BitmapRecord* const* planes, unsigned mode) {
    return Guard([&] { Merge(Required(result), planes, mode); });
}
