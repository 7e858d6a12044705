#include "display/effects.h"

#include <array>
#include <bit>

#include "core/memory.h"
#include "core/progress.h"
#include "display/rect.h"

namespace mivo {
namespace {

// Edges counted from the top left corner of the area.
struct Box {
    int64_t left;
    int64_t top;
    int64_t right;
    int64_t bottom;
};

enum class Lines { Rows, Columns };

class Stage {
public:
    Stage(const RECT& area, FunctionRef<void(const RECT&)> paint) : area_(area), paint_(paint) {}

    int64_t Width() const { return WidthOf(area_); }
    int64_t Height() const { return HeightOf(area_); }
    int64_t Count(Lines lines) const { return lines == Lines::Rows ? Height() : Width(); }
    int64_t RingCount() const { return CeilDiv(std::min(Width(), Height()), 2); }
    Box Ring(int64_t inset) const { return {inset, inset, Width() - inset, Height() - inset}; }

    // What lies outside the area is dropped.
    void Paint(const Box& box) const {
        const RECT piece = IntersectRects(
            RectAt(area_.left + box.left, area_.top + box.top, box.right - box.left, box.bottom - box.top), area_);
        if (!RectIsEmpty(piece)) paint_(piece);
    }

    void PaintLine(Lines lines, int64_t at) const {
        Paint(lines == Lines::Rows ? Box{0, at, Width(), at + 1} : Box{at, 0, at + 1, Height()});
    }

private:
    RECT area_;
    FunctionRef<void(const RECT&)> paint_;
};

// ---- Lines and rings ----

enum class Direction { Forward, Backward };

constexpr int kInterleaved = 8;

// Visits 0 .. count - 1, or the reverse, in passes that each take every `passes`th. Each visit is a step of progress.
void Sweep(int64_t count, Direction direction, int passes, FunctionRef<void(int64_t)> visit) {
    Progress progress(count);
    for (int pass = 0; pass < passes; ++pass) {
        for (int64_t i = pass; i < count; i += passes) {
            visit(direction == Direction::Forward ? i : count - 1 - i);
            progress.Step();
        }
    }
}

void PaintWipe(const Stage& stage, Lines lines, Direction direction, int passes) {
    Sweep(stage.Count(lines), direction, passes, [&](int64_t line) { stage.PaintLine(lines, line); });
}

// Forward is from the edges to the centre, here and for rings.
void PaintPairs(const Stage& stage, Lines lines, Direction direction, int passes) {
    Sweep(CeilDiv(stage.Count(lines), 2), direction, passes, [&](int64_t line) {
        const int64_t opposite = stage.Count(lines) - 1 - line;
        stage.PaintLine(lines, line);
        if (opposite != line) stage.PaintLine(lines, opposite);
    });
}

void PaintRectRings(const Stage& stage, Direction direction, int passes) {
    Sweep(stage.RingCount(), direction, passes, [&](int64_t inset) {
        const auto [left, top, right, bottom] = stage.Ring(inset);
        stage.Paint({left, top, left + 1, bottom});
        if (right - 1 > left) stage.Paint({right - 1, top, right, bottom});
        stage.Paint({left + 1, top, right - 1, top + 1});
        if (bottom - 1 > top) stage.Paint({left + 1, bottom - 1, right - 1, bottom});
    });
}

// ---- Dissolves ----

// Entry k makes a Galois shift register run through all of 1 .. 2^k - 1.
constexpr std::array<uint32_t, 33> kDissolveLfsrMasks = {
    0x1,       0x1,       0x3,        0x6,        0xC,        0x14,      0x30,     0x60,      0xB8,
    0x110,     0x240,     0x500,      0xCA0,      0x1B00,     0x3500,    0x6000,   0xB400,    0x12000,
    0x20400,   0x72000,   0x90000,    0x140000,   0x300000,   0x420000,  0xD80000, 0x1200000, 0x3880000,
    0x7200000, 0x9000000, 0x14000000, 0x32800000, 0x48000000, 0xA3000000};

void PaintRandomBlocks(const Stage& stage, int64_t width, int64_t height) {
    const int64_t columns = CeilDiv(stage.Width(), width);
    const int64_t rows = CeilDiv(stage.Height(), height);
    Require(rows <= UINT32_MAX / columns, ErrBadParameter);
    const auto count = static_cast<uint32_t>(columns * rows);
    const uint32_t mask = kDissolveLfsrMasks[std::bit_width(count - 1)];

    Progress progress(count);
    const auto paintBlock = [&](uint32_t block) {
        const int64_t left = block % columns * width;
        const int64_t top = block / columns * height;
        stage.Paint({left, top, left + width, top + height});
        progress.Step();
    };
    uint32_t block = 1;
    do {
        if (block < count) paintBlock(block);
        block = (block >> 1) ^ (block & 1 ? mask : 0);
    } while (block != 1);
    paintBlock(0);  // the one value that the register never takes
}

// ---- Spirals ----

constexpr int kSpiralBand = 16;

// Paints bands one line of pixels at a time. The number of lines is only estimated, so progress stops short of 100.
class SpiralBrush {
public:
    explicit SpiralBrush(const Stage& stage)
        : stage_(stage),
          stepsLeft_(CeilDiv(std::min(stage.Width(), stage.Height()), kSpiralBand) *
                     std::max(stage.Width(), stage.Height())),
          progress_(stepsLeft_) {}

