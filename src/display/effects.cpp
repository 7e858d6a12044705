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

// Line numbers or ring insets from `begin` up to `end`; none when end <= begin.
struct Span {
    int64_t begin = 0;
    int64_t end = 0;
};

class Stage {
public:
    // Only what lies in `shown` can be seen, so only that is painted.
    Stage(const RECT& area, const RECT& shown, FunctionRef<void(const RECT&)> paint)
        : area_(area), shown_(IntersectRects(area, shown)), paint_(paint) {}

    int64_t Width() const { return WidthOf(area_); }
    int64_t Height() const { return HeightOf(area_); }
    int64_t Count(Lines lines) const { return lines == Lines::Rows ? Height() : Width(); }
    int64_t RingCount() const { return CeilDiv(std::min(Width(), Height()), 2); }
    Box Ring(int64_t inset) const { return {inset, inset, Width() - inset, Height() - inset}; }

    // What lies outside the area or outside what is shown is dropped.
    void Paint(const Box& box) const {
        const RECT piece = IntersectRects(
            RectAt(area_.left + box.left, area_.top + box.top, box.right - box.left, box.bottom - box.top), shown_);
        if (!RectIsEmpty(piece)) paint_(piece);
    }

    void PaintLine(Lines lines, int64_t at) const {
        Paint(lines == Lines::Rows ? Box{0, at, Width(), at + 1} : Box{at, 0, at + 1, Height()});
    }

    // The lines of the box that reach what is shown.
    Span Shown(Lines lines, const Box& box) const {
        const Box seen = Seen();
        if (lines == Lines::Rows) {
            if (std::min(box.right, seen.right) <= std::max(box.left, seen.left)) return {};
            return {std::max(box.top, seen.top), std::min(box.bottom, seen.bottom)};
        }
        if (std::min(box.bottom, seen.bottom) <= std::max(box.top, seen.top)) return {};
        return {std::max(box.left, seen.left), std::min(box.right, seen.right)};
    }
    Span Shown(Lines lines) const { return Shown(lines, Ring(0)); }

    // The rings that reach what is shown: from the first that does not lie wholly around it to the first that misses
    // it.
    Span ShownRings() const {
        if (RectIsEmpty(shown_)) return {};
        const auto [left, top, right, bottom] = Seen();
        return {std::min({left, top, Width() - right, Height() - bottom}),
                std::min({right, bottom, Width() - left, Height() - top})};
    }

private:
    Box Seen() const {
        return {int64_t{shown_.left} - area_.left, int64_t{shown_.top} - area_.top, int64_t{shown_.right} - area_.left,
                int64_t{shown_.bottom} - area_.top};
    }

    RECT area_;
    RECT shown_;
    FunctionRef<void(const RECT&)> paint_;
};

// ---- Lines and rings ----

enum class Direction { Forward, Backward };

constexpr int kInterleaved = 8;

// Visits 0 .. count - 1, or the reverse, in passes that each take every `passes`th. Each visit is a step of progress.
// Only the visits in `shown` are made; the others could not be seen, so they are only counted.
void Sweep(int64_t count, Direction direction, int passes, Span shown, FunctionRef<void(int64_t)> visit) {
    const bool forward = direction == Direction::Forward;
    const int64_t begin = std::max<int64_t>(forward ? shown.begin : count - shown.end, 0);  // in the order of visits
    const int64_t end = std::min(forward ? shown.end : count - shown.begin, count);
    // The visits of a pass from `from`, which is one of them, up to `to`.
    const auto visitsBetween = [passes](int64_t from, int64_t to) {
        return to > from ? CeilDiv(to - from, passes) : 0;
    };
    Progress progress(count);
    for (int pass = 0; pass < passes; ++pass) {
        int64_t i = pass + RoundUp(std::max<int64_t>(begin - pass, 0), passes);
        progress.Advance(visitsBetween(pass, std::min(i, count)));
        for (; i < end; i += passes) {
            visit(forward ? i : count - 1 - i);
            progress.Step();
        }
        progress.Advance(visitsBetween(i, count));
    }
}

void PaintWipe(const Stage& stage, Lines lines, Direction direction, int passes) {
    Sweep(stage.Count(lines), direction, passes, stage.Shown(lines),
          [&](int64_t line) { stage.PaintLine(lines, line); });
}

