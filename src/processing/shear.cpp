#include "color/sine.h"
#include "processing/gather.h"

namespace mivo {
namespace {

constexpr int kMaxShearAngle = kFullTurn / 8;
constexpr int kMaxShearedBytes = 32768;

// How far each line of a shear is pushed along. Line 0 stays put at a positive angle, and goes furthest at a negative.
class Slant {
public:
    Slant(int angle, int lines)
        : sin_(SinHundredthDegree(std::abs(angle))),
          cos_(CosHundredthDegree(std::abs(angle))),
          growth_(static_cast<int>(sin_ * lines / cos_)),
          negative_(angle < 0) {}

    int Growth() const { return growth_; }

    int Offset(int line) const {
        // A fraction counts as a pixel only once it is more than a whole one.
        const int offset = static_cast<int>(sin_ / cos_ * line + std::max<int64_t>(sin_ % cos_ * line - 1, 0) / cos_);
        return negative_ ? growth_ - offset : offset;
    }

private:
    int64_t sin_;
    int64_t cos_;
    int growth_;
    bool negative_;
};

void ShearRows(BitmapRecord& source, BitmapRecord& target, const Slant& slant, COLORREF fill, Progress& progress) {
    Gather(source, target, fill, progress, [&](Place start) {
        const int fromBottom = source.Height - 1 - StorageRow(source, start.row);
        return [x = start.x - slant.Offset(fromBottom), start](int i) { return Place{x + i, start.row}; };
    });
}

// Columns are counted from the right, and pushed up the picture.
void ShearColumns(BitmapRecord& source, BitmapRecord& target, const Slant& slant, COLORREF fill, Progress& progress) {
    Vector<int> shifts(source.Width);
    for (int x = 0; x < source.Width; ++x) {
        const int up = slant.Offset(source.Width - 1 - x);
        shifts[x] = source.ViewPerspective == ViewBottomUp ? up : slant.Growth() - up;
    }
    Gather(source, target, fill, progress, [&](Place start) {
        return [shift = &shifts[start.x], start](int i) { return Place{start.x + i, start.row - shift[i]}; };
    });
}

// Callers see the stages of a shear that can only push rows to the right: a quarter turn either side of a vertical
// one, and inside those a mirror either side of a negative one. Here the middle stage does all the work.
void ReportStages(const BitmapRecord& bitmap, bool vertical, bool negative, FunctionRef<void(Progress&)> shear) {
    const int turnShare = vertical ? 20 : 0;
    const int mirrorShare = negative ? 5 : 0;
    Progress progress(bitmap.Height, 0, turnShare);
    progress.Finish();
    progress.NextStage(1, mirrorShare);
    progress.Finish();
    progress.NextStage(vertical ? bitmap.Width : bitmap.Height, 100 - 2 * (turnShare + mirrorShare));
    shear(progress);
    progress.NextStage(1, mirrorShare);
    progress.Finish();
    if (vertical) Progress(bitmap.Width, 100 - turnShare, 100).Finish();
}

void Shear(BitmapRecord& bitmap, int angle, bool vertical, COLORREF fill) {
    Require(angle >= -kMaxShearAngle && angle <= kMaxShearAngle, ErrBadParameter);
    const Slant slant(angle, vertical ? bitmap.Width : bitmap.Height);
    const int length = CheckedSize(int64_t{vertical ? bitmap.Height : bitmap.Width} + slant.Growth());
    Require(int64_t{length} * bitmap.BitsPerPixel / 8 <= kMaxShearedBytes, ErrBadImageSize);

    OwnedBitmap sheared;
    Check(MV_CreateBitmap(&sheared, AllocTypeDefault, vertical ? bitmap.Width : length,
                          vertical ? length : bitmap.Height, bitmap.BitsPerPixel, bitmap.ColourOrder,
                          ColorsOf(bitmap).data(), bitmap.ViewPerspective));
    ReportStages(bitmap, vertical, angle < 0, [&](Progress& progress) {
        (vertical ? ShearColumns : ShearRows)(bitmap, sheared, slant, fill, progress);
    });
    sheared.Replace(bitmap);
}

}  // namespace
}  // namespace mivo

using namespace mivo;

int MV_API MV_ShearBitmap(BitmapRecord* bitmap, int angle, int horizontal, COLORREF fill) {
    return Guard([&] { Shear(Allocated(bitmap), angle, horizontal == 0, fill); });
}