    void Stroke(const Box& band, Lines lines, Direction direction) {
        const bool rows = lines == Lines::Rows;
        const int64_t begin = rows ? band.top : band.left;
        const int64_t end = rows ? band.bottom : band.right;
        for (int64_t i = 0; i < end - begin; ++i) {
            const int64_t at = direction == Direction::Forward ? begin + i : end - 1 - i;
            stage_.Paint(rows ? Box{band.left, at, band.right, at + 1} : Box{at, band.top, at + 1, band.bottom});
            if (--stepsLeft_ > 0) progress_.Step();
        }
    }

private:
    const Stage& stage_;
    int64_t stepsLeft_;
    Progress progress_;
};

// Clockwise from the top left corner. In the innermost ring the bands that come first have taken the others' room.
void PaintSpiralIn(const Stage& stage) {
    SpiralBrush brush(stage);
    for (int64_t inset = 0; inset < stage.RingCount(); inset += kSpiralBand) {
        const auto [left, top, right, bottom] = stage.Ring(inset);
        const Box in = stage.Ring(inset + kSpiralBand);
        brush.Stroke({left, top, right, std::min(in.top, bottom)}, Lines::Columns, Direction::Forward);
        brush.Stroke({std::max(in.right, left), in.top, right, bottom}, Lines::Rows, Direction::Forward);
        brush.Stroke({left, std::max(in.bottom, in.top), in.right, bottom}, Lines::Columns, Direction::Backward);
        brush.Stroke({left, in.top, std::min(in.left, in.right), in.bottom}, Lines::Rows, Direction::Backward);
    }
}

// Anticlockwise from the centre. The outermost ring may reach beyond the area.
void PaintSpiralOut(const Stage& stage) {
    SpiralBrush brush(stage);
    for (int64_t inset = stage.RingCount(); inset > 0; inset -= kSpiralBand) {
        const auto [left, top, right, bottom] = stage.Ring(inset - kSpiralBand);
        const Box in = stage.Ring(inset);
        const int64_t floor = std::max(in.bottom, in.top);
        brush.Stroke({left, in.top, in.left, bottom}, Lines::Rows, Direction::Forward);
        // The corner is painted by now, but its columns count as progress too.
        brush.Stroke({left, bottom, std::min(in.left, in.right), bottom}, Lines::Columns, Direction::Forward);
        brush.Stroke({in.left, floor, in.right, bottom}, Lines::Columns, Direction::Forward);
        brush.Stroke({std::max(in.right, in.left), in.top, right, bottom}, Lines::Rows, Direction::Backward);
        brush.Stroke({left, top, right, in.top}, Lines::Columns, Direction::Backward);
    }
    ReportProgress(100);
}

// ---- The effects ----

using enum Lines;
using enum Direction;

// In the order of PaintEffectId.
constexpr void (*kEffects[])(const Stage&) = {
    [](const Stage& stage) { stage.Paint(stage.Ring(0)); },
    [](const Stage& stage) { PaintWipe(stage, Rows, Forward, 1); },
    [](const Stage& stage) { PaintWipe(stage, Rows, Backward, 1); },
    [](const Stage& stage) { PaintWipe(stage, Columns, Forward, 1); },
    [](const Stage& stage) { PaintWipe(stage, Columns, Backward, 1); },
    [](const Stage& stage) { PaintRandomBlocks(stage, 2, 2); },
    [](const Stage& stage) { PaintRandomBlocks(stage, 4, 4); },
    [](const Stage& stage) { PaintRandomBlocks(stage, 8, 8); },
    [](const Stage& stage) { PaintRandomBlocks(stage, 16, 16); },
    [](const Stage& stage) { PaintRandomBlocks(stage, stage.Width(), 1); },
    [](const Stage& stage) { PaintRandomBlocks(stage, 1, stage.Height()); },
    [](const Stage& stage) { PaintPairs(stage, Columns, Backward, 1); },
    [](const Stage& stage) { PaintPairs(stage, Rows, Backward, 1); },
    [](const Stage& stage) { PaintPairs(stage, Rows, Backward, kInterleaved); },
    [](const Stage& stage) { PaintPairs(stage, Columns, Backward, kInterleaved); },
    [](const Stage& stage) { PaintRectRings(stage, Forward, 1); },
    [](const Stage& stage) { PaintRectRings(stage, Backward, 1); },
    [](const Stage& stage) { PaintRectRings(stage, Forward, kInterleaved); },
    [](const Stage& stage) { PaintRectRings(stage, Backward, kInterleaved); },
    PaintSpiralIn,
    PaintSpiralOut,
    [](const Stage& stage) { PaintPairs(stage, Rows, Forward, 1); },
    [](const Stage& stage) { PaintPairs(stage, Columns, Forward, 1); },
    [](const Stage& stage) { PaintPairs(stage, Columns, Forward, kInterleaved); },
    [](const Stage& stage) { PaintPairs(stage, Rows, Forward, kInterleaved); },
    [](const Stage& stage) { PaintWipe(stage, Columns, Forward, kInterleaved); },
    [](const Stage& stage) { PaintWipe(stage, Columns, Backward, kInterleaved); },
    [](const Stage& stage) { PaintWipe(stage, Rows, Backward, kInterleaved); },
    [](const Stage& stage) { PaintWipe(stage, Rows, Forward, kInterleaved); },
};
static_assert(IsPaintEffect(std::size(kEffects) - 1) && !IsPaintEffect(std::size(kEffects)));

}  // namespace

void ForEachPiece(int effect, const RECT& area, FunctionRef<void(const RECT&)> paint) {
    Require(IsPaintEffect(effect), ErrBadParameter);
    kEffects[effect](Stage(area, paint));
}

}  // namespace mivo