// Forward is from the edges to the centre, here and for rings.
void PaintPairs(const Stage& stage, Lines lines, Direction direction, int passes) {
    const int64_t count = stage.Count(lines);
    const auto [begin, end] = stage.Shown(lines);
    // Pair k is lines k and count - 1 - k.
    const Span pairs = begin < end ? Span{std::min(begin, count - end), std::max(end, count - begin)} : Span{};
    Sweep(CeilDiv(count, 2), direction, passes, pairs, [&](int64_t line) {
        const int64_t opposite = count - 1 - line;
        stage.PaintLine(lines, line);
        if (opposite != line) stage.PaintLine(lines, opposite);
    });
}

void PaintRectRings(const Stage& stage, Direction direction, int passes) {
    Sweep(stage.RingCount(), direction, passes, stage.ShownRings(), [&](int64_t inset) {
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

struct Run {
    uint32_t block;
    uint32_t passed;  // blocks, not counting values of the register beyond the last block
};

// Steps the register from `block` on to the next of `candidates` values from `first`, or back to 1, which it started
// from. Few enough values are live here for the registers of a 32-bit CPU, and no branch is a coin toss.
Run NextCandidate(uint32_t block, uint32_t mask, uint32_t count, uint32_t first, uint32_t candidates) {
    uint32_t passed = 0;
    for (;;) {
        block = (block >> 1) ^ (mask & (0u - (block & 1)));
        if (block - first < candidates || block == 1) return {block, passed};
        passed += block < count;
    }
}

void PaintRandomBlocks(const Stage& stage, int64_t width, int64_t height) {
    const int64_t columns = CeilDiv(stage.Width(), width);
    const int64_t rows = CeilDiv(stage.Height(), height);
    Require(rows <= UINT32_MAX / columns, ErrBadParameter);
    const auto count = static_cast<uint32_t>(columns * rows);
    const uint32_t mask = kDissolveLfsrMasks[std::bit_width(count - 1)];

    // Only the blocks in the rows that meet what is shown can be seen; the others are only counted.
    const auto [top, bottom] = stage.Shown(Lines::Rows);
    const auto [left, right] = stage.Shown(Lines::Columns);
    const auto first = static_cast<uint32_t>(top / height * columns);
    const auto candidates = static_cast<uint32_t>(std::max<int64_t>(CeilDiv(bottom, height) * columns - first, 0));

    Progress progress(count);
    uint32_t unseen = 0;  // steps not yet taken
    const auto visit = [&](uint32_t block) {
        const int64_t x = block % columns * width;
        if (block - first >= candidates || x >= right || x + width <= left) {
            unseen += block < count;
            return;
        }
        progress.Advance(std::exchange(unseen, 0));
        const int64_t y = block / columns * height;
        stage.Paint({x, y, x + width, y + height});
        progress.Step();
    };
    for (uint32_t block = 1;;) {
        visit(block);
        const Run run = NextCandidate(block, mask, count, first, candidates);
        unseen += run.passed;
        if ((block = run.block) == 1) break;
    }
    visit(0);  // the one value that the register never takes
    progress.Advance(unseen);
}

// ---- Spirals ----

constexpr int kSpiralBand = 16;

// One band of a spiral, painted a line at a time.
struct Stroke {
    Box band;
    Lines lines;
    Direction direction;

    int64_t Length() const {
        return std::max<int64_t>(lines == Lines::Rows ? band.bottom - band.top : band.right - band.left, 0);
    }
};

// Paints turns of bands one line of pixels at a time. The number of lines is only estimated, so progress stops short of
// 100. A turn that cannot be seen is only counted, in the same steps of progress.
class SpiralBrush {
public:
    explicit SpiralBrush(const Stage& stage)
        : stage_(stage),
          shown_(stage.ShownRings()),
          stepsLeft_(CeilDiv(std::min(stage.Width(), stage.Height()), kSpiralBand) *
                     std::max(stage.Width(), stage.Height())),
          progress_(stepsLeft_) {}

    // The strokes of the turn whose rings start `inset` in.
    template <size_t N>
    void Turn(int64_t inset, const std::array<Stroke, N>& strokes) {
        if (inset >= shown_.end || inset + kSpiralBand <= shown_.begin) {
            for (const Stroke& stroke : strokes) unseen_ += stroke.Length();
            return;
        }
        for (const Stroke& stroke : strokes) Paint(stroke);
    }

    // Reports the lines that were only counted.
    void Finish() { Skip(std::exchange(unseen_, 0)); }

private:
    void Paint(const Stroke& stroke) {
        const auto& [band, lines, direction] = stroke;
        const bool rows = lines == Lines::Rows;
        const bool forward = direction == Direction::Forward;
        const int64_t begin = rows ? band.top : band.left;
        const int64_t end = rows ? band.bottom : band.right;
        const int64_t length = stroke.Length();
        const auto [first, last] = stage_.Shown(lines, band);
        const int64_t from = std::clamp<int64_t>(forward ? first - begin : end - last, 0, length);
        const int64_t to = std::clamp<int64_t>(forward ? last - begin : end - first, from, length);
        Skip(std::exchange(unseen_, 0) + from);
        for (int64_t i = from; i < to; ++i) {
            const int64_t at = forward ? begin + i : end - 1 - i;
            stage_.Paint(rows ? Box{band.left, at, band.right, at + 1} : Box{at, band.top, at + 1, band.bottom});
            Skip(1);
        }
        Skip(length - to);
    }

    // Lines that are painted or could not be seen. Skipping a and then b reports what skipping a + b does.
    void Skip(int64_t lines) {
        progress_.Advance(std::clamp<int64_t>(stepsLeft_ - 1, 0, lines));
        stepsLeft_ -= lines;
    }

    const Stage& stage_;
    Span shown_;  // the rings that reach what is shown
    int64_t stepsLeft_;
    Progress progress_;
    int64_t unseen_ = 0;  // lines counted and not yet reported
};

// Clockwise from the top left corner. In the innermost ring the bands that come first have taken the others' room.
void PaintSpiralIn(const Stage& stage) {
    SpiralBrush brush(stage);
    for (int64_t inset = 0; inset < stage.RingCount(); inset += kSpiralBand) {
        const auto [left, top, right, bottom] = stage.Ring(inset);
        const Box in = stage.Ring(inset + kSpiralBand);
        brush.Turn(inset,
                   std::array<Stroke, 4>{{
                       {{left, top, right, std::min(in.top, bottom)}, Lines::Columns, Direction::Forward},
                       {{std::max(in.right, left), in.top, right, bottom}, Lines::Rows, Direction::Forward},
                       {{left, std::max(in.bottom, in.top), in.right, bottom}, Lines::Columns, Direction::Backward},
                       {{left, in.top, std::min(in.left, in.right), in.bottom}, Lines::Rows, Direction::Backward},
                   }});
    }
    brush.Finish();
}

// Anticlockwise from the centre. The outermost ring may reach beyond the area.
void PaintSpiralOut(const Stage& stage) {
    SpiralBrush brush(stage);
    for (int64_t inset = stage.RingCount(); inset > 0; inset -= kSpiralBand) {
        const auto [left, top, right, bottom] = stage.Ring(inset - kSpiralBand);
        const Box in = stage.Ring(inset);
        const int64_t floor = std::max(in.bottom, in.top);
        brush.Turn(inset - kSpiralBand,
                   std::array<Stroke, 5>{{
                       {{left, in.top, in.left, bottom}, Lines::Rows, Direction::Forward},
                       // The corner is painted by now, but its columns count as progress too.
                       {{left, bottom, std::min(in.left, in.right), bottom}, Lines::Columns, Direction::Forward},
                       {{in.left, floor, in.right, bottom}, Lines::Columns, Direction::Forward},
                       {{std::max(in.right, in.left), in.top, right, bottom}, Lines::Rows, Direction::Backward},
                       {{left, top, right, in.top}, Lines::Columns, Direction::Backward},
                   }});
    }
    brush.Finish();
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

void ForEachPiece(int effect, const RECT& area, const RECT& shown, FunctionRef<void(const RECT&)> paint) {
    Require(IsPaintEffect(effect), ErrBadParameter);
    kEffects[effect](Stage(area, shown, paint));
}

}  // namespace mivo
