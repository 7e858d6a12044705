#include "codecs/bilevel_filters.h"

namespace mivo {
namespace {

constexpr int kMargin = 19;
constexpr int kRebuildReach = 3;

void Put(ByteSpan row, int x, int bit) {
    RawPixel<1>::Put(row.data(), x, bit);
}

bool AllAre(int bit, BitRow row, int first, int last) {
    for (int x = first; x <= last; ++x) {
        if (row[x] != bit) return false;
    }
    return true;
}

// Whether the pixels x and x + 1 break a run that one neighbour has whole and the other not at all.
bool IsGap(BitRow above, BitRow row, BitRow below, int x) {
    const int color = row[x - 1];
    const auto bridges = [&](BitRow with, BitRow without) {
        return AllAre(color, with, x, x + 1) && AllAre(!color, without, x - 1, x + 1);
    };
    if (AllAre(color, row, x, x + 1) || AllAre(!color, row, x + 2, x + 3)) return false;
    return bridges(above, below) || bridges(below, above);
}

// Whether the pixel juts out past both neighbours, at or next to the end of a run that one of them touches.
bool IsSpur(BitRow above, BitRow row, BitRow below, int x) {
    const int color = row[x];
    const auto jutsFrom = [&](int side) {
        const bool rooted = row[x + side] == color && (above[x + side] == color || below[x + side] == color);
        return rooted && (row[x - side] != color || row[x - 2 * side] != color);
    };
    return above[x] != color && below[x] != color && (jutsFrom(-1) || jutsFrom(1));
}

// Where `a` has a stroke of 0 bits at x and `b` has none, draws it towards those of `b` that are near.
void Mivo1BitCleanLine(BitRow a, BitRow b, int x, ByteSpan result) {
    if (!AllAre(0, a, x - 1, x + 1)) return;
    if (!b[x - 1] || !b[x + 1] || (!b[x - 2] && !a[x + 2]) || (!b[x + 2] && !a[x - 2])) Put(result, x, 0);
    if (!b[x - kRebuildReach]) Put(result, x - 1, 0);
    if (!b[x + kRebuildReach]) Put(result, x + 1, 0);
}

}  // namespace

void CleanRow(BitRow above, ByteSpan row, BitRow below, int width) {
    const BitRow pixels{row};
    for (int x = kMargin; x < width - kMargin; x += 2) {
        if (IsGap(above, pixels, below, x)) {
            Put(row, x, pixels[x - 1]);
            Put(row, x + 1, pixels[x - 1]);
        }
        if (IsSpur(above, pixels, below, x)) Put(row, x, !pixels[x]);
    }
}

bool CanLeaveOut(BitRow above, BitRow row, BitRow below, int width) {
    constexpr int kWindow = 4;
    if (width <= kMargin) return false;
    // The first window is always tried, unless it passes the end of the row.
    for (int x = kMargin; x + 2 < width; x += kWindow) {
        const auto all = [&](int bit, BitRow pixels) { return AllAre(bit, pixels, x - 1, x + 2); };
        if (all(0, row) && (all(1, above) || all(1, below))) return false;
        if (x >= width - kMargin) break;
    }
    return true;
}

void RebuildRow(BitRow above, ByteSpan row, BitRow below, int width) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = above.bytes[i] | below.bytes[i];
    for (int x = kRebuildReach; x < width - kRebuildReach; ++x) {
        if (above[x] == below[x]) continue;
        Mivo1BitCleanLine(above, below, x, row);
        Mivo1BitCleanLine(below, above, x, row);
    }
}

}  // namespace mivo
